// Growable text buffer: a handle to a block that grows in steps of 2^k and 1.5 * 2^k.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstring>

// Block layout: capacity, length, then the text bytes (not kept terminated).
struct xTextBlock {
    std::uint32_t capacity;
    std::uint32_t length;
};

// The handle users keep; the block behind it moves when it grows.
using xTextBuffer = xTextBlock**;

inline char* TextOf(xTextBlock* block) { return reinterpret_cast<char*>(block) + sizeof(xTextBlock); }
inline char* TextBufferText(xTextBuffer buffer) { return TextOf(*buffer); }
inline std::uint32_t TextBufferLength(xTextBuffer buffer) { return (*buffer)->length; }
inline std::uint32_t TextBufferCapacity(xTextBuffer buffer) { return (*buffer)->capacity; }
inline void ClearTextBuffer(xTextBuffer buffer) { (*buffer)->length = 0; }

xTextBuffer NewTextBuffer(std::uint32_t initialSize);
xTextBlock* ResizeTextBuffer(xTextBlock* old, std::uint32_t needed);
void FreeTextBuffer(xTextBuffer* buffer);

// Owns a buffer made for one piece of work and frees it when it goes; it passes as the buffer itself.
class xOwnedTextBuffer {
public:
    explicit xOwnedTextBuffer(std::uint32_t initialSize) : buffer_(NewTextBuffer(initialSize)) {}
    xOwnedTextBuffer(xOwnedTextBuffer&& other) noexcept : buffer_(other.buffer_) { other.buffer_ = nullptr; }
    xOwnedTextBuffer(const xOwnedTextBuffer&) = delete;
    xOwnedTextBuffer& operator=(const xOwnedTextBuffer&) = delete;
    xOwnedTextBuffer& operator=(xOwnedTextBuffer&&) = delete;
    ~xOwnedTextBuffer() { FreeTextBuffer(&buffer_); }

    operator xTextBuffer() const { return buffer_; }

private:
    xTextBuffer buffer_;
};
int GrowTextBuffer(xTextBuffer buffer, std::uint32_t size);
// AppendChar and AppendText when the block must grow first (or AppendText must measure the text).
int GrowAndAppendChar(xTextBuffer buffer, char c);
int GrowAndAppendText(xTextBuffer buffer, const char* text, std::uint32_t count);

// Trace and MSC lines are made of many short pieces: while the block has room they are copied in place.
inline int AppendChar(xTextBuffer buffer, char c)
{
    xTextBlock* block = *buffer;
    if (block->length >= block->capacity) return GrowAndAppendChar(buffer, c);
    TextOf(block)[block->length++] = c;
    return 0;
}

// Appends count bytes of text; a count of 0 appends the whole terminated text. The text may lie in the
// buffer itself.
inline int AppendText(xTextBuffer buffer, const char* text, std::uint32_t count)
{
    xTextBlock* block = *buffer;
    if (count == 0 || std::uint64_t{block->length} + count + 1 >= block->capacity)
        return GrowAndAppendText(buffer, text, count);
    std::memmove(TextOf(block) + block->length, text, count);
    block->length += count;
    return 0;
}
int AppendTextBuffer(xTextBuffer buffer, xTextBuffer other);
// Appends the number in decimal, as "%lld" writes it.
int AppendDecimal(xTextBuffer buffer, std::int64_t number);
int AppendFormattedWithLimit(xTextBuffer buffer, std::uint32_t maxLength, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
int AppendFormattedWithLimitV(xTextBuffer buffer, std::uint32_t maxLength, const char* format, va_list args);
// TerminateTextBuffer when the block must grow first.
int GrowAndTerminateTextBuffer(xTextBuffer buffer);

// Writes a NUL after the text; the length is unchanged. Answers 0 or 1. Every printed text ends here, so
// the common case, a block with room to spare, is written in place.
inline int TerminateTextBuffer(xTextBuffer buffer)
{
    xTextBlock* block = *buffer;
    if (std::uint64_t{block->length} + 2 < block->capacity) {
        TextOf(block)[block->length] = '\0';
        return 0;
    }
    return GrowAndTerminateTextBuffer(buffer);
}
