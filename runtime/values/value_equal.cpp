// Equality of values of any sort, releasing the temporary operands it is given.
#include <algorithm>
#include <cstring>

#include "runtime/host/heap_stack.h"
#include "runtime/host/host.h"
#include "runtime/values/own_data.h"
#include "runtime/values/value_hash.h"
#include "runtime/values/value_ops.h"

namespace {

int Equal(void* a, void* b, const xSortDescriptor* d, bool freeTemporaries);

// Two Own data blocks still to be compared, with the sort of their data.
struct xOwnPair {
    void* a;
    void* b;
    const xSortDescriptor* element;
};

// The pairs of Own data blocks already compared by one comparison, so that a cycle of Own pointers ends it:
// a pair met again is equal as far as the data around it says. Open addressing, at most half full.
class OwnPairSet {
public:
    OwnPairSet() = default;
    OwnPairSet(const OwnPairSet&) = delete;
    OwnPairSet& operator=(const OwnPairSet&) = delete;
    ~OwnPairSet() { FreeAndClear(slots_); }

    // False when the pair is in the set already.
    bool Insert(void* a, void* b)
    {
        if (2 * (count_ + 1) > capacity_) Grow();
        std::size_t i = Slot(a, b);
        for (; slots_[i].a != nullptr; i = (i + 1) & (capacity_ - 1)) {
            if (slots_[i].a == a && slots_[i].b == b) return false;
        }
        slots_[i] = {a, b};
        ++count_;
        return true;
    }

private:
    struct Pair {
        void* a;
        void* b;
    };
    std::size_t Slot(const void* a, const void* b) const
    {
        const auto key = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(a)) * 0x9E3779B97F4A7C15ull ^
                         static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(b));
        return static_cast<std::size_t>((key * 0xff51afd7ed558ccdull) >> 32) & (capacity_ - 1);
    }
    void Grow()
    {
        Pair* old = slots_;
        const std::size_t oldCapacity = capacity_;
        capacity_ = capacity_ == 0 ? 64 : 2 * capacity_;
        slots_ = static_cast<Pair*>(AllocZeroed(capacity_ * sizeof(Pair)));
        count_ = 0;
        for (std::size_t i = 0; i < oldCapacity; ++i) {
            if (old[i].a != nullptr) Insert(old[i].a, old[i].b);
        }
        FreeAndClear(old);
    }

    Pair* slots_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t count_ = 0;
};

// The Own data met inside the data being compared waits here instead of being compared by recursion, so
// that Own chains of any length are compared in constant stack. Inner comparisons of Own data free
// nothing, so the order of the comparisons does not matter: the result is that of all of them.
struct OwnComparison {
    HeapStack<xOwnPair> pending;
    OwnPairSet compared;
};
OwnComparison* activeOwnComparison = nullptr;

// A comparison whose answer is needed at once (the search for a member or an index) runs on its own,
// not deferred into the comparison around it.
int EqualAtOnce(void* a, void* b, const xSortDescriptor* d)
{
    OwnComparison* outer = activeOwnComparison;
    activeOwnComparison = nullptr;
    const int result = Equal(a, b, d, false);
    activeOwnComparison = outer;
    return result;
}

int SameBytes(const void* a, const void* b, std::int32_t size)
{
    return size <= 0 || std::memcmp(a, b, static_cast<std::size_t>(size)) == 0;
}

void FreeIfTemporary(void* value, const xSortDescriptor* d)
{
    if (!IsValueHeld(value, d)) FreeValue(value, d);
}

bool IsEmptyCharstring(const char* text) { return text == nullptr || text[0] == '\0' || text[1] == '\0'; }

int CharstringsEqual(const char* a, const char* b)
{
    if (IsEmptyCharstring(a) || IsEmptyCharstring(b)) return IsEmptyCharstring(a) && IsEmptyCharstring(b);
    return std::strcmp(a + 1, b + 1) == 0;
}

int BitStringsEqual(const xBitStringValue* a, const xBitStringValue* b)
{
    if (a->length != b->length) return 0;
    if (a->length <= 0 || a->data == b->data) return 1;
    if (a->data == nullptr || b->data == nullptr) return 0;
    return std::memcmp(a->data, b->data, static_cast<std::size_t>(a->length)) == 0;
}

