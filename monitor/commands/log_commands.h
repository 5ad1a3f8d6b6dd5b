// Interaction and command logs, command files, versions, the xSet guard, performance simulation, closing the logs.
#pragma once

#include "monitor/commands/command_handler.h"
#include "monitor/commands/log_command_links.h"

// No write error of either log reported yet.
void ResetMonitorLogs();

xCommandOutcome CmdLogOn(const xCommandNode* command, const char* word);
xCommandOutcome CmdLogOff(const xCommandNode* command, const char* word);
xCommandOutcome CmdCommandLogOn(const xCommandNode* command, const char* word);
xCommandOutcome CmdCommandLogOff(const xCommandNode* command, const char* word);
xCommandOutcome CmdIncludeFile(const xCommandNode* command, const char* word);
xCommandOutcome CmdShowVersions(const xCommandNode* command, const char* word);
xCommandOutcome CmdXSetGuard(const xCommandNode* command, const char* word);
xCommandOutcome CmdPerformanceSimulation(const xCommandNode* command, const char* word);

// Copies a file name into a remembered-name field of kLogNameSize characters; false (and an empty field)
// when the name is longer than the field holds, so that no other file is ever reopened under a cut name.
bool RememberFileName(char* field, const char* name);

// Closes the signal logs, the interaction log, the command log and the MSC log, in that order; a log on
// standard output is flushed, never closed. Safe to call again: closed logs are skipped.
void CloseMonitorLogs();
// Pushes what the logs (interaction, command, signal and MSC logs) hold to their files and reports the first
// write error of each log.
void FlushMonitorLogs();

// Makes the kernel close the logs at exit, also on exits that skip the orderly end, and flush them before it
// waits for input. Called after the monitor's entry is installed.
void InstallMonitorLogs();
