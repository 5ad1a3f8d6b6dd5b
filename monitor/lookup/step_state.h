// The monitor's global state: run control and entry state (xStepState) and the other monitor-wide flags.
#pragma once

#include "runtime/kernel/kernel_traps.h"
#include "runtime/kernel/symbol_position.h"
#include "runtime/kernel/symbols.h"
#include "runtime/kernel/time_values.h"

#include <cstdint>

enum class xProceedMode : std::int32_t {
    None = 0,
    Until = 1,    // "Proceed-Until" running
    ToTimer = 2,  // "Proceed-To-Timer" running
};

struct xStepState {
    xProceedMode proceedMode;
    std::int32_t goForever;     // empty queues do not stop the simulation
    std::int32_t enterMonitor;  // stop at the next call of RunMonitor
    std::int32_t inMonitor;     // the command loop runs
    std::int32_t stepSymbolCount;
    std::int32_t stepStatementCount;
    std::int32_t nextSymbolCount;
    std::int32_t nextStatementCount;
    std::int32_t finishRequested;
    std::int32_t stepCallDepth;
    std::int32_t nextVisibleTransition;
    std::int32_t firstEntryState;  // 0 before the first stop, 1 after the welcome, 2 at the first prompt
    xTime entryNow;                // Now when the monitor last stopped
    xSymbolNode* commandTable;     // null until the command table is built
    xTime proceedUntilTime;        // xMaxTime when none
    std::int32_t keyboardPolling;  // a Return typed while the simulation runs interrupts it
};

struct xMonitorGlobals {
    xStepState stepState;
    std::int32_t interruptRequested;  // an interrupt waits to be taken at the next symbol or pass
    std::int32_t continueMode;        // "Define-Continue-Mode"
    std::int32_t continuePending;     // an interrupt came in continue mode: one command, then go on
    std::int32_t decisionBreak;       // "break" typed at a decision path: command files stay open
    const char* systemName;           // the simulated system's name, known from the first stop on
};

extern xMonitorGlobals xMonitor;

inline xStepState& StepState() { return xMonitor.stepState; }

// A stop at the next pass of the main loop, asked for during a run (an error or breakpoint at a symbol, an
// output breakpoint, a visible transition): the kernel may no longer leave the pass to itself.
inline void AskForStop()
{
    StepState().enterMonitor = 1;
    SetTraps(xTrapPasses);
}

// An interrupt is asked for: the running transition stops at its next symbol, the run at its next pass.
inline void RequestInterrupt()
{
    xMonitor.interruptRequested = 1;
    SetTraps(xTrapInterrupt);
}
// The interrupt has been taken.
inline void ClearInterruptRequest()
{
    xMonitor.interruptRequested = 0;
    ClearTraps(xTrapInterrupt);
}

// Everything back to its program-start value: the first call of RunMonitor stops, keyboard
// polling is on, no system name yet.
void ResetMonitorGlobals();

// The monitor's part of the start values of the monitor settings (keyboard polling on, no
// system name); the run-time's settings reset calls it once installed.
void ResetMonitorOwnedSettings();
