// SDL timers: SET and RESET with and without parameters, the timer queue, and the owners' timer words.
#include "runtime/kernel/timers.h"

#include "runtime/kernel/kernel_hooks.h"
#include "runtime/kernel/kernel_state.h"
#include "runtime/kernel/kernel_traps.h"
#include "runtime/kernel/nextstate.h"
#include "runtime/kernel/signal_output.h"
#include "runtime/kernel/signal_pools.h"
#include "runtime/kernel/timer_queue_index.h"

namespace {

xProcessInstance* OwnerInstance(const xSignalRecord* timer)
{
    return timer->receiver.local != nullptr ? timer->receiver.local->instance : nullptr;
}

bool IsServiceKind(const xSymbolNode* node)
{
    return node != nullptr && (node->kind == xServiceEC || node->kind == xServiceTypeEC);
}

bool ServiceIsOrInherits(const xServiceNode* service, const xSymbolNode* declaring)
{
    for (; service != nullptr; service = service->superType)
        if (&service->head == declaring) return true;
    return false;
}

xSignalRecord** WordAt(void* data, const xSignalDefNode* node)
{
    return reinterpret_cast<xSignalRecord**>(static_cast<char*>(data) + node->timerOffset);
}

// IsTimeLess(time, Now) spelt out field by field, which the usual SET compares cheaper than the whole value.
xTime NotBeforeNow(xTime time)
{
    const xTime& now = Scheduler().Now;
    if (time.seconds < now.seconds || (time.seconds == now.seconds && time.nanoseconds < now.nanoseconds)) return now;
    return time;
}

// The sentinel of the list that holds a linked active timer: the timer queue, or its owner's input port once it
// has expired. The port is searched for the timer while the timer's own list is walked towards its sentinel, a
// step of each in turn, so that a timer far from the end of a long queue costs no walk through the rest of it;
// the port, mostly short and at hand, is looked at first.
xSignalRecord* ListHoldingTimer(xSignalRecord* timer, xProcessInstance* owner)
{
    xSignalRecord* port = InputPortOf(owner);
    xSignalRecord* inPort = port->next;
    xSignalRecord* onward = timer->next;
    for (std::int32_t passed = 0;; ++passed) {
        xSignalRecord* holder = nullptr;
        if (inPort == timer)
            holder = port;
        else if (inPort == port)
            holder = &Scheduler().timerQueue->signal;
        else if (onward->signalNode == nullptr)
            holder = onward;
        if (holder != nullptr) {
            NoteListSearch(passed);
            return holder;
        }
        inPort = inPort->next;
        onward = onward->next;
    }
}

// UnlinkFromList for a timer record, which only the timer queue and its owner's port hold.
void UnlinkActiveTimer(xSignalRecord* timer)
{
    xProcessInstance* owner = OwnerInstance(timer);
    if (owner == nullptr || !IsSignalLinked(timer)) return UnlinkFromList(timer);
    UnlinkFromListOf(timer, ListHoldingTimer(timer, owner));
}

// The active record leaves its queue or port; when its owner had chosen it, the owner chooses again. The
// record is detached before that nextstate so that it is not mistaken for the consumed signal.
void TakeOutActiveTimer(xSignalRecord* timer)
{
    xProcessInstance* owner = OwnerInstance(timer);
    const bool chosen = owner != nullptr && owner->signalToConsume == timer;
    UnlinkActiveTimer(timer);
    if (!chosen) return;
    owner->signalToConsume = nullptr;
    NextState(owner, CurrentStateOf(owner));
}

xSignalRecord* FindEqualTimer(xSignalRecord* probe, xSignalRecord* list)
{
    xParameterEqualFunction equal = probe->signalNode->parameterEqual;
    for (xTimerRecord* active = AsTimer(list); active != nullptr; active = active->activeLink)
        if (equal == nullptr || equal(probe, &active->signal) != 0) return &active->signal;
    return nullptr;
}

void ResetMsc(xSignalRecord* timer, bool explicitReset)
{
    if (!IsMscOn()) return;
    if (explicitReset)
        xHooks.MscLogExplicitResetTimer(timer);
    else
        xHooks.MscLogResetTimer(timer);
}

// A RESET of a timer that is not active: a record of its kind is shown with "no timer removed".
[[gnu::noinline]] void TraceResetOfInactiveTimer(xSignalDefNode* node)
{
    xSignalRecord* probe = AllocateSignal(node, xNullPId, xNullPId);
    xHooks.TraceReset(probe);
    xHooks.TraceTimerRemoved(2, probe);
    ReturnSignalToPool(&probe);
}

// A SET that had to walk far, or finds the queue indexed, is placed through the index (made here if need be).
[[gnu::noinline]] void LinkFarFromTheEnd(xTimerRecord* timer)
{
    if (TimerQueueIndex() == nullptr) IndexTimerQueue();
    LinkIntoIndexedTimerQueue(timer);
}

// A new timer mostly expires after those set before it, so its place is sought from the end; the walk stops at
// the sentinel without reading its maximum expiry: a timer set at or beyond it goes before it. The usual SET,
// of a timer that expires last, is linked at the end at once; an indexed queue is told. Inline in SET.
inline void LinkIntoTimerQueue(xTimerRecord* timer)
{
    xSignalRecord* sentinel = &Scheduler().timerQueue->signal;
    xSignalRecord* after = sentinel->prev;
    if (after == sentinel || !IsTimeLess(timer->expiry, AsTimer(after)->expiry)) {
        LinkSignalBefore(&timer->signal, sentinel);
        if (TimerQueueIndex() != nullptr) NoteTimerAppendedToIndexedQueue(timer);
        return;
    }
    if (TimerQueueIndex() != nullptr) return LinkFarFromTheEnd(timer);
    std::int32_t passed = 0;
    do {
        if (++passed == xLongTimerWalk) return LinkFarFromTheEnd(timer);
        after = after->prev;
    } while (after != sentinel && IsTimeLess(timer->expiry, AsTimer(after)->expiry));
    if (passed > xKernel.longestTimerWalk) xKernel.longestTimerWalk = passed;
    LinkSignalBefore(&timer->signal, after->next);
}

// SET of the record in a timer word: an active one is taken out first; traced unless the hooks are quiet. Apart,
// so that the usual SET stays small.
[[gnu::noinline]] void SetTimerRecord(xTime time, xSignalRecord* timer)
{
    if (AreEventsTrapped()) xHooks.TraceSet(time, timer);
    time = NotBeforeNow(time);
    if (IsSignalLinked(timer)) {
        if (AreEventsTrapped()) xHooks.TraceTimerRemoved(3, timer);
        ResetMsc(timer, false);
        TakeOutActiveTimer(timer);
    }
    if (IsMscOn()) xHooks.MscLogSetTimer(time, timer);
    AsTimer(timer)->expiry = time;
    LinkIntoTimerQueue(AsTimer(timer));
}

}  // namespace

