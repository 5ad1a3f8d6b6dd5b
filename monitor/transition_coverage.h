// Coverage counters of the transition about to start: start counts of the start types, input counts of the states.
#pragma once

#include "runtime/instances.h"

// Counts the transition the instance is about to run: a start transition in its start type's startCount,
// an input in the transitionCounters of the state it waits in (the continuous-signal pseudo signal after
// the valid inputs; nothing in the RPC-wait state).
void CountTransitionStart(xProcessInstance* instance);
