// Address texts: "0x" and hexadecimal digits, so that null reads back as null too.
#include "runtime/pointer_text.h"

#include <cinttypes>
#include <cstdint>

int AppendPointerText(xTextBuffer buffer, const void* pointer)
{
    // The address is written as its unsigned integer in hexadecimal after "0x", which is exactly
    // the form ScanPointerText accepts, so a written address can be read back.
    return AppendFormattedWithLimit(buffer, kPointerTextLimit, "0x%" PRIxPTR, reinterpret_cast<std::uintptr_t>(pointer));
}

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

int ScanPointerText(const char* text, void** pointer, const char** end)
{
    // The text must start with "0x" or "0X" and have at least one hex digit. Otherwise 0 is
    // returned and neither *pointer nor *end is touched.
    if (text == nullptr || text[0] != '0' || (text[1] != 'x' && text[1] != 'X') || HexDigit(text[2]) < 0)
        return 0;
    std::uintptr_t value = 0;
    const char* c = text + 2;
    for (; HexDigit(*c) >= 0; ++c) {
        // Shifting in another digit would drop the top bits. Leading zeros pass because value
        // stays 0, but a seventeenth significant digit with a 64-bit uintptr_t makes the text
        // fail.
        if (value > (UINTPTR_MAX >> 4))
            return 0;
        value = (value << 4) | static_cast<std::uintptr_t>(HexDigit(*c));
    }
    *pointer = reinterpret_cast<void*>(value);
    // When asked for, end points at the first character after the digits.
    if (end != nullptr)
        *end = c;
    return 1;
}
