// Hash codes of values by sort kind, following the rules of value equality, and the index over them.
#include "runtime/values/value_hash.h"

#include <algorithm>
#include <cstring>

#include "runtime/host/host.h"

namespace {

constexpr std::uint64_t kSeed = 0xcbf29ce484222325ull;
constexpr std::uint64_t kPrime = 0x100000001b3ull;

std::uint64_t Mix(std::uint64_t hash, std::uint64_t part) { return (hash ^ part) * kPrime + (hash >> 29); }

std::uint64_t HashBytes(std::uint64_t hash, const void* bytes, std::int32_t size)
{
    const auto* p = static_cast<const unsigned char*>(bytes);
    for (std::int32_t i = 0; p != nullptr && i < size; ++i)
        hash = (hash ^ p[i]) * kPrime;
    return hash;
}

std::uint64_t Hash(const void* value, const xSortDescriptor* d);

// Equal Charstrings: both empty (null or only the marker), or the same characters after the marker.
std::uint64_t HashCharstring(const char* text)
{
    if (text == nullptr || text[0] == '\0') return kSeed;
    return HashBytes(kSeed, text + 1, static_cast<std::int32_t>(std::strlen(text + 1)));
}

// Equal bit strings have the same length and, when it is positive and both have data, the same bytes.
std::uint64_t HashBitString(const xBitStringValue* bits)
{
    const std::uint64_t hash = Mix(kSeed, static_cast<std::uint32_t>(bits->length));
    return bits->length > 0 && bits->data != nullptr ? HashBytes(hash, bits->data, bits->length) : hash;
}

// The ordinary components by their presence and present values; bit fields add nothing.
std::uint64_t HashStruct(const void* value, const xStructDescriptor* s)
{
    std::uint64_t hash = kSeed;
    for (int i = 0; i < s->count; ++i) {
        const xStructComponent& c = s->components[i];
        if (IsBitField(c)) continue;
        const bool present = IsComponentPresent(value, c);
        hash = Mix(hash, present ? Hash(ByteAt(const_cast<void*>(value), c.offset), c.sort) : 0);
    }
    return hash;
}

std::uint64_t HashChoice(const void* value, const xChoiceDescriptor* c)
{
    const int tag = GetTagValue(c->tagWidth, value);
    if (tag < 0 || tag >= c->count) return HashBytes(kSeed, value, c->head.size);
    return Mix(static_cast<std::uint32_t>(tag),
               Hash(ByteAt(const_cast<void*>(value), c->alternativeOffset), c->alternatives[tag].sort));
}

std::uint64_t HashElements(const void* value, std::int32_t count, std::ptrdiff_t start, const xSortDescriptor* element)
{
    std::uint64_t hash = Mix(kSeed, static_cast<std::uint32_t>(count));
    for (std::int32_t i = 0; i < count; ++i)
        hash = Mix(hash, Hash(ByteAt(const_cast<void*>(value), start + std::ptrdiff_t{i} * element->size), element));
    return hash;
}

// Sequences in order; sets and bags whatever the order of their members (counts are left out).
std::uint64_t HashList(const void* value, const xListSortDescriptor* l)
{
    const auto* list = static_cast<const xListValue*>(value);
    const bool ordered = l->head.kind != xListPowerSet && l->head.kind != xBag;
    std::uint64_t hash = Mix(kSeed, static_cast<std::uint32_t>(list->length));
    std::uint64_t members = 0;
    for (xListNode* n = list->first; n != nullptr; n = n->next) {
        const std::uint64_t element = Hash(ByteAt(n, l->elementOffset), l->elementSort);
        if (ordered)
            hash = Mix(hash, element);
        else
            members += element * kPrime;
    }
    return ordered ? hash : Mix(hash, members);
}

std::uint64_t HashDeep(const void* value, const xSortDescriptor* s)
{
    if (IsCharstringKind(s->kind)) return HashCharstring(*static_cast<const char* const*>(value));
    if (IsBitStringKind(s->kind)) return HashBitString(static_cast<const xBitStringValue*>(value));
    if (IsListKind(s->kind)) return HashList(value, DescriptorAs<xListSortDescriptor>(s));
    switch (s->kind) {
    case xEnum: {
        const xSortDescriptor* component = DescriptorAs<xEnumDescriptor>(s)->component;
        return component != nullptr ? Hash(value, component) : HashBytes(kSeed, value, s->size);
    }
    case xStruct:
        return HashStruct(value, DescriptorAs<xStructDescriptor>(s));
    case xUnion:
    case xChoice:
        return HashChoice(value, DescriptorAs<xChoiceDescriptor>(s));
    case xArray:
    case xCarray: {
        const xArrayDescriptor* a = DescriptorAs<xArrayDescriptor>(s);
        return HashElements(value, a->count, 0, a->elementSort);
    }
    case xLString: {
        const xLStringDescriptor* l = DescriptorAs<xLStringDescriptor>(s);
        const std::int32_t length = static_cast<const xLStringValue*>(value)->length;
        return Mix(static_cast<std::uint32_t>(length),
                   HashElements(value, std::clamp(length, 0, l->maxLength), l->elementOffset, l->elementSort));
    }
    case xGeneralArray: {
        // Equal general arrays have equal defaults; their entries may differ in order and in entries that
        // repeat the default.
        const xGeneralArrayDescriptor* g = DescriptorAs<xGeneralArrayDescriptor>(s);
        return Hash(ByteAt(const_cast<void*>(value), g->defaultOffset), g->componentSort);
    }
    case xOwn:
        // Own data may be long chains or cycles: it is left to the comparison.
        return kSeed;
    default:
        return HashBytes(kSeed, value, s->size);
    }
}

std::uint64_t Hash(const void* value, const xSortDescriptor* d)
{
    if (FindSortOp(d, &xSortOps::equal) != nullptr) return kSeed;
    const xSortDescriptor* s = SkipSyntypeLayers(d);
    if (!HasSortFlag(s, xSortDeepEqual)) return HashBytes(kSeed, value, s->size);
    return HashDeep(value, s);
}

}  // namespace

std::uint64_t HashValue(const void* value, const xSortDescriptor* d) { return Hash(value, d); }

xValueIndex::~xValueIndex() { FreeAndClear(slots_); }

std::size_t xValueIndex::SlotOf(std::uint64_t hash) const
{
    return static_cast<std::size_t>((hash * 0x9E3779B97F4A7C15ull) >> 32) & (capacity_ - 1);
}

void xValueIndex::Add(std::uint64_t hash, void* item)
{
    if (2 * (count_ + 1) > capacity_) Grow();
    std::size_t i = SlotOf(hash);
    while (slots_[i].item != nullptr)
        i = (i + 1) & (capacity_ - 1);
    slots_[i] = {hash, item};
    ++count_;
}

void xValueIndex::Grow()
{
    Slot* old = slots_;
    const std::size_t oldCapacity = capacity_;
    capacity_ = capacity_ == 0 ? 64 : 2 * capacity_;
    slots_ = static_cast<Slot*>(AllocZeroed(capacity_ * sizeof(Slot)));
    count_ = 0;
    for (std::size_t i = 0; i < oldCapacity; ++i) {
        if (old[i].item != nullptr) Add(old[i].hash, old[i].item);
    }
    FreeAndClear(old);
}
