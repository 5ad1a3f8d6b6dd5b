// SDL output: the receiver and its path, the receiving state's judgement, input ports, the environment's port
// and the ready queue.
#include "runtime/signal_output.h"

#include <cstddef>

#include "runtime/host.h"
#include "runtime/input_actions.h"
#include "runtime/kernel_hooks.h"
#include "runtime/output_warnings.h"
#include "runtime/path_lookup.h"
#include "runtime/scheduler.h"
#include "runtime/signal_routing.h"
#include "runtime/timers.h"

namespace {

// The environment keeps only the latest signals sent to it when no tool takes them.
constexpr std::int32_t xEnvironmentPortSize = 20;
// The path result that draws a signal to NULL as lost in the MSC log.
constexpr int xLostToNull = -100;

// Every circular signal list keeps its length in its sentinel's otherwise unused priority word.
std::int32_t& ListLength(xSignalRecord* sentinel) { return sentinel->priority; }

// Sentinels are the only records of a signal list without a signal node.
xSignalRecord* SentinelOf(xSignalRecord* record)
{
    xSignalRecord* at = record->next;
    while (at != record && at->signalNode != nullptr)
        at = at->next;
    return at == record ? nullptr : at;
}

bool IsMscOn() { return xKernel.MscSuppressCount <= 0; }

// Only entries 0..depth of the path are ever read, so the array is left uncleared: clearing it cost more
// than the rest of an output.
struct xRoute {
    int found = 1;
    xSymbolNode* path[xMaxPathLength];
    int depth = -1;
};

bool IsLocalPId(xPId pid) { return pid.globalNode == GetGlobalNodeNumber(); }

// A receiver without an identity cannot be followed: it is treated as the NULL PId.
bool IsWithoutReceiver(xPId receiver)
{
    if (IsNullPId(receiver))
        return true;
    if (IsPIdEqual(receiver, xNotDefinedPId))
        return false;
    return receiver.local == nullptr || receiver.local->instance == nullptr;
}

bool IsForEnvironment(xPId receiver)
{
    return !IsLocalPId(receiver) || receiver.local == xKernel.xEnvPId.local;
}

// The local instance record a PId points at, stopped or not; null for another program's PId or one without a
// record or process node.
const xProcessInstance* LocalInstanceOf(xPId pid)
{
    if (pid.local == nullptr || pid.globalNode != GetGlobalNodeNumber())
        return nullptr;
    const xProcessInstance* instance = pid.local->instance;
    return instance != nullptr && instance->processNode != nullptr ? instance : nullptr;
}

// The usual output, a plain signal from a process without an active service to a local process along a path
// remembered before, is routed without asking the general search; false when that search must decide.
bool TakeRememberedRoute(xSignalRecord* signal, xRoute& route)
{
    xSignalDefNode* node = signal->signalNode;
    if (node->head.kind != xSignalEC)
        return false;
    const xProcessInstance* sender = LocalInstanceOf(signal->sender);
    const xProcessInstance* receiver = LocalInstanceOf(signal->receiver);
    if (sender == nullptr || receiver == nullptr || sender->ActiveSrv != nullptr ||
        sender->processNode == receiver->processNode)
        return false;
    if (!LookUpRememberedPath(node, HeadOf(sender->processNode), HeadOf(receiver->processNode), route.path,
                              &route.depth))
        return false;
    route.found = 1;
    return true;
}

void DecideRoute(xSignalRecord* signal, xSymbolNode** via, xRoute& route)
{
    if (via == nullptr && xKernel.xMonitorOutputFlag == 0 && TakeRememberedRoute(signal, route))
        return;
    xSignalDefNode* node = signal->signalNode;
    if (IsPIdEqual(signal->receiver, xNotDefinedPId)) {
        signal->receiver = FindReceiver(node, signal->sender, via, &route.found, route.path, &route.depth);
    } else if (xKernel.xMonitorOutputFlag != 0) {
        if (xHooks.IsMscTracingChannels() != 0 && IsPIdEqual(signal->sender, xKernel.xEnvPId))
            FindPathToReceiver(node, HeadOf(xKernel.xEnvProcessNode), ReceiverProcessNode(signal->receiver), via,
                               route.path, &route.depth);
        route.found = 1;
    } else if (node->head.kind == xSignalEC) {
        route.found = FindPathToReceiver(node, SenderUnitNode(signal->sender),
                                         ReceiverProcessNode(signal->receiver), via, route.path, &route.depth);
    } else {
        route.found = 1;
    }
}

void LogOutput(xSignalRecord* signal, xRoute& route)
{
    if (IsMscOn())
        xHooks.MscLogOutput(signal, route.found, route.path, route.depth);
}

// A lost timer must not stay in its owner's timer word once its record goes back to the pool.
xOutputFate Lose(xSignalRecord* signal)
{
    if (signal->signalNode->head.kind == xTimerEC)
        ClearTimerVariable(signal);
    return xOutputFate::Lost;
}

xOutputFate DeliverToEnvironment(xSignalRecord* signal, xRoute& route)
{
    if (IsMscOn()) {
        xHooks.MscLogOutput(signal, route.found, route.path, route.depth);
        xHooks.MscLogEnvInput(signal);
    }
    xHooks.TraceOutput(signal);
    if (xHooks.IsEnvironmentOnBus() != 0) {
        xSymbolNode* channel = route.depth >= 1 ? route.path[route.depth - 1] : nullptr;
        xHooks.SendSignalToEnvironment(signal, channel);
        return xOutputFate::Environment;
    }
    xProcessInstance* environment = xKernel.xEnvPId.local->instance;
    AppendToInputPort(environment, signal);
    if (InputPortLength(environment) > xEnvironmentPortSize) {
        xSignalRecord* oldest = InputPortOf(environment)->next;
        RemoveFromInputPort(environment, oldest);
        FreeSignal(&oldest);
    }
    return xOutputFate::Environment;
}

bool IsOwnPlainSignal(const xSignalRecord* signal, const xProcessInstance* receiver)
{
    return signal->signalNode->head.kind == xSignalEC && signal->sender.local != nullptr &&
           signal->sender.local->instance == receiver;
}

xOutputFate DeliverLocally(xSignalRecord* signal, xRoute& route)
{
    if (signal->signalNode->head.kind == xStartupSignalEC)
        signal->sender = xNullPId;
    xProcessInstance* receiver = signal->receiver.local->instance;
    if (receiver->Self.local != signal->receiver.local) {
        LogOutput(signal, route);
        ReportOutputWarning(xStoppedReceiverWarning, signal, route.found);
        return Lose(signal);
    }
    const int action = receiver->signalToConsume != nullptr
                           ? xActionSave
                           : FindInputAction(signal->signalNode, receiver, 0);
    if (action == xActionInput || action == xActionPriorityInput) {
        AppendToInputPort(receiver, signal);
        receiver->signalToConsume = signal;
        InsertInReadyQueue(receiver, 1);
        LogOutput(signal, route);
        xHooks.TraceOutput(signal);
        xHooks.ComputeNextSymbolReference();
        return xOutputFate::Chosen;
    }
    if (action == xActionSave || IsOwnPlainSignal(signal, receiver)) {
        AppendToInputPort(receiver, signal);
        LogOutput(signal, route);
        xHooks.TraceOutput(signal);
        return xOutputFate::Saved;
    }
    if (IsMscOn()) {
        LogOutput(signal, route);
        xHooks.MscLogLostInput(signal);
    }
    xHooks.TraceOutput(signal);
    xHooks.TraceImmediateNullTransition(signal);
    if (signal->signalNode->head.kind == xTimerEC)
        ClearTimerVariable(signal);
    return xOutputFate::Discarded;
}

void LinkAfter(xProcessInstance* record, xProcessInstance* after) { LinkInstanceBefore(record, after->next); }

} // namespace

