// The value reader's prompted reads without a monitor: the defaults of its hooks in xHooks.
#pragma once

#include "runtime/kernel/instances.h"
#include "runtime/notation/lexer.h"

// A process instance read as "null" or "env", the only ones known without a monitor: 1 with *pid set, or 0
// after "Name was not found".
int ReadProcessInstanceAlone(const char* prompt, xPId* pid);
