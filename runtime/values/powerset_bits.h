// Operators of the Powerset generator over a small discrete range, kept as a bit set.
#pragma once

#include <cstdint>

#include "runtime/values/sort_descriptors.h"

// A set is PowerSetWordCount(cardinality) words; member v is bit (v - lowValue). Results are written
// to result (which may be an operand) and returned. Members outside the range are never in a set.

bool IsPowerSetMember(std::int32_t member, const void* set, const xSortDescriptor* setSort);
// Incl and Del: a copy of the set with the member's bit set or cleared; outside the range ignored.
void* InclPowerSet(std::int32_t member, const void* set, void* result, const xSortDescriptor* setSort);
void* DelPowerSet(std::int32_t member, const void* set, void* result, const xSortDescriptor* setSort);
// In place; a member outside the range is ignored.
void AddPowerSetMember(std::int32_t member, void* set, const xSortDescriptor* setSort);
void RemovePowerSetMember(std::int32_t member, void* set, const xSortDescriptor* setSort);

// a < b: a proper subset of b; a <= b: a subset of b.
bool IsPowerSetProperSubset(const void* a, const void* b, const xSortDescriptor* setSort);
bool IsPowerSetSubset(const void* a, const void* b, const xSortDescriptor* setSort);
void* IntersectPowerSets(const void* a, const void* b, void* result, const xSortDescriptor* setSort);
void* UnitePowerSets(const void* a, const void* b, void* result, const xSortDescriptor* setSort);

std::int32_t PowerSetLength(const void* set, const xSortDescriptor* setSort);
// Take: the smallest member; 0 after a report for the empty set.
std::int32_t TakePowerSetMember(const void* set, const xSortDescriptor* setSort);
// Take (set, n): the n-th smallest member counted from 1; 0 after a report for n outside 1..Length.
std::int32_t TakeNthPowerSetMember(const void* set, std::int32_t n, const xSortDescriptor* setSort);
