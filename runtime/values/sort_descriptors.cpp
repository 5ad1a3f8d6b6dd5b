// Descriptor queries (held marks, pointer passing, tags) and the descriptors of the predefined sorts.
#include "runtime/values/sort_descriptors.h"

#include <cstring>

namespace {

// String, bit string and object identifier sorts carry this flag set. Every other predefined sort
// has 0.
constexpr std::uint32_t xFlagsDynamic = xSortHasDynamicParts | xSortDeepEqual | xSortDeepAssign;

constexpr xSortDescriptor Predefined(xSortKind kind, std::uint32_t flags, std::size_t size, const char* name)
{
    // The three null pointer members start empty, and the name is given as written.
    return xSortDescriptor{kind, flags, static_cast<std::int32_t>(size), nullptr, name, nullptr, nullptr};
}

}  // namespace

xSortDescriptor xIntegerDescriptor = Predefined(xPredefInteger, 0, sizeof(std::int32_t), "Integer");
xSortDescriptor xRealDescriptor = Predefined(xPredefReal, 0, sizeof(double), "Real");
xSortDescriptor xNaturalDescriptor = Predefined(xPredefNatural, 0, sizeof(std::int32_t), "Natural");
xSortDescriptor xBooleanDescriptor = Predefined(xPredefBoolean, 0, sizeof(std::int32_t), "Boolean");
xSortDescriptor xCharacterDescriptor = Predefined(xPredefCharacter, 0, 1, "Character");
xSortDescriptor xTimeDescriptor = Predefined(xPredefTime, 0, sizeof(xTime), "Time");
xSortDescriptor xDurationDescriptor = Predefined(xPredefDuration, 0, sizeof(xTime), "Duration");
xSortDescriptor xPIdDescriptor = Predefined(xPredefPId, 0, sizeof(xPId), "Pid");
xSortDescriptor xCharstringDescriptor =
    Predefined(xPredefCharstring, xFlagsDynamic, sizeof(xCharstringValue), "Charstring");
xSortDescriptor xBitDescriptor = Predefined(xPredefBit, 0, 1, "Bit");
xSortDescriptor xBitStringDescriptor =
    Predefined(xPredefBitString, xFlagsDynamic, sizeof(xBitStringValue), "Bit_string");
xSortDescriptor xOctetDescriptor = Predefined(xPredefOctet, 0, 1, "Octet");
xSortDescriptor xOctetStringDescriptor =
    Predefined(xPredefOctetString, xFlagsDynamic, sizeof(xBitStringValue), "Octet_string");
xSortDescriptor xIA5StringDescriptor =
    Predefined(xPredefIA5String, xFlagsDynamic, sizeof(xCharstringValue), "IA5String");
xSortDescriptor xNumericStringDescriptor =
    Predefined(xPredefNumericString, xFlagsDynamic, sizeof(xCharstringValue), "NumericString");
xSortDescriptor xPrintableStringDescriptor =
    Predefined(xPredefPrintableString, xFlagsDynamic, sizeof(xCharstringValue), "PrintableString");
xSortDescriptor xVisibleStringDescriptor =
    Predefined(xPredefVisibleString, xFlagsDynamic, sizeof(xCharstringValue), "VisibleString");
xSortDescriptor xNullDescriptor = Predefined(xPredefNull, 0, sizeof(std::int32_t), "NULL");
// Object identifiers are lists of Natural. Node size and element offset tell list code where each
// element sits inside an xObjectIdentifierNode.
xListSortDescriptor xObjectIdentifierDescriptor = {
    Predefined(xPredefObjectIdentifier, xFlagsDynamic | xSortNeedsInit, sizeof(xListValue), "Object_identifier"),
    &xNaturalDescriptor,
    sizeof(xObjectIdentifierNode),
    offsetof(xObjectIdentifierNode, element),
};

xSortDescriptor* const xPredefinedDescriptors[xPredefinedDescriptorCount] = {
    &xIntegerDescriptor,
    &xRealDescriptor,
    &xNaturalDescriptor,
    &xBooleanDescriptor,
    &xCharacterDescriptor,
    &xTimeDescriptor,
    &xDurationDescriptor,
    &xPIdDescriptor,
    &xCharstringDescriptor,
    &xBitDescriptor,
    &xBitStringDescriptor,
    &xOctetDescriptor,
    &xOctetStringDescriptor,
    &xIA5StringDescriptor,
    &xNumericStringDescriptor,
    &xPrintableStringDescriptor,
    &xVisibleStringDescriptor,
    &xNullDescriptor,
    &xObjectIdentifierDescriptor.head,
};

const xSortDescriptor* SkipSyntypeLayers(const xSortDescriptor* d)
{
    // A chain of syntype or inherits layers is followed down to the first other kind. Null passes
    // through unchanged.
    while (d != nullptr && (d->kind == xSyntype || d->kind == xInherits))
        d = DescriptorAs<xSyntypeDescriptor>(d)->component;
    return d;
}

