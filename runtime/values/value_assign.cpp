// Assignment of values of any sort under the assignment flags: copy or take over, free old, mark held.
#include <algorithm>
#include <cstring>

#include "runtime/host/heap_stack.h"
#include "runtime/host/host.h"
#include "runtime/host/pointer_list.h"
#include "runtime/values/own_data.h"
#include "runtime/values/value_ops.h"

namespace {

constexpr xAssignFlags xAssignHeldCopyIfHeld = xAssignCopyIfHeld | xAssignMarkHeld;  // 10
// Sets neither copy bit, so IsCopyWanted yields false and the default component is taken over
// rather than copied.
constexpr xAssignFlags xAssignHeldTakeOver = xAssignMarkHeld | 4;                    // 12
constexpr xAssignFlags xAssignHeldCopy = xAssignCopy | xAssignMarkHeld;              // 9

// Flags for the parts placed into new list nodes and entries: always held.
xAssignFlags NodePartFlags(xAssignFlags flags)
{
    // Drops free-old, since a new node or entry holds nothing, and inner-struct; adds mark-held.
    // Example: flags 1 | 16 | 32 = 49 become 1 | 8 = 9.
    return (flags & ~(xAssignFreeOld | xAssignInnerStruct)) | xAssignMarkHeld;
}

bool IsCopyWanted(void* source, xAssignFlags flags, const xSortDescriptor* d)
{
    // The copy bit always copies; copy-if-held copies only a held source, so a temporary's data is
    // taken over instead.
    return (flags & xAssignCopy) != 0 || ((flags & xAssignCopyIfHeld) != 0 && IsValueHeld(source, d));
}

void CopyBytes(void* destination, const void* source, std::int32_t size)
{
    // memmove tolerates overlap; a zero size or the same location does nothing.
    if (size > 0 && destination != source) std::memmove(destination, source, static_cast<std::size_t>(size));
}

void* DuplicateBlock(const void* block, std::size_t size)
{
    void* copy = AllocZeroed(size);
    if (size > 0) std::memcpy(copy, block, size);
    return copy;
}

void AssignCharstring(void* d, void* s, xAssignFlags flags, const xSortDescriptor* sort)
{
    // A null pointer is the empty string and is passed on as is; a copy takes strlen + 1 bytes, so
    // the marker, the characters and the NUL all come along.
    char* source = *static_cast<char**>(s);
    if (source != nullptr && IsCopyWanted(s, flags, sort))
        source = static_cast<char*>(DuplicateBlock(source, std::strlen(source) + 1));
    *static_cast<char**>(d) = source;
}

void AssignBitString(void* d, void* s, xAssignFlags flags, const xSortDescriptor* sort)
{
    auto* to = static_cast<xBitStringValue*>(d);
    const auto* from = static_cast<const xBitStringValue*>(s);
    // A zero length shares the source's data pointer; isHeld is not touched here but set
    // afterwards by MarkAssigned.
    if (from->length > 0 && IsCopyWanted(s, flags, sort)) {
        to->data = static_cast<unsigned char*>(AllocZeroed(static_cast<std::size_t>(from->length)));
        if (from->data != nullptr) std::memcpy(to->data, from->data, static_cast<std::size_t>(from->length));
    } else {
        to->data = from->data;
    }
    to->length = from->length;
}

void AssignStruct(void* d, void* s, xAssignFlags flags, const xStructDescriptor* st)
{
    // The outermost call copies every byte of the struct once, bit fields included; nested calls
    // carry the inner-struct flag and skip this, because their bytes were already copied with the
    // enclosing struct.
    if ((flags & xAssignInnerStruct) == 0) CopyBytes(d, s, st->head.size);
    // Free-old is dropped because after the byte copy the destination components hold the source's
    // own pointers, and freeing them would release the source's data.
    const xAssignFlags inner = (flags & ~xAssignFreeOld) | xAssignInnerStruct;
    for (int i = 0; i < st->count; ++i) {
        const xStructComponent& c = st->components[i];
        // Only components whose sort needs deep assignment are redone in place; flat ones and bit
        // fields are already correct from the byte copy.
        if (!IsBitField(c) && SortHasFlag(c.sort, xSortDeepAssign))
            AssignValueWithFlags(ByteAt(d, c.offset), ByteAt(s, c.offset), inner, c.sort);
    }
}

void AssignChoice(void* d, void* s, xAssignFlags flags, const xChoiceDescriptor* c)
{
    const int tag = GetTagValue(c->tagWidth, s);
    // A tag outside the alternatives gives no sort to follow, so the value is copied as plain
    // bytes.
    if (tag < 0 || tag >= c->count) {
        CopyBytes(d, s, c->head.size);
        return;
    }
    // The whole destination is zeroed, then only the active alternative is assigned, so bytes
    // outside it are zero rather than left over.
    std::memset(d, 0, static_cast<std::size_t>(c->head.size));
    SetTagValue(c->tagWidth, d, tag);
    AssignValueWithFlags(ByteAt(d, c->alternativeOffset), ByteAt(s, c->alternativeOffset),
                         flags & ~(xAssignFreeOld | xAssignInnerStruct), c->alternatives[tag].sort);
}

void AssignElements(void* d, void* s, std::int32_t count, std::ptrdiff_t start, const xSortDescriptor* element,
                    xAssignFlags flags)
{
    for (std::int32_t i = 0; i < count; ++i) {
        // Element i lies at start + i * size: with start 4, size 8 and i = 2 that is byte 20.
        const std::ptrdiff_t at = start + static_cast<std::ptrdiff_t>(i) * element->size;
        AssignValueWithFlags(ByteAt(d, at), ByteAt(s, at), flags & ~xAssignFreeOld, element);
    }
}

void AssignLString(void* d, void* s, xAssignFlags flags, const xLStringDescriptor* l)
{
    // The stored length is clamped into 0..maxLength: 12 with maxLength 10 gives 10, and -3 gives
    // 0; elements past it are not assigned.
    const std::int32_t length = std::clamp(static_cast<xLStringValue*>(s)->length, 0, l->maxLength);
    AssignElements(d, s, length, l->elementOffset, l->elementSort, flags);
    static_cast<xLStringValue*>(d)->length = length;
}

void AssignList(void* d, void* s, xAssignFlags flags, const xListSortDescriptor* l)
{
    auto* to = static_cast<xListValue*>(d);
    const auto* from = static_cast<const xListValue*>(s);
    // A copy builds a new node per source node with the elements marked held; otherwise the
    // destination shares the source's nodes. The length is copied on both paths.
    if (from->length > 0 && from->first != nullptr && IsCopyWanted(s, flags, &l->head)) {
        to->first = nullptr;
        to->last = nullptr;
        for (xListNode* n = from->first; n != nullptr; n = n->next) {
            auto* node = static_cast<xListNode*>(AllocZeroed(static_cast<std::size_t>(l->nodeSize)));
            // A bag node carries its member's count next to the link, so the count is copied along
            // with the element.
            if (l->head.kind == xBag) reinterpret_cast<xBagNode*>(node)->count = reinterpret_cast<xBagNode*>(n)->count;
            AssignValueWithFlags(ByteAt(node, l->elementOffset), ByteAt(n, l->elementOffset), NodePartFlags(flags),
                                 l->elementSort);
            if (to->last == nullptr)
                to->first = node;
            else
                to->last->next = node;
            to->last = node;
        }
    } else {
        to->first = from->first;
        to->last = from->last;
    }
    to->length = from->length;
}

void FreeEntry(xGeneralArrayEntry* entry, const xGeneralArrayDescriptor* g)
{
    FreeValue(ByteAt(entry, g->keyOffset), g->indexSort);
    FreeValue(ByteAt(entry, g->valueOffset), g->componentSort);
    FreeAndClear(entry);
}

// An entry equal to the default says nothing the default does not.
void RemoveDefaultEntries(xGeneralArrayValue* array, const xGeneralArrayDescriptor* g)
{
    void* defaultValue = ByteAt(array, g->defaultOffset);
    xGeneralArrayEntry* kept = nullptr;
    // Walking by link address lets the first entry be unlinked like any other; kept ends as the
    // last surviving entry, or null when every entry matched the default.
    for (xGeneralArrayEntry** link = &array->first; *link != nullptr;) {
        xGeneralArrayEntry* entry = *link;
        if (IsValueEqualKeeping(ByteAt(entry, g->valueOffset), defaultValue, g->componentSort)) {
            *link = entry->next;
            FreeEntry(entry, g);
        } else {
            kept = entry;
            link = &entry->next;
        }
    }
    array->last = kept;
}

void CopyEntries(xGeneralArrayValue* to, const xGeneralArrayValue* from, xAssignFlags flags,
                 const xGeneralArrayDescriptor* g)
{
    to->first = nullptr;
    to->last = nullptr;
    for (xGeneralArrayEntry* e = from->first; e != nullptr; e = e->next) {
        auto* entry = static_cast<xGeneralArrayEntry*>(AllocZeroed(static_cast<std::size_t>(g->nodeSize)));
        AssignValueWithFlags(ByteAt(entry, g->keyOffset), ByteAt(e, g->keyOffset), flags, g->indexSort);
        AssignValueWithFlags(ByteAt(entry, g->valueOffset), ByteAt(e, g->valueOffset), flags, g->componentSort);
        if (to->last == nullptr)
            to->first = entry;
        else
            to->last->next = entry;
        to->last = entry;
    }
}

void AssignGeneralArray(void* d, void* s, xAssignFlags flags, const xGeneralArrayDescriptor* g)
{
    auto* to = static_cast<xGeneralArrayValue*>(d);
    auto* from = static_cast<xGeneralArrayValue*>(s);
    const bool copy = IsCopyWanted(s, flags, &g->head);
    void* toDefault = ByteAt(d, g->defaultOffset);
    void* fromDefault = ByteAt(s, g->defaultOffset);
    // Entries are copied only when there are some and a copy is wanted; otherwise the chain is
    // shared and only the default component is copied or taken over.
    if (from->first != nullptr && copy) {
        CopyEntries(to, from, NodePartFlags(flags), g);
        AssignValueWithFlags(toDefault, fromDefault, NodePartFlags(flags), g->componentSort);
    } else {
        to->first = from->first;
        to->last = from->last;
        AssignValueWithFlags(toDefault, fromDefault, copy ? xAssignHeldCopyIfHeld : xAssignHeldTakeOver,
                             g->componentSort);
    }
    // Runs on both paths, so no entry whose component equals the default remains.
    RemoveDefaultEntries(to, g);
}

// New Own data whose contents are still to be copied from the source block.
struct xOwnCopyItem {
    void* copy;
    void* source;
    const xSortDescriptor* element;
};

// The Own data met inside data being copied is allocated at once but filled from this list rather than by
// recursion, so that Own chains of any length are copied in constant stack. A source block met again (a
// cycle of Own pointers) is referred to by its copy: the copy has the same shape and the copying ends.
struct OwnCopying {
    // Own blocks already allocated whose contents are still to be assigned.
    HeapStack<xOwnCopyItem> pending;
    // Source blocks met so far; their indexes match those in copies.
    xPointerList sources{};
    HeapStack<void*> copies;  // copies[i] is the copy of sources entry i
    ~OwnCopying() { FreePointerList(&sources); }
};
// Set while the outermost CopyOwnData runs, so that Own data met during its assignments is queued
// on the same record instead of copied by recursion.
OwnCopying* activeOwnCopying = nullptr;

void* CopyOfOwnData(OwnCopying& copying, void* source, const xSortDescriptor* ownSort)
{
    // A negative index means the block is new. Example: A refers to B and B to A; A' is made and
    // queued, filling A' meets B and queues B', filling B' meets A and gets A'.
    const std::int32_t known = FindPointer(&copying.sources, source);
    if (known >= 0) return copying.copies[static_cast<std::size_t>(known)];
    void* copy = AllocateOwnData(ownSort);
    AppendPointer(&copying.sources, source);
    copying.copies.Push(copy);
    copying.pending.Push({copy, source, DescriptorAs<xRefSortDescriptor>(SkipSyntypeLayers(ownSort))->elementSort});
    return copy;
}

void* CopyOwnData(void* source, const xSortDescriptor* ownSort)
{
    if (activeOwnCopying != nullptr) return CopyOfOwnData(*activeOwnCopying, source, ownSort);
    OwnCopying copying;
    activeOwnCopying = &copying;
    void* copy = CopyOfOwnData(copying, source, ownSort);
    // Items are taken last-in first-out; each assignment may queue more items, and the loop ends
    // when every reached block is filled.
    while (!copying.pending.IsEmpty()) {
        const xOwnCopyItem item = copying.pending.Pop();
        // The copy flag makes the Own pointers inside the data copied as well, so the whole
        // reachable structure is duplicated.
        AssignValueWithFlags(item.copy, item.source, xAssignHeldCopy, item.element);
    }
    // Reset before returning, so the next top-level copy starts a fresh record.
    activeOwnCopying = nullptr;
    return copy;
}

void AssignOwn(void* d, void* s, xAssignFlags flags, const xSortDescriptor* ownSort)
{
    auto* to = static_cast<xRefValue*>(d);
    auto* from = static_cast<xRefValue*>(s);
    // Only the plain copy bit copies Own data; copy-if-held does not, so every other assignment
    // moves it.
    if (*from != nullptr && (flags & xAssignCopy) != 0) {
        *to = CopyOwnData(*from, ownSort);
    } else {
        // Ownership moves: the source no longer refers to the data.
        *to = *from;
        *from = nullptr;
    }
}

// Dispatch goes by s0, the sort under the syntype layers, while the Charstring and Bit_String
// paths get the outer descriptor for their held test.
void CopyByKind(void* d, void* s, xAssignFlags flags, const xSortDescriptor* sort, const xSortDescriptor* s0)
{
    if (IsCharstringKind(s0->kind)) {
        AssignCharstring(d, s, flags, sort);
    } else if (IsBitStringKind(s0->kind)) {
        AssignBitString(d, s, flags, sort);
    } else if (IsListKind(s0->kind)) {
        AssignList(d, s, flags, DescriptorAs<xListSortDescriptor>(s0));
    } else {
        switch (s0->kind) {
        case xEnum: {
            const xSortDescriptor* component = DescriptorAs<xEnumDescriptor>(s0)->component;
            // An enumeration with a component sort assigns as that sort; one without is plain
            // bytes.
            if (component != nullptr)
                AssignValueWithFlags(d, s, flags, component);
            else
                CopyBytes(d, s, s0->size);
            break;
        }
        case xStruct:
            AssignStruct(d, s, flags, DescriptorAs<xStructDescriptor>(s0));
            break;
        case xUnion:
        case xChoice:
            AssignChoice(d, s, flags, DescriptorAs<xChoiceDescriptor>(s0));
            break;
        case xArray:
        case xCarray: {
            const xArrayDescriptor* a = DescriptorAs<xArrayDescriptor>(s0);
            AssignElements(d, s, a->count, 0, a->elementSort, flags);
            break;
        }
        case xLString:
            AssignLString(d, s, flags, DescriptorAs<xLStringDescriptor>(s0));
            break;
        case xGeneralArray:
            AssignGeneralArray(d, s, flags, DescriptorAs<xGeneralArrayDescriptor>(s0));
            break;
        case xOwn:
            AssignOwn(d, s, flags, s0);
            break;
        default:
            CopyBytes(d, s, s0->size);
            break;
        }
    }
}

void MarkAssigned(void* d, xAssignFlags flags, const xSortDescriptor* s0)
{
    // Only the Charstring, Bit_String, list and general array kinds keep a held mark; any other
    // kind is left unmarked. The stored held value 8 equals the mark-held bit.
    const bool held = (flags & xAssignMarkHeld) != 0;
    if (IsCharstringKind(s0->kind)) {
        char* text = *static_cast<char**>(d);
        // A null Charstring has no block and so no marker to set.
        if (text != nullptr) text[0] = held ? xHeldMarker : xTemporaryMarker;
    } else if (IsBitStringKind(s0->kind)) {
        static_cast<xBitStringValue*>(d)->isHeld = held ? 8 : 0;
    } else if (IsListKind(s0->kind)) {
        static_cast<xListValue*>(d)->isHeld = held ? 8 : 0;
    } else if (s0->kind == xGeneralArray) {
        static_cast<xGeneralArrayValue*>(d)->isHeld = held ? 8 : 0;
    }
}

}  // namespace

void* AssignValueWithFlags(void* destination, void* source, xAssignFlags flags, const xSortDescriptor* d)
{
    // A sort's own assign slot replaces the whole generic path, freeing and marking included.
    if (auto assignSlot = FindSortOp(d, &xSortOps::assign)) return assignSlot(destination, source, flags);
    const xSortDescriptor* s0 = SkipSyntypeLayers(d);
    // A base sort without the deep-assign flag owns no data, so a byte copy suffices and the flags
    // are ignored.
    if (!HasSortFlag(s0, xSortDeepAssign)) {
        CopyBytes(destination, source, s0->size);
        return destination;
    }
    // Assigning a location to itself only re-marks it.
    if (destination != source) {
        // The old value is freed before the copy overwrites the pointers to it; for a location
        // assigned to itself this is skipped, since it would free the source.
        if ((flags & xAssignFreeOld) != 0) FreeValue(destination, d);
        CopyByKind(destination, source, flags, d, s0);
    }
    MarkAssigned(destination, flags, s0);
    return destination;
}
