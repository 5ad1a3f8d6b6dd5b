// Address texts: "0x" and hexadecimal digits, so that null reads back as null too.
#include "runtime/host/pointer_text.h"

#include <cinttypes>
#include <cstdint>

#include "runtime/host/hex_digits.h"

int AppendPointerText(xTextBuffer buffer, const void* pointer)
{
    return AppendFormattedWithLimit(buffer, kPointerTextLimit, "0x%" PRIxPTR,
                                    reinterpret_cast<std::uintptr_t>(pointer));
}

int ScanPointerText(const char* text, void** pointer, const char** end)
{
    // Needs "0x" or "0X" and at least one hex digit after it, so a bare "0x" is refused; on
    // refusal *pointer and *end stay as they were.
    if (text == nullptr || text[0] != '0' || (text[1] != 'x' && text[1] != 'X') || HexDigitOf(text[2]) < 0) return 0;
    std::uintptr_t value = 0;
    const char* c = text + 2;
    for (; HexDigitOf(*c) >= 0; ++c) {
        // A value with any of its top four bits set would lose them in the next shift, so a text
        // too long for uintptr_t answers 0.
        if (value > (UINTPTR_MAX >> 4)) return 0;
        value = (value << 4) | static_cast<std::uintptr_t>(HexDigitOf(*c));
    }
    *pointer = reinterpret_cast<void*>(value);
    if (end != nullptr) *end = c;
    return 1;
}