bool HasTimerParameters(const xSignalDefNode* node) { return node->recordSize > xTimerRecordSize; }

void InsertInTimerQueue(xTimerRecord* timer) { LinkIntoTimerQueue(timer); }

xServiceInstance* FindServiceForSignal(xProcessInstance* instance, xSignalDefNode* node)
{
    const xSymbolNode* declaring = node->head.parent;
    if (!IsServiceKind(declaring)) return nullptr;
    for (xServiceInstance* service = instance->Services; service != nullptr; service = service->next)
        if (ServiceIsOrInherits(service->serviceNode, declaring)) return service;
    return nullptr;
}

xSignalRecord** TimerWordOf(xSignalRecord* timer)
{
    xProcessInstance* owner = OwnerInstance(timer);
    if (owner == nullptr) return nullptr;
    xSignalDefNode* node = timer->signalNode;
    if (!IsServiceKind(node->head.parent)) return WordAt(owner, node);
    xServiceInstance* service = FindServiceForSignal(owner, node);
    return service != nullptr ? WordAt(service, node) : nullptr;
}

void ClearTimerVariable(xSignalRecord* signal)
{
    if (signal->signalNode->head.kind != xTimerEC) return;
    xSignalRecord** word = TimerWordOf(signal);
    if (word == nullptr) return;
    if (HasTimerParameters(signal->signalNode))
        UnlinkTimerFromList(signal, word);
    else if (*word == signal)
        *word = nullptr;
}

void UnlinkTimerFromList(xSignalRecord* timer, xSignalRecord** activeList)
{
    xTimerRecord* record = AsTimer(timer);
    if (*activeList == timer) {
        *activeList = record->activeLink == nullptr ? nullptr : &record->activeLink->signal;
        record->activeLink = nullptr;
        return;
    }
    for (xTimerRecord* at = AsTimer(*activeList); at != nullptr; at = at->activeLink) {
        if (at->activeLink == record) {
            at->activeLink = record->activeLink;
            record->activeLink = nullptr;
            return;
        }
    }
}