// The bytes of a run of bit fields ending before component `end` (or at the end of the struct): from the
// end of the ordinary component before the run.
int BitFieldRunEqual(const void* a, const void* b, const xStructDescriptor* s, int runStart, std::int32_t end)
{
    std::int32_t start = 0;
    if (runStart > 0) {
        const xStructComponent& before = s->components[runStart - 1];
        start = before.offset + before.sort->size;
    }
    if (end <= start) return 1;
    return SameBytes(static_cast<const unsigned char*>(a) + start, static_cast<const unsigned char*>(b) + start,
                     end - start);
}

int StructsEqual(void* a, void* b, const xStructDescriptor* s, bool freeTemporaries)
{
    int result = 1;
    int runStart = -1;
    for (int i = 0; i < s->count; ++i) {
        const xStructComponent& c = s->components[i];
        if (IsBitField(c)) {
            if (runStart < 0) runStart = i;
            if (i == s->count - 1 && result) result = BitFieldRunEqual(a, b, s, runStart, s->head.size);
            continue;
        }
        if (runStart >= 0) {
            if (result) result = BitFieldRunEqual(a, b, s, runStart, c.offset);
            runStart = -1;
        }
        void* ca = ByteAt(a, c.offset);
        void* cb = ByteAt(b, c.offset);
        const bool presentA = IsComponentPresent(a, c);
        const bool presentB = IsComponentPresent(b, c);
        if (presentA && presentB && result) {
            result = Equal(ca, cb, c.sort, freeTemporaries);
            continue;
        }
        if (presentA != presentB) result = 0;
        // Components no longer compared still give up their temporaries.
        if (freeTemporaries && SortHasFlag(c.sort, xSortHasDynamicParts)) {
            if (presentA) FreeIfTemporary(ca, c.sort);
            if (presentB) FreeIfTemporary(cb, c.sort);
        }
    }
    return result;
}

const xSortDescriptor* AlternativeSort(const xChoiceDescriptor* c, int tag)
{
    return tag >= 0 && tag < c->count ? c->alternatives[tag].sort : nullptr;
}

int ChoicesEqual(void* a, void* b, const xChoiceDescriptor* c, bool freeTemporaries)
{
    const int tagA = GetTagValue(c->tagWidth, a);
    const int tagB = GetTagValue(c->tagWidth, b);
    const xSortDescriptor* sortA = AlternativeSort(c, tagA);
    if (tagA == tagB) {
        if (sortA == nullptr) return SameBytes(a, b, c->head.size);
        return Equal(ByteAt(a, c->alternativeOffset), ByteAt(b, c->alternativeOffset), sortA, freeTemporaries);
    }
    if (freeTemporaries) {
        const xSortDescriptor* sortB = AlternativeSort(c, tagB);
        if (sortA != nullptr && SortHasFlag(sortA, xSortHasDynamicParts))
            FreeIfTemporary(ByteAt(a, c->alternativeOffset), sortA);
        if (sortB != nullptr && SortHasFlag(sortB, xSortHasDynamicParts))
            FreeIfTemporary(ByteAt(b, c->alternativeOffset), sortB);
    }
    return 0;
}

int ArraysEqual(void* a, void* b, const xArrayDescriptor* arr, bool freeTemporaries)
{
    int result = 1;
    // Every pair is compared, also after a difference, so that all temporaries are released.
    for (int i = 0; i < arr->count; ++i) {
        const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(i) * arr->elementSort->size;
        if (!Equal(ByteAt(a, at), ByteAt(b, at), arr->elementSort, freeTemporaries)) result = 0;
    }
    return result;
}

