// Operators of the Powerset and Bag generators over member lists (xListPowerSet, xBag); the bit-set
// Powerset comes with them from powerset_bits.h.
#pragma once

#include <cstdint>

#include "runtime/values/powerset_bits.h"
#include "runtime/values/sort_descriptors.h"

// The same functions serve list powersets and bags; counts apply to bags only, where a member's count
// is at least 1 and the set's length is the sum of the counts. A member is passed by address and
// consumed: a held member is copied, a temporary one taken over or freed. A set operand whose isHeld is
// 0 is freed after use, except the one that Incl, Del and or take over into their result. Results are
// new temporaries written to result, which the caller passes empty.

// The first node whose element equals member; a temporary member is compared from a held scratch cell and
// freed afterwards, so the comparisons do not consume it.
xListNode* FindListMember(void* member, void* set, const xSortDescriptor* setSort);

// In place: an equal member adds to a bag's count (a powerset is unchanged); else a new node at the
// end takes it over.
void AddListSetMember(void* member, void* set, const xSortDescriptor* setSort);
// In place: an equal member loses one count, and its node goes with the last count.
void RemoveListSetMember(void* member, void* set, const xSortDescriptor* setSort);

void* MakeListSetSingleton(void* member, void* result, const xSortDescriptor* setSort);
bool IsListSetMember(void* member, void* set, const xSortDescriptor* setSort);
// The set (taken over when temporary, else copied) with the member added or removed.
void* InclListSet(void* member, void* set, void* result, const xSortDescriptor* setSort);
void* DelListSet(void* member, void* set, void* result, const xSortDescriptor* setSort);

// a < b and a <= b; for bags a member's count in b must be at least its count in a.
bool IsListSetProperSubset(void* a, void* b, const xSortDescriptor* setSort);
bool IsListSetSubset(void* a, void* b, const xSortDescriptor* setSort);
// The members of a that are in b, in a's order; a bag member gets the smaller count.
void* IntersectListSets(void* a, void* b, void* result, const xSortDescriptor* setSort);
// b (taken over when temporary) followed by the members of a it lacks; a bag adds a's counts.
void* UniteListSets(void* a, void* b, void* result, const xSortDescriptor* setSort);

std::int32_t ListSetLength(void* set, const xSortDescriptor* setSort);
// The first member, or the n-th counting from 1 with a bag member taking as many positions as its
// count: of a held set its address inside the node, of a temporary one a copy in buffer (the set is
// freed). After a report the buffer is zeroed; its address is returned.
void* TakeListSetMember(void* set, void* buffer, const xSortDescriptor* setSort);
void* TakeNthListSetMember(void* set, std::int32_t n, void* buffer, const xSortDescriptor* setSort);
