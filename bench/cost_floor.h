// The cost floor: the least work one transition must do, measured on the machine that runs the benchmark.
#pragma once

#include <cstdint>

// Runs the minimal transition loop `transitions` times (best of a few rounds) and answers the time of one
// transition in nanoseconds.
double MeasureCostFloor(std::int64_t transitions);
