// Time and Duration values: exact seconds and nanoseconds, and their arithmetic.
#pragma once

#include <cstdint>

struct xTime {
    std::int32_t seconds;
    // -999999999..999999999 after any addition; carries the sign of seconds when seconds != 0.
    std::int32_t nanoseconds;
};
using xDuration = xTime;

constexpr xTime xMaxTime{2147483647, 0};

constexpr xTime MakeTime(std::int32_t seconds, std::int32_t nanoseconds) { return xTime{seconds, nanoseconds}; }
// A 64-bit intermediate brought back to 32 bits by wrapping.
inline std::int32_t WrapToInt32(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }
// A sum of two times in 64 bits, normalised as AddDuration normalises it, before it is brought back to 32 bits.
struct xWideTime {
    std::int64_t seconds;
    std::int64_t nanoseconds;
};
inline xWideTime AddWide(xTime a, xTime b)
{
    constexpr std::int64_t kNanosPerSecond = 1000000000;
    std::int64_t s = std::int64_t{a.seconds} + b.seconds;
    std::int64_t n = std::int64_t{a.nanoseconds} + b.nanoseconds;
    if ((s >= 0 && n >= kNanosPerSecond) || (s < 0 && n > 0)) {
        s += 1;
        n -= kNanosPerSecond;
    } else if ((s > 0 && n < 0) || (s <= 0 && n <= -kNanosPerSecond)) {
        s -= 1;
        n += kNanosPerSecond;
    }
    return xWideTime{s, n};
}
// Inline: every SET and every pass of the scheduler adds a duration to Now. Intermediates are 64-bit so no sum
// overflows; a result outside the 32-bit range wraps instead of stopping the program.
inline xTime AddDuration(xTime a, xTime b)
{
    constexpr std::int64_t kNanosPerSecond = 1000000000;
    const std::int64_t s = std::int64_t{a.seconds} + b.seconds;
    const std::int64_t n = std::int64_t{a.nanoseconds} + b.nanoseconds;
    // The usual sum, a positive time with nanoseconds in 0..999999999, needs no carry: told by two comparisons.
    if (s > 0 && static_cast<std::uint64_t>(n) < static_cast<std::uint64_t>(kNanosPerSecond))
        return xTime{WrapToInt32(s), WrapToInt32(n)};
    const xWideTime sum = AddWide(a, b);
    return xTime{WrapToInt32(sum.seconds), WrapToInt32(sum.nanoseconds)};
}
// Time + Duration beyond the Time range, out of AddDurationToTime: reported as an operator error and replaced by
// the nearest end of the range (xMaxTime above), never wrapped.
xTime AddDurationBeyondTimeRange(xTime time, xDuration d);
// Time + Duration, as SET computes Now + a delay. Inline: every SET adds its delay to Now; the usual sum, a
// positive time with no carry and seconds within range, is told by three comparisons.
inline xTime AddDurationToTime(xTime time, xDuration d)
{
    const std::int64_t s = std::int64_t{time.seconds} + d.seconds;
    const std::int64_t n = std::int64_t{time.nanoseconds} + d.nanoseconds;
    if (s > 0 && s <= xMaxTime.seconds && static_cast<std::uint64_t>(n) < 1000000000u)
        return xTime{static_cast<std::int32_t>(s), static_cast<std::int32_t>(n)};
    return AddDurationBeyondTimeRange(time, d);
}
xTime NegateDuration(xTime a);
xTime MultiplyDuration(xTime d, double r);
xTime DivideDuration(xTime d, double r);
// Inline: the scheduler compares the first timer with Now on every pass.
inline bool IsTimeLess(xTime a, xTime b)
{
    return a.seconds < b.seconds || (a.seconds == b.seconds && a.nanoseconds < b.nanoseconds);
}
inline bool IsTimeLessOrEqual(xTime a, xTime b)
{
    return a.seconds < b.seconds || (a.seconds == b.seconds && a.nanoseconds <= b.nanoseconds);
}
bool IsTimeEqual(xTime a, xTime b);
