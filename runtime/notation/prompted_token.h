// A token read with a prompt, the one rule of every prompt for a missing argument: the hook's default and the
// monitor's own reads.
#pragma once

#include "runtime/notation/lexer.h"

// Prints a question for a missing argument; a command file answers without being asked.
void PromptUnlessReadingFile(const char* prompt);

// Reads a token; when the line holds none, prints the prompt (not while a command file is read) and reads again.
// With a hint, "?" or an empty answer prints the hint and asks again; without one, "?" prints the prompt again.
// The end of a text (text-input mode) gives xTokenEndOfInput. The token's text is in text (kTokenTextSize
// characters).
xToken ReadPromptedToken(const char* prompt, const char* hint, char* text);
