// The monitor's one record, with the values that hold from program start, and the resets of its own fields.
#include "monitor/lookup/monitor_globals.h"

#include "runtime/kernel/symbol_position.h"

// The start values: trace defaults 4, 0, 1, the default delays, the synonym file still to be chosen; no scope, no
// logs, no breakpoints, no at-delays.
xMonitorGlobals xMonitor = {
    .stepState = {},
    .interruptRequested = 0,
    .continueMode = 0,
    .continuePending = 0,
    .decisionBreak = 0,
    .systemName = nullptr,
    .scope = {},
    .trace = {xStartTraceDefaults, 0, 0, 1},
    .mscLog = {},
    .signalLogs = {},
    .coverage = {},
    .breakpoints = {},
    .delays = StartDelayTables(),
    .keyboardKind = {},
    .externalSynonyms = {1, {}, 0},
    .logs = {},
    .stateFileWriter = {},
    .stateRestore = {},
};

void ResetMonitorGlobals()
{
    xMonitor.stepState = xStepState{};
    xMonitor.interruptRequested = 0;
    xMonitor.continueMode = 0;
    xMonitor.continuePending = 0;
    xMonitor.decisionBreak = 0;
    SetMonitorTraps(0, xTrapInterrupt);
    xMonitor.stepState.enterMonitor = 1;
    xMonitor.stepState.proceedUntilTime = xMaxTime;
    ResetMonitorOwnedSettings();
}

void ResetMonitorOwnedSettings()
{
    xMonitor.stepState.keyboardPolling = 1;
    xMonitor.systemName = "";
}

void ResetMonitorScope() { xMonitor.scope = xMonitorScope{}; }
