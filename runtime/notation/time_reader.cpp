// Reading a Time or Duration value from the monitor's token stream.
#include "runtime/notation/time_reader.h"

#include <cstdint>

#include "runtime/host/monitor_settings.h"
#include "runtime/host/output_sink.h"
#include "runtime/kernel/kernel_hooks.h"
#include "runtime/notation/lexer.h"

namespace {

constexpr std::int64_t kLargestSeconds = xMaxTime.seconds;
constexpr std::int64_t kNanosecondsPerSecond = 1000000000;
constexpr int kFractionDigits = 9;
// The whole range of xTime in nanoseconds: the nanoseconds carry the sign of the seconds.
constexpr std::int64_t kLargestTotal = kLargestSeconds * kNanosecondsPerSecond + (kNanosecondsPerSecond - 1);
constexpr std::int64_t kSmallestTotal = -(kLargestSeconds + 1) * kNanosecondsPerSecond - (kNanosecondsPerSecond - 1);

// What a leading "+" or "-" means for the value that follows.
struct xTimeSign {
    bool negative;
    bool fromEntryNow;
};

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The seconds before the point; false when they pass the widest step between two Times, which no Time
// reached from a step or with a sign can be.
bool ScanSeconds(const char*& text, std::int64_t* seconds, bool* sawDigit)
{
    for (; IsDigit(*text); ++text) {
        const int digit = *text - '0';
        constexpr std::int64_t largest = 2 * kLargestSeconds + 1;
        if (*seconds > largest / 10 || *seconds * 10 > largest - digit) return false;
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

std::int64_t TotalNanoseconds(xTime time)
{
    return std::int64_t{time.seconds} * kNanosecondsPerSecond + time.nanoseconds;
}

// A count of nanoseconds within the Time range as seconds and nanoseconds of the same sign.
xTime TimeOfTotal(std::int64_t total)
{
    return MakeTime(static_cast<std::int32_t>(total / kNanosecondsPerSecond),
                    static_cast<std::int32_t>(total % kNanosecondsPerSecond));
}

// The sign of the text: a step from the entry Now as typed, but the value's own sign in a state file, which
// holds every time as it was when saved (a "-" read as a step back would move a negative value by Now on
// every save and restore).
xTimeSign SignOfToken(xToken token)
{
    const bool hasSign = token == xTokenPlus || token == xTokenMinus;
    return xTimeSign{token == xTokenMinus, hasSign && MonitorSettings.stateRestoreActive == 0};
}

}  // namespace

int ReadTimeValue(xTime* result)
{
    char text[kTokenTextSize];
    *result = MakeTime(0, 0);
    xToken token = ReadToken(text);
    const xTimeSign sign = SignOfToken(token);
    if (token == xTokenPlus || token == xTokenMinus) token = ReadToken(text);
    if (token != xTokenName) return Fail("Illegal syntax\n");
    // A number longer than the token buffer (leading zeros, a tool's text) is read whole, never cut.
    const char* cursor = WholeTokenText(text);
    std::int64_t seconds = 0;
    bool sawDigit = false;
    if (!ScanSeconds(cursor, &seconds, &sawDigit)) return Fail("Integer overflow\n");
    std::int32_t nanoseconds = 0;
    if (*cursor == '.') nanoseconds = ScanFraction(cursor + 1, &sawDigit);
    if (!sawDigit) return Fail("Illegal syntax\n");
    std::int64_t total = seconds * kNanosecondsPerSecond + nanoseconds;
    if (sign.negative) total = -total;
    if (sign.fromEntryNow) total += TotalNanoseconds(xHooks.EntryNow());
    // Beyond the Time range the value would wrap around.
    if (total > kLargestTotal || total < kSmallestTotal) return Fail("Integer overflow\n");
    *result = TimeOfTotal(total);
    return 1;
}
