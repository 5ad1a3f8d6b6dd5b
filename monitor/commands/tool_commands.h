// Commands that reach other tools or show where the simulation is: environment and QUIM handling, the user
// interfaces and the SDL editor, the generated source line, and the directory conversion of references.
#pragma once

#include "monitor/commands/command_handler.h"
#include "monitor/commands/tool_command_links.h"
#include "runtime/kernel/symbols.h"

#include <cstdint>

// "Start-SDL-Env" and "Start-ZYT-Env", "Stop-SDL-Env" and "Stop-ZYT-Env", "Call-SDL-Env" and "Call-ZYT-Env".
xCommandOutcome CmdStartSdlEnv(const xCommandNode* command, const char* word);
xCommandOutcome CmdStopSdlEnv(const xCommandNode* command, const char* word);
xCommandOutcome CmdCallSdlEnv(const xCommandNode* command, const char* word);
xCommandOutcome CmdStartQuimCom(const xCommandNode* command, const char* word);
xCommandOutcome CmdStopQuimCom(const xCommandNode* command, const char* word);
// A channel to the environment whose signals go to QUIM; switches both handlings on.
xCommandOutcome CmdQuimChannel(const xCommandNode* command, const char* word);
xCommandOutcome CmdStartUI(const xCommandNode* command, const char* word);
xCommandOutcome CmdStartSimUI(const xCommandNode* command, const char* word);
xCommandOutcome CmdConnectToEditor(const xCommandNode* command, const char* word);
xCommandOutcome CmdDisconnectEditor(const xCommandNode* command, const char* word);
// The generated source position of the current statement, printed and shown in the organizer.
xCommandOutcome CmdShowCLineNumber(const xCommandNode* command, const char* word);
// "GR-Conversion": the directory written in references and the one to show instead.
xCommandOutcome CmdGrConversion(const xCommandNode* command, const char* word);
