// List value nodes shared by the Powerset, Bag and String generators.
#include "runtime/values/list_values.h"

#include <cstring>

#include "runtime/host/host.h"
#include "runtime/values/value_ops.h"

namespace {

// Builds and reads the singly linked nodes of list values. Nodes are zero-filled at the
// descriptor's node size and linked at the end through the list's first and last pointers, and
// each element sits at the element offset. A held list delivers the element's address inside its
// node. A temporary list delivers a copy in the caller's buffer and is then freed, so callers must
// read the returned address. Element sorts of size zero still get one byte for a scratch cell.
std::size_t CellSize(const xSortDescriptor* d) { return static_cast<std::size_t>(d->size > 0 ? d->size : 1); }

}  // namespace

const xListSortDescriptor* ListSortOf(const xSortDescriptor* listSort)
{
    return DescriptorAs<xListSortDescriptor>(SkipSyntypeLayers(listSort));
}

xListNode* AppendNewNode(xListValue* list, const xListSortDescriptor* l)
{
    auto* node = static_cast<xListNode*>(AllocZeroed(static_cast<std::size_t>(l->nodeSize)));
    // An empty list has a null last pointer, so the new node also becomes first; otherwise first
    // is left alone.
    if (list->last == nullptr)
        list->first = node;
    else
        list->last->next = node;
    list->last = node;
    return node;
}

xListNode* AppendElementNode(xListValue* list, void* element, xAssignFlags flags, const xListSortDescriptor* l)
{
    xListNode* node = AppendNewNode(list, l);
    AssignValueWithFlags(ListElement(node, l), element, flags, l->elementSort);
    return node;
}

void ReleaseIfTemporary(void* value, const xSortDescriptor* d)
{
    if (!IsValueHeld(value, d)) FreeValue(value, d);
}

void* NewScratchElement(void* value, const xSortDescriptor* element)
{
    void* scratch = AllocZeroed(CellSize(element));
    AssignValueWithFlags(scratch, value, xAssignHeldElement, element);
    return scratch;
}

void FreeScratchElement(void* scratch, const xSortDescriptor* element)
{
    FreeValue(scratch, element);
    FreeAndClear(scratch);
}

void* DeliverListElement(void* list, xListNode* node, void* buffer, const xSortDescriptor* listSort)
{
    const xListSortDescriptor* l = ListSortOf(listSort);
    if (IsValueHeld(list, listSort)) return ListElement(node, l);
    // The copy must come before the list is freed, because the element lives inside one of the
    // list's nodes.
    AssignValueWithFlags(buffer, ListElement(node, l), xAssignTemporaryCopy, l->elementSort);
    FreeValue(list, listSort);
    return buffer;
}

void* DeliverNoElement(void* list, void* buffer, const xSortDescriptor* listSort)
{
    const xSortDescriptor* element = ListSortOf(listSort)->elementSort;
    if (element->size > 0) std::memset(buffer, 0, static_cast<std::size_t>(element->size));
    ReleaseIfTemporary(list, listSort);
    return buffer;
}
