// SDL output: the receiver and its path, the receiving state's judgement, input ports, the environment's port
// and the ready queue.
#include "runtime/kernel/signal_output.h"

#include <cstddef>

#include "runtime/host/host.h"
#include "runtime/kernel/input_actions.h"
#include "runtime/kernel/kernel_hooks.h"
#include "runtime/kernel/kernel_state.h"
#include "runtime/kernel/output_warnings.h"
#include "runtime/kernel/path_lookup.h"
#include "runtime/kernel/signal_pools.h"
#include "runtime/kernel/signal_routing.h"
#include "runtime/kernel/symbol_position.h"
#include "runtime/kernel/timer_queue_index.h"
#include "runtime/kernel/timers.h"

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
    std::int32_t passed = 0;
    for (; at != record && at->signalNode != nullptr; ++passed)
        at = at->next;
    NoteListSearch(passed);
    return at == record ? nullptr : at;
}

// While events are not trapped (no trace, no output breakpoint, no MSC log, no signal log wants them), the
// event hooks are not called at all.

// The textual trace of an output, which also tests the output breakpoints.
void TraceOutputEvent(xSignalRecord* signal)
{
    if (AreEventsTrapped()) xHooks.TraceOutput(signal);
}

// The route decided for an output. path points at an array the general search writes into (xMaxPathLength
// nodes), or at a remembered path read in place; only entries 0..depth are ever read, so a searched array is
// left uncleared: clearing it cost more than the rest of an output.
struct xRoute {
    int found;
    int depth;
    xSymbolNode** path;
};

bool IsLocalPId(xPId pid) { return pid.globalNode == GetGlobalNodeNumber(); }

// A receiver without an identity cannot be followed: it is treated as the NULL PId.
bool IsWithoutReceiver(xPId receiver)
{
    if (IsNullPId(receiver)) return true;
    if (IsPIdEqual(receiver, xNotDefinedPId)) return false;
    return receiver.local == nullptr || receiver.local->instance == nullptr;
}

// The path of a route decided without a search: never written, since its depth is -1.
xSymbolNode* xNoPath[1] = {nullptr};

// A timer's owner: an instance record of this program other than the environment. Until this program's node
// number is known (the first instance made asks for it) the general output decides, so that the usual expiry
// calls nothing.
bool IsOwnerHere(xPId owner)
{
    return owner.local != nullptr && owner.local->instance != nullptr && GlobalNode.known &&
           owner.globalNode == GlobalNode.number && owner.local != xKernel.xEnvPId.local;
}

bool IsForEnvironment(xPId receiver) { return !IsLocalPId(receiver) || receiver.local == xKernel.xEnvPId.local; }

// The usual output while the event hooks are quiet, a plain signal without a via list from a process without an
// active service to a local process along a path remembered before, is routed without asking the general search
// (the caller has left the other outputs, and the monitor's, to it): answers the receiver's instance record with
// `remembered` set to the entry that keeps the path, or null when that search must decide (so also while this
// program's node number is still to be found, or the environment's routes have changed since the path was
// remembered: the search forgets the old paths). Such a receiver has an identity, so none of the receiver tests
// before the search apply. Only this output reads the path, before any other can be remembered, so it is read where
// it is kept. With hooks to call, the general search finds the same path remembered and copies it, since a signal
// log's channel filter may search paths itself.
xProcessInstance* TakeRememberedRoute(xSignalRecord* signal, xCachedPath*& remembered)
{
    // Only plain signals have remembered paths, so the lookup below misses for every other kind.
    xSignalDefNode* node = signal->signalNode;
    if (!GlobalNode.known) return nullptr;
    // Both PIds name instance records of this program with their process nodes (a stopped receiver's record
    // still has one: delivery tells it apart).
    const std::int32_t thisNode = GlobalNode.number;
    if (signal->sender.globalNode != thisNode || signal->receiver.globalNode != thisNode ||
        signal->sender.local == nullptr || signal->receiver.local == nullptr)
        return nullptr;
    const xProcessInstance* sender = signal->sender.local->instance;
    xProcessInstance* receiver = signal->receiver.local->instance;
    // No path is remembered without a process node or from a node to itself (RememberPath refuses both), so
    // the lookup below misses in those cases without tests of its own.
    if (sender == nullptr || receiver == nullptr || sender->ActiveSrv != nullptr) return nullptr;
    if (HaveEnvRoutesChanged()) return nullptr;
    remembered = RememberedPathEntryUnchecked(node, HeadOf(sender->processNode), HeadOf(receiver->processNode));
    return remembered != nullptr ? receiver : nullptr;
}

