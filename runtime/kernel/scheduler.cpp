// Kernel globals, start-up of the simulator in its fixed order, and the main loop pass by pass.
#include "runtime/kernel/scheduler.h"

#include <cstring>

#include "runtime/host/command_input.h"
#include "runtime/host/host.h"
#include "runtime/host/termination.h"
#include "runtime/kernel/error_reports.h"
#include "runtime/kernel/kernel_hooks.h"
#include "runtime/kernel/kernel_traps.h"
#include "runtime/kernel/nextstate.h"
#include "runtime/kernel/signal_output.h"
#include "runtime/kernel/symbol_position.h"
#include "runtime/kernel/timer_queue_index.h"
#include "runtime/kernel/transition_counts.h"
#include "runtime/values/own_data.h"
#include "runtime/values/predefined_sorts.h"

xKernelGlobals xKernel;

namespace {

constexpr std::int32_t kFirstEnvConnectionStep = 20;
xSymbolNode* kNoEnvConnections[] = {nullptr};

void FreePool(xSignalRecord** pool)
{
    while (*pool != nullptr) {
        xSignalRecord* record = *pool;
        *pool = record->next;
        FreeAndClear(record);
    }
}

// The env node's connection array is ours only once it has grown; the first one is the system's.
void ForgetEnvConnections()
{
    if (xKernel.envConnectionsStep > kFirstEnvConnectionStep) FreeAndClear(xEnvNode.connections);
    xEnvNode.connections = kNoEnvConnections;
    xKernel.envConnectionsSpare = 0;
    xKernel.envConnectionsStep = kFirstEnvConnectionStep;
}

bool IsListEmpty(const xProcessInstance* sentinel) { return IsInstanceListEmpty(sentinel); }

// With an empty ready queue, Now moves to the first timer or to the Proceed-Until time, whichever comes
// first, but never to the maximum time itself.
void AdvanceTime(xTime limit)
{
    xSchedulerState& s = Scheduler();
    const xTime first = AsTimer(s.timerQueue->signal.next)->expiry;
    if (!IsTimeLess(s.Now, first) || !IsTimeLess(s.Now, limit)) return;
    if (IsTimeLess(first, limit)) limit = first;
    if (IsTimeLess(limit, xMaxTime)) s.Now = limit;
}

// The pass is left to the kernel: no trap sends it to RunMonitor, the monitor's countdown is not run out, and
// there is something to run (else the monitor decides whether to stop).
bool IsPassLeftToKernel()
{
    if (!TakeQuietPass()) return false;
    const xSchedulerState& s = Scheduler();
    return !IsListEmpty(s.ReadyQ) || !IsSignalListEmpty(&s.timerQueue->signal);
}

void RecheckIfWaiting()
{
    if (!IsListEmpty(Scheduler().checkList)) RecheckCheckList(Scheduler().checkList);
}

// The transition start is counted for coverage, then traced while events are trapped.
void ReportTransitionStart(xProcessInstance* instance)
{
    CountTransitionStart(instance);
    if (AreEventsTrapped()) xHooks.TraceTransitionStart(instance);
}

// The function that runs the instance's transition: its RestartPAD, or the node's shared function when that
// stands for it.
xPADFunction TransitionFunctionOf(const xProcessInstance* instance)
{
    const xProcessNode* node = instance->processNode;
    const xPADFunction pad = instance->RestartPAD;
    return node->sharedPAD != nullptr && pad == node->PAD ? node->sharedPAD : pad;
}

xPassResult RunTransition(xProcessInstance* instance)
{
    xSignalRecord* signal = instance->signalToConsume;
    if (signal == nullptr) {
        // Nothing would ever take it off the queue: the loop would spin on it for ever.
        UnlinkInstance(instance);
        xHooks.ReportNothingToConsume(instance);
        return xPassResult::NothingToConsume;
    }
    if (IsSignalLinked(signal)) {
        ReportTransitionStart(instance);
        RemoveFromInputPort(instance, signal);
    }
    instance->Sender = signal->sender;
    {
        // Reports of this transition name this instance, also once it has left the ready queue.
        xCurrentInstanceScope running(instance);
        TransitionFunctionOf(instance)(instance);
        CheckOwnDataLoops();
    }
    RecheckIfWaiting();
    return xPassResult::TransitionRun;
}

// Timers still set belong to nobody once the queue is reset.
void FreeQueuedTimers()
{
    xTimerRecord* sentinel = xKernel.scheduler.timerQueue;
    DropTimerQueueIndex();
    if (sentinel == nullptr) return;
    while (sentinel->signal.next != &sentinel->signal) {
        xSignalRecord* timer = sentinel->signal.next;
        UnlinkSignal(timer);
        FreeAndClear(timer);
    }
}

}  // namespace

void ResetKernelGlobals()
{
    FreeQueuedTimers();
    FreePool(&xKernel.xSignalPool);
    FreePool(&xKernel.xTimerPool);
    ForgetEnvConnections();
    const xPIdTable pids = xKernel.pids;
    const std::int32_t spare = xKernel.envConnectionsSpare;
    const std::int32_t step = xKernel.envConnectionsStep;
    std::memset(static_cast<void*>(&xKernel), 0, sizeof xKernel);
    ClearTraps(xTrapError);
    xKernel.pids = pids;
    xKernel.envConnectionsSpare = spare;
    xKernel.envConnectionsStep = step;
    InitSchedulerState(&xKernel.scheduler);
    // The tree is rebuilt by the next start-up; the env node's instance lists start empty with it.
    SymbolTableRoot.head.firstChild = nullptr;
    ForgetPredefinedSymbols();
    *xEnvNode.activeInstances = nullptr;
    *xEnvNode.freeInstances = nullptr;
}