namespace {

// SET of a timer word as a whole: a record is allocated for an inactive timer, and the record is traced and
// queued. Out of line, as the rare case (the kernel's rule in instances.h).
[[gnu::noinline]] void SetTimerGenerally(xTime time, xSignalRecord** timerWord, xSignalDefNode* node,
                                         xProcessInstance* owner)
{
    xSignalRecord* timer = *timerWord;
    if (timer == nullptr) {
        timer = &AllocateSignalOfType<xTimerRecord>(node, owner->Self, owner->Self)->signal;
        *timerWord = timer;
    }
    SetTimerRecord(time, timer);
}

// A timer without parameters whose records the shared timer pool takes.
bool IsPlainPooledTimer(const xSignalDefNode* node)
{
    return node->recordSize == xTimerRecordSize && node->head.kind == xTimerEC;
}

}  // namespace

void SetTimer(xTime time, xSignalRecord** timerWord, xSignalDefNode* node, xProcessInstance* owner)
{
    // The usual SET: the timer is inactive (its input has cleared the word), nothing is traced and the shared pool
    // has a record, so the record, addressed as AllocateSignal would, goes straight into the queue.
    // The trap is tested first: a traced SET then leaves at once for the whole one.
    xSignalRecord* spare = xKernel.xTimerPool;
    if (!AreEventsTrapped() && *timerWord == nullptr && spare != nullptr && IsPlainPooledTimer(node)) {
        xKernel.xTimerPool = spare->next;
        AddressSignal(spare, node, owner->Self, owner->Self);
        xTimerRecord* timer = AsTimer(spare);
        // The whole value chosen and stored in one piece, which is cheaper here than field by field.
        const xTime& now = Scheduler().Now;
        timer->expiry = IsTimeLess(time, now) ? now : time;
        timer->activeLink = nullptr;
        *timerWord = spare;
        LinkIntoTimerQueue(timer);
        return;
    }
    SetTimerGenerally(time, timerWord, node, owner);
}

void SetTimerWithParameters(xTime time, xSignalRecord* timer, xSignalRecord** activeList)
{
    if (AreEventsTrapped()) xHooks.TraceSet(time, timer);
    time = NotBeforeNow(time);
    AsTimer(timer)->expiry = time;
    xSignalRecord* old = FindEqualTimer(timer, *activeList);
    if (old != nullptr) {
        UnlinkTimerFromList(old, activeList);
        // Written while the record is still whole: the nextstate or the free below gives it back.
        ResetMsc(old, false);
        if (AreEventsTrapped()) xHooks.TraceTimerRemoved(3, old);
        xProcessInstance* owner = OwnerInstance(old);
        const bool chosen = owner != nullptr && owner->signalToConsume == old;
        UnlinkActiveTimer(old);
        if (chosen)
            NextState(owner, CurrentStateOf(owner));
        else
            FreeSignal(&old);
    }
    if (IsMscOn()) xHooks.MscLogSetTimer(time, timer);
    AsTimer(timer)->activeLink = AsTimer(*activeList);
    *activeList = timer;
    InsertInTimerQueue(AsTimer(timer));
}

void ResetTimer(xSignalRecord** timerWord, xSignalDefNode* node)
{
    xSignalRecord* timer = *timerWord;
    if (timer == nullptr) {
        // The record is made only for the trace to show.
        if (AreEventsTrapped()) TraceResetOfInactiveTimer(node);
        return;
    }
    if (AreEventsTrapped()) {
        xHooks.TraceReset(timer);
        xHooks.TraceTimerRemoved(0, timer);
    }
    ResetMsc(timer, true);
    *timerWord = nullptr;
    xProcessInstance* owner = OwnerInstance(timer);
    const bool chosen = owner != nullptr && owner->signalToConsume == timer;
    UnlinkActiveTimer(timer);
    if (chosen)
        NextState(owner, CurrentStateOf(owner));
    else
        FreeSignal(&timer);
}

void ResetTimerWithParameters(xSignalRecord** probe, xSignalRecord** activeList)
{
    if (AreEventsTrapped()) xHooks.TraceReset(*probe);
    xSignalRecord* active = FindEqualTimer(*probe, *activeList);
    if (active == nullptr) {
        if (AreEventsTrapped()) xHooks.TraceTimerRemoved(2, *probe);
        FreeSignal(probe);
        return;
    }
    UnlinkTimerFromList(active, activeList);
    ResetMsc(active, true);
    // Traced while the record is still whole: the nextstate or the free below gives it back.
    if (AreEventsTrapped()) xHooks.TraceTimerRemoved(0, active);
    xProcessInstance* owner = OwnerInstance(active);
    const bool chosen = owner != nullptr && owner->signalToConsume == active;
    UnlinkActiveTimer(active);
    if (chosen)
        NextState(owner, CurrentStateOf(owner));
    else
        FreeSignal(&active);
    FreeSignal(probe);
}
