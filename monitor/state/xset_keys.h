// The "xSet" keys: each reads its own arguments and answers false when the line could not be applied.
#pragma once

#include "runtime/kernel/instances.h"

#include <cstdint>

// A decimal number after the prompt, with an optional minus sign; false for anything else.
bool ReadXSetNumber(const char* prompt, std::int32_t* value);

// Keys on the instance's port, its signal to consume and its place in the ready queue.
bool XSetContSignal();
bool XSetInTransition();
bool XSetServices();
bool XSetSignalEntry();
bool XSetStartUpSignalPar();
bool XSetReadyQ();
// Takes instances that have nothing to consume out of the ready queue; answers how many.
int DropIdleReadyInstances();

// Keys on procedure frames.
bool XSetCallProcedure();
bool XSetStaticFather();
bool XSetRestartPRD();
bool XSetAddress();
