// SDL output: delivery of signal records along routes and channels into input ports, and the queue links.
#pragma once

#include <cstdint>

#include "runtime/kernel/instances.h"
#include "runtime/kernel/kernel_state.h"
#include "runtime/kernel/port_index.h"
#include "runtime/kernel/symbols.h"

// What became of a signal handed to OutputSignal.
enum class xOutputFate {
    Chosen,       // in the receiver's port as its signal to consume; the receiver is in the ready queue
    Saved,        // waits in the receiver's port for a later nextstate
    Discarded,    // the receiver's state threw it away at once
    Environment,  // into the environment's port, or handed to the tool bus
    Lost,         // no receiver, no path, or a stopped receiver: reported as a warning
};

// As OutputSignal, except that a Discarded or Lost record is not freed: the caller still reads it for its
// own reports and then frees it with FreeSignal.
xOutputFate OutputSignalKeepingLost(xSignalRecord* signal, xSymbolNode** via);
// OutputSignalKeepingLost(timer, nullptr) for an expired timer, without the receiver tests and the path
// decision when its owner is an instance of this program, as it is unless the owner has gone.
xOutputFate OutputTimerSignalKeepingLost(xSignalRecord* timer);
// The expired timer's output while the event hooks are quiet: OutputTimerSignalKeepingLost with the suppress
// counts raised, a record that nobody took freed.
void OutputExpiredTimerQuietly(xSignalRecord* timer);
// OutputSignal without a via list, and with one. Out of line: only the general output loses records, and frees
// them itself, so the usual output leaves its caller nothing to test or keep.
xOutputFate OutputSignalWithoutVia(xSignalRecord* signal);
xOutputFate OutputSignalVia(xSignalRecord* signal, xSymbolNode** via);
// Takes the record over and delivers it, or reports and frees it when nobody can take it; the record must not
// be touched afterwards unless the answer is Chosen or Saved. via: null-terminated array of channel, route
// or gate nodes, or null. Inline, so that the generated code's outputs, which never name a via list, go
// straight to the output without one.
inline xOutputFate OutputSignal(xSignalRecord* signal, xSymbolNode** via)
{
    return via == nullptr ? OutputSignalWithoutVia(signal) : OutputSignalVia(signal, via);
}

// Links the signal at the tail of the instance's port and keeps the node's largest port length.
void AppendToInputPort(xProcessInstance* instance, xSignalRecord* signal);
// The number of signals in the instance's port, kept as the port changes in the sentinel's priority word.
inline std::int32_t InputPortLength(const xProcessInstance* instance) { return instance->inputPort.priority; }
// Behind every instance of equal or higher priority; with notAhead never before the running instance.
// Inline: every output that chooses a signal and every nextstate that finds one queues its receiver.
inline void InsertInReadyQueue(xProcessInstance* instance, int notAhead)
{
    UnlinkInstance(instance);
    xProcessInstance* sentinel = Scheduler().ReadyQ;
    const std::int32_t priority = instance->processNode->priority;
    xProcessInstance* after = sentinel->prev;
    for (;;) {
        // Reaching the sentinel is tested once, where the walk ends there.
        if (after == sentinel) {
            if (notAhead) after = sentinel->next;
            break;
        }
        if (priority >= after->processNode->priority) break;
        after = after->prev;
    }
    LinkInstanceBefore(instance, after->next);
}

// Input ports keep their length and their index only when signals enter and leave them through the functions below (and
// AppendToInputPort / RemoveFromInputPort), never through the bare list links.
// Moves a record right after another one of the same list kind (unlinking it first when it is linked).
void InsertInListAfter(xSignalRecord* record, xSignalRecord* after);
void InsertInListAfter(xProcessInstance* record, xProcessInstance* after);
// Takes a record out of its input port, ready queue, timer queue or check list; nothing when in none.
void UnlinkFromList(xSignalRecord* record);
// UnlinkFromList of a linked record whose list's sentinel the caller knows (null for a list without one).
void UnlinkFromListOf(xSignalRecord* record, xSignalRecord* sentinel);
void UnlinkFromList(xProcessInstance* record);

// Takes a signal that is known to sit in the instance's port out of it (the port keeps its length and its
// index). Inline: every transition takes its signal out of the port.
inline void RemoveFromInputPort(xProcessInstance* instance, xSignalRecord* signal)
{
    if (!IsSignalLinked(signal)) return;
    if (instance->portIndex != nullptr) NoteRemovedFromIndexedPort(instance, signal);
    UnlinkSignal(signal);
    --InputPortOf(instance)->priority;
}
