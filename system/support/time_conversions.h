// Conversions between Real, Integer and Time or Duration values used by generated code.
#pragma once

#include <cstdint>

#include "runtime/kernel/time_values.h"

// seconds + nanoseconds * 1e-9.
double ConvertTimeToReal(xTime time);
// Seconds and nanoseconds truncated toward zero; a Real beyond the range of Time is clamped to it, NaN
// gives 0.
xTime ConvertRealToTime(double value);
// n seconds and 0 nanoseconds.
xTime ConvertIntegerToDuration(std::int32_t n);
