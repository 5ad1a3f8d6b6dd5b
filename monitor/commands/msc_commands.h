// The MSC log commands: starting a batch log, stopping and listing it, channel naming, and the MSC trace guard.
#pragma once

#include "monitor/commands/command_handler.h"

xCommandOutcome CmdStartBatchMscLog(const xCommandNode* command, const char* word);
xCommandOutcome CmdStopMscLog(const xCommandNode* command, const char* word);
xCommandOutcome CmdListMscLog(const xCommandNode* command, const char* word);
xCommandOutcome CmdDefineMscTraceChannels(const xCommandNode* command, const char* word);
// "Set-MSC-Trace" and "Reset-MSC-Trace": refused while a log runs, since the chart's instances are fixed.
xCommandOutcome CmdSetOrResetMscTrace(const xCommandNode* command, const char* word);