bool IsCharstringKind(xSortKind kind)
{
    // The range test treats IA5String through VisibleString as consecutive kinds.
    return kind == xPredefCharstring || (kind >= xPredefIA5String && kind <= xPredefVisibleString);
}

bool IsBitStringKind(xSortKind kind) { return kind == xPredefBitString || kind == xPredefOctetString; }

bool IsListKind(xSortKind kind)
{
    return kind == xPredefObjectIdentifier || kind == xListPowerSet || kind == xBag || kind == xString;
}

namespace {

bool HasDynamicParts(const xSortDescriptor* d) { return SortHasFlag(d, xSortHasDynamicParts); }

bool IsStructHeld(const void* value, const xStructDescriptor* s)
{
    for (int i = 0; i < s->count; ++i) {
        const xStructComponent& c = s->components[i];
        // Only the first non-bit-field component with dynamic parts is examined, and its state
        // answers for the whole struct. A struct with none is held.
        if (!IsBitField(c) && HasDynamicParts(c.sort))
            return IsValueHeld(ByteAt(const_cast<void*>(value), c.offset), c.sort);
    }
    return true;
}

bool IsChoiceHeld(const void* value, const xChoiceDescriptor* c)
{
    const int tag = GetTagValue(c->tagWidth, value);
    // A tag outside the alternatives, or an alternative without dynamic parts, counts as held.
    if (tag < 0 || tag >= c->count) return true;
    const xSortDescriptor* alternative = c->alternatives[tag].sort;
    if (!HasDynamicParts(alternative)) return true;
    return IsValueHeld(ByteAt(const_cast<void*>(value), c->alternativeOffset), alternative);
}

bool IsLStringHeld(const void* value, const xLStringDescriptor* l)
{
    // A length of zero or less answers false before the elements are read.
    if (static_cast<const xLStringValue*>(value)->length <= 0) return false;
    return IsValueHeld(ByteAt(const_cast<void*>(value), l->elementOffset), l->elementSort);
}

}  // namespace

bool IsValueHeld(const void* value, const xSortDescriptor* d)
{
    d = SkipSyntypeLayers(d);
    if (IsCharstringKind(d->kind)) {
        const char* text = *static_cast<const xCharstringValue*>(value);
        // A null pointer is the empty string and counts as held. Otherwise, a first byte equal to
        // xTemporaryMarker marks a temporary.
        return text == nullptr || text[0] != xTemporaryMarker;
    }
    if (IsBitStringKind(d->kind)) return static_cast<const xBitStringValue*>(value)->isHeld != 0;
    if (IsListKind(d->kind)) return static_cast<const xListValue*>(value)->isHeld != 0;
    switch (d->kind) {
    case xGeneralArray:
        return static_cast<const xGeneralArrayValue*>(value)->isHeld != 0;
    case xStruct:
        return IsStructHeld(value, DescriptorAs<xStructDescriptor>(d));
    case xUnion:
    case xChoice:
        return IsChoiceHeld(value, DescriptorAs<xChoiceDescriptor>(d));
    case xLString:
        return IsLStringHeld(value, DescriptorAs<xLStringDescriptor>(d));
    case xArray:
    case xCarray: {
        const xArrayDescriptor* a = DescriptorAs<xArrayDescriptor>(d);
        // The element sort is tested at the array's own address, so the first element decides. An
        // array with no elements is held.
        return a->count <= 0 || IsValueHeld(value, a->elementSort);
    }
    default:
        // The remaining kinds carry no dynamic data and are always held.
        return true;
    }
}

bool IsPassedByPointer(const xSortDescriptor* d)
{
    d = SkipSyntypeLayers(d);
    // Only these kinds are handled through their address rather than by value: the string sorts,
    // Own, Oref and Ref.
    return IsCharstringKind(d->kind) || d->kind == xOwn || d->kind == xOref || d->kind == xRef;
}

int GetTagValue(int width, const void* address)
{
    // A width of 1 reads unsigned, a width of 2 reads signed 16-bit, and any other width reads 32
    // bits. memcpy avoids assuming the tag is aligned.
    if (width == 1) return *static_cast<const unsigned char*>(address);
    if (width == 2) {
        std::int16_t v;
        std::memcpy(&v, address, sizeof v);
        return v;
    }
    std::int32_t v;
    std::memcpy(&v, address, sizeof v);
    return v;
}

void SetTagValue(int width, void* address, int value)
{
    // The value is narrowed to the tag's width. For example, 300 stored with width 1 reads back as
    // 44.
    if (width == 1) {
        *static_cast<unsigned char*>(address) = static_cast<unsigned char>(value);
    } else if (width == 2) {
        const auto v = static_cast<std::int16_t>(value);
        std::memcpy(address, &v, sizeof v);
    } else {
        const auto v = static_cast<std::int32_t>(value);
        std::memcpy(address, &v, sizeof v);
    }
}
