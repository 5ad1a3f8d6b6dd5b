// Operators of the Powerset and Bag generators: bit sets over a small range, and member lists.
#pragma once

#include "runtime/sort_descriptors.h"

// Sets member's bit in place; a member outside the range is ignored.
void AddPowerSetMember(int member, void* set, const xSortDescriptor* setSort);

// The first node whose element equals member; a temporary member is compared from a held scratch cell and
// freed afterwards, so the comparisons do not consume it.
xListNode* FindListMember(void* member, void* set, const xSortDescriptor* setSort);

// Consumes member: an equal member adds to a bag's count (a powerset is unchanged); else a new node at the
// end takes it over.
void AddListSetMember(void* member, void* set, const xSortDescriptor* setSort);
