// The run-control commands: each sets the fields of the step state that say when the simulation stops again.
#include "monitor/commands/run_commands.h"

#include "monitor/control/kernel_trap_settings.h"
#include "monitor/control/run_control.h"
#include "monitor/lookup/choice_prompts.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/lookup/time_prompts.h"
#include "monitor/trace/trace_texts.h"
#include "runtime/host/output_sink.h"
#include "runtime/kernel/scheduler.h"

namespace {

// With nothing ready and no timer set there is nothing to run: the monitor stays.
bool IsNothingScheduled()
{
    // Nothing is scheduled only when both the ready queue and the timer queue are empty. A pending
    // timer alone counts as something to run, because time can move on to it.
    if (FirstReadyInstance() != nullptr || FirstTimer() != nullptr) return false;
    PrintText("No process instance scheduled for a transition\n");
    return true;
}

// The stepping commands stop at the end of the current transition at the latest.
xCommandOutcome ResumeForOneTransition()
{
    // This is shared by the stepping commands. The step counters or flags that callers set before
    // it can make the simulation stop earlier than the end of the transition.
    StepState().enterMonitor = 1;
    return xCommandOutcome::Resume;
}

void PrintNow(xTime now) { PrintFormatted("Now = %s\n", TimeToText(now)); }

}  // namespace

xCommandOutcome CmdGo(const xCommandNode*, const char*)
{
    // Clearing enterMonitor lets the simulation run on past the end of the current transition
    // instead of stopping there.
    if (IsNothingScheduled()) return xCommandOutcome::Stay;
    StepState().enterMonitor = 0;
    return xCommandOutcome::Resume;
}

// Unlike Go, this skips the IsNothingScheduled check, so it resumes even when both queues are
// empty. It also sets goForever on top of clearing enterMonitor.
xCommandOutcome CmdGoForever(const xCommandNode*, const char*)
{
    xStepState& step = StepState();
    step.enterMonitor = 0;
    step.goForever = 1;
    return xCommandOutcome::Resume;
}

xCommandOutcome CmdNextTransition(const xCommandNode*, const char*)
{
    if (IsNothingScheduled()) return xCommandOutcome::Stay;
    return ResumeForOneTransition();
}

xCommandOutcome CmdNextVisibleTransition(const xCommandNode*, const char*)
{
    if (IsNothingScheduled()) return xCommandOutcome::Stay;
    // The flag is set before UpdateKernelTraps runs, so the traps it computes take the new flag
    // into account.
    xStepState& step = StepState();
    step.nextVisibleTransition = 1;
    UpdateKernelTraps();
    step.enterMonitor = 0;
    return xCommandOutcome::Resume;
}

xCommandOutcome CmdNextSymbol(const xCommandNode*, const char*)
{
    if (IsNothingScheduled()) return xCommandOutcome::Stay;
    // The Next commands record the current procedure-call depth with their count; the Step
    // commands do not. The stop can then be judged against the depth at which the command was
    // given.
    xStepState& step = StepState();
    step.stepCallDepth = CountProcedureCalls();
    step.nextSymbolCount = ReadStepCount();
    return ResumeForOneTransition();
}

xCommandOutcome CmdNextStatement(const xCommandNode*, const char*)
{
    if (IsNothingScheduled()) return xCommandOutcome::Stay;
    xStepState& step = StepState();
    step.stepCallDepth = CountProcedureCalls();
    step.nextStatementCount = ReadStepCount();
    return ResumeForOneTransition();
}

xCommandOutcome CmdStepSymbol(const xCommandNode*, const char*)
{
    if (IsNothingScheduled()) return xCommandOutcome::Stay;
    StepState().stepSymbolCount = ReadStepCount();
    return ResumeForOneTransition();
}

xCommandOutcome CmdStepStatement(const xCommandNode*, const char*)
{
    if (IsNothingScheduled()) return xCommandOutcome::Stay;
    StepState().stepStatementCount = ReadStepCount();
    return ResumeForOneTransition();
}

xCommandOutcome CmdFinish(const xCommandNode*, const char*)
{
    if (IsNothingScheduled()) return xCommandOutcome::Stay;
    // Finish records the call depth in the same way as the Next commands, then sets
    // finishRequested instead of a count.
    xStepState& step = StepState();
    step.stepCallDepth = CountProcedureCalls();
    step.finishRequested = 1;
    return ResumeForOneTransition();
}

xCommandOutcome CmdProceedUntil(const xCommandNode*, const char*)
{
    xTime until;
    if (!AskTimeValue("Time : ", &until)) return xCommandOutcome::Stay;
    xStepState& step = StepState();
    if (IsTimeLess(until, step.entryNow)) {
        PrintText("Time value less than now\n");
        return xCommandOutcome::Stay;
    }
    step.enterMonitor = 0;
    step.proceedMode = xProceedMode::Until;
    step.proceedUntilTime = until;
    return xCommandOutcome::Resume;
}

xCommandOutcome CmdProceedToTimer(const xCommandNode*, const char*)
{
    // The end-of-time check comes before the jump, so a first timer at the largest time is
    // reported and is never jumped to. With no ready instance and Now 5, a timer at 20 sets Now
    // and entryNow to 20, prints "Now = 20" and keeps the monitor.
    if (IsNothingScheduled()) return xCommandOutcome::Stay;
    xStepState& step = StepState();
    xTimerRecord* timer = FirstTimer();
    // Nothing would run before the first timer: time moves to it at once and the monitor stays; Now never
    // reaches the largest time, so a timer there is the end of time.
    if (IsAtEndOfTime()) {
        PrintEndOfTime();
        return xCommandOutcome::Stay;
    }
    if (FirstReadyInstance() == nullptr && timer != nullptr) {
        Scheduler().Now = timer->expiry;
        step.entryNow = timer->expiry;
        PrintNow(step.entryNow);
        return xCommandOutcome::Stay;
    }
    step.enterMonitor = 0;
    step.proceedMode = xProceedMode::ToTimer;
    return xCommandOutcome::Resume;
}

xCommandOutcome CmdNow(const xCommandNode*, const char*)
{
    // This prints entryNow, the time recorded in the step state, not Scheduler().Now;
    // CmdProceedToTimer sets both together.
    PrintNow(StepState().entryNow);
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdDefineContinueMode(const xCommandNode*, const char*)
{
    // AskOnOff answers 1 for the first word and 2 for the second. Any other answer leaves
    // continueMode as it was and reports its current value.
    switch (AskOnOff("Continue-Mode (on/off) : ", "On", "Off")) {
    case 1:
        xMonitor.continueMode = 1;
        PrintText("Continue-Mode is now on\n");
        break;
    case 2:
        xMonitor.continueMode = 0;
        PrintText("Continue-Mode is now off\n");
        break;
    default:
        PrintFormatted("Continue-Mode not changed (%s).\n", xMonitor.continueMode ? "On" : "Off");
        break;
    }
    return xCommandOutcome::Stay;
}
