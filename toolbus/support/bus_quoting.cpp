// Quoting texts that travel inside double quotes in bus requests.
#include "toolbus/support/bus_quoting.h"

#include <cstdint>

namespace {

bool NeedsBackslash(char c) { return c == '"' || c == '\\'; }

}  // namespace

std::string QuoteForBus(std::string_view text)
{
    std::string quoted;
    // This reserves only the unquoted size, so any backslash added later may make the string grow
    // again.
    quoted.reserve(text.size());
    for (const char c : text) {
        if (NeedsBackslash(c)) quoted.push_back('\\');
        quoted.push_back(c);
    }
    return quoted;
}

void QuoteTextBuffer(xTextBuffer buffer)
{
    const std::uint32_t length = TextBufferLength(buffer);
    std::uint32_t extra = 0;
    for (std::uint32_t i = 0; i < length; ++i)
        if (NeedsBackslash(TextBufferText(buffer)[i])) ++extra;
    // The +1 leaves room for the terminating NUL. Working in 64 bits keeps length plus extra from
    // wrapping near UINT32_MAX.
    const std::uint64_t needed = std::uint64_t{length} + extra + 1;
    // When there is nothing to escape, the size would not fit in 32 bits, or GrowTextBuffer
    // answers nonzero, the text stays unquoted but is still terminated.
    if (extra == 0 || needed > UINT32_MAX || GrowTextBuffer(buffer, static_cast<std::uint32_t>(needed)) != 0) {
        TerminateTextBuffer(buffer);
        return;
    }
    // From the end backwards, so that every character moves only once.
    char* text = TextBufferText(buffer);
    std::uint32_t to = length + extra;
    for (std::uint32_t from = length; from-- > 0;) {
        text[--to] = text[from];
        if (NeedsBackslash(text[from])) text[--to] = '\\';
    }
    (*buffer)->length = length + extra;
    TerminateTextBuffer(buffer);
}
