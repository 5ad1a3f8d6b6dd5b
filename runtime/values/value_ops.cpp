// Freeing values of any sort, constructor arguments and the array index check.
#include "runtime/values/value_ops.h"

#include <algorithm>
#include <cstring>

#include "runtime/host/heap_stack.h"
#include "runtime/host/host.h"
#include "runtime/kernel/error_reports.h"
#include "runtime/values/own_data.h"

namespace {

// An Own block met while freeing, kept until its own contents are freed.
struct xPendingOwn {
    // The block's address; Push looks it up with FindOwnListEntry, and Drain releases it.
    void* data;
    const xSortDescriptor* ownSort;
    // Set once the block's contents have been freed, so that the next time it is on top it is
    // released instead of walked again.
    bool expanded;
};

// Own blocks wait here instead of being freed by recursion, so that an Own chain of any length is freed
// in constant stack. Blocks are released after everything they point at, in the order a depth-first
// free would release them.
class PendingOwnStack {
public:
    // Each stack takes its own walk number, and FirstVisitInWalk is asked about that walk for
    // every block pushed.
    PendingOwnStack() : walk_(NewOwnDataWalk()) {}

    // A block already waiting (a cycle of Own pointers) is not taken twice.
    void Push(void* data, const xSortDescriptor* ownSort)
    {
        xOwnListEntry* entry = FindOwnListEntry(data);
        // A block with no registry entry is pushed each time it is met.
        if (entry == nullptr || FirstVisitInWalk(entry, walk_)) items_.Push(xPendingOwn{data, ownSort, false});
    }
    void Drain();

private:
    // The top item is the next block to be expanded or released.
    HeapStack<xPendingOwn> items_;
    std::uint32_t walk_;
};

// Declared ahead because Drain and the free functions below reach each other through it.
void FreeWithPending(void* value, const xSortDescriptor* d, PendingOwnStack* pending);

void PendingOwnStack::Drain()
{
    while (!items_.IsEmpty()) {
        if (items_.Top().expanded) {
            const xPendingOwn done = items_.Pop();
            ReleaseOwnData(done.data, done.ownSort);
            continue;
        }
        // The block is marked before its contents are freed. The blocks those contents reach are
        // pushed above it, so it returns to the top only after all of them are released.
        items_.Top().expanded = true;
        // Data and sort are read into locals before the free, which pushes onto this same stack.
        void* data = items_.Top().data;
        const xSortDescriptor* ownSort = SkipSyntypeLayers(items_.Top().ownSort);
        const xSortDescriptor* element = DescriptorAs<xRefSortDescriptor>(ownSort)->elementSort;
        const std::size_t before = items_.Count();
        // Contents without dynamic parts need no walk; the block itself is still released when it
        // returns to the top.
        if (SortHasFlag(element, xSortHasDynamicParts)) FreeWithPending(data, element, this);
        // The blocks just met are taken in the order they were met.
        std::reverse(&items_[0] + before, &items_[0] + items_.Count());
    }
}

void FreeOwn(xRefValue* value, const xSortDescriptor* ownSort, PendingOwnStack* pending)
{
    // A null Own pointer owns nothing.
    if (*value == nullptr) return;
    // Inside a free that already has a stack, the block only waits there, so no recursion starts
    // here. A free that begins at an Own value makes its own stack and drains it before returning.
    if (pending != nullptr) {
        pending->Push(*value, ownSort);
    } else {
        PendingOwnStack own;
        own.Push(*value, ownSort);
        own.Drain();
    }
    *value = nullptr;
}

void FreeStruct(void* value, const xStructDescriptor* s, PendingOwnStack* pending)
{
    // Bit fields are skipped, and so are components whose sort has no dynamic parts; every other
    // component is freed at its offset.
    for (int i = 0; i < s->count; ++i) {
        const xStructComponent& c = s->components[i];
        if (!IsBitField(c) && SortHasFlag(c.sort, xSortHasDynamicParts))
            FreeWithPending(ByteAt(value, c.offset), c.sort, pending);
    }
}

void FreeChoice(void* value, const xChoiceDescriptor* c, PendingOwnStack* pending)
{
    // Only the alternative named by the tag is live. A tag outside 0..count-1 frees nothing.
    const int tag = GetTagValue(c->tagWidth, value);
    if (tag >= 0 && tag < c->count && SortHasFlag(c->alternatives[tag].sort, xSortHasDynamicParts))
        FreeWithPending(ByteAt(value, c->alternativeOffset), c->alternatives[tag].sort, pending);
    // The whole value is zeroed afterwards, tag included.
    std::memset(value, 0, static_cast<std::size_t>(c->head.size));
}

void FreeArray(void* value, const xArrayDescriptor* a, PendingOwnStack* pending)
{
    // When the element sort has no dynamic parts, no element needs a visit, whatever the count.
    if (!SortHasFlag(a->elementSort, xSortHasDynamicParts)) return;
    // Element i starts at i * elementSize, computed in ptrdiff_t. With 12-byte elements, element 3
    // starts at byte 36.
    for (int i = 0; i < a->count; ++i)
        FreeWithPending(ByteAt(value, static_cast<std::ptrdiff_t>(i) * a->elementSort->size), a->elementSort, pending);
}

void FreeGeneralArray(void* value, const xGeneralArrayDescriptor* g, PendingOwnStack* pending)
{
    auto* array = static_cast<xGeneralArrayValue*>(value);
    const bool indexDynamic = SortHasFlag(g->indexSort, xSortHasDynamicParts);
    const bool componentDynamic = SortHasFlag(g->componentSort, xSortHasDynamicParts);
    // first always points at an entry not yet freed, because it moves past an entry before that
    // entry is freed.
    while (array->first != nullptr) {
        xGeneralArrayEntry* entry = array->first;
        if (indexDynamic) FreeWithPending(ByteAt(entry, g->keyOffset), g->indexSort, pending);
        if (componentDynamic) FreeWithPending(ByteAt(entry, g->valueOffset), g->componentSort, pending);
        array->first = entry->next;
        FreeAndClear(entry);
    }
    // With every entry gone, last is cleared too, so the array holds no entries.
    array->last = nullptr;
    // The default component is freed after the entries; the index sort plays no part in it.
    if (componentDynamic) FreeWithPending(ByteAt(value, g->defaultOffset), g->componentSort, pending);
}

void FreeList(void* value, const xListSortDescriptor* l, PendingOwnStack* pending)
{
    auto* list = static_cast<xListValue*>(value);
    const bool elementDynamic = SortHasFlag(l->elementSort, xSortHasDynamicParts);
    // Nodes are unlinked from the front in the same way: first moves on before the node it pointed
    // at is freed.
    while (list->first != nullptr) {
        xListNode* node = list->first;
        if (elementDynamic) FreeWithPending(ByteAt(node, l->elementOffset), l->elementSort, pending);
        list->first = node->next;
        FreeAndClear(node);
    }
    list->last = nullptr;
    // With first and last cleared, the zero length makes the list read as empty.
    list->length = 0;
}

void FreeLString(void* value, const xLStringDescriptor* l, PendingOwnStack* pending)
{
    // A stored length outside 0..maxLength is taken at the nearer bound. A length of -1 frees no
    // element; 40 with a maximum of 32 frees 32.
    const std::int32_t length = std::clamp(static_cast<xLStringValue*>(value)->length, 0, l->maxLength);
    for (std::int32_t i = 0; i < length; ++i)
        FreeWithPending(ByteAt(value, l->elementOffset + static_cast<std::ptrdiff_t>(i) * l->elementSort->size),
                        l->elementSort, pending);
}

// A communication buffer is a block: one 32-bit word, then the elements. The value reader makes it, and
// it goes with the value.
void FreeComBuf(void* value, const xArrayDescriptor* a, PendingOwnStack* pending)
{
    constexpr std::ptrdiff_t kElementOffset = sizeof(std::int32_t);
    // block refers to the pointer stored in the value itself, so FreeAndClear acts on the value's
    // own pointer.
    auto*& block = *static_cast<unsigned char**>(value);
    // A null block has nothing to free.
    if (block == nullptr) return;
    // The elements start after the leading 32-bit word, at byte 4 of the block.
    FreeArray(block + kElementOffset, a, pending);
    FreeAndClear(block);
}

void FreeWithPending(void* value, const xSortDescriptor* d, PendingOwnStack* pending)
{
    // A sort with its own free operation is handled by that operation alone. There is no descent
    // into its parts and no use of pending.
    if (auto freeSlot = FindSortOp(d, &xSortOps::free)) {
        freeSlot(value);
        return;
    }
    // The kind is read from the sort under its syntype layers.
    const xSortDescriptor* s = SkipSyntypeLayers(d);
    // Charstrings, bit strings and lists are tested before the switch through their kind tests.
    if (IsCharstringKind(s->kind)) {
        FreeAndClear(*static_cast<xCharstringValue*>(value));
        return;
    }
    if (IsBitStringKind(s->kind)) {
        auto* bits = static_cast<xBitStringValue*>(value);
        FreeAndClear(bits->data);
        // The zero length goes with the cleared data pointer.
        bits->length = 0;
        return;
    }
    if (IsListKind(s->kind)) {
        FreeList(value, DescriptorAs<xListSortDescriptor>(s), pending);
        return;
    }
    switch (s->kind) {
    case xStruct:
        FreeStruct(value, DescriptorAs<xStructDescriptor>(s), pending);
        break;
    case xUnion:
    case xChoice:
        FreeChoice(value, DescriptorAs<xChoiceDescriptor>(s), pending);
        break;
    case xArray:
    case xCarray:
        FreeArray(value, DescriptorAs<xArrayDescriptor>(s), pending);
        break;
    case xGeneralArray:
        FreeGeneralArray(value, DescriptorAs<xGeneralArrayDescriptor>(s), pending);
        break;
    case xLString:
        FreeLString(value, DescriptorAs<xLStringDescriptor>(s), pending);
        break;
    case xOwn:
        FreeOwn(static_cast<xRefValue*>(value), s, pending);
        break;
    case xComBuf:
        FreeComBuf(value, DescriptorAs<xArrayDescriptor>(s), pending);
        break;
    case xPredefCharPointer:
        // Plain text in a block of its own, as the value reader makes it.
        FreeAndClear(*static_cast<char**>(value));
        break;
    // Other kinds are left untouched.
    default:
        break;
    }
}

}  // namespace

