// Run control: the per-statement stop test, the Proceed-Until limit, step counts and the default scope.
#pragma once

#include "monitor/control/run_control_links.h"
#include "monitor/lookup/step_state.h"
#include "runtime/kernel/instances.h"
#include "runtime/kernel/scheduler.h"
#include "runtime/kernel/symbol_position.h"
#include "runtime/kernel/time_values.h"

// Asked by the per-symbol hook before the statement with number symbolNumber of the running instance;
// newSymbol is 1 when a new diagram symbol begins, 0 for a further statement of the same symbol. Answers 1
// when the transition is to stop before that statement.
int CheckSymbolStop(int symbolNumber, int newSymbol);

// The Proceed-Until limit, xMaxTime when none: the main loop never advances Now past it.
xTime GetProceedUntilTime();

// The run has reached the end of simulated time: only timers that never expire are left, and no Proceed-Until
// time before the largest time is still to come. Prints why the run stops there.
bool IsEndOfTimeReached();
// Says that the run stops at the end of simulated time, and why.
void PrintEndOfTime();

// The repeat count typed after a stepping command; 1 when none, when the text is no number, and when the
// number is too large (after "Integer overflow\n"). 0 is a count that never stops.
int ReadStepCount();

// Sets the monitor's scope to the instance that runs next: the receiver of a due timer, else the head of
// the ready queue, else the receiver of the first timer, else no scope.
void SetDefaultScope();

// Fills the kernel's and the run-time's links that run control answers. InstallMonitor calls it.
void InstallRunControl();
