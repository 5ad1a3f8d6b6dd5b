// SDL create and stop: the instance limit, the start-up signal, and the signals, timers and services a stop
// takes away.
#include "runtime/kernel/create_stop.h"

#include "runtime/kernel/error_reports.h"
#include "runtime/kernel/kernel_hooks.h"
#include "runtime/kernel/kernel_state.h"
#include "runtime/kernel/kernel_traps.h"
#include "runtime/kernel/nextstate.h"
#include "runtime/kernel/signal_output.h"
#include "runtime/kernel/symbol_position.h"
#include "runtime/kernel/timer_queue_index.h"
#include "runtime/kernel/timers.h"

namespace {

// Over the limit when the node has a limit (-1 is none), the block already holds that many of its
// instances, and the monitor's create flag is 0. A nonzero flag lets the create through.
bool IsOverLimit(xProcessNode* node, std::int32_t block)
{
    return node->maxInstances != -1 && CountInstancesInBlock(node, block) >= node->maxInstances &&
           xKernel.xMonitorCreateFlag == 0;
}

// A null sender marks a static create, which is reported as an error. A refused dynamic create is
// traced and logged, and its creator, if still alive, gets a null Offspring.
void RefuseCreate(xSignalRecord* startup, xProcessNode* node)
{
    if (IsNullPId(startup->sender)) {
        ReportCreateError(node);
    } else {
        if (AreEventsTrapped()) xHooks.TraceCreateFailed(node);
        if (IsMscOn()) xHooks.MscLogCreateFailed(node, startup->sender, startup);
        if (IsPIdAlive(startup->sender)) startup->sender.local->instance->Offspring = xNullPId;
    }
    // A refused static create would otherwise keep its start-up record for ever.
    FreeSignal(&startup);
}

// Null when the timer's receiver has no local part, so such a timer never matches an instance.
xProcessInstance* TimerOwner(const xSignalRecord* timer)
{
    return timer->receiver.local != nullptr ? timer->receiver.local->instance : nullptr;
}

// Removes the queued timers of instance that `belongs` selects, each drawn as an implicit reset.
template <typename Belongs>
void RemoveQueuedTimers(xProcessInstance* instance, Belongs belongs)
{
    xSignalRecord* sentinel = &Scheduler().timerQueue->signal;
    xSignalRecord* next = nullptr;
    // The queue is circular around a sentinel. next is read before the timer is unlinked and
    // freed.
    for (xSignalRecord* timer = sentinel->next; timer != sentinel; timer = next) {
        next = timer->next;
        if (TimerOwner(timer) != instance || !belongs(timer)) continue;
        if (IsMscOn()) xHooks.MscLogResetTimer(timer);
        UnlinkFromTimerQueue(timer);
        FreeSignal(&timer);
    }
}

// A service is starting up when it is in the start state, in no procedure, and waiting for no RPC
// reply.
bool IsStartingUp(const xServiceInstance* service)
{
    return service != nullptr && service->state == xStartStateNumber && service->activeProcedure == nullptr &&
           service->pREPLY_Waited_For == nullptr;
}

bool IsInReadyQueue(const xProcessInstance* instance)
{
    const xProcessInstance* sentinel = Scheduler().ReadyQ;
    for (const xProcessInstance* at = sentinel->next; at != sentinel; at = at->next)
        if (at == instance) return true;
    return false;
}

// Resumes the instance in its first service: in the RPC wait state when that service awaits a
// reply, otherwise in the instance's current state.
void ContinueWithFirstService(xProcessInstance* instance)
{
    xServiceInstance* first = instance->Services;
    instance->ActiveSrv = first;
    const std::int32_t state = first->pREPLY_Waited_For != nullptr ? xRpcWaitStateNumber : CurrentStateOf(instance);
    {
        xSuppressedEvents quiet;
        NextState(instance, state);
    }
    // Only a ready instance needs a signal to consume; one waiting on the check list has none.
    if (instance->signalToConsume == nullptr && IsInReadyQueue(instance)) UnlinkInstance(instance);
    ComputeNextSymbolReference();
}

// Stops the active service; false when no service is left and the whole instance stops.
bool StopActiveService(xProcessInstance* instance)
{
    xServiceInstance* stopping = instance->ActiveSrv;
    // Only timers that FindServiceForSignal gives to the stopping service are removed; the other
    // services' timers stay queued.
    RemoveQueuedTimers(instance, [&](xSignalRecord* timer) {
        return FindServiceForSignal(instance, timer->signalNode) == stopping;
    });
    // Read before the release, which takes stopping by address.
    xServiceInstance* following = stopping->next;
    ReleaseServiceInstance(&stopping);
    if (IsStartingUp(following)) {
        instance->ActiveSrv = following;
        // A signal to consume that is no longer linked is appended to the input port again, so the
        // starting service still receives it.
        if (instance->signalToConsume != nullptr && !IsSignalLinked(instance->signalToConsume))
            AppendToInputPort(instance, instance->signalToConsume);
        ComputeNextSymbolReference();
        return true;
    }
    if (instance->Services == nullptr) {
        instance->ActiveSrv = nullptr;
        // No service is left: false makes StopProcessInstance stop the whole instance.
        return false;
    }
    ContinueWithFirstService(instance);
    return true;
}

// Empties the instance in order: its signal to consume, every signal in its input port (each
// logged as discarded), then all its queued timers. It is then unlinked and released.
void StopProcess(xProcessInstance* instance)
{
    xSignalRecord* consumed = instance->signalToConsume;
    instance->signalToConsume = nullptr;
    // A consumed timer's parameters were never taken over by the transition: free them with the record.
    if (consumed != nullptr && !IsSignalLinked(consumed)) {
        if (consumed->signalNode->head.kind == xTimerEC)
            FreeSignal(&consumed);
        else
            ReturnSignalToPool(&consumed);
    }
    xSignalRecord* port = InputPortOf(instance);
    while (!IsSignalListEmpty(port)) {
        xSignalRecord* signal = port->next;
        RemoveFromInputPort(instance, signal);
        if (IsMscOn()) xHooks.MscLogDiscardedSignal(instance, signal);
        FreeSignal(&signal);
    }
    RemoveQueuedTimers(instance, [](xSignalRecord*) { return true; });
    if (IsMscOn()) xHooks.MscLogStop(instance);
    UnlinkInstance(instance);
    ReleaseProcessInstance(instance->Self);
    ComputeNextSymbolReference();
}

}  // namespace

