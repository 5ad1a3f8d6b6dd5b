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
xTime AddDuration(xTime a, xTime b);
xTime NegateDuration(xTime a);
xTime MultiplyDuration(xTime d, double r);
xTime DivideDuration(xTime d, double r);
// Inline: the scheduler compares the first timer with Now on every pass.
inline int IsTimeLess(xTime a, xTime b)
{
    return a.seconds < b.seconds || (a.seconds == b.seconds && a.nanoseconds < b.nanoseconds);
}
inline int IsTimeLessOrEqual(xTime a, xTime b)
{
    return a.seconds < b.seconds || (a.seconds == b.seconds && a.nanoseconds <= b.nanoseconds);
}
int IsTimeEqual(xTime a, xTime b);
