// Random values of any sort, drawn from the simulator's one pseudo-random source.
#include <cstring>

#include "runtime/host/host.h"
#include "runtime/host/random_source.h"
#include "runtime/values/powerset_bag.h"
#include "runtime/values/string_generator.h"
#include "runtime/values/value_ops.h"

namespace {

// Writing through memcpy stores a field of any width at any alignment.
template <typename T>
void Store(void* value, T v)
{
    std::memcpy(value, &v, sizeof v);
}

// The characters a random string of each kind may hold.
char RandomCharacter(xSortKind kind)
{
    // One draw per character, whatever the kind.
    const int r = DrawRandom();
    switch (kind) {
    case xPredefNumericString:
        return static_cast<char>('0' + r % 9);
    case xPredefPrintableString: {
        // x maps 0-25 to 'A'-'Z', 26-51 to 'a'-'z' and 52-61 to '0'-'9'. For example, x = 30 gives
        // 'e'.
        const int x = r % 62;
        if (x < 26) return static_cast<char>('A' + x);
        if (x < 52) return static_cast<char>('a' + (x - 26));
        return static_cast<char>('0' + (x - 52));
    }
    case xPredefVisibleString:
        // Visible characters end at '~' (126); 127 is a control character.
        return static_cast<char>(' ' + r % 95);
    default:
        return static_cast<char>(' ' + r % 96);
    }
}

void RandomCharstring(void* value, xSortKind kind)
{
    // The length is the draw modulo 10 plus one; a draw of 23 gives 4 characters.
    const int n = DrawRandom() % 10 + 1;
    // The block is two bytes longer than the text. Byte 0 holds xTemporaryMarker, the characters
    // run from index 1, and the last byte stays zero from AllocZeroed to end the text. For n = 4
    // that is 6 bytes: marker, four characters, zero.
    auto* text = static_cast<char*>(AllocZeroed(static_cast<std::size_t>(n) + 2));
    text[0] = xTemporaryMarker;
    for (int i = 1; i <= n; ++i)
        text[i] = RandomCharacter(kind);
    *static_cast<char**>(value) = text;
}

void RandomBytes(void* value, int length, int modulus)
{
    auto* bits = static_cast<xBitStringValue*>(value);
    // MakeRandomValue has zeroed the value beforehand, so no earlier data pointer is overwritten.
    bits->length = length;
    bits->data = static_cast<unsigned char*>(AllocZeroed(static_cast<std::size_t>(length)));
    for (int i = 0; i < length; ++i)
        bits->data[i] = static_cast<unsigned char>(DrawRandom() % modulus);
}

// A random element in a scratch cell, handed to add (which takes it over), then the cell is released.
template <typename Add>
void AddRandomElements(const xSortDescriptor* element, Add add)
{
    const int n = DrawRandom() % 5 + 1;
    // The cell is at least one byte, so an element sort of size zero still gets a cell to pass.
    void* scratch = AllocZeroed(static_cast<std::size_t>(element->size > 0 ? element->size : 1));
    for (int i = 1; i < n; ++i) {
        // MakeRandomValue zeroes a cell of nonzero size before filling it, so nothing of the
        // previous element carries into the next.
        MakeRandomValue(scratch, element);
        add(scratch);
    }
    // The one cell, reused for every element, is released once after the loop.
    FreeAndClear(scratch);
}

void RandomStruct(void* value, const xStructDescriptor* s)
{
    // Bit fields and Present flags stay zero: a bit field is reached only through its accessors.
    for (int i = 0; i < s->count; ++i) {
        const xStructComponent& c = s->components[i];
        // Each other component gets a random value at its offset.
        if (!IsBitField(c)) MakeRandomValue(ByteAt(value, c.offset), c.sort);
    }
}

void RandomChoice(void* value, const xChoiceDescriptor* c)
{
    // A choice with no alternatives keeps the zeroed value.
    if (c->count <= 0) return;
    // The tag is the draw modulo count. It is written at tagWidth, and only the alternative it
    // names is filled, at alternativeOffset.
    const int tag = DrawRandom() % c->count;
    SetTagValue(c->tagWidth, value, tag);
    MakeRandomValue(ByteAt(value, c->alternativeOffset), c->alternatives[tag].sort);
}

void RandomPowerSet(void* value, const xPowerSetDescriptor* p)
{
    for (int i = 0; i < p->cardinality; ++i) {
        // Each member is taken on the parity of its own draw. Member i is bit i % 32 of word i /
        // 32, so member 37 is bit 5 of word 1. Bits are only ever set, which relies on the value
        // being zeroed first.
        if (DrawRandom() % 2 == 1) static_cast<xPowerSetWord*>(value)[i / 32] |= xPowerSetWord{1} << (i % 32);
    }
}

void RandomArray(void* value, const xArrayDescriptor* a)
{
    for (int i = 0; i < a->count; ++i)
        MakeRandomValue(ByteAt(value, static_cast<std::ptrdiff_t>(i) * a->elementSort->size), a->elementSort);
}

void RandomList(void* value, const xSortDescriptor* s)
{
    const xSortDescriptor* element = DescriptorAs<xListSortDescriptor>(s)->elementSort;
    // Powersets and bags take their elements through AddListSetMember; the other list kinds append
    // them with AppendStringComponent.
    if (s->kind == xListPowerSet || s->kind == xBag)
        AddRandomElements(element, [&](void* e) { AddListSetMember(e, value, s); });
    else
        AddRandomElements(element, [&](void* e) { AppendStringComponent(value, e, s); });
}

bool RandomPredefined(void* value, const xSortDescriptor* s)
{
    switch (s->kind) {
    case xPredefInteger:
    case xPredefLongInt:
        // Both kinds are stored as 32 bits from the same shifted draw.
        Store<std::int32_t>(value, DrawRandom() - 16383);
        return true;
    case xPredefReal:
        // A real gets the same shifted integer draw, stored as a double.
        Store<double>(value, DrawRandom() - 16383);
        return true;
    case xPredefFloat:
        Store<float>(value, static_cast<float>(DrawRandom() - 16383));
        return true;
    case xPredefNatural:
    case xPredefUnsignedInt:
    case xPredefUnsignedLongInt:
        Store<std::int32_t>(value, DrawRandom());
        return true;
    case xPredefBoolean:
        Store<std::int32_t>(value, DrawRandom() % 2);
        return true;
    case xPredefBit:
        Store<unsigned char>(value, static_cast<unsigned char>(DrawRandom() % 2));
        return true;
    case xPredefCharacter:
    case xPredefOctet:
        Store<unsigned char>(value, static_cast<unsigned char>(DrawRandom() % 256));
        return true;
    case xPredefTime:
    case xPredefDuration: {
        // The nanoseconds part is a separate draw modulo one billion; the seconds come from a
        // further draw.
        const std::int32_t nanoseconds = DrawRandom() % 1000000000;
        Store<xTime>(value, MakeTime(DrawRandom(), nanoseconds));
        return true;
    }
    case xPredefShortInt:
        // The draw modulo 65536 is shifted down by 32768, so a draw of 40000 gives 7232.
        Store<std::int16_t>(value, static_cast<std::int16_t>(DrawRandom() % 65536 - 32768));
        return true;
    case xPredefUnsignedShortInt:
        Store<std::uint16_t>(value, static_cast<std::uint16_t>(DrawRandom() % 65536));
        return true;
    case xPredefBitString:
        // The length in bytes is the draw modulo 10 plus one, with each byte 0 or 1; a draw of 7
        // gives 8 bytes.
        RandomBytes(value, DrawRandom() % 10 + 1, 2);
        return true;
    case xPredefOctetString:
        // Octet strings always get an even length: a draw of 3 gives 2 * 3 + 2 = 8 bytes.
        RandomBytes(value, 2 * (DrawRandom() % 5) + 2, 256);
        return true;
    default:
        // Returning false sends the value on to RandomConstructed.
        if (!IsCharstringKind(s->kind)) return false;
        RandomCharstring(value, s->kind);
        return true;
    }
}

void RandomConstructed(void* value, const xSortDescriptor* s)
{
    if (IsListKind(s->kind)) {
        RandomList(value, s);
        return;
    }
    switch (s->kind) {
    case xStruct:
        RandomStruct(value, DescriptorAs<xStructDescriptor>(s));
        break;
    case xUnion:
    case xChoice:
        RandomChoice(value, DescriptorAs<xChoiceDescriptor>(s));
        break;
    // A UnionC has no tag. One alternative, picked by a draw, is written from the start of the
    // value.
    case xUnionC: {
        const xUnionCDescriptor* u = DescriptorAs<xUnionCDescriptor>(s);
        if (u->count > 0) MakeRandomValue(value, u->alternatives[DrawRandom() % u->count].sort);
        break;
    }
    case xPowerSet:
        RandomPowerSet(value, DescriptorAs<xPowerSetDescriptor>(s));
        break;
    case xArray:
    case xCarray:
        RandomArray(value, DescriptorAs<xArrayDescriptor>(s));
        break;
    case xGeneralArray: {
        const xGeneralArrayDescriptor* g = DescriptorAs<xGeneralArrayDescriptor>(s);
        // Only the default component gets a random value; the array gets no entries.
        MakeRandomValue(ByteAt(value, g->defaultOffset), g->componentSort);
        break;
    }
    // Other kinds keep the zeros that MakeRandomValue wrote.
    default:
        break;
    }
}

}  // namespace

void* MakeRandomValue(void* value, const xSortDescriptor* d)
{
    const xSortDescriptor* s = SkipSyntypeLayers(d);
    // Zeroing first gives defined values to every part that no case writes: bit fields, Present
    // flags, power set bits not drawn, and list and general array links.
    if (s->size > 0) std::memset(value, 0, static_cast<std::size_t>(s->size));
    // Predefined kinds are tried first. Only when none matches is the sort handled as constructed.
    if (!RandomPredefined(value, s)) RandomConstructed(value, s);
    return value;
}
