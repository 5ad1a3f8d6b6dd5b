// The index of a long input port by signal kind: per kind, its records in arrival order with their arrival
// numbers, so that the first signal a state takes is found by asking each kind once instead of walking past
// every saved signal. The port's list stays the order that everything else reads; the index follows it.
#pragma once

#include <cstdint>

#include "runtime/kernel/instances.h"
#include "runtime/kernel/symbols.h"

// A port this long is searched through its index, which is made at that search; an indexed port shorter than
// xShortPortLength loses it again, so that a port crossing one length back and forth does not rebuild it.
constexpr std::int32_t xLongPortLength = 32;
constexpr std::int32_t xShortPortLength = 16;

// One record of a port with its arrival number.
struct xPortEntry {
    std::uint64_t arrival;
    xSignalRecord* signal;
};

// The records of one signal kind in arrival order: a ring of capacity entries (a power of two) from first.
struct xPortKind {
    xSignalDefNode* node;
    xPortEntry* ring;
    std::int32_t capacity;
    std::int32_t first;
    std::int32_t count;
};

// Signals enter a port only at its end, so the index takes in the records behind the last one it holds when it
// is next read (a search or a removal), and an append costs nothing more.
struct xPortIndex {
    std::uint64_t nextArrival;
    xSignalRecord* lastIndexed;  // null: none yet
    xPortKind* kinds;
    std::int32_t kindCount;
    std::int32_t kindCapacity;
};

// The port's index, up to date: made from the port as it stands when it has none.
xPortIndex* IndexOfPort(xProcessInstance* instance);
// The oldest record of a kind, null when the index holds none of it.
inline const xPortEntry* OldestOfKind(const xPortKind& kind)
{
    return kind.count > 0 ? &kind.ring[kind.first] : nullptr;
}
// Forgets the port's index (nothing when it has none); the next search of a long port makes it again.
void DropPortIndex(xProcessInstance* instance);

// Keeps an indexed port's index in step with its list as the signal, still linked, is about to leave it; called
// only while the instance has an index.
void NoteRemovedFromIndexedPort(xProcessInstance* instance, xSignalRecord* signal);

// The instance whose port has this sentinel; null for the sentinel of another list (the timer queue).
xProcessInstance* InstanceOfPortSentinel(xSignalRecord* sentinel);
