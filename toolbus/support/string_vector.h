// A growable vector of owned texts, used by the path splitter.
#pragma once

#include <cstdint>

struct xStringVector {
    char** items;
    std::int32_t count;
    std::int32_t capacity;  // grows in steps of 50
};

xStringVector* NewStringVector();
void FreeStringVector(xStringVector* vector);
void ClearStringVector(xStringVector* vector);
// Stores a copy of the text; the index of the copy, -1 for a null vector or text.
std::int32_t AppendToStringVector(xStringVector* vector, const char* text);
// Appends the first length bytes of text as a new text.
std::int32_t AppendPartToStringVector(xStringVector* vector, const char* text, std::uint32_t length);
std::int32_t StringVectorCount(const xStringVector* vector);
// "" for a null vector or an index outside 0 .. count - 1.
const char* StringVectorItem(const xStringVector* vector, std::int32_t index);
