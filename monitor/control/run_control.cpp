// Run control: the per-statement stop test, the Proceed-Until limit, step counts and the default scope.
#include "monitor/control/run_control.h"

#include <cstdint>

#include "monitor/control/breakpoints.h"
#include "monitor/control/symbol_hook_links.h"
#include "monitor/control/user_interrupt.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/lookup/monitor_scope.h"
#include "monitor/lookup/time_prompts.h"
#include "monitor/trace/trace_texts.h"
#include "runtime/host/output_sink.h"
#include "runtime/kernel/error_reports.h"
#include "runtime/kernel/kernel_hooks.h"
#include "runtime/kernel/scheduler.h"
#include "runtime/notation/lexer.h"

xRunControlLinks RunControlLinks;

namespace {

constexpr std::int64_t kLargestCount = 2147483647;

// A count of 1 stops; a larger one counts down; 0 is inactive.
bool CountDown(std::int32_t& count)
{
    if (count == 1) return true;
    if (count > 1) --count;
    return false;
}

// The bus and the keyboard are asked on every kSymbolPollInterval-th symbol only; the bus when it is readable.
bool PollForInterrupt()
{
    if (!IsSymbolPollDue()) return false;
    if (IsBusPollDue()) xHooks.PollToolBus();
    return StepState().keyboardPolling == 1 && PollUserInterrupt() == 1;
}

bool IsBreakpointHit(int symbolNumber)
{
    if (HasNoSymbolStopBreakpoints()) return false;
    if (RunControlLinks.checkVariableBreakpoints != nullptr && RunControlLinks.checkVariableBreakpoints() == 1)
        return true;
    return RunControlLinks.matchSymbolBreakpoint != nullptr &&
           RunControlLinks.matchSymbolBreakpoint(FirstReadyInstance(), symbolNumber) == 1;
}

// Statements inside procedures called after the command are not counted by "Next-Symbol", "Next-Statement"
// and "Finish"; the depth is counted only while one of them is in force.
bool IsNextOrFinishStop(xStepState& step, int newSymbol)
{
    if (step.nextSymbolCount == 0 && step.nextStatementCount == 0 && step.finishRequested == 0) return false;
    const int depth = CountProcedureCalls();
    if (depth > step.stepCallDepth) return false;
    if (newSymbol == 1 && CountDown(step.nextSymbolCount)) return true;
    if (CountDown(step.nextStatementCount)) return true;
    return depth < step.stepCallDepth && step.finishRequested == 1;
}

void SetScope(xProcessInstance* process, xProcedureInstance* procedure)
{
    xMonitor.scope.process = process;
    xMonitor.scope.procedure = procedure;
}

xProcessInstance* TimerReceiver(xTimerRecord* timer)
{
    const xPId receiver = timer->signal.receiver;
    return IsPIdAlive(receiver) ? receiver.local->instance : nullptr;
}

void ScopeToTimerReceiver(xTimerRecord* timer)
{
    xProcessInstance* receiver = TimerReceiver(timer);
    SetScope(receiver, receiver != nullptr ? receiver->activeProcedure : nullptr);
}

}  // namespace

void ResetRunControlLinks()
{
    RunControlLinks = xRunControlLinks{};
    // The breakpoint lists are no longer known: every symbol goes to the monitor until the traps are worked out.
    SetMonitorTraps(xTrapSymbols, xTrapSymbols);
}

namespace {

// The whole test, in its order; out of line, the rare case of CheckSymbolStop.
[[gnu::noinline]] int CheckSymbolStopInDetail(int symbolNumber, int newSymbol)
{
    xStepState& step = StepState();
    if (xKernel.xErrorFlag) {
        ClearErrorFlag();
        AskForStop();
        return 1;
    }
    if (xMonitor.interruptRequested) return 1;
    if (PollForInterrupt()) {
        RequestInterrupt();
        return 1;
    }
    if (IsBreakpointHit(symbolNumber)) {
        AskForStop();
        return 1;
    }
    if (!IsStepRequestPending(step)) return 0;
    if (newSymbol == 1 && CountDown(step.stepSymbolCount)) return 1;
    if (CountDown(step.stepStatementCount)) return 1;
    return IsNextOrFinishStop(step, newSymbol) ? 1 : 0;
}

}  // namespace

// The usual statement: nothing due, no symbol or variable breakpoint and no step command. Only the poll
// countdown moves, as the whole test would move it.
int CheckSymbolStop(int symbolNumber, int newSymbol)
{
    if (IsNothingDueAtSymbol() && HasNoSymbolStopBreakpoints() && !IsStepRequestPending(StepState())) {
        --xTraps.symbolCountdown;
        return 0;
    }
    return CheckSymbolStopInDetail(symbolNumber, newSymbol);
}

xTime GetProceedUntilTime() { return StepState().proceedUntilTime; }

bool IsEndOfTimeReached()
{
    const xStepState& step = StepState();
    if (HasWorkBeforeEndOfTime() || IsTimeLess(step.proceedUntilTime, xMaxTime)) return false;
    // Empty queues end a Go quietly; a Proceed-Until to the largest time has run out of time all the same.
    if (FirstTimer() == nullptr && step.proceedMode != xProceedMode::Until) return false;
    PrintEndOfTime();
    return true;
}

void PrintEndOfTime()
{
    PrintFormatted("End of simulated time: nothing is ready and no timer expires before %s\n", TimeToText(xMaxTime));
}

int ReadStepCount()
{
    char text[kTokenTextSize];
    const xToken token = ReadToken(text);
    if (token == xTokenSemicolon) {
        UnreadToken(token, text);
        return 1;
    }
    if (token != xTokenName || text[0] < '0' || text[0] > '9') return 1;
    std::int64_t count = 0;
    for (const char* digit = text; *digit >= '0' && *digit <= '9'; ++digit) {
        count = count * 10 + (*digit - '0');
        if (count > kLargestCount) {
            PrintText("Integer overflow\n");
            return 1;
        }
    }
    return static_cast<int>(count);
}

void SetDefaultScope()
{
    xMonitor.scope.service = nullptr;
    xTimerRecord* timer = FirstTimer();
    xProcessInstance* head = FirstReadyInstance();
    if (timer != nullptr && IsTimeLessOrEqual(timer->expiry, StepState().entryNow)) {
        ScopeToTimerReceiver(timer);
    } else if (head != nullptr) {
        xServiceInstance* service = head->ActiveSrv;
        xMonitor.scope.service = service;
        SetScope(head, service != nullptr ? service->activeProcedure : head->activeProcedure);
    } else if (timer != nullptr) {
        ScopeToTimerReceiver(timer);
    } else {
        SetScope(nullptr, nullptr);
    }
}

void InstallRunControl()
{
    xHooks.GetProceedUntilTime = GetProceedUntilTime;
    SymbolHookLinks.CheckSymbolStop = CheckSymbolStop;
    xHooks.EntryNow = [] { return StepState().entryNow; };
    xReports.namesSymbol = 1;
}
