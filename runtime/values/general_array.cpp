// General arrays: entries searched by index equality, new entries made on a Modify! of an absent index.
#include "runtime/values/general_array.h"

#include "runtime/host/host.h"
#include "runtime/values/list_values.h"
#include "runtime/values/value_ops.h"

namespace {

const xGeneralArrayDescriptor* GeneralArraySortOf(const xSortDescriptor* arraySort)
{
    return DescriptorAs<xGeneralArrayDescriptor>(SkipSyntypeLayers(arraySort));
}

// Searches from first to last; the first entry whose key equals index wins.
xGeneralArrayEntry* FindEntry(xGeneralArrayValue* array, void* index, const xGeneralArrayDescriptor* g)
{
    for (xGeneralArrayEntry* e = array->first; e != nullptr; e = e->next) {
        if (IsValueEqualKeeping(ByteAt(e, g->keyOffset), index, g->indexSort)) return e;
    }
    return nullptr;
}

xGeneralArrayEntry* AppendEntry(xGeneralArrayValue* array, void* index, const xGeneralArrayDescriptor* g)
{
    // The block starts zeroed, so the new entry's next is null; key and value sit at the
    // descriptor's offsets.
    auto* entry = static_cast<xGeneralArrayEntry*>(AllocZeroed(static_cast<std::size_t>(g->nodeSize)));
    AssignValueWithFlags(ByteAt(entry, g->keyOffset), index, xAssignHeldElement, g->indexSort);
    // A new entry's component starts as the array's default component.
    AssignValueWithFlags(ByteAt(entry, g->valueOffset), ByteAt(array, g->defaultOffset), xAssignHeldElement,
                         g->componentSort);
    // An empty list has no last entry, so the new entry also becomes first.
    if (array->last == nullptr)
        array->first = entry;
    else
        array->last->next = entry;
    // Entries stay in the order they were made.
    array->last = entry;
    return entry;
}

// The component for index, made when absent and wanted; a temporary index is searched from a held
// scratch cell so that the comparisons do not consume it, and freed afterwards.
void* AccessComponent(void* array, void* index, const xSortDescriptor* arraySort, bool makeEntry)
{
    const xGeneralArrayDescriptor* g = GeneralArraySortOf(arraySort);
    auto* value = static_cast<xGeneralArrayValue*>(array);
    const bool held = IsValueHeld(index, g->indexSort);
    void* key = held ? index : NewScratchElement(index, g->indexSort);
    xGeneralArrayEntry* entry = FindEntry(value, key, g);
    // The found entry's component is used if there is one. Otherwise a new entry is made when
    // wanted, or else the default component is used, so a lookup of an absent index answers the
    // default's address.
    void* component = entry != nullptr ? ByteAt(entry, g->valueOffset)
                      : makeEntry      ? ByteAt(AppendEntry(value, key, g), g->valueOffset)
                                       : ByteAt(array, g->defaultOffset);
    // Freed only after the search and any append are done.
    if (!held) FreeScratchElement(key, g->indexSort);
    return component;
}

}  // namespace

void* LookupGeneralArray(void* array, void* index, const xSortDescriptor* arraySort)
{
    // Never adds an entry.
    return AccessComponent(array, index, arraySort, false);
}

void* ModifyGeneralArray(void* array, void* index, const xSortDescriptor* arraySort)
{
    // An absent index gets a new entry holding the default, whose component address is answered
    // for the store.
    return AccessComponent(array, index, arraySort, true);
}

xGeneralArrayEntry* AddGeneralArrayEntry(void* array, void* index, const xSortDescriptor* arraySort)
{
    const xGeneralArrayDescriptor* g = GeneralArraySortOf(arraySort);
    const bool held = IsValueHeld(index, g->indexSort);
    void* key = held ? index : NewScratchElement(index, g->indexSort);
    // Appends without searching. A second entry for an index already present goes behind the
    // first, and FindEntry keeps answering the earlier one.
    xGeneralArrayEntry* entry = AppendEntry(static_cast<xGeneralArrayValue*>(array), key, g);
    if (!held) FreeScratchElement(key, g->indexSort);
    return entry;
}
