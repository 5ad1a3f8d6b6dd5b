// The breakpoint commands: defining, removing, listing, showing and saving breakpoints.
#pragma once

#include "monitor/commands/command_handler.h"

// The command a breakpoint carries, after the prompt "Breakpoint command : ": the rest of the line from
// the next token on. 0 when "[" abandons the definition; 1 with *command an owned copy, or null for an
// empty answer or "-".
int ReadBreakpointCommand(char** command);

// A diagram reference and a command: stops before that symbol.
xCommandOutcome CmdBreakpointAt(const xCommandNode* command, const char* word);
// An optional "(" instance ")", a variable of the scope and a command: stops when its value changes.
xCommandOutcome CmdBreakpointVariable(const xCommandNode* command, const char* word);
// Process, instance, service, state, input, sender process and instance, N and a command; "-" is any.
xCommandOutcome CmdBreakpointTransition(const xCommandNode* command, const char* word);
// Signal, receiver process and instance, sender process and instance, N and a command; "-" is any.
xCommandOutcome CmdBreakpointOutput(const xCommandNode* command, const char* word);
// A diagram reference: removes every symbol breakpoint of that symbol.
xCommandOutcome CmdRemoveAt(const xCommandNode* command, const char* word);
// An entry number of the common numbering.
xCommandOutcome CmdRemoveBreakpoint(const xCommandNode* command, const char* word);
xCommandOutcome CmdRemoveAllBreakpoints(const xCommandNode* command, const char* word);
xCommandOutcome CmdListBreakpoints(const xCommandNode* command, const char* word);
// An entry number among the symbol breakpoints: prints it and shows its symbol in the organizer.
xCommandOutcome CmdShowBreakpoint(const xCommandNode* command, const char* word);
// Writes the breakpoint file (hint "com"; "stdout" is the console).
xCommandOutcome CmdSaveBreakpoints(const xCommandNode* command, const char* word);
