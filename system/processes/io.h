// The transition function of Io and its free-variables function.
#pragma once

#include "runtime/kernel/instances.h"

int RunTransitionOfIo(xProcessInstance* instance);
// No variable of Io owns dynamic data: it does nothing.
void FreeVariablesOfIo(xProcessInstance* instance);