// Walks the chain from *activeInstances; a missing list counts 0. For example, instances in blocks
// 1, 2 and 1 give 2 for block 1.
std::int32_t CountInstancesInBlock(xProcessNode* node, std::int32_t block)
{
    std::int32_t count = 0;
    xProcessInstance* first = node->activeInstances != nullptr ? *node->activeInstances : nullptr;
    for (xProcessInstance* instance = first; instance != nullptr; instance = instance->nextInstance)
        if (instance->BlockInstNumber == block) ++count;
    return count;
}

void ReportCreateError(xProcessNode* node)
{
    PrintReportText(xErrorBanner);
    PrintReportLine("\nError in SDL Create: Process %s\n", node->head.name);
    PrintReportText("More static instances then maximum number of instances.\n");
}

void CreateProcessInstance(xSignalRecord* startup, xProcessNode* node, std::int32_t block)
{
    if (IsOverLimit(node, block)) {
        RefuseCreate(startup, node);
        return;
    }
    // Within the limit, the instance is allocated and tagged with its block. startup is then freed
    // when the node has neither a PAD nor a super type; otherwise it is output to the new
    // instance.
    startup->receiver = AllocateProcessInstance(node, startup->sender);
    startup->receiver.local->instance->BlockInstNumber = block;
    if (!IsNullPId(startup->sender) && AreEventsTrapped()) xHooks.TraceCreate(startup);
    // Both suppression counts go up after the create's own trace and instance head, and come back
    // down once startup has been handed over.
    ++xKernel.TraceSuppressCount;
    if (IsMscOn()) xHooks.MscLogInstanceHead(startup->receiver, startup);
    ++xKernel.MscSuppressCount;
    if (node->PAD == nullptr && node->superType == nullptr)
        FreeSignal(&startup);
    else
        OutputSignal(startup, nullptr);
    --xKernel.TraceSuppressCount;
    --xKernel.MscSuppressCount;
}

void StopProcessInstance(xProcessInstance* instance)
{
    if (AreEventsTrapped()) xHooks.TraceStop(instance);
    // When stopping the active service leaves another service running, the stop ends there;
    // otherwise the whole process stops.
    if (instance->ActiveSrv != nullptr && StopActiveService(instance)) return;
    StopProcess(instance);
}
