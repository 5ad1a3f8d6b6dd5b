// The index of a long timer queue: an ordered map from each expiry in the queue to the last timer of that expiry
// (the one set last, as equal times keep the order of setting). A SET is linked straight after the last timer of
// the latest expiry not later than its own, walking past none; a SET at the end of the queue, the usual one, finds
// that expiry at the map's end. Every timer that joins or leaves the indexed queue tells the map, so each expiry
// it holds names a timer of the queue.
#include "runtime/kernel/timer_queue_index.h"

#include <iterator>
#include <map>

// An expiry as one number that orders as IsTimeLess orders the two words, whatever their signs: the seconds
// above, the nanoseconds (less than 2^31 either way) added below. One comparison, which the search of the map
// makes without a branch to mispredict.
namespace {

using xExpiryKey = std::int64_t;
xExpiryKey KeyOf(xTime time)
{
    return static_cast<xExpiryKey>(static_cast<std::uint64_t>(time.seconds) << 32) + time.nanoseconds;
}

}  // namespace

struct xTimerQueueIndex {
    std::map<xExpiryKey, xTimerRecord*> lastOfExpiry;
    // The timers in the queue, so that the index is dropped once the queue is short again.
    std::int32_t timers = 0;
};

namespace {

xSignalRecord* Sentinel() { return &Scheduler().timerQueue->signal; }

bool HasExpiry(xSignalRecord* record, xTime expiry)
{
    return record != Sentinel() && IsTimeEqual(AsTimer(record)->expiry, expiry);
}

using xExpiryEntry = std::map<xExpiryKey, xTimerRecord*>::iterator;

// The map's entry naming the timer; the queue's first and last expiries, which timers mostly leave from and join
// at, are tried before the search.
xExpiryEntry EntryOf(xTimerQueueIndex* index, xTimerRecord* timer)
{
    auto& byExpiry = index->lastOfExpiry;
    if (byExpiry.empty()) return byExpiry.end();
    if (byExpiry.begin()->second == timer) return byExpiry.begin();
    if (auto last = std::prev(byExpiry.end()); last->second == timer) return last;
    const auto found = byExpiry.find(KeyOf(timer->expiry));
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
        index->lastOfExpiry.insert_or_assign(KeyOf(AsTimer(at)->expiry), AsTimer(at));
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
    const xExpiryKey key = KeyOf(timer->expiry);
    const auto later = byExpiry.upper_bound(key);
    ++index->timers;
    if (later == byExpiry.begin()) {
        LinkSignalBefore(&timer->signal, Sentinel()->next);
        byExpiry.emplace_hint(later, key, timer);
        return;
    }
    const auto notLater = std::prev(later);
    LinkSignalBefore(&timer->signal, notLater->second->signal.next);
    if (notLater->first == key)
        notLater->second = timer;
    else
        byExpiry.emplace_hint(later, key, timer);
}

void NoteTimerAppendedToIndexedQueue(xTimerRecord* timer)
{
    xTimerQueueIndex* index = xKernel.timerQueueIndex;
    auto& byExpiry = index->lastOfExpiry;
    const xExpiryKey key = KeyOf(timer->expiry);
    ++index->timers;
    if (!byExpiry.empty()) {
        const auto last = std::prev(byExpiry.end());
        if (last->first == key) {
            last->second = timer;
            return;
        }
    }
    byExpiry.emplace_hint(byExpiry.end(), key, timer);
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
