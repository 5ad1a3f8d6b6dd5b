// The test sorts: one descriptor per kind, laid out over the fixture's value records.
#include "sort_fixture.h"

#include <cstddef>
#include <cstring>

#include "runtime/host/host.h"

namespace fixture {

namespace {

// The flag set given below to each sort whose values have dynamic parts; every such sort is also
// marked for deep equality and deep assignment.
constexpr std::uint32_t xDynamic = xSortHasDynamicParts | xSortDeepEqual | xSortDeepAssign;

// Builds the header common to all descriptors below. The size is narrowed to int32, ops stays null
// unless given (only the Counted sort passes one), and the last two pointers are always null.
constexpr xSortDescriptor Head(xSortKind kind, std::uint32_t flags, std::size_t size, const char* name,
                               const xSortOps* ops = nullptr)
{
    return xSortDescriptor{kind, flags, static_cast<std::int32_t>(size), ops, name, nullptr, nullptr};
}

// The literal counts given to fxColorSort (3) and fxSizeSort (2) must match these arrays. Color
// uses the enumerators red, green and blue as values, while Size uses plain 0 and 1.
constexpr xEnumLiteral colorLiterals[] = {{red, "red"}, {green, "green"}, {blue, "blue"}};
constexpr xEnumLiteral sizeLiterals[] = {{0, "small"}, {1, "large"}};

// Each option pair holds the offset of the component's presence flag in FxRecord and a default.
// Level passes 0 as the offset and points at levelDefault instead.
const xComponentOptions countOptions = {offsetof(FxRecord, countPresent), nullptr};
const xComponentOptions noteOptions = {offsetof(FxRecord, notePresent), nullptr};
// levelOptions keeps the address of this object, so the default must live as long as the sort.
const std::int32_t levelDefault = fxRecordLevelDefault;
const xComponentOptions levelOptions = {0, &levelDefault};

// The offsets follow FxRecord. The count of 4 given to fxRecordSort must match this array.
const xStructComponent recordComponents[] = {
    {&xCharstringDescriptor, "name", offsetof(FxRecord, name), nullptr},
    {&xIntegerDescriptor, "count", offsetof(FxRecord, count), &countOptions},
    {&xCharstringDescriptor, "note", offsetof(FxRecord, note), &noteOptions},
    {&xIntegerDescriptor, "level", offsetof(FxRecord, level), &levelOptions},
};

// The low accessors use the three lowest bits of one byte, and the high accessors use the bits
// above them. With bits 181 (10110101), low is 5 and high is 22. SetLowBits(v, 2) gives (181 & ~7)
// | 2 = 178 and leaves high as it is. SetHighBits keeps only five bits: setting 40 stores 8 << 3.
int GetLowBits(const void* value) { return static_cast<const FxBits*>(value)->bits & 0x07; }
void SetLowBits(void* value, int bits)
{
    auto* v = static_cast<FxBits*>(value);
    v->bits = static_cast<unsigned char>((v->bits & ~0x07) | (bits & 0x07));
}
int GetHighBits(const void* value) { return static_cast<const FxBits*>(value)->bits >> 3; }
void SetHighBits(void* value, int bits)
{
    auto* v = static_cast<FxBits*>(value);
    v->bits = static_cast<unsigned char>((v->bits & 0x07) | ((bits & 0x1F) << 3));
}
const xBitFieldAccess lowBits = {GetLowBits, SetLowBits};
const xBitFieldAccess highBits = {GetHighBits, SetHighBits};

// Low and high share a byte, so they carry xBitFieldOffset in place of an offset, together with
// their accessor pair.
const xStructComponent bitsComponents[] = {
    {&xIntegerDescriptor, "first", offsetof(FxBits, first), nullptr},
    {&xIntegerDescriptor, "low", xBitFieldOffset, &lowBits},
    {&xIntegerDescriptor, "high", xBitFieldOffset, &highBits},
    {&xIntegerDescriptor, "last", offsetof(FxBits, last), nullptr},
};

// Both fxUnionSort and fxChoiceSort use this table: alternative 0 is number and alternative 1 is
// text.
const xChoiceAlternative alternatives[] = {
    {&xIntegerDescriptor, "number"},
    {&xCharstringDescriptor, "text"},
};

// Next is of sort Own_link, and that sort refers back to Link. A link therefore owns the following
// link, so the sort is recursive through the two descriptors.
const xStructComponent linkComponents[] = {
    {&fxOwnLinkSort.head, "next", offsetof(FxLink, next), nullptr},
    {&xIntegerDescriptor, "payload", offsetof(FxLink, payload), nullptr},
    {&xCharstringDescriptor, "label", offsetof(FxLink, label), nullptr},
};

// Free is the only operation of the Counted sort. Tests read fxCountedFrees to see how often a
// Counted value was freed.
void CountFree(void*) { ++fxCountedFrees; }
const xSortOps countedOps = {nullptr, nullptr, CountFree, nullptr, nullptr};

// Allocates length + 2 bytes: the marker byte, then the text, then a terminator left by the zeroed
// allocation. For "ab" that is marker, 'a', 'b', 0. The value points at the marker.
xCharstringValue MarkedText(char marker, const char* text)
{
    const std::size_t length = std::strlen(text);
    auto* block = static_cast<char*>(AllocZeroed(length + 2));
    block[0] = marker;
    std::memcpy(block + 1, text, length);
    return block;
}

}  // namespace

int fxCountedFrees = 0;

// A Color value is four bytes wide and a Size value is one byte wide.
const xEnumDescriptor fxColorSort = {Head(xEnum, 0, sizeof(std::int32_t), "Color"), nullptr, 3, colorLiterals};
const xEnumDescriptor fxSizeSort = {Head(xEnum, 0, 1, "Size"), nullptr, 2, sizeLiterals};

// Record is also marked as needing initialisation. Bits is marked only for deep equality, since it
// has no dynamic parts.
const xStructDescriptor fxRecordSort = {Head(xStruct, xDynamic | xSortNeedsInit, sizeof(FxRecord), "Record"),
                                        recordComponents, 4};
const xStructDescriptor fxBitsSort = {Head(xStruct, xSortDeepEqual, sizeof(FxBits), "Bits"), bitsComponents, 4};

// Union and Choice share the alternatives and use Size as the sort of their tag, which is stored
// at the given offset in each value.
const xChoiceDescriptor fxUnionSort = {Head(xUnion, xDynamic, sizeof(FxUnion), "Union"),
                                       alternatives,
                                       2,
                                       offsetof(FxUnion, alternative),
                                       1,
                                       &fxSizeSort.head};
const xChoiceDescriptor fxChoiceSort = {Head(xChoice, xDynamic, sizeof(FxChoice), "Choice"),
                                        alternatives,
                                        2,
                                        offsetof(FxChoice, alternative),
                                        4,
                                        &fxSizeSort.head};

const xPowerSetDescriptor fxPowerSetSort = {Head(xPowerSet, 0, sizeof(FxPowerSet), "Small_set"), &xIntegerDescriptor,
                                            40, 0};
// Each list sort holds an xListValue. The node size and the offset of the element within a node
// describe the nodes of its list. The three list sorts differ in kind and in element sort.
const xListSortDescriptor fxIntegerSetSort = {Head(xListPowerSet, xDynamic | xSortNeedsInit, sizeof(xListValue),
                                                   "Integer_set"),
                                              &xIntegerDescriptor, sizeof(FxIntegerNode),
                                              offsetof(FxIntegerNode, element)};
const xListSortDescriptor fxTextBagSort = {Head(xBag, xDynamic | xSortNeedsInit, sizeof(xListValue), "Text_bag"),
                                           &xCharstringDescriptor, sizeof(FxTextBagNode),
                                           offsetof(FxTextBagNode, element)};
const xListSortDescriptor fxTextStringSort = {Head(xString, xDynamic | xSortNeedsInit, sizeof(xListValue),
                                                   "Text_string"),
                                              &xCharstringDescriptor, sizeof(FxTextNode),
                                              offsetof(FxTextNode, element)};
const xLStringDescriptor fxTextLStringSort = {Head(xLString, xDynamic, sizeof(FxLString), "Text_lstring"),
                                              &xCharstringDescriptor, 2, offsetof(FxLString, elements)};

const xPowerSetDescriptor fxOffsetPowerSetSort = {Head(xPowerSet, 0, sizeof(FxOffsetPowerSet), "Offset_set"),
                                                  &xIntegerDescriptor, 10, -5};
const xListSortDescriptor fxIntegerStringSort = {Head(xString, xDynamic | xSortNeedsInit, sizeof(xListValue),
                                                      "Integer_string"),
                                                 &xIntegerDescriptor, sizeof(FxIntegerNode),
                                                 offsetof(FxIntegerNode, element)};
const xLStringDescriptor fxIntegerLStringSort = {Head(xLString, 0, sizeof(FxIntegerLString), "Integer_lstring"),
                                                 &xIntegerDescriptor, 4, offsetof(FxIntegerLString, elements)};

// Integer_array carries no flags, while Text_array is dynamic because its elements are
// charstrings.
const xArrayDescriptor fxIntegerArraySort = {Head(xArray, 0, sizeof(FxIntegerArray), "Integer_array"),
                                             &xIntegerDescriptor, 10, &xIntegerDescriptor, 1};
const xArrayDescriptor fxTextArraySort = {Head(xArray, xDynamic, sizeof(FxTextArray), "Text_array"),
                                          &xCharstringDescriptor, 3, &xIntegerDescriptor, 0};
// A map from integer keys to charstring values. The entry size, the key and value offsets, and the
// offset of the default value in FxGeneralArray describe how it is laid out.
const xGeneralArrayDescriptor fxGeneralArraySort = {Head(xGeneralArray, xDynamic | xSortNeedsInit,
                                                         sizeof(FxGeneralArray), "Text_map"),
                                                    &xIntegerDescriptor,
                                                    &xCharstringDescriptor,
                                                    sizeof(FxTextEntry),
                                                    offsetof(FxTextEntry, key),
                                                    offsetof(FxTextEntry, value),
                                                    offsetof(FxGeneralArray, defaultValue)};

// Own sorts are dynamic, while Ref_integer carries no flags.
const xRefSortDescriptor fxOwnTextSort = {Head(xOwn, xDynamic, sizeof(xRefValue), "Own_text"), &xCharstringDescriptor};
const xRefSortDescriptor fxOwnLinkSort = {Head(xOwn, xDynamic, sizeof(xRefValue), "Own_link"), &fxLinkSort.head};
const xStructDescriptor fxLinkSort = {Head(xStruct, xDynamic, sizeof(FxLink), "Link"), linkComponents, 3};
const xRefSortDescriptor fxRefIntegerSort = {Head(xRef, 0, sizeof(xRefValue), "Ref_integer"), &xIntegerDescriptor};

// The flags of each syntype match those of its parent sort: Small_int has none, while Short_text
// and Counted_syntype are dynamic.
const xSyntypeDescriptor fxSmallIntSort = {Head(xSyntype, 0, sizeof(std::int32_t), "Small_int"), &xIntegerDescriptor};
const xSyntypeDescriptor fxShortTextSort = {Head(xSyntype, xDynamic, sizeof(xCharstringValue), "Short_text"),
                                            &xCharstringDescriptor};
const xSortDescriptor fxCountedFreeSort = Head(xUserdef, xDynamic, sizeof(std::int32_t), "Counted", &countedOps);
const xSyntypeDescriptor fxCountedFreeSyntype = {Head(xSyntype, xDynamic, sizeof(std::int32_t), "Counted_syntype"),
                                                 &fxCountedFreeSort};

// HeldText and TemporaryText differ only in the marker byte. TextOf skips that byte and gives ""
// for a null value.
xCharstringValue HeldText(const char* text) { return MarkedText(xHeldMarker, text); }
xCharstringValue TemporaryText(const char* text) { return MarkedText(xTemporaryMarker, text); }

std::string TextOf(xCharstringValue value) { return value == nullptr ? std::string() : std::string(value + 1); }

}  // namespace fixture
