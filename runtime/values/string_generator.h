// Operators of the String generator in list form (also Object_identifier): components in a singly
// linked list of nodes, indexed from 1.
#pragma once

#include <cstdint>

#include "runtime/values/sort_descriptors.h"

// Strings and components are passed by address. Results are new temporaries written to result, which the
// caller passes empty; a string operand whose isHeld is 0 is freed after use unless its nodes moved
// into the result.

// MkString: a string of one node holding component (copied when held, taken over when temporary).
void* MakeStringOf(void* component, void* result, const xSortDescriptor* stringSort);
std::int32_t StringLength(void* string, const xSortDescriptor* stringSort);
// First and Last: of a held string the component's address inside its node; of a temporary one a copy in
// buffer, whose address is returned (the string is freed). The empty string is reported and gives the
// zeroed buffer.
void* FirstOfString(void* string, void* buffer, const xSortDescriptor* stringSort);
void* LastOfString(void* string, void* buffer, const xSortDescriptor* stringSort);
// a // b: a temporary b's nodes move into the result, a held b is copied.
void* ConcatenateStrings(void* a, void* b, void* result, const xSortDescriptor* stringSort);
// Components start to start + len - 1; the empty string after a report for a bad range.
void* SubStringOfString(void* string, std::int32_t start, std::int32_t len, void* result,
                        const xSortDescriptor* stringSort);

// Appends a node holding component (assigned with copy-if-held, marked held); length grows by 1.
void AppendStringComponent(void* string, void* component, const xSortDescriptor* stringSort);
// The address of component i for Extract! and Modify!. A bad index is reported and replaced by 1; an
// empty string first gets one zero-filled component.
void* SelectStringComponent(void* string, std::int32_t i, const xSortDescriptor* stringSort);
