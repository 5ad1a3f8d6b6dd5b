// Real, Integer and Time conversions.
#include "system/support/time_conversions.h"

#include <cmath>
#include <limits>

namespace {

constexpr double kNanosecondsPerSecond = 1e9;

}  // namespace

// Example: 3 s and 500000000 ns give 3.5.
double ConvertTimeToReal(xTime time) { return time.seconds + time.nanoseconds / kNanosecondsPerSecond; }

xTime ConvertRealToTime(double value)
{
    // Converting a Real without an Integer counterpart to seconds would be undefined.
    constexpr double largest = std::numeric_limits<std::int32_t>::max();
    constexpr double smallest = std::numeric_limits<std::int32_t>::min();
    // NaN compares false with both limits, so it has to be caught before them, or it would reach
    // the cast.
    if (std::isnan(value)) return MakeTime(0, 0);
    if (value >= largest) return MakeTime(std::numeric_limits<std::int32_t>::max(), 0);
    if (value <= smallest) return MakeTime(std::numeric_limits<std::int32_t>::min(), 0);
    // Both parts truncate toward zero and keep the sign: -1.25 gives -1 s and -250000000 ns.
    const auto seconds = static_cast<std::int32_t>(value);
    const auto nanoseconds = static_cast<std::int32_t>((value - seconds) * kNanosecondsPerSecond);
    return MakeTime(seconds, nanoseconds);
}

xTime ConvertIntegerToDuration(std::int32_t n) { return MakeTime(n, 0); }
