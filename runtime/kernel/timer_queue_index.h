// The index of a long timer queue by expiry, so that a SET finds its place without walking past the timers that
// expire later. The queue's list stays the order that everything else reads; the index follows it.
#pragma once

#include <cstdint>

#include "runtime/kernel/instances.h"
#include "runtime/kernel/kernel_state.h"

// A SET whose walk from the end of the queue passes this many timers makes the index; an index whose queue
// holds fewer than xShortTimerQueue timers is dropped again.
constexpr std::int32_t xLongTimerWalk = 64;
constexpr std::int32_t xShortTimerQueue = 32;

// The queue's index, null while the queue is searched by walking.
inline xTimerQueueIndex* TimerQueueIndex() { return xKernel.timerQueueIndex; }
// Makes the index from the queue as it stands.
void IndexTimerQueue();
// Forgets the index (nothing when there is none).
void DropTimerQueueIndex();
// Links the timer into the indexed queue after every timer with the same or an earlier expiry.
void LinkIntoIndexedTimerQueue(xTimerRecord* timer);
// The timer has just been linked at the end of the indexed queue, as the last timer of its expiry.
void NoteTimerAppendedToIndexedQueue(xTimerRecord* timer);
// The timer, still linked in the indexed queue, is about to leave it.
void NoteTimerLeavingIndexedQueue(xTimerRecord* timer);
// UnlinkSignal for a record of the timer queue, keeping its index.
inline void UnlinkFromTimerQueue(xSignalRecord* timer)
{
    if (TimerQueueIndex() != nullptr) NoteTimerLeavingIndexedQueue(AsTimer(timer));
    UnlinkSignal(timer);
}
