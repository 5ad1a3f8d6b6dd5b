// Component access of general arrays: arrays over an index sort without a small range, kept as a default
// component plus the entries whose component differs from it.
#pragma once

#include "runtime/values/sort_descriptors.h"

// The index is passed by address and consumed: a temporary index is freed after the search.

// The component of the entry with an equal index, else the array's default value.
void* LookupGeneralArray(void* array, void* index, const xSortDescriptor* arraySort);
// As the lookup; when no entry has the index, a new entry at the end with a copy of the index and of the
// default value, and its component's address.
void* ModifyGeneralArray(void* array, void* index, const xSortDescriptor* arraySort);
// As ModifyGeneralArray for an index that no entry has (the caller knows it, and spares the search): the
// new entry at the end.
xGeneralArrayEntry* AddGeneralArrayEntry(void* array, void* index, const xSortDescriptor* arraySort);
