// The index of a long timer queue: each expiry in the queue with its run, the first and the last timer of that
// expiry (equal times keep the order of setting). A SET is linked straight after the last timer of the latest
// expiry not later than its own and before the first of the next, walking past none and reading neither
// neighbour; a SET at the end of the queue, the usual one, finds that expiry at the index's end. Every timer that
// joins or leaves the indexed queue tells the index, so the runs, one after the other, are the queue.
#include "runtime/kernel/timer_queue_index.h"

#include "runtime/kernel/expiry_index.h"

struct xTimerQueueIndex {
    xExpiryIndex runs;
    // The timers in the queue, so that the index is dropped once the queue is short again.
    std::int32_t timers = 0;
};

namespace {

xSignalRecord* Sentinel() { return &Scheduler().timerQueue->signal; }

// Links the timer between two neighbours that the index has named, without reading them.
void LinkBetween(xTimerRecord* timer, xSignalRecord* after, xSignalRecord* before)
{
    timer->signal.prev = after;
    timer->signal.next = before;
    after->next = &timer->signal;
    before->prev = &timer->signal;
}

// The first timer of the run after place, or the sentinel after the last run.
xSignalRecord* FirstAfter(xExpiryIndex& runs, xExpiryPlace place)
{
    return runs.Next(&place) ? &runs.RunAt(place).first->signal : Sentinel();
}

// The index's entry of the timer's expiry; the queue's first and last expiries, which timers mostly leave from and
// join at, are tried before the search.
bool PlaceOf(const xExpiryIndex& runs, xExpiryKey key, xExpiryPlace* place)
{
    if (runs.First(place) && runs.KeyAt(*place) == key) return true;
    if (runs.Last(place) && runs.KeyAt(*place) == key) return true;
    return runs.Find(key, place);
}

// The timer, now last in the queue, joins the last run or starts a run of its own.
void AddLastTimer(xExpiryIndex& runs, xTimerRecord* timer)
{
    const xExpiryKey key = ExpiryKeyOf(timer->expiry);
    xExpiryPlace last{};
    if (runs.Last(&last) && runs.KeyAt(last) == key)
        runs.RunAt(last).last = timer;
    else
        runs.Append(key, {timer, timer});
}

}  // namespace

void IndexTimerQueue()
{
    if (xKernel.timerQueueIndex == nullptr) xKernel.timerQueueIndex = new xTimerQueueIndex;
    xTimerQueueIndex* index = xKernel.timerQueueIndex;
    index->runs.Clear();
    index->timers = 0;
    xSignalRecord* sentinel = Sentinel();
    for (xSignalRecord* at = sentinel->next; at != sentinel; at = at->next) {
        AddLastTimer(index->runs, AsTimer(at));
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
    xExpiryIndex& runs = index->runs;
    const xExpiryKey key = ExpiryKeyOf(timer->expiry);
    ++index->timers;
    xExpiryPlace notLater{};
    if (!runs.FindNotLater(key, &notLater)) {
        LinkBetween(timer, Sentinel(), Sentinel()->next);
        runs.Prepend(key, {timer, timer});
        return;
    }
    xExpiryRun& run = runs.RunAt(notLater);
    xSignalRecord* after = &run.last->signal;
    xSignalRecord* before = FirstAfter(runs, notLater);
    if (runs.KeyAt(notLater) == key)
        run.last = timer;
    else
        runs.InsertAfter(notLater, key, {timer, timer});
    LinkBetween(timer, after, before);
}

void NoteTimerAppendedToIndexedQueue(xTimerRecord* timer)
{
    AddLastTimer(xKernel.timerQueueIndex->runs, timer);
    ++xKernel.timerQueueIndex->timers;
}

// A run that loses its first or last timer hands that end to the timer's neighbour, which has the same expiry;
// a run of the timer alone leaves the index.
void NoteTimerLeavingIndexedQueue(xTimerRecord* timer)
{
    xTimerQueueIndex* index = xKernel.timerQueueIndex;
    if (--index->timers < xShortTimerQueue) {
        DropTimerQueueIndex();
        return;
    }
    xExpiryIndex& runs = index->runs;
    xExpiryPlace place{};
    if (!PlaceOf(runs, ExpiryKeyOf(timer->expiry), &place)) return;
    xExpiryRun& run = runs.RunAt(place);
    if (run.first == timer && run.last == timer)
        runs.Erase(place);
    else if (run.first == timer)
        run.first = AsTimer(timer->signal.next);
    else if (run.last == timer)
        run.last = AsTimer(timer->signal.prev);
}
