// Operations that generated code applies to Own and Ref values and to values that are one pointer.
#pragma once

#include "runtime/values/own_values.h"
#include "runtime/values/sort_descriptors.h"
#include "runtime/values/value_ops.h"

// Also here: CopyOwnValue (own_values.h) and AssignByValue (value_ops.h).

// Both null: 1; both set: the referenced data compared under the element sort (the data is left whole);
// else 0.
bool IsOwnValueEqual(void* a, void* b, const xSortDescriptor* ownSort);
// The Own variable's pointer; the variable becomes null, as ownership moves to the caller.
void* TakeOwnValue(xRefValue* ownVariable);
// The value that the Ref or Own variable points at, assigned into destination (copied when held, taken
// over when temporary). A null reference is reported and gives zero bytes.
void* AssignFromReference(xRefValue* reference, void* destination, const xSortDescriptor* referencedSort);
