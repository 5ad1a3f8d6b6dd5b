// The idle-prompt cases: a connected simulator waiting at its prompt for a keyboard that stays silent, measured by
// the processor time it uses per second of wall time. A prompt that spun between its looks at the keyboard and the
// bus shows here; only here, since on a machine busy with other work processor time says little of the program.
#pragma once

#include <cstdint>

#include "simulation_run.h"

// The wall time over which the processor time is taken, once the simulator has waited at its prompt a moment.
constexpr double kIdleSeconds = 2.0;
// A prompt that sleeps until a key, a bus message or the next look at the bus (four a second) uses well under 1 ms
// a second; one that looked every 10 ms used some 6, and one that spun through the last millisecond of each such
// look some 90.
constexpr double kIdleTargetMsPerSecond = 2.0;

// Starts the simulator in a forked child inside `directory`, connected as the case says, its standard input a pipe
// that this process holds open and never writes to; once its console shows the prompt, takes the processor time it
// uses over `seconds` of wall time, then closes the pipe, which ends it. Answers milliseconds of processor time per
// second of wall time; false when it never reached the prompt or ended while measured.
bool MeasureIdlePrompt(xBenchCase benchCase, const char* directory, std::uint16_t brokerPort, double seconds,
                       double* msPerSecond);
