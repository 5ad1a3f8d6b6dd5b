// How an instance's current state judges a signal: discard, input, save or priority input.
#pragma once

#include <cstdint>

#include "runtime/instances.h"
#include "runtime/symbols.h"

// The input action (xActionDiscard, xActionInput, xActionSave, xActionPriorityInput) of the instance's state,
// or of the service that takes the signal (which becomes ActiveSrv). Sets the restart of an input chosen
// while fromNextstate is 0, and of a priority input.
int FindInputAction(xSignalDefNode* signal, xProcessInstance* instance, int fromNextstate);
