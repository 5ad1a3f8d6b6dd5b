// The plain printf conversions (%s, %d, %c, %%) appended to a text buffer without the C library's formatter.
#include "runtime/host/plain_format.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr int kIntegerTextSize = 12;

bool IsPlainConversion(char c) { return c == 's' || c == 'd' || c == 'c' || c == '%'; }

// Decimal text of an int as "%d" writes it, made backwards so that it ends at end; answers its first
// character. The most negative value has no positive twin, so the magnitude is taken unsigned.
const char* IntegerText(int value, char* end)
{
    std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    char* at = end;
    do {
        *--at = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) *--at = '-';
    return at;
}

// A piece of 0 bytes appends nothing, where AppendText would measure the text.
int AppendPiece(xTextBuffer buffer, const char* text, std::size_t count)
{
    if (count == 0) return 0;
    if (count > UINT32_MAX) return 1;
    return AppendText(buffer, text, static_cast<std::uint32_t>(count));
}

int AppendConversion(xTextBuffer buffer, char conversion, va_list& args)
{
    switch (conversion) {
    case 's': {
        const char* text = va_arg(args, const char*);
        if (text == nullptr) text = "(null)";
        return AppendPiece(buffer, text, std::strlen(text));
    }
    case 'd': {
        char text[kIntegerTextSize];
        char* end = text + kIntegerTextSize;
        const char* begin = IntegerText(va_arg(args, int), end);
        return AppendPiece(buffer, begin, static_cast<std::size_t>(end - begin));
    }
    case 'c': {
        const char c = static_cast<char>(va_arg(args, int));
        return AppendPiece(buffer, &c, 1);
    }
    default:
        return AppendPiece(buffer, "%", 1);
    }
}

}  // namespace

xPlainFormatResult AppendPlainFormatted(xTextBuffer buffer, const char* format, va_list args)
{
    const std::uint32_t length = TextBufferLength(buffer);
    va_list rest;
    va_copy(rest, args);
    xPlainFormatResult result = xPlainFormatResult::Done;
    for (const char* at = format; result == xPlainFormatResult::Done;) {
        const char* percent = strchrnul(at, '%');
        if (AppendPiece(buffer, at, static_cast<std::size_t>(percent - at)) != 0)
            result = xPlainFormatResult::NoRoom;
        else if (*percent == '\0')
            break;
        else if (!IsPlainConversion(percent[1]))
            result = xPlainFormatResult::NotPlain;
        else if (AppendConversion(buffer, percent[1], rest) != 0)
            result = xPlainFormatResult::NoRoom;
        at = percent + 2;
    }
    va_end(rest);
    if (result == xPlainFormatResult::NotPlain) (*buffer)->length = length;
    return result;
}
