// The scale cases of the benchmark: extra producers created from the monitor, or extra instances whose timers
// are set far beyond the run, before the same trace-0 run as the plain case.
#include "scale_cases.h"

#include <cstdio>

#include "runtime/kernel/scheduler.h"
#include "runtime/kernel/time_values.h"

namespace {

// The members of the producer family, each created as often as the others.
constexpr const char* kProducers[] = {"Producer",  "Producer2", "Producer3", "Producer4", "Producer5",
                                      "Producer6", "Producer7", "Producer8", "Producer9", "Producer10"};
constexpr int kMembers = 10;
constexpr int kActiveTimers = 10000;
// Far beyond the simulated time that ten million transitions reach (some 2e8 seconds), and apart from each
// other, so that every timer set during the run is placed among them.
constexpr long long kFarExpiry = 1000000000;
constexpr long long kFarSpacing = 1000;

int ExtraProducers(xBenchCase benchCase)
{
    switch (benchCase) {
    case xBenchCase::Producers200:
        return 200;
    case xBenchCase::Producers2000:
        return 2000;
    case xBenchCase::Timers10000:
        return kActiveTimers;
    default:
        return 0;
    }
}

void AddCreates(std::string& commands, int count)
{
    for (int i = 0; i < count; ++i)
        commands += std::string("Create ") + kProducers[i % kMembers] + " null\n";
}

// The created producers run their start transitions at time 0; then each one's walkingTime is set far ahead,
// so that they stay in their first state while the system's own instances run. Each member's static instance is
// number 1, so the created ones are numbered from 2.
void AddFarTimers(std::string& commands, int count)
{
    commands += "Proceed-Until 1\n";
    for (int i = 0; i < count; ++i) {
        const int number = 2 + i / kMembers;
        char line[160];
        std::snprintf(line, sizeof line, "Set-Scope %s:%d\nSet-Timer walkingTime %lld\n", kProducers[i % kMembers],
                      number, kFarExpiry + kFarSpacing * i);
        commands += line;
    }
}

const char* Verdict(bool met) { return met ? "met" : "NOT met"; }

const xScaleFigure* Find(const xScaleFigure* figures, int count, xBenchCase benchCase)
{
    for (int i = 0; i < count; ++i)
        if (figures[i].benchCase == benchCase) return &figures[i];
    return nullptr;
}

void PrintTarget(const xScaleFigure* figures, int count, xBenchCase benchCase, const char* what)
{
    const xScaleFigure* plain = Find(figures, count, xBenchCase::Producers0);
    const xScaleFigure* grown = Find(figures, count, benchCase);
    if (plain == nullptr || grown == nullptr) return;
    const double ratio = grown->nanoseconds / plain->nanoseconds;
    std::printf("  %s within 2 times the run without them: %.2f times, %s\n", what, ratio, Verdict(ratio <= 2.0));
}

}  // namespace

bool IsScaleCase(xBenchCase benchCase)
{
    return benchCase == xBenchCase::Producers0 || benchCase == xBenchCase::Producers200 ||
           benchCase == xBenchCase::Producers2000 || benchCase == xBenchCase::Timers10000;
}

std::string ScaleCaseCommands(xBenchCase benchCase)
{
    std::string commands;
    AddCreates(commands, ExtraProducers(benchCase));
    if (benchCase == xBenchCase::Timers10000) AddFarTimers(commands, kActiveTimers);
    commands += "Set-Trace - 0\nGo\n";
    return commands;
}

const char* ScaleCaseName(xBenchCase benchCase)
{
    switch (benchCase) {
    case xBenchCase::Producers0:
        return "0 extra producers";
    case xBenchCase::Producers200:
        return "200 extra producers";
    case xBenchCase::Producers2000:
        return "2000 extra producers";
    case xBenchCase::Timers10000:
        return "10000 far timers";
    default:
        return "?";
    }
}

void FinishScaleSetUp(xBenchCase benchCase)
{
    if (benchCase != xBenchCase::Timers10000) return;
    const xTime setUpTime = MakeTime(1, 0);
    while (IsTimeLess(GetNow(), setUpTime))
        RunMainLoopPass();
    // The pass that stops there reads the rest of the commands, up to "Go".
    RunMainLoopPass();
}

void PrintScaleTargets(const xScaleFigure* figures, int count)
{
    if (count == 0) return;
    double smallest = figures[0].nanoseconds;
    for (int i = 1; i < count; ++i)
        if (figures[i].nanoseconds < smallest) smallest = figures[i].nanoseconds;
    std::printf("\nscale (trace 0):\n");
    for (int i = 0; i < count; ++i)
        std::printf("  %-22s %10.1f ns per transition, %5.2f times the smallest\n", ScaleCaseName(figures[i].benchCase),
                    figures[i].nanoseconds, figures[i].nanoseconds / smallest);
    PrintTarget(figures, count, xBenchCase::Producers2000, "2000 extra producers:");
    PrintTarget(figures, count, xBenchCase::Timers10000, "10000 active timers: ");
}
