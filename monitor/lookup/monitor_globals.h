// The monitor's state in one record: run control and the entry state, and one member per concern.
#pragma once

#include "monitor/commands/monitor_log_state.h"
#include "monitor/control/breakpoint_lists.h"
#include "monitor/control/delay_tables.h"
#include "monitor/control/keyboard_kind.h"
#include "monitor/lookup/external_synonym_state.h"
#include "monitor/lookup/monitor_scope.h"
#include "monitor/lookup/step_state.h"
#include "monitor/state/state_file_writer.h"
#include "monitor/state/state_restore_record.h"
#include "monitor/trace/coverage_state.h"
#include "monitor/trace/msc_log_state.h"
#include "monitor/trace/signal_log_state.h"
#include "monitor/trace/trace_globals.h"
#include "runtime/kernel/kernel_traps.h"

#include <cstdint>

// Each concern resets its own member (closing its files, freeing its lists); ResetMonitorState resets them all.
struct xMonitorGlobals {
    xStepState stepState;
    std::int32_t interruptRequested;  // an interrupt waits to be taken at the next symbol or pass
    std::int32_t continueMode;        // "Define-Continue-Mode"
    std::int32_t continuePending;     // an interrupt came in continue mode: one command, then go on
    std::int32_t decisionBreak;       // "break" typed at a decision path: command files stay open
    const char* systemName;           // the simulated system's name, known from the first stop on

    xMonitorScope scope;
    xTraceGlobals trace;
    xMscLogState mscLog;
    xSignalLogState signalLogs;
    xCoverageState coverage;
    xBreakpointLists breakpoints;
    xDelayTables delays;
    xKeyboardKind keyboardKind;
    xExternalSynonymState externalSynonyms;
    xMonitorLogState logs;
    xStateFileWriter stateFileWriter;
    xStateRestore stateRestore;
};

extern xMonitorGlobals xMonitor;

inline xStepState& StepState() { return xMonitor.stepState; }

// A stop at the next pass of the main loop, asked for during a run (an error or breakpoint at a symbol, an
// output breakpoint, a visible transition): the kernel may no longer leave the pass to itself.
inline void AskForStop()
{
    StepState().enterMonitor = 1;
    SetMonitorTraps(xTrapPasses, xTrapPasses);
}

// An interrupt is asked for: the running transition stops at its next symbol, the run at its next pass.
inline void RequestInterrupt()
{
    xMonitor.interruptRequested = 1;
    SetMonitorTraps(xTrapInterrupt, xTrapInterrupt);
}
// The interrupt has been taken.
inline void ClearInterruptRequest()
{
    xMonitor.interruptRequested = 0;
    SetMonitorTraps(0, xTrapInterrupt);
}

// Run control and the entry state back to their program-start values: the first call of RunMonitor stops,
// keyboard polling is on, no system name yet. The concerns' members keep theirs.
void ResetMonitorGlobals();

// No scope, as at start-up.
void ResetMonitorScope();

// The monitor's part of the start values of the monitor settings (keyboard polling on, no
// system name); the run-time's settings reset calls it once installed.
void ResetMonitorOwnedSettings();
