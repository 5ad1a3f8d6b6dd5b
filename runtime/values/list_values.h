// Nodes of list values (list powersets, bags, Strings, Object_identifier) as the generators handle them:
// new nodes, appending, scratch members, delivering an element, releasing temporary operands.
#pragma once

#include "runtime/values/sort_descriptors.h"

// The flag words with which the generators store elements.
constexpr xAssignFlags xAssignTemporaryCopy = xAssignCopy;                        // 1
constexpr xAssignFlags xAssignIntoResult = xAssignCopyIfHeld;                     // 2
constexpr xAssignFlags xAssignHeldElement = xAssignCopyIfHeld | xAssignMarkHeld;  // 10
constexpr xAssignFlags xAssignMoveHeld = xAssignMarkHeld | 4;                     // 12

const xListSortDescriptor* ListSortOf(const xSortDescriptor* listSort);
inline void* ListElement(xListNode* node, const xListSortDescriptor* l) { return ByteAt(node, l->elementOffset); }
inline xBagNode* AsBagNode(xListNode* node) { return reinterpret_cast<xBagNode*>(node); }

// A new zero-filled node linked at the end; the list's length is the caller's business.
xListNode* AppendNewNode(xListValue* list, const xListSortDescriptor* l);
// A new node at the end holding element, stored with flags.
xListNode* AppendElementNode(xListValue* list, void* element, xAssignFlags flags, const xListSortDescriptor* l);

// Frees the value when it is a temporary.
void ReleaseIfTemporary(void* value, const xSortDescriptor* d);

// A held scratch cell of the element sort holding value (a held value copied, a temporary taken over),
// and its release with its dynamic parts.
void* NewScratchElement(void* value, const xSortDescriptor* element);
void FreeScratchElement(void* scratch, const xSortDescriptor* element);

// The element of node as Take, First and Last deliver it: of a held list the address inside the node;
// of a temporary list a copy in buffer, whose address is returned, and the list is freed.
void* DeliverListElement(void* list, xListNode* node, void* buffer, const xSortDescriptor* listSort);
// The buffer set to zero bytes, the result after a failed Take, First or Last; a temporary list is freed.
void* DeliverNoElement(void* list, void* buffer, const xSortDescriptor* listSort);
