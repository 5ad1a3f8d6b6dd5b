// One measurement in a process of its own: the simulator starts afresh and the peak memory is the run's alone.
#pragma once

#include <cstdint>
#include <functional>

struct xRunFigures {
    std::int64_t transitions;
    double nanoseconds;          // wall time of the timed part
    std::int64_t peakKiB;        // the process's peak resident memory at the end
    double partNanoseconds = 0;  // the part of the timed work that a case times apart, if any
};

// The process's peak resident memory so far, in KiB; 0 when the system does not say.
std::int64_t PeakMemoryKiB();

// Runs `run` in a forked child and answers its figures; false when the child ended without them (it
// exited on its own, or crashed). Once its figures are sent, the child ends through `end`, which must end it with
// status 0; at once when none is given.
bool RunInChild(const std::function<xRunFigures()>& run, xRunFigures* figures, void (*end)() = nullptr);