xOutputFate OutputSignalKeepingLost(xSignalRecord* signal, xSymbolNode** via)
{
    if (IsWithoutReceiver(signal->receiver)) {
        signal->receiver = xNullPId;
        ReportOutputWarning(xNullReceiverWarning, signal, 0);
        if (IsMscOn())
            xHooks.MscLogOutput(signal, xLostToNull, nullptr, -1);
        return Lose(signal);
    }
    xRoute route;
    DecideRoute(signal, via, route);
    xHooks.LogSignalOutput(signal, route.found, route.path, route.depth);
    if (route.found <= 0) {
        LogOutput(signal, route);
        ReportOutputWarning(xNoPathWarning, signal, route.found);
        return Lose(signal);
    }
    if (IsForEnvironment(signal->receiver))
        return DeliverToEnvironment(signal, route);
    return DeliverLocally(signal, route);
}

xOutputFate OutputSignal(xSignalRecord* signal, xSymbolNode** via)
{
    const xOutputFate fate = OutputSignalKeepingLost(signal, via);
    if (fate == xOutputFate::Discarded || fate == xOutputFate::Lost)
        FreeSignal(&signal);
    return fate;
}

void AppendToInputPort(xProcessInstance* instance, xSignalRecord* signal)
{
    xSignalRecord* port = InputPortOf(instance);
    LinkSignalBefore(signal, port);
    const std::int32_t length = ++ListLength(port);
    xProcessNode* node = instance->processNode;
    xProcessNode* statistics = node->superType != nullptr ? node->superType : node;
    if (length > statistics->maxPortLength)
        statistics->maxPortLength = length;
}

std::int32_t InputPortLength(const xProcessInstance* instance) { return instance->inputPort.priority; }

void RemoveFromInputPort(xProcessInstance* instance, xSignalRecord* signal)
{
    if (!IsSignalLinked(signal))
        return;
    UnlinkSignal(signal);
    --ListLength(InputPortOf(instance));
}

void InsertInReadyQueue(xProcessInstance* instance, int notAhead)
{
    UnlinkInstance(instance);
    xProcessInstance* sentinel = Scheduler().ReadyQ;
    const std::int32_t priority = instance->processNode->priority;
    xProcessInstance* after = sentinel->prev;
    while (after != sentinel && priority < after->processNode->priority)
        after = after->prev;
    if (notAhead && after == sentinel)
        after = sentinel->next;
    LinkAfter(instance, after);
}

void UnlinkFromList(xSignalRecord* record)
{
    if (!IsSignalLinked(record))
        return;
    xSignalRecord* sentinel = SentinelOf(record);
    UnlinkSignal(record);
    if (sentinel != nullptr)
        --ListLength(sentinel);
}

void InsertInListAfter(xSignalRecord* record, xSignalRecord* after)
{
    UnlinkFromList(record);
    xSignalRecord* sentinel = after->signalNode == nullptr ? after : SentinelOf(after);
    LinkSignalBefore(record, after->next);
    if (sentinel != nullptr)
        ++ListLength(sentinel);
}

void UnlinkFromList(xProcessInstance* record) { UnlinkInstance(record); }

void InsertInListAfter(xProcessInstance* record, xProcessInstance* after)
{
    UnlinkInstance(record);
    LinkAfter(record, after);
}
