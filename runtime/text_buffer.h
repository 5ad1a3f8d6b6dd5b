// Growable text buffer: a handle to a block that grows in steps of 2^k and 1.5 * 2^k.
#pragma once

#include <cstdarg>
#include <cstdint>

// Block layout: capacity, length, then the text bytes (not kept terminated).
struct xTextBlock {
    std::uint32_t capacity;
    std::uint32_t length;
};

// The handle users keep; the block behind it moves when it grows.
using xTextBuffer = xTextBlock**;

inline char* TextOf(xTextBlock* block)
{
    return reinterpret_cast<char*>(block) + sizeof(xTextBlock);
}
inline char* TextBufferText(xTextBuffer buffer) { return TextOf(*buffer); }
inline std::uint32_t TextBufferLength(xTextBuffer buffer) { return (*buffer)->length; }
inline std::uint32_t TextBufferCapacity(xTextBuffer buffer) { return (*buffer)->capacity; }
inline void ClearTextBuffer(xTextBuffer buffer) { (*buffer)->length = 0; }

xTextBuffer NewTextBuffer(std::uint32_t initialSize);
xTextBlock* ResizeTextBuffer(xTextBlock* old, std::uint32_t needed);
void FreeTextBuffer(xTextBuffer* buffer);
int GrowTextBuffer(xTextBuffer buffer, std::uint32_t size);
int AppendChar(xTextBuffer buffer, char c);
int AppendText(xTextBuffer buffer, const char* text, std::uint32_t count);
int AppendTextBuffer(xTextBuffer buffer, xTextBuffer other);
int AppendFormattedWithLimit(xTextBuffer buffer, std::uint32_t maxLength, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
int AppendFormattedWithLimitV(xTextBuffer buffer, std::uint32_t maxLength, const char* format, va_list args);
// Writes a NUL after the text; the length is unchanged. Answers 0 or 1.
int TerminateTextBuffer(xTextBuffer buffer);