// The entries of a general array under the hash codes of their indexes: each index of the other array is
// compared only with the few entries that may have it, so equality stays linear in the entries.
class EntryIndex {
public:
    EntryIndex(void* array, const xGeneralArrayDescriptor* g) : array_(array), g_(g)
    {
        for (auto* e = static_cast<xGeneralArrayValue*>(array)->first; e != nullptr; e = e->next)
            index_.Add(HashValue(ByteAt(e, g->keyOffset), g->indexSort), e);
    }
    // The component that index has in the array: its entry's (the first in list order), else the default.
    void* Component(void* index) const
    {
        void* entry = index_.Find(HashValue(index, g_->indexSort), [this, index](void* e) {
            return EqualAtOnce(ByteAt(e, g_->keyOffset), index, g_->indexSort) != 0;
        });
        return entry != nullptr ? ByteAt(entry, g_->valueOffset) : ByteAt(array_, g_->defaultOffset);
    }

private:
    void* array_;
    const xGeneralArrayDescriptor* g_;
    xValueIndex index_;
};

int GeneralArrayCovered(void* from, void* other, const xGeneralArrayDescriptor* g)
{
    const EntryIndex others(other, g);
    for (auto* e = static_cast<xGeneralArrayValue*>(from)->first; e != nullptr; e = e->next) {
        void* theirs = others.Component(ByteAt(e, g->keyOffset));
        if (!Equal(ByteAt(e, g->valueOffset), theirs, g->componentSort, false)) return 0;
    }
    return 1;
}

int GeneralArraysEqual(void* a, void* b, const xGeneralArrayDescriptor* g)
{
    // Inner comparisons keep every operand whole: a default freed by its first comparison would make
    // later comparisons against it wrong. The operands are released as wholes afterwards.
    return Equal(ByteAt(a, g->defaultOffset), ByteAt(b, g->defaultOffset), g->componentSort, false) &&
           GeneralArrayCovered(a, b, g) && GeneralArrayCovered(b, a, g);
}

void* ElementOf(xListNode* node, const xListSortDescriptor* l) { return ByteAt(node, l->elementOffset); }

int SequencesEqual(const xListValue* a, const xListValue* b, const xListSortDescriptor* l)
{
    if (a->length != b->length) return 0;
    xListNode* na = a->first;
    xListNode* nb = b->first;
    for (; na != nullptr && nb != nullptr; na = na->next, nb = nb->next) {
        if (!Equal(ElementOf(na, l), ElementOf(nb, l), l->elementSort, false)) return 0;
    }
    return na == nb;
}

// Each member of a is looked for among the members of b with its hash code (an index over b), so that the
// comparison is linear in the members, not in their pairs.
int MembersEqual(const xListValue* a, const xListValue* b, const xListSortDescriptor* l, bool countsMatter)
{
    if (a->length != b->length) return 0;
    xValueIndex members;
    for (xListNode* n = b->first; n != nullptr; n = n->next)
        members.Add(HashValue(ElementOf(n, l), l->elementSort), n);
    for (xListNode* n = a->first; n != nullptr; n = n->next) {
        void* element = ElementOf(n, l);
        auto* match = static_cast<xListNode*>(members.Find(HashValue(element, l->elementSort), [l, element](void* m) {
            return EqualAtOnce(ElementOf(static_cast<xListNode*>(m), l), element, l->elementSort) != 0;
        }));
        if (match == nullptr) return 0;
        if (countsMatter && reinterpret_cast<xBagNode*>(match)->count != reinterpret_cast<xBagNode*>(n)->count)
            return 0;
    }
    return 1;
}

int ListsEqual(void* a, void* b, const xListSortDescriptor* l)
{
    const auto* la = static_cast<const xListValue*>(a);
    const auto* lb = static_cast<const xListValue*>(b);
    switch (l->head.kind) {
    case xListPowerSet:
        return MembersEqual(la, lb, l, false);
    case xBag:
        return MembersEqual(la, lb, l, true);
    default:
        return SequencesEqual(la, lb, l);
    }
}

int LStringsEqual(void* a, void* b, const xLStringDescriptor* l)
{
    const std::int32_t length = static_cast<xLStringValue*>(a)->length;
    if (length != static_cast<xLStringValue*>(b)->length) return 0;
    const std::int32_t n = std::clamp(length, 0, l->maxLength);
    for (std::int32_t i = 0; i < n; ++i) {
        const std::ptrdiff_t at = l->elementOffset + static_cast<std::ptrdiff_t>(i) * l->elementSort->size;
        if (!Equal(ByteAt(a, at), ByteAt(b, at), l->elementSort, false)) return 0;
    }
    return 1;
}

