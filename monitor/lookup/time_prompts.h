// Monitor services of the stepping commands: the time prompt and the procedure-call depth of the running instance.
#pragma once

#include "runtime/kernel/time_values.h"

// Reads a Time after the prompt (the hint " time value >= Now : " answers "?" and a further empty line).
// Answers 1 with the time in *time, or 0 when no time was read (a message has been printed).
int AskTimeValue(const char* prompt, xTime* time);

// The number of procedure frames on the call chain of the instance at the head of the ready queue;
// 0 when the queue is empty.
int CountProcedureCalls();
