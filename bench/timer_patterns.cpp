// The timer-pattern cases of the benchmark: the kernel's SET and expiry alone, on a queue of one delay pattern.
#include "timer_patterns.h"

#include <chrono>
#include <cstdio>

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

// One SET of the steady state: the first timer expires, a new one is set.
void HoldStep(xDelaySource& source, xSignalDefNode* node, xProcessInstance* owner)
{
    ExpireFirstTimer();
    SetPatternTimer(source.NextExpiry(GetNow()), node, owner);
}

xRunFigures RunTimerPattern(xDelayPattern pattern, int timers, std::int64_t sets)
{
    xProcessInstance* owner = StartKernel();
    xSignalDefNode* node = &xQuorvex.producer[0].walkingTime;
    xDelaySource source(pattern);
    for (int i = 0; i < timers; ++i) {
        Scheduler().Now = xDelaySource::FillingNow(i, timers);
        SetPatternTimer(source.NextExpiry(GetNow()), node, owner);
    }
    for (int i = 0; i < timers; ++i)
        HoldStep(source, node, owner);
    const auto start = std::chrono::steady_clock::now();
    for (std::int64_t i = 0; i < sets; ++i)
        HoldStep(source, node, owner);
    const auto stop = std::chrono::steady_clock::now();
    return {sets, std::chrono::duration<double, std::nano>(stop - start).count(), PeakMemoryKiB()};
}

const xTimerPatternFigure* Find(const xTimerPatternFigure* figures, int count, xDelayPattern pattern, int timers)
{
    for (int i = 0; i < count; ++i)
        if (figures[i].pattern == pattern && figures[i].timers == timers) return &figures[i];
    return nullptr;
}

}  // namespace

bool MeasureTimerPattern(xDelayPattern pattern, int timers, std::int64_t sets, xTimerPatternFigure* figure)
{
    xRunFigures figures{};
    if (!RunInChild([&] { return RunTimerPattern(pattern, timers, sets); }, &figures)) return false;
    *figure = {pattern, timers, figures.nanoseconds / static_cast<double>(figures.transitions)};
    return true;
}

void PrintTimerPatternTargets(const xTimerPatternFigure* figures, int count)
{
    if (count == 0) return;
    std::printf("\ntimer patterns (the first timer expires, a new one is set):\n");
    for (int i = 0; i < count; ++i)
        std::printf("  %-20s %7d timers %10.1f ns per SET\n", DelayPatternName(figures[i].pattern), figures[i].timers,
                    figures[i].nanoseconds);
    for (const xDelayPattern pattern : kDelayPatterns) {
        const xTimerPatternFigure* few = Find(figures, count, pattern, kFewPatternTimers);
        const xTimerPatternFigure* many = Find(figures, count, pattern, kManyPatternTimers);
        if (few == nullptr || many == nullptr) continue;
        const double ratio = many->nanoseconds / few->nanoseconds;
        std::printf("  %-20s %d timers within 2 times %d: %.2f times, %s\n", DelayPatternName(pattern),
                    kManyPatternTimers, kFewPatternTimers, ratio, ratio <= 2.0 ? "met" : "NOT met");
    }
}
