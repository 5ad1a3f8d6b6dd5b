// The kernel's global state: the scheduler record with its queues and Now, the pools, the error flag and the
// suppression counters, and the small accessors that every part of the run-time reads them through.
#pragma once

#include <cstdint>
#include <limits>

#include "runtime/kernel/instances.h"
#include "runtime/kernel/path_cache.h"
#include "runtime/kernel/symbols.h"
#include "runtime/kernel/time_values.h"

struct xTimerQueueIndex;

// Largest Integer value; the Integer operators test against it.
constexpr std::int32_t xLargestInteger = std::numeric_limits<std::int32_t>::max();

// Ready queue (its first element is the running instance, or the next to run), timer queue ordered by
// expiry (first in, first out among equal times), check list and Now. The sentinels live in the record.
struct xSchedulerState {
    xProcessInstance* ReadyQ;
    xTimerRecord* timerQueue;
    xProcessInstance* checkList;
    xTime Now;
    xStateNode* decisionErrorState;
    xProcessInstance readyQueueSentinel;
    xTimerRecord timerQueueSentinel;
    xProcessInstance checkListSentinel;
};

// Every local identity ever made, indexed by serial - 1; identities are never freed, so the table only grows.
struct xPIdTable {
    xLocalPId** entries;
    std::int32_t count;
    std::int32_t capacity;
};

// All of the kernel's global state.
struct xKernelGlobals {
    xSchedulerState scheduler;
    xProcessNode* xEnvProcessNode;
    xPId xEnvPId;
    xSignalRecord* xSignalPool;
    xSignalRecord* xTimerPool;
    std::int32_t xErrorFlag;
    // While above 0: no textual trace, no breakpoint test (TraceSuppressCount) and no MSC entry
    // (MscSuppressCount); raised around kernel work done on behalf of another operation.
    std::int32_t TraceSuppressCount;
    std::int32_t MscSuppressCount;
    xPIdTable pids;
    // Growth of the environment's connection array (AddEnvConnection).
    std::int32_t envConnectionsSpare;
    std::int32_t envConnectionsStep;
    // Set by the monitor around its signal-sending commands: their outputs skip the path check.
    std::int32_t xMonitorOutputFlag;
    // Set by the monitor's "Create" command around its create: the instance limit is not applied.
    std::int32_t xMonitorCreateFlag;
    xPathCache pathCache;
    // The index of a long timer queue by expiry (timer_queue_index.h); null while the queue is walked.
    xTimerQueueIndex* timerQueueIndex;
    // The most timers that one SET has walked past to find its place in the timer queue since this was last
    // cleared: what tells a queue whose cost grows with its length.
    std::int32_t longestTimerWalk;
    // The most records that one plain-state choice has walked past in an input port since this was last cleared:
    // a long port is searched through its index, so this stays below its length.
    std::int32_t longestPortWalk;
    // The most records that one search for the list holding a record has walked past since this was last
    // cleared: an active timer's list is found without walking on through a long timer queue.
    std::int32_t longestListSearch;
    // The program is ending on a termination signal (runtime/host/termination.h): the waits of its last output
    // are not the place to end it again.
    bool endingOnTermination;
};

extern xKernelGlobals xKernel;

inline void NoteListSearch(std::int32_t passed)
{
    if (passed > xKernel.longestListSearch) xKernel.longestListSearch = passed;
}

// Kernel work done on behalf of another operation or of a monitor command: while one lives, nothing is
// traced, drawn in the MSC log or tested for breakpoints.
class xSuppressedEvents {
public:
    xSuppressedEvents()
    {
        ++xKernel.TraceSuppressCount;
        ++xKernel.MscSuppressCount;
    }
    ~xSuppressedEvents()
    {
        --xKernel.TraceSuppressCount;
        --xKernel.MscSuppressCount;
    }
    xSuppressedEvents(const xSuppressedEvents&) = delete;
    xSuppressedEvents& operator=(const xSuppressedEvents&) = delete;
};

// Kernel work that a monitor command asks for (create, stop, nextstate, its signals): neither traced nor
// tested for breakpoints, but drawn in the MSC log like the system's own events, so that every instance in
// the chart has its head and every input its output.
class xSuppressedTrace {
public:
    xSuppressedTrace() { ++xKernel.TraceSuppressCount; }
    ~xSuppressedTrace() { --xKernel.TraceSuppressCount; }
    xSuppressedTrace(const xSuppressedTrace&) = delete;
    xSuppressedTrace& operator=(const xSuppressedTrace&) = delete;
};

inline xSchedulerState& Scheduler() { return xKernel.scheduler; }
inline xTime GetNow() { return Scheduler().Now; }
// The head of the ready queue, null when it is empty. Inline: the monitor asks it several times a transition.
inline xProcessInstance* FirstReadyInstance()
{
    xProcessInstance* sentinel = Scheduler().ReadyQ;
    return sentinel->next == sentinel ? nullptr : sentinel->next;
}
// The first timer of the timer queue, null when it is empty. Inline, as FirstReadyInstance.
inline xTimerRecord* FirstTimer()
{
    xTimerRecord* sentinel = Scheduler().timerQueue;
    xSignalRecord* first = sentinel->signal.next;
    return first == &sentinel->signal ? nullptr : AsTimer(first);
}
// Now never reaches the largest time, so a timer set at or beyond it never expires. A pass has work while an
// instance is ready or a timer expires before then. Inline: the monitor asks it at every pass it sees.
inline bool HasWorkBeforeEndOfTime()
{
    if (FirstReadyInstance() != nullptr) return true;
    const xTimerRecord* first = FirstTimer();
    return first != nullptr && IsTimeLess(first->expiry, xMaxTime);
}
// Only timers that never expire are left: the simulation has reached the end of its time.
inline bool IsAtEndOfTime() { return !HasWorkBeforeEndOfTime() && FirstTimer() != nullptr; }
