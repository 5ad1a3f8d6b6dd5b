// quorvex-bench: transitions per second, time per transition and peak memory of Quorvex, against the floor.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "child_run.h"
#include "cost_floor.h"
#include "idle_prompt.h"
#include "scale_cases.h"
#include "simulation_run.h"
#include "timer_patterns.h"
#include "toolbus/test_broker.h"

namespace {

namespace fs = std::filesystem;

constexpr xBenchCase kCases[] = {xBenchCase::TraceOff,     xBenchCase::TraceToFile,       xBenchCase::MscLog,
                                 xBenchCase::Connected,    xBenchCase::EnvironmentSocket, xBenchCase::EnvironmentWindow,
                                 xBenchCase::IdleSocket,   xBenchCase::IdleWindow,        xBenchCase::Producers0,
                                 xBenchCase::Producers200, xBenchCase::Producers2000,     xBenchCase::Timers10000};
constexpr const char* kCaseKeys[] = {"trace0",     "trace4",       "msc",           "connected",
                                     "envsocket",  "envwindow",    "idlesocket",    "idlewindow",
                                     "producers0", "producers200", "producers2000", "timers10000"};
// The message that carries a signal to the environment.
constexpr std::int32_t kEnvironmentSignal = 26001;

// The key of the timer-pattern cases, which time SETs on the kernel's timer queue rather than transitions.
constexpr const char* kTimerPatternsKey = "timerpatterns";

struct xOptions {
    std::vector<xBenchCase> cases = {std::begin(kCases), std::end(kCases)};
    bool timerPatterns = true;
    std::vector<std::int64_t> counts = {1000000, 10000000};
    std::int64_t floorCount = 10000000;
};

// The processor time of a connected simulator at its prompt, per second of wall time.
struct xIdleMeasurement {
    xBenchCase benchCase;
    double msPerSecond;
};

struct xMeasurement {
    xBenchCase benchCase;
    std::int64_t count;
    xRunFigures figures;
    std::uintmax_t outputBytes;
    std::size_t frames;  // signals to the environment that the broker took
};

void PrintUsage()
{
    std::printf(
        "usage: quorvex-bench [--transitions N[,N...]] [--cases trace0,trace4,msc,connected,envsocket,envwindow,...]\n"
        "                     [--floor N]\n"
        "  --transitions  transitions per run, one run of every case for each (default 1000000,10000000);\n"
        "                 the timer patterns time as many SETs as the last of them\n"
        "  --cases        the cases to run (default all); idlesocket and idlewindow take the processor time\n"
        "                 of a simulator at its prompt, once whatever the run lengths; the scale cases are\n"
        "                 producers0, producers200, producers2000 and timers10000; timerpatterns runs every\n"
        "                 delay pattern with 1000 and 100000 timers\n"
        "  --floor        iterations of the cost-floor loop (default 10000000)\n");
}

bool ParseCount(const char* text, std::int64_t* count)
{
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    if (end == text || value <= 0) return false;
    *count = value;
    return *end == '\0' || *end == ',';
}

bool ParseCounts(const char* text, std::vector<std::int64_t>* counts)
{
    counts->clear();
    for (const char* piece = text; piece != nullptr; piece = std::strchr(piece, ',')) {
        if (*piece == ',') ++piece;
        std::int64_t count = 0;
        if (!ParseCount(piece, &count)) return false;
        counts->push_back(count);
    }
    return !counts->empty();
}

bool ParseCases(const char* text, xOptions* options)
{
    options->cases.clear();
    const std::string list = std::string(",") + text + ",";
    const auto listed = [&list](const char* key) {
        return list.find(std::string(",") + key + ",") != std::string::npos;
    };
    for (std::size_t i = 0; i < std::size(kCases); ++i)
        if (listed(kCaseKeys[i])) options->cases.push_back(kCases[i]);
    options->timerPatterns = listed(kTimerPatternsKey);
    return !options->cases.empty() || options->timerPatterns;
}

bool ParseOptions(int argc, char** argv, xOptions* options)
{
    for (int i = 1; i < argc; ++i) {
        const bool hasValue = i + 1 < argc;
        if (std::strcmp(argv[i], "--transitions") == 0 && hasValue) {
            if (!ParseCounts(argv[++i], &options->counts)) return false;
        } else if (std::strcmp(argv[i], "--cases") == 0 && hasValue) {
            if (!ParseCases(argv[++i], options)) return false;
        } else if (std::strcmp(argv[i], "--floor") == 0 && hasValue) {
            if (!ParseCount(argv[++i], &options->floorCount)) return false;
        } else {
            return false;
        }
    }
    return true;
}

std::uintmax_t BytesIn(const fs::path& directory)
{
    std::uintmax_t total = 0;
    for (const auto& entry : fs::directory_iterator(directory))
        if (entry.is_regular_file()) total += entry.file_size();
    return total;
}

double NanosecondsPerTransition(const xMeasurement& m)
{
    return m.figures.nanoseconds / static_cast<double>(m.figures.transitions);
}

// A failed run shows the end of what the simulator printed, which says why it stopped.
void PrintConsoleTail(const fs::path& directory)
{
    std::FILE* console = std::fopen((directory / "console.txt").c_str(), "r");
    if (console == nullptr) return;
    constexpr long kTail = 400;
    if (std::fseek(console, -kTail, SEEK_END) != 0) std::rewind(console);
    char text[kTail + 1];
    const std::size_t got = std::fread(text, 1, kTail, console);
    text[got] = '\0';
    std::fclose(console);
    std::printf("  its console ended with:\n%s\n", text);
}

// Where the runs' scratch directories go: TMPDIR, as for any scratch file, else /tmp.
std::string ScratchBase()
{
    const char* base = std::getenv("TMPDIR");
    return base != nullptr && base[0] != '\0' ? base : "/tmp";
}

// The environment's frames still on their way when the run ends are counted too: until the count stands still.
std::size_t SettledCount(const testbus::TestBroker& broker, std::int32_t messageId)
{
    std::size_t count = broker.Count(messageId);
    for (;;) {
        usleep(50000);
        const std::size_t now = broker.Count(messageId);
        if (now == count) return count;
        count = now;
    }
}

// A broker of its own for each connected case, listening on loopback (and, for the window case, with its window
// up) for the run's lifetime; it takes every frame at once and keeps none.
bool StartBroker(xBenchCase benchCase, testbus::TestBroker& broker)
{
    if (!IsConnectedCase(benchCase)) return true;
    broker.SetKeeping(false);
    return broker.Start() && (!IsWindowCase(benchCase) || broker.StartWindow());
}

// The case's broker started, and a scratch directory of the run's own made; else says why not.
bool PrepareRun(xBenchCase benchCase, std::int64_t count, testbus::TestBroker& broker, std::string* directory)
{
    if (!StartBroker(benchCase, broker)) {
        std::printf("%-20s %12lld   run failed (the test broker could not listen on 127.0.0.1)\n",
                    BenchCaseName(benchCase), static_cast<long long>(count));
        return false;
    }
    *directory = ScratchBase() + "/quorvex-bench-XXXXXX";
    if (mkdtemp(directory->data()) != nullptr) return true;
    std::printf("%-20s %12lld   run failed (no scratch directory in %s)\n", BenchCaseName(benchCase),
                static_cast<long long>(count), ScratchBase().c_str());
    return false;
}

// Each run gets a scratch directory of its own, removed once its output has been counted.
bool Measure(xBenchCase benchCase, std::int64_t count, xMeasurement* m)
{
    testbus::TestBroker broker;
    std::string pattern;
    if (!PrepareRun(benchCase, count, broker, &pattern)) return false;
    const std::uint16_t port = IsConnectedCase(benchCase) ? broker.Port() : 0;
    const fs::path directory = pattern;
    const bool ok =
        RunInChild([&] { return RunQuorvex(benchCase, count, pattern.c_str(), port); }, &m->figures, EndQuorvex);
    m->benchCase = benchCase;
    m->count = count;
    m->outputBytes = ok ? BytesIn(directory) : 0;
    m->frames = ok && IsConnectedCase(benchCase) ? SettledCount(broker, kEnvironmentSignal) : 0;
    if (!ok) {
        std::printf("%-20s %12lld   run failed (the simulator stopped or could not start)\n", BenchCaseName(benchCase),
                    static_cast<long long>(count));
        PrintConsoleTail(directory);
    }
    std::error_code ignored;
    fs::remove_all(directory, ignored);
    return ok;
}

// Once for the case, whatever the run lengths: the simulator at its prompt runs no transition.
bool MeasureIdle(xBenchCase benchCase, xIdleMeasurement* m)
{
    testbus::TestBroker broker;
    std::string directory;
    if (!PrepareRun(benchCase, 0, broker, &directory)) return false;
    m->benchCase = benchCase;
    const bool ok = MeasureIdlePrompt(benchCase, directory.c_str(), broker.Port(), kIdleSeconds, &m->msPerSecond);
    if (ok) {
        std::printf("%-20s %12s   %.2f ms of processor time per second of wall time at the prompt\n",
                    BenchCaseName(benchCase), "-", m->msPerSecond);
    } else {
        std::printf("%-20s %12s   run failed (the simulator did not stay at its prompt)\n", BenchCaseName(benchCase),
                    "-");
        PrintConsoleTail(directory);
    }
    std::fflush(stdout);
    std::error_code ignored;
    fs::remove_all(directory, ignored);
    return ok;
}

void PrintHeader(double floor)
{
    std::printf("cost floor: %.2f ns per transition\n\n", floor);
    std::printf("%-20s %12s %14s %14s %10s %12s %14s\n", "case", "transitions", "ns/transition", "transitions/s",
                "x floor", "peak KiB", "output bytes");
}

void PrintRow(const xMeasurement& m, double floor)
{
    const double ns = NanosecondsPerTransition(m);
    std::printf("%-20s %12lld %14.1f %14.0f %10.1f %12lld %14ju\n", BenchCaseName(m.benchCase),
                static_cast<long long>(m.count), ns, 1e9 / ns, ns / floor, static_cast<long long>(m.figures.peakKiB),
                m.outputBytes);
    if (m.frames > 0)
        std::printf("%-20s %12zu frames to the environment, %.0f per second\n", "", m.frames,
                    static_cast<double>(m.frames) * 1e9 / m.figures.nanoseconds);
    std::fflush(stdout);
}

const xMeasurement* Find(const std::vector<xMeasurement>& all, xBenchCase benchCase, std::int64_t count)
{
    for (const xMeasurement& m : all)
        if (m.benchCase == benchCase && m.count == count) return &m;
    return nullptr;
}

const char* Verdict(bool met) { return met ? "met" : "NOT met"; }

// The cost of being on the bus: the passes read a flag that the bus raises when a message comes, and an idle
// bus is never asked.
void PrintConnectedRatio(const xMeasurement* off, const xMeasurement* connected)
{
    if (off == nullptr || connected == nullptr) return;
    const double ratio = NanosecondsPerTransition(*connected) / NanosecondsPerTransition(*off);
    std::printf("  connected to an idle test broker: within 1.2 times trace 0: %.2f times, %s\n", ratio,
                Verdict(ratio <= 1.2));
}

// A prompt that spins shows only here: the tests never judge processor time, which depends on the machine's load.
void PrintIdleTargets(const std::vector<xIdleMeasurement>& idle)
{
    for (const xIdleMeasurement& m : idle)
        std::printf("  %s: at most %.0f ms of processor time per second of wall time: %.2f ms, %s\n",
                    BenchCaseName(m.benchCase), kIdleTargetMsPerSecond, m.msPerSecond,
                    Verdict(m.msPerSecond <= kIdleTargetMsPerSecond));
}

// The targets are reported, never enforced: speed depends on the machine.
void PrintTargets(const std::vector<xMeasurement>& all, const std::vector<xIdleMeasurement>& idle,
                  const xOptions& options, double floor)
{
    const std::int64_t small = options.counts.front();
    const std::int64_t large = options.counts.back();
    const xMeasurement* off = Find(all, xBenchCase::TraceOff, large);
    const xMeasurement* offSmall = Find(all, xBenchCase::TraceOff, small);
    const xMeasurement* traced = Find(all, xBenchCase::TraceToFile, large);
    std::printf("\ntargets (at %lld transitions):\n", static_cast<long long>(large));
    if (off != nullptr) {
        const double ns = NanosecondsPerTransition(*off);
        std::printf("  trace 0: at most 50 ns per transition: %.1f ns, %s\n", ns, Verdict(ns <= 50.0));
        std::printf("  trace 0: within 15 times the floor: %.1f times, %s\n", ns / floor, Verdict(ns <= 15 * floor));
    }
    if (off != nullptr && offSmall != nullptr && large != small) {
        const long long growth = static_cast<long long>(off->figures.peakKiB - offSmall->figures.peakKiB);
        std::printf("  trace 0: peak after %lld within 1 MiB of the peak after %lld: %+lld KiB, %s\n",
                    static_cast<long long>(large), static_cast<long long>(small), growth, Verdict(growth <= 1024));
    }
    if (off != nullptr && traced != nullptr) {
        const double ratio = NanosecondsPerTransition(*traced) / NanosecondsPerTransition(*off);
        std::printf("  trace 4 to a file: within 10 times trace 0: %.1f times, %s\n", ratio, Verdict(ratio <= 10));
    }
    if (const xMeasurement* msc = Find(all, xBenchCase::MscLog, large); msc != nullptr && traced != nullptr) {
        const double ratio = NanosecondsPerTransition(*msc) / NanosecondsPerTransition(*traced);
        std::printf("  MSC log level 1: at most trace 4: %.2f times, %s\n", ratio, Verdict(ratio <= 1));
    }
    PrintConnectedRatio(off, Find(all, xBenchCase::Connected, large));
    PrintIdleTargets(idle);
}

// The scale cases at the longest run length, each against the smallest of them.
void PrintScaleFigures(const std::vector<xMeasurement>& all, const xOptions& options)
{
    std::vector<xScaleFigure> figures;
    for (const xMeasurement& m : all)
        if (IsScaleCase(m.benchCase) && m.count == options.counts.back())
            figures.push_back({m.benchCase, NanosecondsPerTransition(m)});
    PrintScaleTargets(figures.data(), static_cast<int>(figures.size()));
}

// Every delay pattern with few and with many timers, each run in a child of its own; answers the failed patterns.
int RunTimerPatterns(std::int64_t sets)
{
    std::vector<xTimerPatternFigure> figures;
    int failures = 0;
    for (const xDelayPattern pattern : kDelayPatterns) {
        xTimerPatternFigure few{};
        xTimerPatternFigure many{};
        if (MeasureTimerPattern(pattern, sets, &few, &many)) {
            figures.push_back(few);
            figures.push_back(many);
            continue;
        }
        std::printf("%-20s   run failed\n", DelayPatternName(pattern));
        ++failures;
    }
    PrintTimerPatternTargets(figures.data(), static_cast<int>(figures.size()));
    return failures;
}

}  // namespace

int main(int argc, char** argv)
{
    xOptions options;
    if (!ParseOptions(argc, argv, &options)) {
        PrintUsage();
        return 2;
    }
    const double floor = MeasureCostFloor(options.floorCount);
    PrintHeader(floor);
    std::vector<xMeasurement> all;
    std::vector<xIdleMeasurement> idle;
    int failures = 0;
    for (const xBenchCase benchCase : options.cases) {
        if (IsIdleCase(benchCase)) {
            xIdleMeasurement m{};
            if (MeasureIdle(benchCase, &m))
                idle.push_back(m);
            else
                ++failures;
            continue;
        }
        for (const std::int64_t count : options.counts) {
            xMeasurement m{};
            if (!Measure(benchCase, count, &m)) {
                ++failures;
                continue;
            }
            PrintRow(m, floor);
            all.push_back(m);
        }
    }
    PrintTargets(all, idle, options, floor);
    PrintScaleFigures(all, options);
    if (options.timerPatterns) failures += RunTimerPatterns(options.counts.back());
    return failures == 0 ? 0 : 1;
}
