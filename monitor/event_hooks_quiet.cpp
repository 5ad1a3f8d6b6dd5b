// Keeps the kernel's word that the monitor's event hooks (trace, MSC log, signal logs, the visible-transition wait) are idle.
#include "monitor/event_hooks_quiet.h"

#include "monitor/breakpoints.h"
#include "monitor/msc_log.h"
#include "monitor/signal_log.h"
#include "monitor/step_state.h"
#include "monitor/symbol_hooks.h"
#include "monitor/trace.h"
#include "monitor/trace_settings.h"
#include "runtime/kernel_hooks.h"
#include "runtime/scheduler.h"
#include "system/system_state.h"

namespace {

// A hook put in by anyone else (a test's recorder, another tool) may do something: the word stays 0.
bool AreTraceHooksOwn()
{
    const xKernelHooks& h = xHooks;
    return h.TraceTimerOutput == TraceTimerOutput && h.TraceTimerNullTransition == TraceTimerNullTransition &&
           h.TraceStartService == TraceStartService && h.TraceProcedureStart == TraceProcedureStart &&
           h.TraceProcedureReturn == TraceProcedureReturn && h.TraceOutput == TraceOutput &&
           h.TraceImmediateNullTransition == TraceImmediateNullTransition && h.TraceCreate == TraceCreate &&
           h.TraceCreateFailed == TraceCreateFailed && h.TraceSet == TraceSet && h.TraceReset == TraceReset &&
           h.TraceTimerRemoved == TraceTimerRemoved && h.TraceNextstate == TraceNextstate &&
           h.TraceNullTransition == TraceNullTransition && h.TraceStop == TraceStop &&
           xSystem.TraceAssign == TraceAssign && xSystem.IsTraceEventOn == IsRunningTraceEventOn;
}

bool AreMscHooksOwn()
{
    const xKernelHooks& h = xHooks;
    return h.MscLogOutput == MscLogOutput && h.MscLogEnvInput == MscLogEnvInput &&
           h.MscLogLostInput == MscLogLostInput && h.MscLogTimerOutput == MscLogTimerOutput &&
           h.MscLogLostTimeout == MscLogLostTimeout && h.MscLogSetTimer == MscLogSetTimer &&
           h.MscLogResetTimer == MscLogResetTimer && h.MscLogExplicitResetTimer == MscLogExplicitResetTimer &&
           h.MscLogNextState == MscLogNextState && h.MscLogDiscardedSignal == MscLogDiscardedSignal &&
           h.MscLogStop == MscLogStop && h.MscLogInstanceHead == MscLogInstanceHead &&
           h.MscLogCreateFailed == MscLogCreateFailed && h.MscLogProcedureStart == MscLogProcedureStart &&
           h.MscLogProcedureReturn == MscLogProcedureReturn && SymbolHookLinks.MscLogInput == MscLogInput &&
           xSystem.MscLogTaskAssignment == MscLogTaskAssignment;
}

// The trace prints nothing and its output-breakpoint test cannot match; no wait reads the trace.
bool IsTraceIdle()
{
    return xTrace.NoTraceAnywhere == 1 && StepState().nextVisibleTransition == 0 &&
           TraceLinks.MatchOutputBreakpoint == MatchOutputBreakpoint && xBreakpoints.OutputBreakpoints == nullptr;
}

bool AreLogsIdle()
{
    return MscLog.active == 0 && SignalLogs.first == nullptr && xHooks.LogSignalOutput == LogSignalOutput;
}

} // namespace

void RefreshEventHooksQuiet()
{
    xKernel.eventHooksQuiet = IsTraceIdle() && AreLogsIdle() && AreTraceHooksOwn() && AreMscHooksOwn() ? 1 : 0;
    // With the trace idle, the monitor's transition-start hook only counts coverage.
    xKernel.transitionStartCountsOnly =
        xKernel.eventHooksQuiet == 1 && xHooks.TraceTransitionStart == TraceTransitionStart ? 1 : 0;
}
