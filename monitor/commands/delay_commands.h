// The delay commands: "List-Delay", "Define-Delay", "Save-Delay", "Define-At-Delay" and "Remove-Delay".
#pragma once

#include "monitor/commands/command_handler.h"

// Every kind's delay, then the at-delays, numbered from 1.
xCommandOutcome CmdListDelay(const xCommandNode* command, const char* word);
// The 36 per-kind delays in xSymbolType order, asked for one by one where the line ends early; the values
// read before a bad one stay.
xCommandOutcome CmdDefineDelay(const xCommandNode* command, const char* word);
// Writes the delay file (hint "com"; "stdout" is the console), which "Include-File" reads back.
xCommandOutcome CmdSaveDelay(const xCommandNode* command, const char* word);
// A diagram reference and a delay: appends an at-delay for that symbol.
xCommandOutcome CmdDefineAtDelay(const xCommandNode* command, const char* word);
// A diagram reference: removes every at-delay of that symbol.
xCommandOutcome CmdRemoveDelay(const xCommandNode* command, const char* word);
