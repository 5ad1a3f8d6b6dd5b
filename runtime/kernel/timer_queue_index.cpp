// The index of a long timer queue: an ordered map from expiry to timers of the queue, made when a SET walks far.
// It holds every timer linked by a search of the index and none that has left the queue; a SET placed near the
// queue's end, found without the index, is not told to it. Any timer of the queue later than a new one is a
// sound place to walk back from, so the map needs only to hold no timer that has left.
#include "runtime/kernel/timer_queue_index.h"

#include <map>

struct xTimerQueueIndex {
    struct xEarlier {
        bool operator()(const xTime& a, const xTime& b) const { return IsTimeLess(a, b) != 0; }
    };
    std::multimap<xTime, xTimerRecord*, xEarlier> byExpiry;
};

namespace {

xSignalRecord* Sentinel() { return &Scheduler().timerQueue->signal; }

}  // namespace

void IndexTimerQueue()
{
    if (xKernel.timerQueueIndex == nullptr) xKernel.timerQueueIndex = new xTimerQueueIndex;
    auto& byExpiry = xKernel.timerQueueIndex->byExpiry;
    byExpiry.clear();
    xSignalRecord* sentinel = Sentinel();
    for (xSignalRecord* at = sentinel->next; at != sentinel; at = at->next)
        byExpiry.emplace_hint(byExpiry.end(), AsTimer(at)->expiry, AsTimer(at));
}

void DropTimerQueueIndex()
{
    delete xKernel.timerQueueIndex;
    xKernel.timerQueueIndex = nullptr;
}

// From the first indexed timer that expires later (the sentinel when none does), the walk back passes only the
// timers placed near the end without the index.
void LinkIntoIndexedTimerQueue(xTimerRecord* timer)
{
    auto& byExpiry = xKernel.timerQueueIndex->byExpiry;
    const auto later = byExpiry.upper_bound(timer->expiry);
    xSignalRecord* sentinel = Sentinel();
    xSignalRecord* after = (later == byExpiry.end() ? sentinel : &later->second->signal)->prev;
    while (after != sentinel && IsTimeLess(timer->expiry, AsTimer(after)->expiry))
        after = after->prev;
    LinkSignalBefore(&timer->signal, after->next);
    byExpiry.emplace_hint(later, timer->expiry, timer);
}

void NoteTimerLeavingIndexedQueue(xTimerRecord* timer)
{
    auto& byExpiry = xKernel.timerQueueIndex->byExpiry;
    // Mostly the first of its expiry (the queue's first expires), else looked for among its equals.
    auto [at, end] = byExpiry.equal_range(timer->expiry);
    for (; at != end; ++at)
        if (at->second == timer) {
            byExpiry.erase(at);
            break;
        }
    if (static_cast<std::int32_t>(byExpiry.size()) < xShortTimerQueue) DropTimerQueueIndex();
}
