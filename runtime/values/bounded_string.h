// Operators of the String generator with an upper size (xLString): the length, then maxLength
// components in place, indexed from 1.
#pragma once

#include <cstdint>

#include "runtime/values/sort_descriptors.h"

// Strings and components are passed by address. These operators test and set no held marks of their
// own: components are assigned into results copied when held and taken over when temporary, and
// appended ones are stored held.

// MkString: result zero-filled with the one component.
void* MakeLStringOf(void* component, void* result, const xSortDescriptor* stringSort);
// First and Last into result (a value of the component sort). The empty string is reported and its
// first component place (zero bytes when never set) is assigned all the same.
void* FirstOfLString(void* string, void* result, const xSortDescriptor* stringSort);
void* LastOfLString(void* string, void* result, const xSortDescriptor* stringSort);
// a // b, cut to the upper size after a report.
void* ConcatenateLStrings(void* a, void* b, void* result, const xSortDescriptor* stringSort);
// Components start to start + len - 1; the empty string after a report for a bad range.
void* SubStringOfLString(void* string, std::int32_t start, std::int32_t len, void* result,
                         const xSortDescriptor* stringSort);

// Appends component held; a full string is reported and left unchanged.
void AppendLStringComponent(void* string, void* component, const xSortDescriptor* stringSort);
// The address of component i for Extract! and Modify!; a bad index is reported and replaced by 1 (for
// the empty string the first place, whose length stays 0).
void* SelectLStringComponent(void* string, std::int32_t i, const xSortDescriptor* stringSort);
