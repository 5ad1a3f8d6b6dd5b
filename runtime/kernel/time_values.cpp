// Time and Duration arithmetic. Intermediates are 64-bit so no sum overflows; results
// outside the 32-bit range wrap instead of stopping the program.
#include "runtime/kernel/time_values.h"

#include <cmath>

namespace {

xTime FromSeconds(double x)
{
    // Beyond the range the result is the zero Duration, as for large products.
    if (!(x < 2147483647.0) || !(x > -2147483648.0)) return xTime{0, 0};
    const double whole = std::trunc(x);
    return xTime{static_cast<std::int32_t>(whole), static_cast<std::int32_t>((x - whole) * 1e9)};
}

double ToSeconds(xTime d) { return d.seconds + d.nanoseconds * 1e-9; }

}  // namespace

xTime NegateDuration(xTime a)
{
    return xTime{WrapToInt32(-std::int64_t{a.seconds}), WrapToInt32(-std::int64_t{a.nanoseconds})};
}

xTime MultiplyDuration(xTime d, double r) { return FromSeconds(ToSeconds(d) * r); }

xTime DivideDuration(xTime d, double r) { return FromSeconds(ToSeconds(d) / r); }

bool IsTimeEqual(xTime a, xTime b) { return a.seconds == b.seconds && a.nanoseconds == b.nanoseconds; }
