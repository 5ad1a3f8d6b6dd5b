// Operators of Charstring: indexes count from 1, temporary operands are freed, results are new temporaries.
#pragma once

#include <cstdint>

#include "runtime/values/sort_descriptors.h"

// A one-character temporary; NUL reports "Character NUL not allowed." and gives the empty string.
xCharstringValue MkString(char ch);
// Modify!: where to store character i of the variable's string. Out of bounds reports and answers the first
// character, or for an empty string a scratch place whose store is lost.
char* ModifyCharstring(xCharstringValue* variable, std::int32_t i);
// Extract!: character i, NUL after a report when out of bounds.
char ExtractCharstring(xCharstringValue s, std::int32_t i);
// a // b.
xCharstringValue ConcatCharstring(xCharstringValue a, xCharstringValue b);
char FirstCharstring(xCharstringValue s);
char LastCharstring(xCharstringValue s);
std::int32_t CharstringLength(xCharstringValue s);
// len characters from position start; every bad argument reports and gives the empty string.
xCharstringValue SubString(xCharstringValue s, std::int32_t start, std::int32_t len);

// Assigns value to *variable with the generic assignment; the variable's own pointer with xAssignFreeOld
// only re-marks it.
void AssignCharstring(xCharstringValue* variable, xCharstringValue value, xAssignFlags flags);
// True when the texts are equal; temporaries are freed.
bool IsCharstringEqual(xCharstringValue a, xCharstringValue b);