void InitSchedulerState(xSchedulerState* state)
{
    // An emptied timer queue has nothing to index.
    if (state == &xKernel.scheduler) DropTimerQueueIndex();
    std::memset(static_cast<void*>(&state->readyQueueSentinel), 0, sizeof state->readyQueueSentinel);
    std::memset(static_cast<void*>(&state->checkListSentinel), 0, sizeof state->checkListSentinel);
    std::memset(static_cast<void*>(&state->timerQueueSentinel), 0, sizeof state->timerQueueSentinel);
    state->ReadyQ = &state->readyQueueSentinel;
    state->checkList = &state->checkListSentinel;
    state->timerQueue = &state->timerQueueSentinel;
    MakeEmptyInstanceList(state->ReadyQ);
    MakeEmptyInstanceList(state->checkList);
    MakeEmptySignalList(&state->timerQueue->signal);
    state->timerQueue->expiry = xMaxTime;
    state->Now = MakeTime(0, 0);
    state->decisionErrorState = &xDecisionErrorStateNode;
}

void InitSimulator(int argc, char** argv)
{
    // Every hook trapped until its owner's settings say otherwise; a termination signal already caught stays.
    ResetKernelTraps();
    xHooks.StartToolBus(argc, argv);
    ResetRunPosition();
    xHooks.ResetMonitorAtStartUp();
    xKernel.MscSuppressCount = 0;
    xHooks.ResetValueNotationModes();
    ResetKernelGlobals();

    xKernel.xEnvProcessNode = &xEnvNode;
    InsertSymbolNode(&xEnvNode.head);
    xKernel.xEnvPId = AllocateProcessInstance(&xEnvNode, xNullPId);
    xKernel.xEnvPId.local->instance->BlockInstNumber = 1;
    InsertSymbolNode(&xStartupSignalNode.head);

    xHooks.InitPredefinedSymbols();
    xHooks.InitMonitorSettings();
    InitSchedulerState(&xKernel.scheduler);
    xHooks.InitSystemSymbolTable();
    xHooks.InitMonitor();
}

void BeginMainLoop() { ComputeNextSymbolReference(); }

xPassResult RunMainLoopPass()
{
    if (IsBusPollDue()) xHooks.PollToolBus();
    if (!IsPassLeftToKernel()) {
        TakeTermination();
        xHooks.RunMonitor();
    }
    xSchedulerState& s = Scheduler();
    xProcessInstance* const ready = s.ReadyQ;
    xProcessInstance* instance = ready->next;
    // Time moves only while nothing is ready: only then is the Proceed-Until time asked for. The head is
    // read again after the call; while something is ready nothing runs between reading it and running it.
    if (instance == ready) {
        AdvanceTime(xHooks.GetProceedUntilTime());
        instance = ready->next;
    }
    xSignalRecord* const timers = &s.timerQueue->signal;
    if (timers->next != timers && IsTimeLessOrEqual(AsTimer(timers->next)->expiry, s.Now)) {
        OutputExpiredTimer(AsTimer(timers->next));
        RecheckIfWaiting();
        return xPassResult::TimerDelivered;
    }
    if (instance == ready) return xPassResult::Idle;
    return RunTransition(instance);
}

void RunMainLoop()
{
    BeginMainLoop();
    for (;;)
        RunMainLoopPass();
}

void RecheckCheckList(xProcessInstance* sentinel)
{
    xSuppressedEvents quiet;
    xProcessInstance* next = nullptr;
    for (xProcessInstance* instance = sentinel->next; instance != sentinel; instance = next) {
        next = instance->next;
        NextState(instance, CurrentStateOf(instance));
    }
}

void StartServices(xProcessInstance* instance)
{
    xServiceNode** services = instance->processNode->serviceNodes;
    for (; services != nullptr && *services != nullptr; ++services) {
        if ((*services)->head.kind != xServiceEC) continue;
        xServiceInstance* service = AllocateServiceInstance(*services, instance);
        if (AreEventsTrapped()) xHooks.TraceStartService(service);
    }
    instance->ActiveSrv = instance->Services;
    if (instance->signalToConsume != nullptr && !IsSignalLinked(instance->signalToConsume))
        AppendToInputPort(instance, instance->signalToConsume);
    ComputeNextSymbolReference();
}

int AddEnvConnection(xSymbolNode* node)
{
    xProcessNode* env = &xEnvNode;
    int count = 0;
    while (env->connections != nullptr && env->connections[count] != nullptr)
        ++count;
    if (xKernel.envConnectionsSpare <= 0) {
        const std::int32_t step = xKernel.envConnectionsStep;
        auto* grown =
            static_cast<xSymbolNode**>(AllocZeroed(static_cast<std::size_t>(count + step + 1) * sizeof(xSymbolNode*)));
        for (int i = 0; i < count; ++i)
            grown[i] = env->connections[i];
        if (step > kFirstEnvConnectionStep) FreeAndClear(env->connections);
        env->connections = grown;
        xKernel.envConnectionsSpare = step;
        xKernel.envConnectionsStep = step * 2;
    }
    env->connections[count] = node;
    --xKernel.envConnectionsSpare;
    // The environment's routes have changed, maybe in the same array.
    ForgetEveryPath();
    return count;
}
