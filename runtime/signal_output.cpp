// SDL output: the receiver and its path, the receiving state's judgement, input ports, the environment's port
// and the ready queue.
#include "runtime/signal_output.h"

#include <cstddef>
#include <cstring>

#include "runtime/host.h"
#include "runtime/input_actions.h"
#include "runtime/kernel_hooks.h"
#include "runtime/output_warnings.h"
#include "runtime/path_lookup.h"
#include "runtime/scheduler.h"
#include "runtime/signal_pools.h"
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

// While the monitor knows its event hooks to be idle (no trace, no output breakpoint, no MSC log, no signal
// log), they are not called at all.
bool AreEventHooksQuiet() { return xKernel.eventHooksQuiet != 0; }
bool IsMscOn() { return !AreEventHooksQuiet() && xKernel.MscSuppressCount <= 0; }

// The textual trace of an output, which also tests the output breakpoints.
void TraceOutputEvent(xSignalRecord* signal)
{
    if (!AreEventHooksQuiet())
        xHooks.TraceOutput(signal);
}

// Only entries 0..depth of the path are ever read, so the searched array is left uncleared: clearing it cost
// more than the rest of an output. path points at the searched array, or at a remembered path read in place.
struct xRoute {
    int found = 1;
    int depth = -1;
    xSymbolNode** path = searched;
    xSymbolNode* searched[xMaxPathLength];

    xRoute() = default;
    xRoute(const xRoute&) = delete;
    xRoute& operator=(const xRoute&) = delete;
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

// A timer's owner: an instance record of this program other than the environment.
bool IsOwnerHere(xPId owner)
{
    return owner.local != nullptr && owner.local->instance != nullptr && IsLocalPId(owner) &&
           owner.local != xKernel.xEnvPId.local;
}

bool IsForEnvironment(xPId receiver)
{
    return !IsLocalPId(receiver) || receiver.local == xKernel.xEnvPId.local;
}

// The instance record a PId of this program (thisNode) points at, stopped or not; null for another program's
// PId or one without a record or process node.
const xProcessInstance* LocalInstanceOf(xPId pid, std::int32_t thisNode)
{
    if (pid.local == nullptr || pid.globalNode != thisNode)
        return nullptr;
    const xProcessInstance* instance = pid.local->instance;
    return instance != nullptr && instance->processNode != nullptr ? instance : nullptr;
}

// The usual output, a plain signal without a via list from a process without an active service to a local
// process along a path remembered before, is routed without asking the general search; false when that
// search must decide. Such a receiver has an identity, so none of the receiver tests before the search apply.
bool TakeRememberedRoute(xSignalRecord* signal, xSymbolNode** via, xRoute& route)
{
    xSignalDefNode* node = signal->signalNode;
    if (via != nullptr || node->head.kind != xSignalEC || xKernel.xMonitorOutputFlag != 0)
        return false;
    const std::int32_t thisNode = GetGlobalNodeNumber();
    const xProcessInstance* sender = LocalInstanceOf(signal->sender, thisNode);
    const xProcessInstance* receiver = LocalInstanceOf(signal->receiver, thisNode);
    if (sender == nullptr || receiver == nullptr || sender->ActiveSrv != nullptr ||
        sender->processNode == receiver->processNode)
        return false;
    xCachedPath* remembered =
        RememberedPathEntry(node, HeadOf(sender->processNode), HeadOf(receiver->processNode));
    if (remembered == nullptr)
        return false;
    // With the hooks quiet only this output reads the path, before any other can be remembered, so it is read
    // where it is kept; hooks get a copy, since a signal log's channel filter may search paths itself.
    if (AreEventHooksQuiet())
        route.path = remembered->path;
    else
        std::memcpy(route.searched, remembered->path, sizeof remembered->path);
    route.depth = remembered->depth;
    route.found = 1;
    return true;
}

// The general search (or none, for the monitor's own outputs and for timers); a remembered route was tried.
void DecideRoute(xSignalRecord* signal, xSymbolNode** via, xRoute& route)
{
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
    TraceOutputEvent(signal);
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
        FreeAndRecycleSignal(oldest);
    }
    return xOutputFate::Environment;
}

bool IsOwnPlainSignal(const xSignalRecord* signal, const xProcessInstance* receiver)
{
    return signal->signalNode->head.kind == xSignalEC && signal->sender.local != nullptr &&
           signal->sender.local->instance == receiver;
}

// Inline in both outputs, the general one and the timer's.
[[gnu::always_inline]] inline xOutputFate DeliverLocally(xSignalRecord* signal, xRoute& route)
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
        TraceOutputEvent(signal);
        xHooks.ComputeNextSymbolReference();
        return xOutputFate::Chosen;
    }
    if (action == xActionSave || IsOwnPlainSignal(signal, receiver)) {
        AppendToInputPort(receiver, signal);
        LogOutput(signal, route);
        TraceOutputEvent(signal);
        return xOutputFate::Saved;
    }
    if (IsMscOn()) {
        LogOutput(signal, route);
        xHooks.MscLogLostInput(signal);
    }
    TraceOutputEvent(signal);
    if (!AreEventHooksQuiet())
        xHooks.TraceImmediateNullTransition(signal);
    if (signal->signalNode->head.kind == xTimerEC)
        ClearTimerVariable(signal);
    return xOutputFate::Discarded;
}

// An output to the NULL PId. Kept apart, so that the usual output does not pay for its frame.
[[gnu::noinline]] xOutputFate LoseWithoutReceiver(xSignalRecord* signal)
{
    signal->receiver = xNullPId;
    ReportOutputWarning(xNullReceiverWarning, signal, 0);
    if (IsMscOn())
        xHooks.MscLogOutput(signal, xLostToNull, nullptr, -1);
    return Lose(signal);
}

void OfferToSignalLogs(xSignalRecord* signal, xRoute& route)
{
    if (!AreEventHooksQuiet())
        xHooks.LogSignalOutput(signal, route.found, route.path, route.depth);
}

// The signal logs, then delivery along the route decided.
xOutputFate Deliver(xSignalRecord* signal, xRoute& route)
{
    OfferToSignalLogs(signal, route);
    if (route.found <= 0) {
        LogOutput(signal, route);
        ReportOutputWarning(xNoPathWarning, signal, route.found);
        return Lose(signal);
    }
    if (IsForEnvironment(signal->receiver))
        return DeliverToEnvironment(signal, route);
    return DeliverLocally(signal, route);
}

} // namespace

xOutputFate OutputSignalKeepingLost(xSignalRecord* signal, xSymbolNode** via)
{
    xRoute route;
    if (!TakeRememberedRoute(signal, via, route)) {
        if (IsWithoutReceiver(signal->receiver))
            return LoseWithoutReceiver(signal);
        DecideRoute(signal, via, route);
    }
    return Deliver(signal, route);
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
    LinkInstanceBefore(record, after->next);
}

xOutputFate OutputTimerSignalKeepingLost(xSignalRecord* timer)
{
    if (timer->signalNode->head.kind != xTimerEC || xKernel.xMonitorOutputFlag != 0 ||
        !IsOwnerHere(timer->receiver))
        return OutputSignalKeepingLost(timer, nullptr);
    // What the general output decides for a timer to a local owner: routed, without a path.
    xRoute route;
    OfferToSignalLogs(timer, route);
    return DeliverLocally(timer, route);
}
