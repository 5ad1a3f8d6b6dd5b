// The plain printf conversions (%s, %d, %c, %%) appended to a text buffer without the C library's formatter.
#include "runtime/plain_format.h"

#include <cstdint>
#include <cstring>

namespace {

constexpr int kIntegerTextSize = 12;

bool IsPlainConversion(char c) { return c == 's' || c == 'd' || c == 'c' || c == '%'; }

// Decimal text of an int as "%d" writes it; the most negative value has no positive twin, so the
// magnitude is taken unsigned.
std::uint32_t IntegerText(int value, char (&text)[kIntegerTextSize])
{
    std::uint32_t magnitude = value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    char* end = text + kIntegerTextSize;
    char* at = end;
    do {
        *--at = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0)
        *--at = '-';
    const auto length = static_cast<std::uint32_t>(end - at);
    std::memmove(text, at, length);
    return length;
}

// Pieces are short: while the block has room they are copied in place, as AppendText would.
int AppendPiece(xTextBuffer buffer, const char* text, std::size_t count)
{
    xTextBlock* block = *buffer;
    if (std::uint64_t{block->length} + count + 1 < block->capacity) {
        std::memcpy(TextOf(block) + block->length, text, count);
        block->length += static_cast<std::uint32_t>(count);
        return 0;
    }
    if (count > UINT32_MAX)
        return 1;
    return count == 0 ? 0 : AppendText(buffer, text, static_cast<std::uint32_t>(count));
}

int AppendConversion(xTextBuffer buffer, char conversion, va_list& args)
{
    switch (conversion) {
    case 's': {
        const char* text = va_arg(args, const char*);
        if (text == nullptr)
            text = "(null)";
        return AppendPiece(buffer, text, std::strlen(text));
    }
    case 'd': {
        char text[kIntegerTextSize];
        return AppendPiece(buffer, text, IntegerText(va_arg(args, int), text));
    }
    case 'c': {
        const char c = static_cast<char>(va_arg(args, int));
        return AppendPiece(buffer, &c, 1);
    }
    default:
        return AppendPiece(buffer, "%", 1);
    }
}

} // namespace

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
    if (result == xPlainFormatResult::NotPlain)
        (*buffer)->length = length;
    return result;
}
