// The index of a long input port by signal kind, made at the first search that finds the port long and kept in
// step with the port's list by every insertion and removal until the port is short again.
#include "runtime/kernel/port_index.h"

#include <cstddef>
#include <cstring>

#include "runtime/host/host.h"
#include "runtime/kernel/signal_output.h"

namespace {

constexpr std::int32_t kFirstRingCapacity = 16;
constexpr std::int32_t kFirstKindCapacity = 4;

xPortEntry& EntryAt(xPortKind& kind, std::int32_t position)
{
    return kind.ring[(kind.first + position) & (kind.capacity - 1)];
}

// The ring doubles, its entries laid out from 0 in order.
void GrowRing(xPortKind& kind)
{
    const std::int32_t capacity = kind.capacity == 0 ? kFirstRingCapacity : kind.capacity * 2;
    auto* ring = static_cast<xPortEntry*>(AllocZeroed(sizeof(xPortEntry) * static_cast<std::size_t>(capacity)));
    for (std::int32_t i = 0; i < kind.count; ++i)
        ring[i] = EntryAt(kind, i);
    FreeAndClear(kind.ring);
    kind.ring = ring;
    kind.capacity = capacity;
    kind.first = 0;
}

xPortKind* FindKind(xPortIndex* index, const xSignalDefNode* node)
{
    for (std::int32_t i = 0; i < index->kindCount; ++i)
        if (index->kinds[i].node == node) return &index->kinds[i];
    return nullptr;
}

xPortKind* KindFor(xPortIndex* index, xSignalDefNode* node)
{
    xPortKind* kind = FindKind(index, node);
    if (kind != nullptr) return kind;
    if (index->kindCount == index->kindCapacity) {
        const std::int32_t capacity = index->kindCapacity == 0 ? kFirstKindCapacity : index->kindCapacity * 2;
        auto* kinds = static_cast<xPortKind*>(AllocZeroed(sizeof(xPortKind) * static_cast<std::size_t>(capacity)));
        if (index->kindCount > 0)
            std::memcpy(static_cast<void*>(kinds), index->kinds, sizeof(xPortKind) * index->kindCount);
        FreeAndClear(index->kinds);
        index->kinds = kinds;
        index->kindCapacity = capacity;
    }
    kind = &index->kinds[index->kindCount++];
    kind->node = node;
    return kind;
}

void Append(xPortIndex* index, xSignalRecord* signal)
{
    xPortKind* kind = KindFor(index, signal->signalNode);
    if (kind->count == kind->capacity) GrowRing(*kind);
    EntryAt(*kind, kind->count++) = xPortEntry{index->nextArrival++, signal};
}

// The record is mostly its kind's oldest (the signal a transition consumes) or its newest (one chosen as it
// arrived); any other is looked for.
void Remove(xPortIndex* index, const xSignalRecord* signal)
{
    xPortKind* kind = FindKind(index, signal->signalNode);
    if (kind == nullptr || kind->count == 0) return;
    std::int32_t at = kind->count - 1;
    if (EntryAt(*kind, 0).signal == signal) {
        at = 0;
    } else if (EntryAt(*kind, at).signal != signal) {
        at = 1;
        while (at < kind->count && EntryAt(*kind, at).signal != signal)
            ++at;
        if (at == kind->count) return;
    }
    if (at == 0) {
        kind->first = (kind->first + 1) & (kind->capacity - 1);
    } else {
        for (std::int32_t i = at; i + 1 < kind->count; ++i)
            EntryAt(*kind, i) = EntryAt(*kind, i + 1);
    }
    --kind->count;
}

// Takes in the records that entered the port since the index last read it.
void CatchUp(xPortIndex* index, xSignalRecord* port)
{
    xSignalRecord* from = index->lastIndexed != nullptr ? index->lastIndexed->next : port->next;
    for (xSignalRecord* signal = from; signal != port; signal = signal->next) {
        Append(index, signal);
        index->lastIndexed = signal;
    }
}

void FreeIndex(xPortIndex* index)
{
    for (std::int32_t i = 0; i < index->kindCount; ++i)
        FreeAndClear(index->kinds[i].ring);
    FreeAndClear(index->kinds);
    FreeAndClear(index);
}

}  // namespace

xPortIndex* IndexOfPort(xProcessInstance* instance)
{
    if (instance->portIndex == nullptr) instance->portIndex = static_cast<xPortIndex*>(AllocZeroed(sizeof(xPortIndex)));
    CatchUp(instance->portIndex, InputPortOf(instance));
    return instance->portIndex;
}

void DropPortIndex(xProcessInstance* instance)
{
    if (instance->portIndex == nullptr) return;
    FreeIndex(instance->portIndex);
    instance->portIndex = nullptr;
}

// Called before the record leaves the list: the length read is the one it leaves behind plus one.
void NoteRemovedFromIndexedPort(xProcessInstance* instance, xSignalRecord* signal)
{
    if (InputPortLength(instance) - 1 < xShortPortLength) {
        DropPortIndex(instance);
        return;
    }
    xSignalRecord* port = InputPortOf(instance);
    xPortIndex* index = instance->portIndex;
    CatchUp(index, port);
    if (index->lastIndexed == signal) index->lastIndexed = signal->prev != port ? signal->prev : nullptr;
    Remove(index, signal);
}

xProcessInstance* InstanceOfPortSentinel(xSignalRecord* sentinel)
{
    if (sentinel == &Scheduler().timerQueue->signal) return nullptr;
    return reinterpret_cast<xProcessInstance*>(reinterpret_cast<char*>(sentinel) -
                                               offsetof(xProcessInstance, inputPort));
}
