// The value reader's prompted reads without a monitor: the defaults of its hooks in xHooks.
#pragma once

#include "runtime/kernel/instances.h"
#include "runtime/notation/lexer.h"

// A token read with a prompt: at a used-up line the prompt is printed (not while a command file is read) and
// the next line read; "?" prints the hint (the prompt when there is none) and skips the line.
xToken ReadPromptedTokenAlone(const char* prompt, const char* hint, char* text);
// A process instance read as "null" or "env", the only ones known without a monitor: 1 with *pid set, or 0
// after "Name was not found".
int ReadProcessInstanceAlone(const char* prompt, xPId* pid);
