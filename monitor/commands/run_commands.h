// The run-control commands that resume the simulation and say when it stops again; "Now"; Continue-Mode.
#pragma once

#include "monitor/commands/command_handler.h"

// Every handler ignores both arguments. Each answers Stay to keep the monitor reading commands, or
// Resume to let the simulation run.
xCommandOutcome CmdGo(const xCommandNode* command, const char* word);
xCommandOutcome CmdGoForever(const xCommandNode* command, const char* word);
xCommandOutcome CmdNextTransition(const xCommandNode* command, const char* word);
xCommandOutcome CmdNextVisibleTransition(const xCommandNode* command, const char* word);
xCommandOutcome CmdNextSymbol(const xCommandNode* command, const char* word);
xCommandOutcome CmdNextStatement(const xCommandNode* command, const char* word);
xCommandOutcome CmdStepSymbol(const xCommandNode* command, const char* word);
xCommandOutcome CmdStepStatement(const xCommandNode* command, const char* word);
xCommandOutcome CmdFinish(const xCommandNode* command, const char* word);
// Proceed-Until asks for a time and refuses one earlier than the time recorded at the stop.
// Proceed-To-Timer can move Now straight to the first timer without resuming.
xCommandOutcome CmdProceedUntil(const xCommandNode* command, const char* word);
xCommandOutcome CmdProceedToTimer(const xCommandNode* command, const char* word);
xCommandOutcome CmdNow(const xCommandNode* command, const char* word);
xCommandOutcome CmdDefineContinueMode(const xCommandNode* command, const char* word);
