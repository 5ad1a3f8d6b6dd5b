// Run control: the per-statement stop test, the Proceed-Until limit, step counts and the default scope.
#pragma once

#include "monitor/control/breakpoints.h"
#include "monitor/lookup/step_state.h"
#include "runtime/kernel/instances.h"
#include "runtime/kernel/scheduler.h"
#include "runtime/kernel/symbol_position.h"
#include "runtime/kernel/time_values.h"

// Breakpoint tests that the stop test asks; each entry may be null (no breakpoints of that kind exist).
struct xRunControlLinks {
    // 1 when a watched variable changed (or a stale variable breakpoint was removed with its message).
    int (*checkVariableBreakpoints)();
    // 1 when a symbol breakpoint matches the instance at symbol number symbol.
    int (*matchSymbolBreakpoint)(xProcessInstance* instance, int symbol);
    // The lists the two tests walk, when known: with no symbol and no variable breakpoint in them the
    // per-statement stop test asks neither. Null: both are always asked.
    const xBreakpointLists* lists;
};
extern xRunControlLinks RunControlLinks;
void ResetRunControlLinks();

// Asked by the per-symbol hook before the statement with number symbolNumber of the running instance;
// newSymbol is 1 when a new diagram symbol begins, 0 for a further statement of the same symbol. Answers 1
// when the transition is to stop before that statement.
int CheckSymbolStop(int symbolNumber, int newSymbol);

// Known to be without symbol and variable breakpoints: neither breakpoint test of CheckSymbolStop can stop.
inline bool HasNoSymbolStopBreakpoints()
{
    const xBreakpointLists* lists = RunControlLinks.lists;
    return lists != nullptr && lists->SymbolBreakpoints == nullptr && lists->VariableBreakpoints == nullptr;
}

// One test for all the step commands: with none in force no count moves and no depth is asked.
inline bool IsStepRequestPending(const xStepState& step)
{
    return (step.stepSymbolCount | step.stepStatementCount | step.nextSymbolCount | step.nextStatementCount |
            step.finishRequested) != 0;
}

// The Proceed-Until limit, xMaxTime when none: the main loop never advances Now past it.
xTime GetProceedUntilTime();

// The repeat count typed after a stepping command; 1 when none, when the text is no number, and when the
// number is too large (after "Integer overflow\n"). 0 is a count that never stops.
int ReadStepCount();

// Sets the monitor's scope to the instance that runs next: the receiver of a due timer, else the head of
// the ready queue, else the receiver of the first timer, else no scope.
void SetDefaultScope();

// Fills the kernel's and the run-time's links that run control answers. InstallMonitor calls it.
void InstallRunControl();
