// Pointer lists: append order kept in one block, lookup through an open-addressing index.
#include "runtime/host/pointer_list.h"

#include <cstddef>
#include <cstring>

#include "runtime/host/host.h"

namespace {

// Keeps pointers in append order in one growing block and finds them through a separate
// open-addressing index with linear probing. An index slot holds an entry's position plus one, so
// 0 marks an empty slot. AppendPointer doubles the block when it is full and rebuilds the whole
// index whenever it would pass half full. FindPointer probes from the pointer's hash slot until it
// meets a match or an empty slot.
constexpr std::int32_t kFirstCapacity = 16;

std::uint32_t HashPointer(const void* pointer)
{
    auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(pointer));
    bits ^= bits >> 33;
    bits *= 0xff51afd7ed558ccdULL;
    bits ^= bits >> 33;
    return static_cast<std::uint32_t>(bits);
}

void IndexEntry(xPointerList* list, std::int32_t position)
{
    // slotCount is always a power of two (32, 64, ...) here, so masking with slotCount - 1 wraps a
    // probe around the table.
    const std::uint32_t mask = static_cast<std::uint32_t>(list->slotCount) - 1;
    std::uint32_t slot = HashPointer(list->entries[position]) & mask;
    while (list->slots[slot] != 0)
        slot = (slot + 1) & mask;
    list->slots[slot] = position + 1;
}

// Keeps the index at most half full so that probe runs stay short.
void GrowIndex(xPointerList* list)
{
    FreeAndClear(list->slots);
    list->slotCount = list->slotCount == 0 ? 2 * kFirstCapacity : 2 * list->slotCount;
    list->slots = static_cast<std::int32_t*>(AllocZeroed(sizeof(std::int32_t) * list->slotCount));
    for (std::int32_t i = 0; i < list->count; ++i)
        IndexEntry(list, i);
}

void GrowEntries(xPointerList* list)
{
    const std::int32_t capacity = list->capacity == 0 ? kFirstCapacity : 2 * list->capacity;
    list->entries = static_cast<void**>(Reallocate(list->entries, sizeof(void*) * capacity));
    list->capacity = capacity;
}

}  // namespace

std::int32_t FindPointer(const xPointerList* list, const void* pointer)
{
    // An empty list may have no index yet, and a mask taken from a slotCount of 0 would be
    // meaningless.
    if (list->count == 0) return -1;
    const std::uint32_t mask = static_cast<std::uint32_t>(list->slotCount) - 1;
    for (std::uint32_t slot = HashPointer(pointer) & mask; list->slots[slot] != 0; slot = (slot + 1) & mask) {
        const std::int32_t position = list->slots[slot] - 1;
        if (list->entries[position] == pointer) return position;
    }
    return -1;
}

std::int32_t AppendPointer(xPointerList* list, void* pointer)
{
    if (list->count == list->capacity) GrowEntries(list);
    const std::int32_t position = list->count++;
    list->entries[position] = pointer;
    // The first append builds a 32-slot index; the 17th gives 2 * 17 = 34 > 32 and rebuilds it
    // with 64 slots, reinserting every entry.
    if (2 * list->count > list->slotCount)
        GrowIndex(list);
    else
        IndexEntry(list, position);
    return position;
}

void* PointerAt(const xPointerList* list, std::int32_t position)
{
    return position >= 0 && position < list->count ? list->entries[position] : nullptr;
}

void FreePointerList(xPointerList* list)
{
    FreeAndClear<void*>(list->entries);  // the template: the entries block is itself a void**
    FreeAndClear(list->slots);
    *list = xPointerList{};
}