// The general search (or none, for the monitor's own outputs and for timers); a remembered route was tried.
void DecideRoute(xSignalRecord* signal, xSymbolNode** via, xRoute& route)
{
    xSignalDefNode* node = signal->signalNode;
    if (IsPIdEqual(signal->receiver, xNotDefinedPId)) {
        signal->receiver = FindReceiver(node, signal->sender, via, &route.found, route.path, &route.depth);
    } else if (xKernel.xMonitorOutputFlag != 0) {
        if (xHooks.IsMscTracingChannels() && IsPIdEqual(signal->sender, xKernel.xEnvPId))
            FindPathToReceiver(node, HeadOf(xKernel.xEnvProcessNode), ReceiverProcessNode(signal->receiver), via,
                               route.path, &route.depth);
        route.found = 1;
    } else if (node->head.kind == xSignalEC) {
        route.found = FindPathToReceiver(node, SenderUnitNode(signal->sender), ReceiverProcessNode(signal->receiver),
                                         via, route.path, &route.depth);
    } else {
        route.found = 1;
    }
}

void LogOutput(xSignalRecord* signal, const xRoute& route)
{
    if (IsMscOn()) xHooks.MscLogOutput(signal, route.found, route.path, route.depth);
}

// A lost timer must not stay in its owner's timer word once its record goes back to the pool.
xOutputFate Lose(xSignalRecord* signal)
{
    if (signal->signalNode->head.kind == xTimerEC) ClearTimerVariable(signal);
    return xOutputFate::Lost;
}

// A record whose parameters own something: apart, so that the usual drop below calls nothing.
[[gnu::noinline]] void FreeAndRecycleDropped(xSignalRecord* signal) { FreeAndRecycleSignal(signal); }

// The environment's port is never searched, and too short to be indexed anyway: its signals leave it without a
// word to the index.
static_assert(xEnvironmentPortSize + 1 < xLongPortLength, "the environment's port is never indexed");

// The oldest signal of a port leaves it for its pool. Its links are left as they are: the pool relinks the
// record, and a record taken from a pool has its links cleared.
[[gnu::always_inline]] inline void DropOldestSignal(xProcessInstance* instance)
{
    xSignalRecord* port = InputPortOf(instance);
    xSignalRecord* oldest = port->next;
    port->next = oldest->next;
    oldest->next->prev = port;
    --ListLength(port);
    if (oldest->signalNode->freeParameters != nullptr)
        FreeAndRecycleDropped(oldest);
    else
        RecycleSignal(oldest);
}

// The tool that handles the environment takes the record over, told the channel just before the receiver.
[[gnu::noinline]] xOutputFate SendToEnvironmentTool(xSignalRecord* signal, xSymbolNode* const* path, int depth)
{
    xSymbolNode* channel = depth >= 1 ? path[depth - 1] : nullptr;
    xHooks.SendSignalToEnvironment(signal, channel);
    return xOutputFate::Environment;
}

// Into the environment's own port, which keeps only the latest signals.
[[gnu::always_inline]] inline xOutputFate AppendToEnvironmentPort(xSignalRecord* signal)
{
    xProcessInstance* environment = xKernel.xEnvPId.local->instance;
    AppendToInputPort(environment, signal);
    if (InputPortLength(environment) > xEnvironmentPortSize) DropOldestSignal(environment);
    return xOutputFate::Environment;
}

// To the tool over the bus, else into the environment's own port. Inline in both deliveries to the
// environment; the path is read only for the bus, so the quiet one keeps just its remembered entry.
template <typename Path>
[[gnu::always_inline]] inline xOutputFate HandToEnvironment(xSignalRecord* signal, const Path& path)
{
    if (IsTrapped(xTrapBus) && xHooks.IsEnvironmentOnBus()) return SendToEnvironmentTool(signal, path.path, path.depth);
    return AppendToEnvironmentPort(signal);
}

xOutputFate DeliverToEnvironment(xSignalRecord* signal, xRoute route)
{
    if (IsMscOn()) {
        xHooks.MscLogOutput(signal, route.found, route.path, route.depth);
        xHooks.MscLogEnvInput(signal);
    }
    TraceOutputEvent(signal);
    return HandToEnvironment(signal, route);
}

// HandToEnvironment along a remembered route, the bus's test to be asked.
[[gnu::noinline]] xOutputFate HandToEnvironmentAskingBus(xSignalRecord* signal, const xCachedPath* remembered)
{
    return HandToEnvironment(signal, *remembered);
}

