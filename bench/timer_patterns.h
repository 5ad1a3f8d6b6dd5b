// The timer-pattern cases: the kernel's timer queue holding 1,000 or 100,000 timers of one delay pattern, in the
// steady state where the first timer expires and a new one is set, timed per SET, so that a SET's cost can be
// compared as the queue grows.
#pragma once

#include <cstdint>

#include "support/timer_delay_patterns.h"

// The queue lengths of each pattern: the cost at the longer is held against the cost at the shorter.
constexpr int kFewPatternTimers = 1000;
constexpr int kManyPatternTimers = 100000;

// One measured pattern case: its ns per SET, timed apart from the expiries, and per step (the expiry that makes
// room for a SET, and the SET).
struct xTimerPatternFigure {
    xDelayPattern pattern;
    int timers;
    double nanoseconds;
    double stepNanoseconds;
};

// Each run starts the kernel with Quorvex's nodes in a fresh child, fills the queue with the timers of the
// pattern, runs as many steps untimed to reach the steady state, then times `sets` steps in rounds: some first
// timers expire, then as many SETs follow, timed apart; a run's figures are those of its median round. The runs
// with few and with many timers take turns, kPatternRuns of each, and each figure is the smallest of its runs: the
// host's other work only ever adds to a run, and it moves one with many timers, which waits for memory, by far more
// than one with few. False when a child failed.
constexpr int kPatternRuns = 5;
bool MeasureTimerPattern(xDelayPattern pattern, std::int64_t sets, xTimerPatternFigure* few, xTimerPatternFigure* many);
// Prints each case's ns per SET and per step, and for each pattern the ratio of the SET's cost with many timers to
// that with few, with its target.
void PrintTimerPatternTargets(const xTimerPatternFigure* figures, int count);
