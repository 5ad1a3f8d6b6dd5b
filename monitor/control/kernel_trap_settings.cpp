// The monitor's side of the kernel's trap word: which symbols, events and passes its settings ask to see.
#include "monitor/control/kernel_trap_settings.h"

#include <unistd.h>

#include <limits>

#include "monitor/control/run_control_links.h"
#include "monitor/lookup/monitor_globals.h"
#include "runtime/kernel/kernel_traps.h"

namespace {

// Nothing is asked of a statement: no symbol or variable breakpoint, no step request, no performance
// simulation, no trace anywhere (so no GR trace either).
bool AreStatementsQuiet()
{
    return HasNoSymbolStopBreakpoints() && !IsStepRequestPending(StepState()) &&
           xMonitor.delays.performanceSimulationOn == 0 && xMonitor.trace.NoTraceAnywhere == 1;
}

// The trace prints nothing and its output-breakpoint test cannot match; no wait reads the trace; no log draws.
bool AreEventsQuiet()
{
    return xMonitor.trace.NoTraceAnywhere == 1 && StepState().nextVisibleTransition == 0 &&
           xMonitor.breakpoints.OutputBreakpoints == nullptr && xMonitor.mscLog.active == 0 &&
           xMonitor.signalLogs.first == nullptr;
}

// RunMonitor would return at once on a pass with something to run: no stop asked for, no run mode to watch, no
// transition or symbol breakpoint, no execution delay, and no terminal to read a Return from at every pass.
bool ArePassesQuiet()
{
    const xStepState& step = StepState();
    return step.enterMonitor == 0 && step.proceedMode == xProceedMode::None &&
           xMonitor.breakpoints.TransitionBreakpoints == nullptr && xMonitor.breakpoints.SymbolBreakpoints == nullptr &&
           xMonitor.delays.performanceSimulationOn == 0 && (step.keyboardPolling == 0 || !IsStdinTerminal());
}

void UpdatePassPollInterval()
{
    const std::int32_t passes =
        StepState().keyboardPolling != 0 ? kKeyboardKindInterval : std::numeric_limits<std::int32_t>::max();
    // The countdown runs on across stops, as long as its interval stays.
    if (xTraps.passInterval != passes) SetPassPollInterval(passes);
}

}  // namespace

void UpdateKernelTraps()
{
    std::uint32_t bits = 0;
    if (!AreStatementsQuiet()) bits |= xTrapSymbols;
    if (!AreEventsQuiet()) bits |= xTrapEvents;
    if (!ArePassesQuiet()) bits |= xTrapPasses;
    if (xMonitor.interruptRequested != 0) bits |= xTrapInterrupt;
    SetMonitorTraps(bits);
    UpdatePassPollInterval();
}

bool IsStdinTerminal()
{
    if (--xMonitor.keyboardKind.keyTestsLeft < 0) {
        const int terminal = isatty(0) ? 1 : 0;
        const bool changed = terminal != xMonitor.keyboardKind.stdinIsTerminal;
        xMonitor.keyboardKind.stdinIsTerminal = terminal;
        xMonitor.keyboardKind.keyTestsLeft = kKeyboardKindInterval - 1;
        // A terminal is asked at every pass, a pipe only as often as its kind is asked again.
        if (changed) UpdateKernelTraps();
    }
    return xMonitor.keyboardKind.stdinIsTerminal == 1;
}