// DeliverToEnvironment along a remembered route while the event hooks are quiet. With no bus test to ask,
// the usual case, nothing is kept across a call.
[[gnu::noinline]] xOutputFate DeliverToEnvironmentQuietly(xSignalRecord* signal, const xCachedPath* remembered)
{
    if (IsTrapped(xTrapBus)) return HandToEnvironmentAskingBus(signal, remembered);
    return AppendToEnvironmentPort(signal);
}

bool IsOwnPlainSignal(const xSignalRecord* signal, const xProcessInstance* receiver)
{
    return signal->signalNode->head.kind == xSignalEC && signal->sender.local != nullptr &&
           signal->sender.local->instance == receiver;
}

xOutputFate OutputBySearch(xSignalRecord* signal, xSymbolNode** via, bool freeLost);

// A chosen signal's receiver will run next or later: the next symbol's reference is noted, as
// NoteNextSymbolReference notes it, told the ready queue's head, which is no sentinel once an instance has
// just entered the queue. kSuppressed: a hook asked for the reference runs with the suppress counts raised,
// as everything in an expired timer's output does. Apart, so that a delivery reaches it by a jump and keeps
// nothing of its own across a call.
template <bool kSuppressed>
[[gnu::noinline]] xOutputFate ChosenWithNextSymbolNoted(const xProcessInstance* first)
{
    if (NoteResumeOfHead(first)) return xOutputFate::Chosen;
    if constexpr (kSuppressed) {
        const xSuppressedEvents suppressed;
        ComputeNextSymbolReference();
    } else {
        ComputeNextSymbolReference();
    }
    return xOutputFate::Chosen;
}

// The general output of a record without a via list, freeing a record nobody took (as OutputSignal) or
// leaving it to the caller (as the KeepingLost outputs).
xOutputFate OutputBySearchFreeingLost(xSignalRecord* signal) { return OutputBySearch(signal, nullptr, true); }
xOutputFate OutputBySearchKeepingLost(xSignalRecord* signal) { return OutputBySearch(signal, nullptr, false); }

// What the general output of a quiet delivery is, and how a chosen signal's next symbol is noted.
using xOtherOutput = xOutputFate (*)(xSignalRecord*);
using xChosenNote = xOutputFate (*)(const xProcessInstance*);

// Delivery to the instance record the receiver PId points at. Inline in the usual outputs, the remembered
// one and the timer's. kKnownQuiet: the caller found the event hooks quiet, and nothing on the way to them
// here can wake them, so their tests fold away; the rare cases (a stopped receiver, a discard, a judgement
// beyond the receiver's plain state, a plain state not noted yet) are then left to the general output
// kOtherwise, which decides the same receiver and route again from the start: nothing has changed yet, and
// the route need not be kept meanwhile. The usual ones thus call nothing but kChosen, which notes the next symbol.
template <bool kKnownQuiet, xOtherOutput kOtherwise = OutputBySearchKeepingLost,
          xChosenNote kChosen = ChosenWithNextSymbolNoted<false>>
[[gnu::always_inline]] inline xOutputFate DeliverToInstance(xSignalRecord* signal, xRoute route,
                                                            xProcessInstance* receiver)
{
    if (receiver->Self.local != signal->receiver.local) {
        if constexpr (kKnownQuiet) return kOtherwise(signal);
        LogOutput(signal, route);
        ReportOutputWarning(xStoppedReceiverWarning, signal, route.found);
        return Lose(signal);
    }
    int action = xActionSave;
    if (receiver->signalToConsume == nullptr) {
        if constexpr (kKnownQuiet) {
            // What FindInputAction answers first; an undecided plain state has changed nothing. A state not
            // yet noted plain is judged, and noted, by the general output.
            const xStateNode* state = NotedPlainStateOf(receiver);
            action =
                state != nullptr ? PlainStateAction(state, signal->signalNode, receiver, 0) : kUndecidedInPlainState;
            if (action == kUndecidedInPlainState || action == xActionDiscard) return kOtherwise(signal);
        } else {
            action = FindInputAction(signal->signalNode, receiver, 0);
        }
    }
    if (action == xActionInput || action == xActionPriorityInput) {
        AppendToInputPort(receiver, signal);
        receiver->signalToConsume = signal;
        InsertInReadyQueue(receiver, 1);
        if constexpr (!kKnownQuiet) {
            LogOutput(signal, route);
            TraceOutputEvent(signal);
        }
        return kChosen(Scheduler().ReadyQ->next);
    }
    if (action == xActionSave || IsOwnPlainSignal(signal, receiver)) {
        AppendToInputPort(receiver, signal);
        if constexpr (!kKnownQuiet) {
            LogOutput(signal, route);
            TraceOutputEvent(signal);
        }
        return xOutputFate::Saved;
    }
    if (IsMscOn()) {
        LogOutput(signal, route);
        xHooks.MscLogLostInput(signal);
    }
    TraceOutputEvent(signal);
    if (AreEventsTrapped()) xHooks.TraceImmediateNullTransition(signal);
    if (signal->signalNode->head.kind == xTimerEC) ClearTimerVariable(signal);
    return xOutputFate::Discarded;
}

