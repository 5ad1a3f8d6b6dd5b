// The signal-sending commands (Output-To, Output-Internal, Output-Via, Output-From-Env, Output-None) and List-Input-Port.
#pragma once

#include "monitor/commands/command_handler.h"
#include "runtime/kernel/symbols.h"

// "Output-To" (from the environment, along a path that must exist) and "Output-Internal" (any signal or
// timer, from a chosen sender, without a path check); the command code tells them apart.
xCommandOutcome CmdOutputTo(const xCommandNode* command, const char* word);
// "Output-Via": from the environment through a chosen channel; the kernel chooses the receiver.
xCommandOutcome CmdOutputVia(const xCommandNode* command, const char* word);
// "Output-From-Env": offers the environment signals that a waiting instance would take now.
xCommandOutcome CmdOutputFromEnv(const xCommandNode* command, const char* word);
// "Output-None": a spontaneous transition of an instance whose state has one.
xCommandOutcome CmdOutputNone(const xCommandNode* command, const char* word);
// "List-Input-Port" [ "(" instance ")" ]: the signals waiting for the scope instance or the one named.
xCommandOutcome CmdListInputPort(const xCommandNode* command, const char* word);

// Counts (counter set) or lists ("%s%s  %s%c" with the separator) the signals the environment could send
// now to instances of the processes below node that wait without a signal to consume.
void ListEnvSignals(xSymbolNode* node, char separator, int* counter);
