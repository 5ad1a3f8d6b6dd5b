// Time and Duration arithmetic. Intermediates are 64-bit so no sum overflows; results
// outside the 32-bit range wrap instead of stopping the program.
#include "runtime/time_values.h"

#include <cmath>

namespace {

constexpr std::int64_t kNanosPerSecond = 1000000000;

std::int32_t Wrap(std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); }

xTime FromSeconds(double x)
{
    // Beyond the range the result is the zero Duration, as for large products.
    if (!(x < 2147483647.0) || !(x > -2147483648.0)) return xTime{0, 0};
    const double whole = std::trunc(x);
    return xTime{static_cast<std::int32_t>(whole), static_cast<std::int32_t>((x - whole) * 1e9)};
}

double ToSeconds(xTime d) { return d.seconds + d.nanoseconds * 1e-9; }

}  // namespace

xTime AddDuration(xTime a, xTime b)
{
    std::int64_t s = std::int64_t{a.seconds} + b.seconds;
    std::int64_t n = std::int64_t{a.nanoseconds} + b.nanoseconds;
    if ((s >= 0 && n >= kNanosPerSecond) || (s < 0 && n > 0)) {
        s += 1;
        n -= kNanosPerSecond;
    } else if ((s > 0 && n < 0) || (s <= 0 && n <= -kNanosPerSecond)) {
        s -= 1;
        n += kNanosPerSecond;
    }
    return xTime{Wrap(s), Wrap(n)};
}

xTime NegateDuration(xTime a) { return xTime{Wrap(-std::int64_t{a.seconds}), Wrap(-std::int64_t{a.nanoseconds})}; }

xTime MultiplyDuration(xTime d, double r) { return FromSeconds(ToSeconds(d) * r); }

xTime DivideDuration(xTime d, double r) { return FromSeconds(ToSeconds(d) / r); }

int IsTimeEqual(xTime a, xTime b) { return a.seconds == b.seconds && a.nanoseconds == b.nanoseconds; }