xOutputFate DeliverLocally(xSignalRecord* signal, const xRoute& route)
{
    if (signal->signalNode->head.kind == xStartupSignalEC) signal->sender = xNullPId;
    return DeliverToInstance<false>(signal, route, signal->receiver.local->instance);
}

// An output to the NULL PId. Kept apart, so that the usual output does not pay for its frame.
[[gnu::noinline]] xOutputFate LoseWithoutReceiver(xSignalRecord* signal)
{
    signal->receiver = xNullPId;
    ReportOutputWarning(xNullReceiverWarning, signal, 0);
    if (IsMscOn()) xHooks.MscLogOutput(signal, xLostToNull, nullptr, -1);
    return Lose(signal);
}

void OfferToSignalLogs(xSignalRecord* signal, const xRoute& route)
{
    if (AreEventsTrapped()) xHooks.LogSignalOutput(signal, route.found, route.path, route.depth);
}

// The signal logs, then delivery along the route decided by the general search.
xOutputFate Deliver(xSignalRecord* signal, const xRoute& route)
{
    OfferToSignalLogs(signal, route);
    if (route.found <= 0) {
        LogOutput(signal, route);
        ReportOutputWarning(xNoPathWarning, signal, route.found);
        return Lose(signal);
    }
    if (IsForEnvironment(signal->receiver)) return DeliverToEnvironment(signal, route);
    return DeliverLocally(signal, route);
}

// Every output but the usual quiet one: kept apart with the room its search writes a path into. freeLost:
// for OutputSignal, a record that nobody took is freed.
[[gnu::noinline]] xOutputFate OutputBySearch(xSignalRecord* signal, xSymbolNode** via, bool freeLost)
{
    xSymbolNode* searched[xMaxPathLength];
    xRoute route{1, -1, searched};
    xOutputFate fate;
    if (IsWithoutReceiver(signal->receiver)) {
        fate = LoseWithoutReceiver(signal);
    } else {
        DecideRoute(signal, via, route);
        fate = Deliver(signal, route);
    }
    if (freeLost && (fate == xOutputFate::Discarded || fate == xOutputFate::Lost)) FreeSignal(&signal);
    return fate;
}

// What the general output decides for a timer to a local owner: routed, without a path.
const xRoute kTimerRoute{1, -1, xNoPath};

// The expired timer's delivery to its owner with the event hooks to call: the rare case, out of line.
[[gnu::noinline]] xOutputFate OutputTimerToOwner(xSignalRecord* timer)
{
    OfferToSignalLogs(timer, kTimerRoute);
    return DeliverToInstance<false>(timer, kTimerRoute, timer->receiver.local->instance);
}

}  // namespace

xOutputFate OutputSignalWithoutVia(xSignalRecord* signal)
{
    // The remembered route serves while events are not trapped and the output is not one of the monitor's,
    // whose outputs skip the path check.
    if (AreEventsTrapped() || xKernel.xMonitorOutputFlag != 0) return OutputBySearchFreeingLost(signal);
    xCachedPath* remembered = nullptr;
    xProcessInstance* receiver = TakeRememberedRoute(signal, remembered);
    if (receiver == nullptr) return OutputBySearchFreeingLost(signal);
    // A remembered route was found for a plain signal to an instance of this program: of the general
    // delivery's tests only the environment's remains, and the signal logs are quiet. Neither delivery loses
    // the signal: what they leave to the general output is freed there. Only the environment's reads the path.
    if (signal->receiver.local == xKernel.xEnvPId.local) return DeliverToEnvironmentQuietly(signal, remembered);
    return DeliverToInstance<true, OutputBySearchFreeingLost>(signal, xRoute{1, remembered->depth, remembered->path},
                                                              receiver);
}