// The operands compared as wholes release themselves afterwards when they are temporaries.
void FreeTemporaryOperands(void* a, void* b, const xSortDescriptor* d)
{
    FreeIfTemporary(a, d);
    FreeIfTemporary(b, d);
}

int OwnValuesEqual(void* a, void* b, const xRefSortDescriptor* o)
{
    void* da = *static_cast<xRefValue*>(a);
    void* db = *static_cast<xRefValue*>(b);
    if (da == nullptr || db == nullptr) return da == db;
    if (activeOwnComparison != nullptr) {
        // Counted as equal here; the comparison that is running answers for it.
        activeOwnComparison->pending.Push({da, db, o->elementSort});
        return 1;
    }
    OwnComparison comparison;
    activeOwnComparison = &comparison;
    int result = Equal(da, db, o->elementSort, false);
    // Without a cycle of Own pointers no pair comes twice, and there are no more pairs than Own blocks;
    // past that count pairs are remembered, and each is compared once.
    const std::size_t blocks = xOwnData.entryCount;
    std::size_t compared = 0;
    while (result != 0 && !comparison.pending.IsEmpty()) {
        const xOwnPair pair = comparison.pending.Pop();
        if (++compared > blocks && !comparison.compared.Insert(pair.a, pair.b)) continue;
        result = Equal(pair.a, pair.b, pair.element, false);
    }
    activeOwnComparison = nullptr;
    return result;
}

int DeepEqual(void* a, void* b, const xSortDescriptor* s, bool freeTemporaries)
{
    if (IsCharstringKind(s->kind)) {
        const int result = CharstringsEqual(*static_cast<char**>(a), *static_cast<char**>(b));
        if (freeTemporaries) FreeTemporaryOperands(a, b, s);
        return result;
    }
    if (IsBitStringKind(s->kind)) {
        const int result = BitStringsEqual(static_cast<xBitStringValue*>(a), static_cast<xBitStringValue*>(b));
        if (freeTemporaries) FreeTemporaryOperands(a, b, s);
        return result;
    }
    int result = 0;
    switch (s->kind) {
    case xEnum: {
        const xSortDescriptor* component = DescriptorAs<xEnumDescriptor>(s)->component;
        return component != nullptr ? Equal(a, b, component, freeTemporaries) : SameBytes(a, b, s->size);
    }
    case xStruct:
        return StructsEqual(a, b, DescriptorAs<xStructDescriptor>(s), freeTemporaries);
    case xUnion:
    case xChoice:
        return ChoicesEqual(a, b, DescriptorAs<xChoiceDescriptor>(s), freeTemporaries);
    case xArray:
    case xCarray:
        return ArraysEqual(a, b, DescriptorAs<xArrayDescriptor>(s), freeTemporaries);
    case xOwn:
        return OwnValuesEqual(a, b, DescriptorAs<xRefSortDescriptor>(s));
    case xGeneralArray:
        result = GeneralArraysEqual(a, b, DescriptorAs<xGeneralArrayDescriptor>(s));
        break;
    case xLString:
        result = LStringsEqual(a, b, DescriptorAs<xLStringDescriptor>(s));
        break;
    default:
        if (!IsListKind(s->kind)) return SameBytes(a, b, s->size);
        result = ListsEqual(a, b, DescriptorAs<xListSortDescriptor>(s));
        break;
    }
    if (freeTemporaries) FreeTemporaryOperands(a, b, s);
    return result;
}

int Equal(void* a, void* b, const xSortDescriptor* d, bool freeTemporaries)
{
    if (auto equalSlot = FindSortOp(d, &xSortOps::equal)) return equalSlot(a, b) != 0;
    const xSortDescriptor* s = SkipSyntypeLayers(d);
    if (!HasSortFlag(s, xSortDeepEqual)) return SameBytes(a, b, s->size);
    return DeepEqual(a, b, s, freeTemporaries);
}

}  // namespace

bool IsValueEqual(void* a, void* b, const xSortDescriptor* d) { return Equal(a, b, d, true); }

bool IsValueEqualKeeping(void* a, void* b, const xSortDescriptor* d) { return Equal(a, b, d, false); }
