// The expiry of a timer: its signal leaves the timer queue for its owner's input port, traced and logged.
#include "runtime/kernel/kernel_hooks.h"
#include "runtime/kernel/scheduler.h"
#include "runtime/kernel/signal_output.h"
#include "runtime/kernel/signal_pools.h"
#include "runtime/kernel/timer_queue_index.h"

namespace {

// The expiry with the event hooks to call, the signal already out of the queue: the rare case, out of line.
[[gnu::noinline]] void OutputExpiredTimerWithHooks(xSignalRecord* signal)
{
    xHooks.TraceTimerOutput(signal);
    ++xKernel.TraceSuppressCount;
    if (xKernel.MscSuppressCount <= 0) xHooks.MscLogTimerOutput(signal);
    ++xKernel.MscSuppressCount;
    // A discarded timer signal is still whole here: its lost timeout is reported before the record goes.
    const xOutputFate fate = OutputTimerSignalKeepingLost(signal);
    const bool discarded = fate == xOutputFate::Discarded || fate == xOutputFate::Lost;
    --xKernel.TraceSuppressCount;
    if (discarded) xHooks.TraceTimerNullTransition(signal);
    --xKernel.MscSuppressCount;
    if (discarded && xKernel.MscSuppressCount <= 0) xHooks.MscLogLostTimeout(signal);
    if (discarded) FreeSignal(&signal);
}

}  // namespace

void OutputExpiredTimer(xTimerRecord* timer)
{
    xSignalRecord* signal = &timer->signal;
    UnlinkFromTimerQueue(signal);
    // With every event hook idle the output is the same, the hooks left uncalled.
    if (!AreEventsTrapped())
        OutputExpiredTimerQuietly(signal);
    else
        OutputExpiredTimerWithHooks(signal);
}
