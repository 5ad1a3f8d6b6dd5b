// Reading a signal, timer or start-up signal with its parameters for the signal-sending commands, Create, Set-Timer and the state restore.
#pragma once

#include "runtime/kernel/instances.h"
#include "runtime/kernel/symbols.h"

// Takes a record of the node with pid as receiver and sender and reads its parameters: an optional "("
// parameter list ")", each missing one asked for (" Parameter %d (%s) : "); an empty place, "," or a
// lone "-" leaves a parameter zero, ")" ends the list with the rest zero. A start-up signal reads the
// formal parameters of its process. 1 with *record set; 0 after "Error in parameter ..." with the record
// freed and *record null.
int ReadSignalParameters(xSignalDefNode* node, xSignalRecord** record, xPId pid);

// The formal parameters of the process (its super type's first) into the start-up signal record. 0 after
// "Error in parameter %s\n".
int ReadFormalParameters(xProcessNode* process, xSignalRecord* record);

// "Signal name : " (signals and timers; only the signals the environment can send when
// environmentSignalsOnly) and its parameters, in a new record with the NULL PId as receiver and sender.
// Null when no signal was named or a parameter could not be read.
xSignalRecord* ReadSignalWithParameters(bool environmentSignalsOnly);

// True when the signal or timer node carries parameters.
bool HasParameterNodes(const xSignalDefNode* node);
