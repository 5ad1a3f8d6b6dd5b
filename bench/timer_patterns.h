// The timer-pattern cases: the kernel's timer queue holding 1,000 or 100,000 timers of one delay pattern, in the
// steady state where the first timer expires and a new one is set, timed per SET, so that a SET's cost can be
// compared as the queue grows.
#pragma once

#include <cstdint>

#include "support/timer_delay_patterns.h"

// The queue lengths of each pattern: the cost at the longer is held against the cost at the shorter.
constexpr int kFewPatternTimers = 1000;
constexpr int kManyPatternTimers = 100000;

// One measured pattern case: its ns per SET (the expiry that makes room for it included).
struct xTimerPatternFigure {
    xDelayPattern pattern;
    int timers;
    double nanoseconds;
};

// Starts the kernel with Quorvex's nodes in a fresh child, fills the queue with `timers` timers of the pattern,
// runs as many SETs untimed to reach the steady state, then times `sets` SETs. False when the child failed.
bool MeasureTimerPattern(xDelayPattern pattern, int timers, std::int64_t sets, xTimerPatternFigure* figure);
// Prints each case's ns per SET, and for each pattern the ratio of the many timers to the few with its target.
void PrintTimerPatternTargets(const xTimerPatternFigure* figures, int count);
