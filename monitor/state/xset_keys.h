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
// Takes instances that have nothing to consume out of the ready queue, each a failure of the line that chose
// its signal to consume; answers how many.
int DropIdleReadyInstances();
// False when the instance waits with a signal to consume in its port but would begin its next transition
// elsewhere than at the input its state gives that signal: the transition would run without its input (a
// timer's variable would keep the record that the transition's end frees). The instance is left as it was.
bool ResumesAtItsInput(xProcessInstance* instance);

// Keys on procedure frames.
bool XSetCallProcedure();
bool XSetStaticFather();
bool XSetRestartPRD();
bool XSetAddress();
