// The timer-pattern cases of the benchmark: the kernel's SET and expiry alone, on a queue of one delay pattern.
#include "timer_patterns.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "child_run.h"
#include "runtime/kernel/kernel_hooks.h"
#include "runtime/kernel/kernel_traps.h"
#include "runtime/kernel/scheduler.h"
#include "system/structure/quorvex_init.h"
#include "system/structure/quorvex_nodes.h"

namespace {

// The kernel with Quorvex's nodes and static instances, the monitor absent and events quiet, as at trace 0: the
// SETs take the generated code's path. The timers belong to the first ready instance and never reach it.
xProcessInstance* StartKernel()
{
    xHooks.InitSystemSymbolTable = InitSystemSymbolTable;
    char name[] = "quorvex-bench";
    char standAlone[] = "-nozyt";
    char* argv[] = {name, standAlone, nullptr};
    InitSimulator(2, argv);
    ClearTraps(xTrapEvents);
    return FirstReadyInstance();
}

// The steps of a round: so many first timers expire, then as many SETs take their places. The queue stays within
// a round of its length, and each half is timed without a clock read per step.
constexpr int kRoundSteps = 64;

using xClock = std::chrono::steady_clock;

double NanosecondsBetween(xClock::time_point start, xClock::time_point stop)
{
    return std::chrono::duration<double, std::nano>(stop - start).count();
}

double Median(std::vector<double>& values)
{
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

double Smallest(const std::vector<double>& values) { return *std::min_element(values.begin(), values.end()); }

// Figures of the median round, as kRoundSteps transitions: a host shared with other work slows some rounds
// many times over, which the median leaves out.
xRunFigures RunTimerPattern(xDelayPattern pattern, int timers, std::int64_t sets)
{
    xProcessInstance* owner = StartKernel();
    xSignalDefNode* node = &xQuorvex.producer[0].walkingTime;
    xDelaySource source(pattern);
    for (int i = 0; i < timers; ++i) {
        Scheduler().Now = xDelaySource::FillingNow(i, timers);
        SetPatternTimer(source.NextExpiry(GetNow()), node, owner);
    }
    for (int i = 0; i < timers; ++i) {
        ExpireFirstTimer();
        SetPatternTimer(source.NextExpiry(GetNow()), node, owner);
    }
    std::vector<double> rounds;
    std::vector<double> setHalves;
    for (std::int64_t done = 0; done < sets; done += kRoundSteps) {
        const auto start = xClock::now();
        for (int i = 0; i < kRoundSteps; ++i)
            ExpireFirstTimer();
        const auto expired = xClock::now();
        for (int i = 0; i < kRoundSteps; ++i)
            SetPatternTimer(source.NextExpiry(GetNow()), node, owner);
        const auto stop = xClock::now();
        rounds.push_back(NanosecondsBetween(start, stop));
        setHalves.push_back(NanosecondsBetween(expired, stop));
    }
    xRunFigures figures{kRoundSteps, Median(rounds), PeakMemoryKiB()};
    figures.partNanoseconds = Median(setHalves);
    return figures;
}

const xTimerPatternFigure* Find(const xTimerPatternFigure* figures, int count, xDelayPattern pattern, int timers)
{
    for (int i = 0; i < count; ++i)
        if (figures[i].pattern == pattern && figures[i].timers == timers) return &figures[i];
    return nullptr;
}

}  // namespace

bool MeasureTimerPattern(xDelayPattern pattern, std::int64_t sets, xTimerPatternFigure* few, xTimerPatternFigure* many)
{
    xTimerPatternFigure* figures[] = {few, many};
    const int timers[] = {kFewPatternTimers, kManyPatternTimers};
    std::vector<double> setCosts[2];
    std::vector<double> stepCosts[2];
    for (int run = 0; run < kPatternRuns; ++run) {
        for (int side = 0; side < 2; ++side) {
            xRunFigures measured{};
            if (!RunInChild([&] { return RunTimerPattern(pattern, timers[side], sets); }, &measured)) return false;
            const auto steps = static_cast<double>(measured.transitions);
            setCosts[side].push_back(measured.partNanoseconds / steps);
            stepCosts[side].push_back(measured.nanoseconds / steps);
        }
    }
    for (int side = 0; side < 2; ++side)
        *figures[side] = {pattern, timers[side], Smallest(setCosts[side]), Smallest(stepCosts[side])};
    return true;
}

void PrintTimerPatternTargets(const xTimerPatternFigure* figures, int count)
{
    if (count == 0) return;
    std::printf("\ntimer patterns (first timers expire, as many new ones are set; the SETs timed apart):\n");
    for (int i = 0; i < count; ++i)
        std::printf("  %-20s %7d timers %10.1f ns per SET %10.1f ns per expiry and SET\n",
                    DelayPatternName(figures[i].pattern), figures[i].timers, figures[i].nanoseconds,
                    figures[i].stepNanoseconds);
    for (const xDelayPattern pattern : kDelayPatterns) {
        const xTimerPatternFigure* few = Find(figures, count, pattern, kFewPatternTimers);
        const xTimerPatternFigure* many = Find(figures, count, pattern, kManyPatternTimers);
        if (few == nullptr || many == nullptr) continue;
        const double ratio = many->nanoseconds / few->nanoseconds;
        std::printf("  %-20s %d timers within 2 times %d: %.2f times, %s\n", DelayPatternName(pattern),
                    kManyPatternTimers, kFewPatternTimers, ratio, ratio <= 2.0 ? "met" : "NOT met");
    }
}