// No stack is passed here. The first Own block met makes one in FreeOwn, and the blocks below it
// share that stack.
void FreeValue(void* value, const xSortDescriptor* d) { FreeWithPending(value, d, nullptr); }

void* ArgumentValue(void* argument, const xSortDescriptor* d, xRefValue* cell)
{
    // For other sorts the argument already is the value's address.
    if (!IsPassedByPointer(d)) return argument;
    *cell = argument;
    return cell;
}

void* AssignByValue(void* destination, void* value, xAssignFlags flags, const xSortDescriptor* d)
{
    // The local cell lives only for the call, which gives AssignValueWithFlags the address of the
    // one-pointer value.
    xRefValue cell = value;
    return AssignValueWithFlags(destination, &cell, flags, d);
}

std::int32_t CheckArrayIndex(std::int32_t index, const xSortDescriptor* arraySort)
{
    const xArrayDescriptor* a = DescriptorAs<xArrayDescriptor>(SkipSyntypeLayers(arraySort));
    // The offset is computed in 64 bits so that index - lowIndex cannot overflow. With lowIndex 1
    // and count 10, index 10 gives offset 9 and is kept, while index 11 gives offset 10 and is
    // reported.
    const std::int64_t offset = static_cast<std::int64_t>(index) - a->lowIndex;
    if (offset >= 0 && offset < a->count) return index;
    // The report shows the index as a value of the index sort.
    std::int32_t cell = 0;
    // The index is written into a zeroed word at the index sort's width, then reported from there.
    SetTagValue(a->indexSort->size, &cell, index);
    ReportArrayIndexError(a->indexSort, &cell);
    // After the report the access goes to lowIndex, the first element. In the example, index 11
    // yields 1.
    return a->lowIndex;
}
