// The monitor's global state and its start values.
#include "monitor/lookup/step_state.h"

#include "runtime/kernel/symbol_position.h"

xMonitorGlobals xMonitor;

void ResetMonitorGlobals()
{
    // Everything is zeroed first. Then the monitor is set to stop at its next chance, and no
    // proceed-until time is pending.
    xMonitor = xMonitorGlobals{};
    ClearTraps(xTrapInterrupt);
    xMonitor.stepState.enterMonitor = 1;
    xMonitor.stepState.proceedUntilTime = xMaxTime;
    ResetMonitorOwnedSettings();
}

void ResetMonitorOwnedSettings()
{
    // Keyboard polling is on again and the system name is empty.
    xMonitor.stepState.keyboardPolling = 1;
    xMonitor.systemName = "";
}
