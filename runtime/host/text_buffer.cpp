// Growable text buffer.
#include "runtime/host/text_buffer.h"

#include "runtime/host/decimal_digits.h"
#include "runtime/host/host.h"
#include "runtime/host/plain_format.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

// Needs beyond this cannot be expressed in the 32-bit capacity.
constexpr std::uint64_t kLargestNeed = 0x7fff0000u;

bool FitsInBlock(std::uint64_t needed) { return needed <= kLargestNeed; }

}  // namespace

xTextBlock* ResizeTextBuffer(xTextBlock* old, std::uint32_t needed)
{
    if (!FitsInBlock(needed)) return nullptr;
    const std::uint64_t n = std::uint64_t{needed} + 16;
    std::uint64_t p = 32;
    for (std::uint64_t rest = n >> 6; rest != 0; rest >>= 1)
        p <<= 1;
    if ((n & (p - 1)) != 0) p = (n & (p / 2)) != 0 ? 2 * p : p + p / 2;

    const auto capacity = static_cast<std::uint32_t>(p - 16);
    if (old != nullptr && old->capacity > capacity) return old;

    auto* block = static_cast<xTextBlock*>(AllocZeroed(static_cast<std::size_t>(p - 8)));
    block->capacity = capacity;
    if (old != nullptr) {
        block->length = old->length;
        std::memcpy(TextOf(block), TextOf(old), old->length);
        FreeAndClear(old);
    }
    return block;
}

xTextBuffer NewTextBuffer(std::uint32_t initialSize)
{
    xTextBlock* block = ResizeTextBuffer(nullptr, initialSize);
    if (block == nullptr) return nullptr;
    auto buffer = static_cast<xTextBuffer>(AllocZeroed(sizeof(xTextBlock*)));
    *buffer = block;
    return buffer;
}

void FreeTextBuffer(xTextBuffer* buffer)
{
    if (*buffer == nullptr) return;
    FreeAndClear(**buffer);
    FreeAndClear(*buffer);
}

int GrowTextBuffer(xTextBuffer buffer, std::uint32_t size)
{
    const std::uint64_t atLeast = std::uint64_t{(*buffer)->length} + 1;
    const std::uint64_t wanted = size < atLeast ? atLeast : size;
    if (!FitsInBlock(wanted)) return 1;
    xTextBlock* block = ResizeTextBuffer(*buffer, static_cast<std::uint32_t>(wanted));
    if (block == nullptr) return 1;
    *buffer = block;
    return 0;
}

namespace {

// Grows when `needed` reaches the capacity, to `needed`; 1 when that is impossible.
int EnsureRoom(xTextBuffer buffer, std::uint64_t needed)
{
    if (needed < (*buffer)->capacity) return 0;
    if (!FitsInBlock(needed)) return 1;
    return GrowTextBuffer(buffer, static_cast<std::uint32_t>(needed));
}

}  // namespace

int GrowAndAppendChar(xTextBuffer buffer, char c)
{
    xTextBlock* block = *buffer;
    if (block->length >= block->capacity && GrowTextBuffer(buffer, block->capacity + 64) != 0) return 1;
    block = *buffer;
    TextOf(block)[block->length++] = c;
    return 0;
}

int GrowAndAppendText(xTextBuffer buffer, const char* text, std::uint32_t count)
{
    if (count == 0) {
        const std::size_t whole = std::strlen(text);
        if (!FitsInBlock(whole)) return 1;
        count = static_cast<std::uint32_t>(whole);
    }
    // A piece of this very buffer's text moves with the block when it grows.
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(TextOf(*buffer));
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(text);
    const bool own = at >= start && at < start + (*buffer)->capacity;
    if (EnsureRoom(buffer, std::uint64_t{(*buffer)->length} + count + 1) != 0) return 1;
    xTextBlock* block = *buffer;
    if (own) text = TextOf(block) + (at - start);
    std::memmove(TextOf(block) + block->length, text, count);
    block->length += count;
    return 0;
}

int AppendTextBuffer(xTextBuffer buffer, xTextBuffer other)
{
    const std::uint32_t count = (*other)->length;
    if (EnsureRoom(buffer, std::uint64_t{(*buffer)->length} + count + 1) != 0) return 1;
    xTextBlock* block = *buffer;
    std::memmove(TextOf(block) + block->length, TextOf(*other), count);
    block->length += count;
    return 0;
}

namespace {

constexpr std::uint32_t kLongestDecimal = 20;  // "-9223372036854775808"

// AppendDecimal of a number that does not fit 32 bits without a sign, or while the block may have to grow.
// Kept out of line: nearly every number written is a serial or a small value, written in place.
[[gnu::noinline]] int AppendAnyDecimal(xTextBuffer buffer, std::int64_t number)
{
    char digits[kLongestDecimal];
    char* at = digits;
    auto magnitude = static_cast<std::uint64_t>(number);
    if (number < 0) {
        *at++ = '-';
        magnitude = 0 - magnitude;  // INT64_MIN too: its magnitude fits 64 bits without a sign
    }
    const char* end = magnitude <= UINT32_MAX ? WriteUnsignedDecimal(at, static_cast<std::uint32_t>(magnitude))
                                              : std::to_chars(at, digits + kLongestDecimal, magnitude).ptr;
    return AppendText(buffer, digits, static_cast<std::uint32_t>(end - digits));
}

}  // namespace

int AppendDecimal(xTextBuffer buffer, std::int64_t number)
{
    xTextBlock* block = *buffer;
    // Written in place while the block has room, as the pieces of a line are.
    if (static_cast<std::uint64_t>(number) > UINT32_MAX ||
        std::uint64_t{block->length} + kLongestDecimal + 1 >= block->capacity)
        return AppendAnyDecimal(buffer, number);
    char* at = TextOf(block) + block->length;
    const char* end = WriteUnsignedDecimal(at, static_cast<std::uint32_t>(number));
    block->length += static_cast<std::uint32_t>(end - at);
    return 0;
}

int AppendFormattedWithLimitV(xTextBuffer buffer, std::uint32_t maxLength, const char* format, va_list args)
{
    if (EnsureRoom(buffer, std::uint64_t{(*buffer)->length} + maxLength + 2) != 0) return 1;
    // PIds and integers are written here for every trace and MSC line: plain formats skip vsnprintf.
    const std::uint32_t length = (*buffer)->length;
    const xPlainFormatResult plain = AppendPlainFormatted(buffer, format, args);
    if (plain == xPlainFormatResult::Done && (*buffer)->length - length <= maxLength) return 0;
    (*buffer)->length = length;
    if (plain != xPlainFormatResult::NotPlain) return 1;
    xTextBlock* block = *buffer;
    const int written = std::vsnprintf(TextOf(block) + block->length, std::size_t{maxLength} + 1, format, args);
    if (written < 0 || static_cast<std::uint64_t>(written) > maxLength) return 1;
    block->length += static_cast<std::uint32_t>(written);
    return 0;
}

int AppendFormattedWithLimit(xTextBuffer buffer, std::uint32_t maxLength, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int answer = AppendFormattedWithLimitV(buffer, maxLength, format, args);
    va_end(args);
    return answer;
}

int GrowAndTerminateTextBuffer(xTextBuffer buffer)
{
    if (EnsureRoom(buffer, std::uint64_t{(*buffer)->length} + 2) != 0) return 1;
    TextOf(*buffer)[(*buffer)->length] = '\0';
    return 0;
}
