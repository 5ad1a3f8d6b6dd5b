// The index of a long timer queue: an ordered map from each expiry in the queue to the last timer of that expiry
// (the one set last, as equal times keep the order of setting). A SET is linked straight after the last timer of
// the latest expiry not later than its own, walking past none; a SET at the end of the queue, the usual one, finds
// that expiry at the map's end. Every timer that joins or leaves the indexed queue tells the map, so each expiry
// it holds names a timer of the queue.
#include "runtime/kernel/timer_queue_index.h"

#include <iterator>
#include <map>

struct xTimerQueueIndex {
    struct xEarlier {
        bool operator()(const xTime& a, const xTime& b) const { return IsTimeLess(a, b); }
    };
    std::map<xTime, xTimerRecord*, xEarlier> lastOfExpiry;
    // The timers in the queue, so that the index is dropped once the queue is short again.
    std::int32_t timers = 0;
};

namespace {

xSignalRecord* Sentinel() { return &Scheduler().timerQueue->signal; }

bool HasExpiry(xSignalRecord* record, xTime expiry)
{
    return record != Sentinel() && IsTimeEqual(AsTimer(record)->expiry, expiry);
}

using xExpiryEntry = std::map<xTime, xTimerRecord*, xTimerQueueIndex::xEarlier>::iterator;

// The map's entry naming the timer; the queue's first and last expiries, which timers mostly leave from and join
// at, are tried before the search.
xExpiryEntry EntryOf(xTimerQueueIndex* index, xTimerRecord* timer)
{
    auto& byExpiry = index->lastOfExpiry;
    if (byExpiry.empty()) return byExpiry.end();
    if (byExpiry.begin()->second == timer) return byExpiry.begin();
    if (auto last = std::prev(byExpiry.end()); last->second == timer) return last;
    const auto found = byExpiry.find(timer->expiry);
    return found != byExpiry.end() && found->second == timer ? found : byExpiry.end();
}

}  // namespace

void IndexTimerQueue()
{
    if (xKernel.timerQueueIndex == nullptr) xKernel.timerQueueIndex = new xTimerQueueIndex;
    xTimerQueueIndex* index = xKernel.timerQueueIndex;
    index->lastOfExpiry.clear();
    index->timers = 0;
    xSignalRecord* sentinel = Sentinel();
    for (xSignalRecord* at = sentinel->next; at != sentinel; at = at->next) {
        index->lastOfExpiry.insert_or_assign(AsTimer(at)->expiry, AsTimer(at));
        ++index->timers;
    }
}

void DropTimerQueueIndex()
{
    delete xKernel.timerQueueIndex;
    xKernel.timerQueueIndex = nullptr;
}

void LinkIntoIndexedTimerQueue(xTimerRecord* timer)
{
    xTimerQueueIndex* index = xKernel.timerQueueIndex;
    auto& byExpiry = index->lastOfExpiry;
    const auto later = byExpiry.upper_bound(timer->expiry);
    ++index->timers;
    if (later == byExpiry.begin()) {
        LinkSignalBefore(&timer->signal, Sentinel()->next);
        byExpiry.emplace_hint(later, timer->expiry, timer);
        return;
    }
    const auto notLater = std::prev(later);
    LinkSignalBefore(&timer->signal, notLater->second->signal.next);
    if (IsTimeEqual(notLater->first, timer->expiry))
        notLater->second = timer;
    else
        byExpiry.emplace_hint(later, timer->expiry, timer);
}

void NoteTimerAppendedToIndexedQueue(xTimerRecord* timer)
{
    xTimerQueueIndex* index = xKernel.timerQueueIndex;
    auto& byExpiry = index->lastOfExpiry;
    ++index->timers;
    if (!byExpiry.empty()) {
        const auto last = std::prev(byExpiry.end());
        if (IsTimeEqual(last->first, timer->expiry)) {
            last->second = timer;
            return;
        }
    }
    byExpiry.emplace_hint(byExpiry.end(), timer->expiry, timer);
}

// Only the last timer of its expiry is named in the map: one followed by a timer of the same expiry leaves it as
// it is. The last one hands its place to the timer before it when that has the same expiry.
void NoteTimerLeavingIndexedQueue(xTimerRecord* timer)
{
    xTimerQueueIndex* index = xKernel.timerQueueIndex;
    if (--index->timers < xShortTimerQueue) {
        DropTimerQueueIndex();
        return;
    }
    if (HasExpiry(timer->signal.next, timer->expiry)) return;
    const auto entry = EntryOf(index, timer);
    if (entry == index->lastOfExpiry.end()) return;
    if (HasExpiry(timer->signal.prev, timer->expiry))
        entry->second = AsTimer(timer->signal.prev);
    else
        index->lastOfExpiry.erase(entry);
}
