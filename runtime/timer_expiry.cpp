// The expiry of a timer: its signal leaves the timer queue for its owner's input port, traced and logged.
#include "runtime/kernel_hooks.h"
#include "runtime/scheduler.h"
#include "runtime/signal_output.h"
#include "runtime/signal_pools.h"

namespace {

// The expired timer's output while every event hook is idle: the same delivery, the hooks left uncalled.
// The suppress counts are raised all the same, as the work inside the output reads them.
void OutputExpiredTimerQuietly(xSignalRecord* signal)
{
    ++xKernel.TraceSuppressCount;
    ++xKernel.MscSuppressCount;
    const xOutputFate fate = OutputTimerSignalKeepingLost(signal);
    --xKernel.TraceSuppressCount;
    --xKernel.MscSuppressCount;
    if (fate == xOutputFate::Discarded || fate == xOutputFate::Lost)
        FreeSignal(&signal);
}

} // namespace

void OutputExpiredTimer(xTimerRecord* timer)
{
    xSignalRecord* signal = &timer->signal;
    UnlinkSignal(signal);
    if (xKernel.eventHooksQuiet != 0) {
        OutputExpiredTimerQuietly(signal);
        return;
    }
    xHooks.TraceTimerOutput(signal);
    ++xKernel.TraceSuppressCount;
    if (xKernel.MscSuppressCount <= 0)
        xHooks.MscLogTimerOutput(signal);
    ++xKernel.MscSuppressCount;
    // A discarded timer signal is still whole here: its lost timeout is reported before the record goes.
    const xOutputFate fate = OutputTimerSignalKeepingLost(signal);
    const bool discarded = fate == xOutputFate::Discarded || fate == xOutputFate::Lost;
    --xKernel.TraceSuppressCount;
    if (discarded)
        xHooks.TraceTimerNullTransition(signal);
    --xKernel.MscSuppressCount;
    if (discarded && xKernel.MscSuppressCount <= 0)
        xHooks.MscLogLostTimeout(signal);
    if (discarded)
        FreeSignal(&signal);
}
