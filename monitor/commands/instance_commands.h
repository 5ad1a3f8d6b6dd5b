// Instance commands: create, stop and force the state of instances, reorder the queues, show an instance's identity.
#pragma once

#include "monitor/commands/command_handler.h"

// Every command refuses to stop an instance, or move it to another state, while it is in the middle of a
// transition or of a procedure call: the monitor may have stopped it half way.

// "Create": process, parent instance or "null", actual parameters; beyond the process's maximum number of
// instances only after the user agrees.
xCommandOutcome CmdCreate(const xCommandNode* command, const char* word);
// "Nextstate": a state of the scope's running unit; the input port is scanned again.
xCommandOutcome CmdNextstate(const xCommandNode* command, const char* word);
// "Stop": an instance, or one service of it.
xCommandOutcome CmdStop(const xCommandNode* command, const char* word);
// "Rearrange-Input-Port" (of the scope instance), "Rearrange-Ready-Queue": an entry moves to a new position.
xCommandOutcome CmdRearrangeInputPort(const xCommandNode* command, const char* word);
xCommandOutcome CmdRearrangeReadyQueue(const xCommandNode* command, const char* word);
// "Examine-PId" [ "(" instance ")" ]: types, Parent, Offspring, Sender, services and call stack.
xCommandOutcome CmdExaminePId(const xCommandNode* command, const char* word);
