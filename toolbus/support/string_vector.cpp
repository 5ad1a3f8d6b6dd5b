// A growable vector of owned texts.
#include "toolbus/support/string_vector.h"

#include <cstring>

#include "toolbus/support/bus_memory.h"

namespace {

// Capacity grows 0, 50, 100 and so on, so only every fiftieth append reallocates the items array.
constexpr std::int32_t kCapacityStep = 50;

char* CopyText(const char* text, std::uint32_t length)
{
    auto* copy = static_cast<char*>(AllocOrExit(length + 1));
    std::memcpy(copy, text, length);
    copy[length] = '\0';
    return copy;
}

}  // namespace

xStringVector* NewStringVector()
{
    auto* vector = static_cast<xStringVector*>(AllocOrExit(sizeof(xStringVector)));
    // items stays null until the first append, where AllocOrRealloc allocates it fresh instead of
    // reallocating.
    vector->items = nullptr;
    vector->count = 0;
    vector->capacity = 0;
    return vector;
}

void ClearStringVector(xStringVector* vector)
{
    if (vector == nullptr) return;
    // Clearing frees the texts but keeps the items array and its capacity, so the vector can be
    // filled again without allocating.
    for (std::int32_t i = 0; i < vector->count; ++i)
        FreeBlock(vector->items[i]);
    vector->count = 0;
}

void FreeStringVector(xStringVector* vector)
{
    if (vector == nullptr) return;
    ClearStringVector(vector);
    if (vector->items != nullptr) FreeBlock(vector->items);
    FreeBlock(vector);
}

std::int32_t AppendPartToStringVector(xStringVector* vector, const char* text, std::uint32_t length)
{
    if (vector == nullptr || text == nullptr) return -1;
    // The array grows only when it is full. The byte count is computed from the new capacity times
    // the pointer size.
    if (vector->count == vector->capacity) {
        vector->capacity += kCapacityStep;
        vector->items = static_cast<char**>(
            AllocOrRealloc(vector->items, static_cast<std::uint32_t>(vector->capacity) * sizeof(char*)));
    }
    // Exactly length bytes are copied and then terminated, so text does not need its own NUL.
    vector->items[vector->count] = CopyText(text, length);
    // The index of the new item is its position before count is incremented: 0 for the first item.
    return vector->count++;
}

std::int32_t AppendToStringVector(xStringVector* vector, const char* text)
{
    if (text == nullptr) return -1;
    return AppendPartToStringVector(vector, text, static_cast<std::uint32_t>(std::strlen(text)));
}

std::int32_t StringVectorCount(const xStringVector* vector) { return vector == nullptr ? 0 : vector->count; }

const char* StringVectorItem(const xStringVector* vector, std::int32_t index)
{
    // An empty item and an index out of range both answer "", so callers cannot tell them apart
    // from the text alone.
    if (vector == nullptr || index < 0 || index >= vector->count) return "";
    return vector->items[index];
}
