// One timed run of Quorvex: the simulator composed as the program composes it, driven pass by pass.
#include "simulation_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "monitor/monitor_install.h"
#include "monitor/msc_log.h"
#include "monitor/trace.h"
#include "runtime/command_input.h"
#include "runtime/kernel_hooks.h"
#include "runtime/output_sink.h"
#include "runtime/scheduler.h"
#include "system/quorvex_init.h"

namespace {

// What the first stop of the monitor reads: the case's settings, then "Go". The run never stops again
// (Quorvex always has a timer set); a stop would read the end of input and end the child without figures.
const char* CommandsOf(xBenchCase benchCase)
{
    switch (benchCase) {
    case xBenchCase::TraceOff:
        return "Set-Trace - 0\nGo\n";
    case xBenchCase::TraceToFile:
        return "Set-Trace - 4\nGo\n";
    case xBenchCase::MscLog:
        return "Set-Trace - 0\nSet-MSC-Trace - 1\nStart-Batch-MSC-Log 0 bench.mpr\nGo\n";
    }
    return "Go\n";
}

std::FILE* StreamWith(const char* text)
{
    std::FILE* file = std::tmpfile();
    if (file == nullptr) return nullptr;
    std::fputs(text, file);
    std::rewind(file);
    return file;
}

// A keyboard is never asked: standard input reads as an empty file, as under CI.
void DetachKeyboard()
{
    const int empty = open("/dev/null", O_RDONLY);
    if (empty < 0) return;
    dup2(empty, 0);
    close(empty);
}

bool PrepareChild(const char* directory)
{
    DetachKeyboard();
    if (chdir(directory) != 0) return false;
    std::FILE* console = std::fopen("console.txt", "w");
    if (console == nullptr) return false;
    SetConsoleStream(console);
    return true;
}

// The start-up resets the command reader, so the commands are handed over after it.
bool StartSimulator(xBenchCase benchCase)
{
    xHooks.InitSystemSymbolTable = InitSystemSymbolTable;
    InstallMonitor();
    InstallTrace();
    char name[] = "quorvex-bench";
    char* argv[] = {name, nullptr};
    InitSimulator(1, argv);
    std::FILE* commands = StreamWith(CommandsOf(benchCase));
    if (commands == nullptr) return false;
    SetCommandInputStream(commands);
    BeginMainLoop();
    return true;
}

}  // namespace

const char* BenchCaseName(xBenchCase benchCase)
{
    switch (benchCase) {
    case xBenchCase::TraceOff:
        return "trace 0, no logs";
    case xBenchCase::TraceToFile:
        return "trace 4 to a file";
    case xBenchCase::MscLog:
        return "MSC log level 1";
    }
    return "?";
}

xRunFigures RunQuorvex(xBenchCase benchCase, std::int64_t transitions, const char* directory)
{
    if (!PrepareChild(directory) || !StartSimulator(benchCase)) _exit(2);
    // The first pass stops in the monitor, which reads the commands and resumes.
    RunMainLoopPass();

    const auto start = std::chrono::steady_clock::now();
    std::int64_t done = 0;
    while (done < transitions)
        if (RunMainLoopPass() == xPassResult::TransitionRun) ++done;
    FlushConsole();
    if (MscLog.active) FlushMscLog();
    const auto stop = std::chrono::steady_clock::now();

    return {done, std::chrono::duration<double, std::nano>(stop - start).count(), PeakMemoryKiB()};
}