// Only the general search knows via lists.
xOutputFate OutputSignalVia(xSignalRecord* signal, xSymbolNode** via) { return OutputBySearch(signal, via, true); }

// Always the general output, which gives every answer that the remembered route would; no usual output of the
// kernel asks for it.
xOutputFate OutputSignalKeepingLost(xSignalRecord* signal, xSymbolNode** via)
{
    return OutputBySearch(signal, via, false);
}

void AppendToInputPort(xProcessInstance* instance, xSignalRecord* signal)
{
    xSignalRecord* port = InputPortOf(instance);
    // An index takes in the signals appended since it last read the port when it next reads it.
    LinkSignalBefore(signal, port);
    const std::int32_t length = ++ListLength(port);
    // A process type keeps the statistics of all its instantiations, and the instantiation's own word never
    // grows then: testing that word first decides the usual append (no new largest length) without the type.
    xProcessNode* node = instance->processNode;
    if (length <= node->maxPortLength) return;
    xProcessNode* statistics = node->superType != nullptr ? node->superType : node;
    if (length > statistics->maxPortLength) statistics->maxPortLength = length;
}

void UnlinkFromList(xSignalRecord* record)
{
    if (!IsSignalLinked(record)) return;
    UnlinkFromListOf(record, SentinelOf(record));
}

void UnlinkFromListOf(xSignalRecord* record, xSignalRecord* sentinel)
{
    if (sentinel == &Scheduler().timerQueue->signal) {
        UnlinkFromTimerQueue(record);
        --ListLength(sentinel);
        return;
    }
    xProcessInstance* owner = sentinel != nullptr ? InstanceOfPortSentinel(sentinel) : nullptr;
    if (owner != nullptr && owner->portIndex != nullptr) NoteRemovedFromIndexedPort(owner, record);
    UnlinkSignal(record);
    if (sentinel != nullptr) --ListLength(sentinel);
}

void InsertInListAfter(xSignalRecord* record, xSignalRecord* after)
{
    UnlinkFromList(record);
    xSignalRecord* sentinel = after->signalNode == nullptr ? after : SentinelOf(after);
    LinkSignalBefore(record, after->next);
    if (sentinel == nullptr) return;
    ++ListLength(sentinel);
    // A record put anywhere but at the end changes the order an index keeps: it is made again when needed.
    xProcessInstance* owner = InstanceOfPortSentinel(sentinel);
    if (owner != nullptr)
        DropPortIndex(owner);
    else
        DropTimerQueueIndex();
}

void UnlinkFromList(xProcessInstance* record) { UnlinkInstance(record); }

void InsertInListAfter(xProcessInstance* record, xProcessInstance* after)
{
    UnlinkInstance(record);
    LinkInstanceBefore(record, after->next);
}

namespace {

// An expired timer's output runs with the suppress counts raised, as work done on behalf of the timer queue.
// The quiet delivery reads them nowhere, so only what may read them raises them: the general output, and the
// symbol hook that a delivery may call.
[[gnu::noinline]] xOutputFate OutputExpiredTimerBySearch(xSignalRecord* timer)
{
    xOutputFate fate;
    {
        const xSuppressedEvents suppressed;
        fate = OutputBySearch(timer, nullptr, false);
    }
    if (fate == xOutputFate::Discarded || fate == xOutputFate::Lost) FreeSignal(&timer);
    return fate;
}

// The tests that let a timer be delivered to its owner without the general output's receiver tests and path
// decision.
bool IsTimerForOwnerHere(const xSignalRecord* timer)
{
    return timer->signalNode->head.kind == xTimerEC && xKernel.xMonitorOutputFlag == 0 && IsOwnerHere(timer->receiver);
}

}  // namespace

void OutputExpiredTimerQuietly(xSignalRecord* timer)
{
    if (!IsTimerForOwnerHere(timer)) {
        OutputExpiredTimerBySearch(timer);
        return;
    }
    DeliverToInstance<true, OutputExpiredTimerBySearch, ChosenWithNextSymbolNoted<true>>(
        timer, kTimerRoute, timer->receiver.local->instance);
}

xOutputFate OutputTimerSignalKeepingLost(xSignalRecord* timer)
{
    if (!IsTimerForOwnerHere(timer)) return OutputBySearch(timer, nullptr, false);
    if (AreEventsTrapped()) return OutputTimerToOwner(timer);
    return DeliverToInstance<true>(timer, kTimerRoute, timer->receiver.local->instance);
}
