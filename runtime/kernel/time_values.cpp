// Time and Duration arithmetic. Intermediates are 64-bit so no sum overflows; results
// outside the 32-bit range wrap instead of stopping the program, except a Time + Duration, which is reported.
#include "runtime/kernel/time_values.h"

#include <cmath>

#include "runtime/kernel/error_reports.h"

namespace {

xTime FromSeconds(double x)
{
    // Beyond the range the result is the zero Duration, as for large products.
    if (!(x < 2147483647.0) || !(x > -2147483648.0)) return xTime{0, 0};
    const double whole = std::trunc(x);
    return xTime{static_cast<std::int32_t>(whole), static_cast<std::int32_t>((x - whole) * 1e9)};
}

double ToSeconds(xTime d) { return d.seconds + d.nanoseconds * 1e-9; }

constexpr xTime kSmallestTime{-2147483647 - 1, 0};
constexpr const char* kTimeAddition = "Addition in sort Time";

}  // namespace

xTime AddDurationBeyondTimeRange(xTime time, xDuration d)
{
    const std::int64_t seconds = AddWide(time, d).seconds;
    if (seconds > xMaxTime.seconds) {
        ReportOperatorError(kTimeAddition, "Time overflow. Result is the largest Time");
        return xMaxTime;
    }
    if (seconds < kSmallestTime.seconds) {
        ReportOperatorError(kTimeAddition, "Time overflow. Result is the smallest Time");
        return kSmallestTime;
    }
    return AddDuration(time, d);
}

xTime NegateDuration(xTime a)
{
    return xTime{WrapToInt32(-std::int64_t{a.seconds}), WrapToInt32(-std::int64_t{a.nanoseconds})};
}

xTime MultiplyDuration(xTime d, double r) { return FromSeconds(ToSeconds(d) * r); }

xTime DivideDuration(xTime d, double r) { return FromSeconds(ToSeconds(d) / r); }

bool IsTimeEqual(xTime a, xTime b) { return a.seconds == b.seconds && a.nanoseconds == b.nanoseconds; }
