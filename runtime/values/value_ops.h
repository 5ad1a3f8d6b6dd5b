// Generic value operations driven by sort descriptors: free, equality, assignment, constructors, defaults.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "runtime/values/sort_descriptors.h"

// Frees the dynamic parts of a value. Afterwards the value reads as empty: null strings, zero-length
// bit strings, lists and general arrays without nodes.
void FreeValue(void* value, const xSortDescriptor* d);

// True when equal; frees the temporary operands.
bool IsValueEqual(void* a, void* b, const xSortDescriptor* d);
// The same comparison leaving every operand as it is (searches over held data, internal comparisons).
bool IsValueEqualKeeping(void* a, void* b, const xSortDescriptor* d);

// Same destination and source only together with xAssignFreeOld. Returns the destination.
void* AssignValueWithFlags(void* destination, void* source, xAssignFlags flags, const xSortDescriptor* d);
// The generic assignment from a cell holding value, for sorts whose value is one pointer.
void* AssignByValue(void* destination, void* value, xAssignFlags flags, const xSortDescriptor* d);

// The constructor arguments in order: addresses of values, the values themselves for elements and
// alternatives passed by pointer, null as the end of elements or as an absent optional component.
struct xMakeArguments {
    void* const* items;
    int count;
};

void* MakeValue(void* destination, const xSortDescriptor* d, xMakeArguments arguments);
inline void* MakeValue(void* destination, const xSortDescriptor* d, std::initializer_list<void*> arguments)
{
    return MakeValue(destination, d, xMakeArguments{arguments.begin(), static_cast<int>(arguments.size())});
}
void* MakeChoiceValue(void* destination, const xSortDescriptor* d, int tag, void* value);
// An array with every element (or the default of a general array) set to value.
void* MakeArrayValue(void* destination, const xSortDescriptor* d, void* value);
// New registered Own data holding value.
void* AllocOwnValue(const xSortDescriptor* ownSort, void* value);

void InitDefaultValue(void* value, const xSortDescriptor* d);
void* MakeRandomValue(void* value, const xSortDescriptor* d);

// The index to use for an array access: index itself when in range, else lowIndex after a report.
std::int32_t CheckArrayIndex(std::int32_t index, const xSortDescriptor* arraySort);

// The address of the value a constructor argument stands for: for sorts passed by pointer the argument is
// the value, kept in cell.
void* ArgumentValue(void* argument, const xSortDescriptor* d, xRefValue* cell);
