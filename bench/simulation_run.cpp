// One timed run of Quorvex: the simulator composed as the program composes it, driven pass by pass.
#include "simulation_run.h"

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/program_links.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/loop/monitor_install.h"
#include "monitor/trace/msc_log.h"
#include "monitor/trace/trace.h"
#include "runtime/host/command_input.h"
#include "runtime/host/output_sink.h"
#include "runtime/kernel/kernel_hooks.h"
#include "runtime/kernel/scheduler.h"
#include "runtime/kernel/simulator_exit.h"
#include "scale_cases.h"
#include "system/structure/quorvex_init.h"
#include "toolbus/link/simulator_link.h"

namespace {

// What the first stop of the monitor reads: the case's settings, then "Go". The run never stops again
// (Quorvex always has a timer set); a stop would read the end of input and end the child without figures.
std::string CommandsOf(xBenchCase benchCase)
{
    if (IsScaleCase(benchCase)) return ScaleCaseCommands(benchCase);
    switch (benchCase) {
    case xBenchCase::TraceOff:
    case xBenchCase::Connected:
        return "Set-Trace - 0\nGo\n";
    case xBenchCase::EnvironmentSocket:
    case xBenchCase::EnvironmentWindow:
        return "Set-Trace - 0\nStart-SDL-Env\nGo\n";
    case xBenchCase::TraceToFile:
        return "Set-Trace - 4\nGo\n";
    case xBenchCase::MscLog:
        return "Set-Trace - 0\nSet-MSC-Trace - 1\nStart-Batch-MSC-Log 0 bench.mpr\nGo\n";
    default:
        break;
    }
    return "Go\n";
}

std::FILE* StreamWith(const std::string& text)
{
    std::FILE* file = std::tmpfile();
    if (file == nullptr) return nullptr;
    std::fputs(text.c_str(), file);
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

// The bus link finds its broker through the environment when it starts: only the connected cases are
// pointed at one, and no broker setting of the shell that runs the benchmark leaks into any case. The broker's
// window is named by the parent, which runs the broker.
void PointAtBroker(xBenchCase benchCase, std::uint16_t brokerPort)
{
    for (const char* name : {"VELOHOST", "VELOPORT", "VELOPID", "zytvelopid", "VELODEBUG"})
        unsetenv(name);
    if (IsWindowCase(benchCase)) {
        setenv("VELOPID", std::to_string(getppid()).c_str(), 1);
        return;
    }
    if (!IsConnectedCase(benchCase)) return;
    setenv("VELOHOST", "127.0.0.1", 1);
    setenv("VELOPORT", std::to_string(brokerPort).c_str(), 1);
}

// The console is standard output, sent to a file as a user would send it ("quorvex-sim > console.txt"):
// the program's own console stream, with the buffer the program gives it.
bool SendConsoleToFile(const char* directory)
{
    if (chdir(directory) != 0) return false;
    const int console = open("console.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (console < 0) return false;
    const bool redirected = dup2(console, 1) == 1;
    close(console);
    return redirected;
}

// Composed as the program is. Without an argument the simulator connects to the broker, as a user
// starting it from a tool would; the stand-alone cases are started with "-nozyt", as a user would
// start it without one.
bool ComposeSimulator(xBenchCase benchCase)
{
    xHooks.InitSystemSymbolTable = InitSystemSymbolTable;
    InstallMonitor();
    InstallTrace();
    InstallBusLinkWithPartners();
    const bool connect = IsConnectedCase(benchCase);
    char name[] = "quorvex-bench";
    char standAlone[] = "-nozyt";
    char* argv[] = {name, connect ? nullptr : standAlone, nullptr};
    InitSimulator(connect ? 1 : 2, argv);
    // A connected case that fell back to stand-alone would report stand-alone figures under its name.
    return !connect || ToolBus.connected;
}

// The start-up resets the command reader, so the commands are handed over after it.
bool StartSimulator(xBenchCase benchCase)
{
    if (!ComposeSimulator(benchCase)) return false;
    std::FILE* commands = StreamWith(CommandsOf(benchCase));
    if (commands == nullptr) return false;
    SetCommandInputStream(commands);
    BeginMainLoop();
    return true;
}

}  // namespace

bool IsConnectedCase(xBenchCase benchCase)
{
    return benchCase == xBenchCase::Connected || benchCase == xBenchCase::EnvironmentSocket ||
           IsWindowCase(benchCase) || benchCase == xBenchCase::IdleSocket;
}

bool IsWindowCase(xBenchCase benchCase)
{
    return benchCase == xBenchCase::EnvironmentWindow || benchCase == xBenchCase::IdleWindow;
}

bool IsIdleCase(xBenchCase benchCase)
{
    return benchCase == xBenchCase::IdleSocket || benchCase == xBenchCase::IdleWindow;
}

const char* BenchCaseName(xBenchCase benchCase)
{
    switch (benchCase) {
    case xBenchCase::TraceOff:
        return "trace 0, no logs";
    case xBenchCase::TraceToFile:
        return "trace 4 to a file";
    case xBenchCase::MscLog:
        return "MSC log level 1";
    case xBenchCase::Connected:
        return "connected, idle bus";
    case xBenchCase::EnvironmentSocket:
        return "environment, socket";
    case xBenchCase::EnvironmentWindow:
        return "environment, window";
    case xBenchCase::IdleSocket:
        return "idle prompt, socket";
    case xBenchCase::IdleWindow:
        return "idle prompt, window";
    default:
        return ScaleCaseName(benchCase);
    }
    return "?";
}

xRunFigures RunQuorvex(xBenchCase benchCase, std::int64_t transitions, const char* directory, std::uint16_t brokerPort)
{
    PointAtBroker(benchCase, brokerPort);
    DetachKeyboard();
    if (!SendConsoleToFile(directory) || !StartSimulator(benchCase)) {
        FlushConsole();
        _exit(2);
    }
    // The first pass stops in the monitor, which reads the commands and resumes.
    RunMainLoopPass();
    if (IsScaleCase(benchCase)) FinishScaleSetUp(benchCase);

    const auto start = std::chrono::steady_clock::now();
    std::int64_t done = 0;
    while (done < transitions)
        if (RunMainLoopPass() == xPassResult::TransitionRun) ++done;
    FlushConsole();
    if (xMonitor.mscLog.active) FlushMscLog();
    const auto stop = std::chrono::steady_clock::now();

    return {done, std::chrono::duration<double, std::nano>(stop - start).count(), PeakMemoryKiB()};
}

void EndQuorvex() { ExitSimulator(); }

void WaitAtPrompt(xBenchCase benchCase, const char* directory, std::uint16_t brokerPort)
{
    PointAtBroker(benchCase, brokerPort);
    if (!SendConsoleToFile(directory) || !ComposeSimulator(benchCase)) {
        FlushConsole();
        _exit(2);
    }
    RunMainLoop();
}
