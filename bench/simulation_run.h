// One timed run of the simulated system Quorvex, set up through the monitor's own commands.
#pragma once

#include <cstdint>

#include "child_run.h"

enum class xBenchCase {
    TraceOff,     // textual trace level 0, no logs
    TraceToFile,  // textual trace level 4, the console written to a file
    MscLog,       // textual trace level 0, a batch MSC log at MSC trace level 1
    Connected,    // textual trace level 0, connected to an idle broker that the bus link polls between transitions
    // Textual trace level 0 with the environment handled on the bus, so that every signal to the environment is
    // one frame to a broker that takes them as fast as it can: over its socket, or through its window.
    EnvironmentSocket,
    EnvironmentWindow,
    // Connected and waiting at the prompt for a keyboard that stays silent: over the broker's socket, or through
    // its window. Not a run of transitions: the processor time it uses per second of wall time is measured.
    IdleSocket,
    IdleWindow,
    // The scale cases (scale_cases.h): textual trace level 0 with 0, 200 or 2000 extra producers, or with 10000
    // timers set far ahead.
    Producers0,
    Producers200,
    Producers2000,
    Timers10000,
};

const char* BenchCaseName(xBenchCase benchCase);
// Connected to the test broker rather than stand-alone.
bool IsConnectedCase(xBenchCase benchCase);
// Connected through the broker's window rather than its socket.
bool IsWindowCase(xBenchCase benchCase);
// Waiting at the prompt rather than running transitions.
bool IsIdleCase(xBenchCase benchCase);

// Starts the simulator in this process inside `directory` (its console, trace and log files land there),
// gives the first stop the case's commands and "Go", then times `transitions` transitions and the flush of
// what they wrote. The connected cases connect to the broker listening on 127.0.0.1 at `brokerPort`, or, for the
// window cases, to the window of the broker in the parent process; the others run stand-alone. The simulator's
// globals start once per process: call it in a fresh child.
xRunFigures RunQuorvex(xBenchCase benchCase, std::int64_t transitions, const char* directory,
                       std::uint16_t brokerPort = 0);
// Ends the child that RunQuorvex ran in as the program ends: its logs closed, and the bus left with the goodbye
// to the broker, whose window entry goes with it; status 0.
[[noreturn]] void EndQuorvex();
// Starts the simulator in this process inside `directory`, connected as RunQuorvex connects it, and leaves it at
// its prompt reading standard input as the program does; it ends at the end of that input. In a fresh child.
[[noreturn]] void WaitAtPrompt(xBenchCase benchCase, const char* directory, std::uint16_t brokerPort);
