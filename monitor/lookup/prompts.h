// The monitor's yes-or-no questions, over the prompted token of the run-time.
#pragma once

// The prompted token and the prompt for a missing argument are the run-time's, shared with the value reader.
#include "runtime/notation/prompted_token.h"

// 1 when the answer begins with "y" or "Y", else 0.
int AskYesNo(const char* question);
