// The plain printf conversions (%s, %d, %c, %%) appended to a text buffer without the C library's formatter.
#pragma once

#include <cstdarg>

#include "runtime/host/text_buffer.h"

enum class xPlainFormatResult {
    Done,
    // The buffer could not grow; the text is partly appended and unterminated.
    NoRoom,
    // The format has a conversion other than %s, %d, %c and %% without flag, width, precision or length:
    // the buffer keeps its length, and the caller formats it the general way.
    NotPlain,
};

// Appends the format with its arguments, byte for byte as vsnprintf writes them (a null %s argument as
// "(null)", a %c of 0 as a NUL byte). The arguments are read from a copy: args is left unread.
xPlainFormatResult AppendPlainFormatted(xTextBuffer buffer, const char* format, va_list args);
