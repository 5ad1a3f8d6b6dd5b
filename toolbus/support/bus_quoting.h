// Quoting texts that travel inside double quotes in bus requests.
#pragma once

#include <string>
#include <string_view>

#include "runtime/host/text_buffer.h"

// A backslash before every '"' and every '\'; other characters unchanged.
std::string QuoteForBus(std::string_view text);
// The same in place, the buffer growing as needed; the text stays terminated.
void QuoteTextBuffer(xTextBuffer buffer);
