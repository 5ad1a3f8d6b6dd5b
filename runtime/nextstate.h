// SDL nextstate: the end of a transition and the choice of the next signal to consume.
#pragma once

#include <cstdint>

#include "runtime/instances.h"

// Ends the running transition of instance in state stateNumber (-3 keeps the state).
void NextState(xProcessInstance* instance, std::int32_t stateNumber);
