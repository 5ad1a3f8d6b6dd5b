// Decimal digits of 32-bit numbers, made two at a time: shared by the text buffer and the time texts.
#pragma once

#include <cstdint>
#include <cstring>

// The digits of 0 to 99 in pairs: four decimals are two pairs.
inline constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// The two digits of pair (0 to 99) at `at`; the end of what was written.
inline char* WriteDigitPair(char* at, std::uint32_t pair)
{
    std::memcpy(at, kDigitPairs + 2 * pair, 2);
    return at + 2;
}

// One or two digits of n below 100.
inline char* WriteSmallDecimal(char* text, std::uint32_t n)
{
    if (n >= 10) return WriteDigitPair(text, n);
    *text = static_cast<char>('0' + n);
    return text + 1;
}

// The four digits of n below 10000, zeros leading.
inline char* WriteFourDigits(char* text, std::uint32_t n)
{
    text = WriteDigitPair(text, n / 100);
    return WriteDigitPair(text, n % 100);
}

// The digits of n below 10000.
inline char* WriteUpToFourDigits(char* text, std::uint32_t n)
{
    if (n < 100) return WriteSmallDecimal(text, n);
    text = WriteSmallDecimal(text, n / 100);
    return WriteDigitPair(text, n % 100);
}

// The digits of n at text, as "%u" writes them; the end of what was written. Split by size, so a serial or a
// small value takes a few multiplications and no loop.
[[gnu::always_inline]] inline char* WriteUnsignedDecimal(char* text, std::uint32_t n)
{
    constexpr std::uint32_t kTenThousand = 10000;
    constexpr std::uint32_t kHundredMillion = 100000000;
    if (n < kTenThousand) return WriteUpToFourDigits(text, n);
    if (n < kHundredMillion) {
        text = WriteUpToFourDigits(text, n / kTenThousand);
        return WriteFourDigits(text, n % kTenThousand);
    }
    text = WriteSmallDecimal(text, n / kHundredMillion);  // at most 42
    const std::uint32_t rest = n % kHundredMillion;
    text = WriteFourDigits(text, rest / kTenThousand);
    return WriteFourDigits(text, rest % kTenThousand);
}
