// Ordered lists of distinct pointers with a hash index: the Ref targets a value text names "old %d".
#pragma once

#include <cstdint>

// Entries keep their append order (entry i is named by i + 1 in value texts); the index finds an entry
// without walking the list, so writing a value with many references stays linear.
struct xPointerList {
    void** entries;
    std::int32_t count;
    std::int32_t capacity;
    std::int32_t* slots;  // open addressing: entry number + 1, 0 for an empty slot
    std::int32_t slotCount;
};

// Position of the pointer (from 0), or -1 when it is not in the list.
std::int32_t FindPointer(const xPointerList* list, const void* pointer);
// Appends the pointer and answers its position.
std::int32_t AppendPointer(xPointerList* list, void* pointer);
// Entry at a position, or null outside 0..count-1.
void* PointerAt(const xPointerList* list, std::int32_t position);
inline bool IsPointerListEmpty(const xPointerList* list) { return list->count == 0; }
// Frees both blocks; the list is empty afterwards.
void FreePointerList(xPointerList* list);
