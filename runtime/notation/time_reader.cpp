// Reading a Time or Duration value from the monitor's token stream.
#include "runtime/notation/time_reader.h"

#include <cstdint>

#include "runtime/host/output_sink.h"
#include "runtime/kernel/kernel_hooks.h"
#include "runtime/notation/lexer.h"

namespace {

constexpr std::int64_t kLargestSeconds = xMaxTime.seconds;
constexpr int kFractionDigits = 9;

enum class xTimeSign { Absolute, Forward, Backward };

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The seconds before the point; false when they would pass the largest Time.
bool ScanSeconds(const char*& text, std::int64_t* seconds, bool* sawDigit)
{
    for (; IsDigit(*text); ++text) {
        const int digit = *text - '0';
        if (*seconds > kLargestSeconds / 10 || *seconds * 10 > kLargestSeconds - digit) return false;
        *seconds = *seconds * 10 + digit;
        *sawDigit = true;
    }
    return true;
}

// Up to nine decimals after the point as nanoseconds, padded with zeros on the right.
std::int32_t ScanFraction(const char* text, bool* sawDigit)
{
    std::int32_t nanoseconds = 0;
    int count = 0;
    for (; count < kFractionDigits && IsDigit(*text); ++count, ++text)
        nanoseconds = nanoseconds * 10 + (*text - '0');
    for (int padding = count; padding < kFractionDigits; ++padding)
        nanoseconds *= 10;
    if (count > 0) *sawDigit = true;
    return nanoseconds;
}

int Fail(const char* message)
{
    PrintText(message);
    return 0;
}

// value counted from the entry Now; false when the sum lies outside the Time range (it would wrap around).
bool AddToEntryNow(xTime value, xTimeSign sign, xTime* result)
{
    const xTime now = xHooks.EntryNow();
    const xTime step = sign == xTimeSign::Backward ? NegateDuration(value) : value;
    const std::int64_t seconds =
        std::int64_t{now.seconds} + step.seconds + (std::int64_t{now.nanoseconds} + step.nanoseconds) / 1000000000;
    if (seconds > kLargestSeconds || seconds < -kLargestSeconds - 1) return false;
    *result = AddDuration(now, step);
    return true;
}

}  // namespace

int ReadTimeValue(xTime* result)
{
    char text[kTokenTextSize];
    *result = MakeTime(0, 0);
    xToken token = ReadToken(text);
    xTimeSign sign = xTimeSign::Absolute;
    if (token == xTokenPlus || token == xTokenMinus) {
        sign = token == xTokenPlus ? xTimeSign::Forward : xTimeSign::Backward;
        token = ReadToken(text);
    }
    if (token != xTokenName) return Fail("Illegal syntax\n");
    const char* cursor = text;
    std::int64_t seconds = 0;
    bool sawDigit = false;
    if (!ScanSeconds(cursor, &seconds, &sawDigit)) return Fail("Integer overflow\n");
    std::int32_t nanoseconds = 0;
    if (*cursor == '.') nanoseconds = ScanFraction(cursor + 1, &sawDigit);
    if (!sawDigit) return Fail("Illegal syntax\n");
    const xTime value = MakeTime(static_cast<std::int32_t>(seconds), nanoseconds);
    if (sign == xTimeSign::Absolute) {
        *result = value;
        return 1;
    }
    if (!AddToEntryNow(value, sign, result)) return Fail("Integer overflow\n");
    return 1;
}
