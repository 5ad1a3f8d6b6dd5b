// The value writer's rules by sort kind, shared between the writer's source files.
#pragma once

#include <cstring>

#include "runtime/value_writer.h"

namespace value_writer {

inline int NotationOf(xWriteMode mode) { return mode & xNotationMask; }
inline bool IsAsn1(xWriteMode mode) { return NotationOf(mode) == xAsn1Notation; }
inline bool IsTestTool(xWriteMode mode) { return NotationOf(mode) == xTestToolNotation; }
// The quote of characters and strings: the double quote in ASN.1, else the single quote.
inline char QuoteOf(xWriteMode mode) { return IsAsn1(mode) ? '"' : '\''; }

// A value of type T read from a value area that may not be aligned for T.
template <typename T>
inline T Load(const void* value)
{
    T result;
    std::memcpy(&result, value, sizeof result);
    return result;
}

inline void AppendString(xTextBuffer buffer, const char* text)
{
    AppendText(buffer, text, static_cast<std::uint32_t>(std::strlen(text)));
}

// The predefined and machine-level kinds (128-158) and the HEX rule; false for a kind they do not cover.
bool WriteScalarValue(xTextBuffer buffer, void* value, const xSortDescriptor* sort, xWriteMode mode);
void WriteHexValue(xTextBuffer buffer, const void* value, std::int32_t size);
// The rule of Time and Duration: four decimals, rounded half up.
void WriteTimeValue(xTextBuffer buffer, xTime time);
// The constructed kinds (170 and up); false for a kind they do not cover.
bool WriteConstructedValue(xTextBuffer buffer, void* value, const xSortDescriptor* sort, xWriteMode mode);

}  // namespace value_writer
