// Scope navigation: "Scope", "Stack", "Set-Scope", "Up", "Down", the scope's move to a newly ready instance.
#pragma once

#include "monitor/commands/command_handler.h"
#include "runtime/kernel/instances.h"

// Prints the scope when print is 1 ("No scope is set\n" without one); with a GR trace level of 1 or more
// for the scope instance, shows its current symbol in the SDL editor. The monitor calls it with print 0
// at every stop, where it only updates the editor.
void ReportScope(int print);

// After a monitor action that may have put instance at the head of the ready queue (Create, the
// signal-sending commands): the scope moves to it when there is no scope, or when the scope only stands
// at the receiver of a timer that is not yet due; the new scope is then printed.
void ScopeToInstanceIfNext(xProcessInstance* instance);

// A frame of the scope's call chain named by procedure, ":" and a call number counted from the
// outermost (as StackedEntryName writes it); null after "Procedure instance number ..." messages.
xProcedureInstance* ReadProcedureInstance();

// The frames of a unit's call chain from innermost outwards, each line after indent; "*" marks every frame
// but the innermost one of a unit at rest (not in a transition).
void PrintFrameStack(const char* indent, xProcessInstance* instance, xProcedureInstance* innermost, int unitAtRest);

// The call stack of an instance without services: each frame from the innermost outwards, then the
// process level; "*" marks a level in the middle of a transition or suspended in a call.
void PrintProcessStack(xProcessInstance* instance);

// The name of a unit's current state; "" when the number names no state.
const char* StateNameOf(xProcessInstance* instance, xProcedureInstance* frame, xStateNode** table, std::int32_t state);

xCommandOutcome CmdScope(const xCommandNode* command, const char* word);
xCommandOutcome CmdStack(const xCommandNode* command, const char* word);
xCommandOutcome CmdSetScope(const xCommandNode* command, const char* word);
xCommandOutcome CmdUp(const xCommandNode* command, const char* word);
xCommandOutcome CmdDown(const xCommandNode* command, const char* word);

// Fills the value reader's links to the scope (scope process and service, frames by name, frame names).
// The monitor's install calls it once.
void InstallScopeLinks();
