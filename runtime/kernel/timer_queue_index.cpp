// The index of a long timer queue: an ordered map from expiry to the queue's timers with that expiry, in the
// order they were set; made when a SET walks far and kept in step with every entry and exit of the queue.
#include "runtime/kernel/timer_queue_index.h"

#include <map>

struct xTimerQueueIndex {
    struct xEarlier {
        bool operator()(const xTime& a, const xTime& b) const { return IsTimeLess(a, b) != 0; }
    };
    // Among equal expiries a multimap keeps the order of insertion, which is the queue's.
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

void LinkIntoIndexedTimerQueue(xTimerRecord* timer)
{
    auto& byExpiry = xKernel.timerQueueIndex->byExpiry;
    const auto later = byExpiry.upper_bound(timer->expiry);
    xSignalRecord* before = later == byExpiry.end() ? Sentinel() : &later->second->signal;
    LinkSignalBefore(&timer->signal, before);
    byExpiry.emplace_hint(later, timer->expiry, timer);
}

void NoteTimerLeavingIndexedQueue(xTimerRecord* timer)
{
    auto& byExpiry = xKernel.timerQueueIndex->byExpiry;
    auto [at, end] = byExpiry.equal_range(timer->expiry);
    for (; at != end; ++at)
        if (at->second == timer) {
            byExpiry.erase(at);
            break;
        }
    if (static_cast<std::int32_t>(byExpiry.size()) < xShortTimerQueue) DropTimerQueueIndex();
}
