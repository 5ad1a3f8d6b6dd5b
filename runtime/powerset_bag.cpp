// Powerset and Bag generators: bit-set members and list members with counts.
#include "runtime/powerset_bag.h"

#include "runtime/host.h"
#include "runtime/value_ops.h"

namespace {

// The set sort is taken through its syntype layers to the list descriptor. Its element offset,
// element sort and node size drive every list operation here.
const xListSortDescriptor* ListSortOf(const xSortDescriptor* setSort)
{
    return DescriptorAs<xListSortDescriptor>(SkipSyntypeLayers(setSort));
}

xListNode* FindInList(void* element, const xListValue* set, const xListSortDescriptor* l)
{
    // A linear scan from the first node; the first equal element wins.
    for (xListNode* n = set->first; n != nullptr; n = n->next) {
        if (IsValueEqualKeeping(ByteAt(n, l->elementOffset), element, l->elementSort))
            return n;
    }
    return nullptr;
}

// A held scratch cell of the element sort holding member (a held member copied, a temporary taken over).
void* TakeIntoScratch(void* member, const xListSortDescriptor* l)
{
    // A sort of size 0 still gets one byte, so the scratch allocation is never empty.
    void* scratch = AllocZeroed(static_cast<std::size_t>(l->elementSort->size > 0 ? l->elementSort->size : 1));
    AssignValueWithFlags(scratch, member, xAssignCopyIfHeld | xAssignMarkHeld, l->elementSort);
    return scratch;
}

}  // namespace

void AddPowerSetMember(int member, void* set, const xSortDescriptor* setSort)
{
    const xPowerSetDescriptor* p = DescriptorAs<xPowerSetDescriptor>(SkipSyntypeLayers(setSort));
    // The bit index is computed in long long, so member minus lowValue cannot overflow. For
    // example, with lowValue 10, member 42 gives bit 32, which is word 1, bit 0.
    const long long bit = static_cast<long long>(member) - p->lowValue;
    if (bit < 0 || bit >= p->cardinality)
        return;
    static_cast<xPowerSetWord*>(set)[bit / 32] |= xPowerSetWord{1} << (bit % 32);
}

xListNode* FindListMember(void* member, void* set, const xSortDescriptor* setSort)
{
    const xListSortDescriptor* l = ListSortOf(setSort);
    const auto* list = static_cast<const xListValue*>(set);
    // A held member can be compared as it is. Otherwise it goes through a scratch copy. The node
    // found belongs to the list, so it outlives the freed scratch.
    if (IsValueHeld(member, l->elementSort))
        return FindInList(member, list, l);
    void* scratch = TakeIntoScratch(member, l);
    xListNode* found = FindInList(scratch, list, l);
    FreeValue(scratch, l->elementSort);
    FreeAndClear(scratch);
    return found;
}

void AddListSetMember(void* member, void* set, const xSortDescriptor* setSort)
{
    const xListSortDescriptor* l = ListSortOf(setSort);
    auto* list = static_cast<xListValue*>(set);
    void* scratch = TakeIntoScratch(member, l);
    if (xListNode* existing = FindInList(scratch, list, l)) {
        if (l->head.kind == xBag) {
            // In a bag both the node's count and the list's length rise, so length counts members
            // with repetition.
            ++reinterpret_cast<xBagNode*>(existing)->count;
            ++list->length;
        }
        // A duplicate in a powerset leaves the list unchanged, and its scratch value is dropped.
        FreeValue(scratch, l->elementSort);
    } else {
        auto* node = static_cast<xListNode*>(AllocZeroed(static_cast<std::size_t>(l->nodeSize)));
        AssignValueWithFlags(ByteAt(node, l->elementOffset), scratch, xAssignMarkHeld | 4, l->elementSort);
        if (l->head.kind == xBag)
            reinterpret_cast<xBagNode*>(node)->count = 1;
        // For an empty list the new node becomes both first and last.
        if (list->last == nullptr)
            list->first = node;
        else
            list->last->next = node;
        list->last = node;
        ++list->length;
    }
    // The cell itself is always freed; its value was either freed above or assigned into the new
    // node.
    FreeAndClear(scratch);
}
