// Reading a Time or Duration typed as seconds with up to nine decimals, absolute or relative to the monitor's Now.
#pragma once

#include "runtime/kernel/time_values.h"

// Reads an optional "+" or "-", then seconds, optionally "." and up to nine decimal digits; characters after
// the number are ignored. "+" adds the value to the entry Now, "-" subtracts it. Answers 1 with the time in
// *result, or 0 after printing "Illegal syntax\n" or "Integer overflow\n" (a time outside the Time range).
// While a state file is restored the sign is the value's own: the file holds every time as it was.
int ReadTimeValue(xTime* result);
