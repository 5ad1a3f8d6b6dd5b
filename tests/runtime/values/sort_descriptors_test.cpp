// Sort descriptors: the predefined table, held and temporary detection, tag widths, syntype slots.
#include "runtime/values/sort_descriptors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "runtime/host/host.h"
#include "runtime/values/value_ops.h"
#include "sort_fixture.h"
#include "value_test_base.h"

using namespace fixture;

namespace {

// One expected row of the predefined descriptor table. flags is compared as a plain number.
struct PredefinedCase {
    const char* name;
    xSortKind kind;
    std::uint32_t flags;
    std::size_t size;
};

TEST(PredefinedDescriptors, TableHoldsEveryPredefinedSortInKindOrder)
{
    // The rows follow kind order. Sorts whose value owns storage (the character strings,
    // Bit_string and Octet_string) have flags 7, Object_identifier has 15, and the rest have 0.
    const PredefinedCase expected[] = {
        {"Integer", xPredefInteger, 0, 4},
        {"Real", xPredefReal, 0, 8},
        {"Natural", xPredefNatural, 0, 4},
        {"Boolean", xPredefBoolean, 0, 4},
        {"Character", xPredefCharacter, 0, 1},
        {"Time", xPredefTime, 0, sizeof(xTime)},
        {"Duration", xPredefDuration, 0, sizeof(xTime)},
        {"Pid", xPredefPId, 0, sizeof(xPId)},
        {"Charstring", xPredefCharstring, 7, sizeof(char*)},
        {"Bit", xPredefBit, 0, 1},
        {"Bit_string", xPredefBitString, 7, sizeof(xBitStringValue)},
        {"Octet", xPredefOctet, 0, 1},
        {"Octet_string", xPredefOctetString, 7, sizeof(xBitStringValue)},
        {"IA5String", xPredefIA5String, 7, sizeof(char*)},
        {"NumericString", xPredefNumericString, 7, sizeof(char*)},
        {"PrintableString", xPredefPrintableString, 7, sizeof(char*)},
        {"VisibleString", xPredefVisibleString, 7, sizeof(char*)},
        {"NULL", xPredefNull, 0, 4},
        {"Object_identifier", xPredefObjectIdentifier, 15, sizeof(xListValue)},
    };
    // ASSERT_EQ stops the test before the loop can index past expected if the table and the count
    // disagree.
    ASSERT_EQ(std::size(expected), static_cast<std::size_t>(xPredefinedDescriptorCount));
    for (int i = 0; i < xPredefinedDescriptorCount; ++i) {
        const xSortDescriptor* d = xPredefinedDescriptors[i];
        SCOPED_TRACE(expected[i].name);
        EXPECT_STREQ(d->name, expected[i].name);
        EXPECT_EQ(d->kind, expected[i].kind);
        // The i-th entry has kind 128+i: Integer is 128 and Object_identifier, the 19th, is 146.
        EXPECT_EQ(d->kind, 128 + i);
        EXPECT_EQ(d->flags, expected[i].flags);
        EXPECT_EQ(d->size, static_cast<std::int32_t>(expected[i].size));
        // None of the predefined descriptors carries an ops table.
        EXPECT_EQ(d->ops, nullptr);
    }
    // Object_identifier is a list of Natural. nodeSize and elementOffset must match the
    // xObjectIdentifierNode layout so that list code can find each element.
    EXPECT_EQ(xObjectIdentifierDescriptor.elementSort, &xNaturalDescriptor);
    EXPECT_EQ(xObjectIdentifierDescriptor.nodeSize, static_cast<std::int32_t>(sizeof(xObjectIdentifierNode)));
    EXPECT_EQ(xObjectIdentifierDescriptor.elementOffset,
              static_cast<std::int32_t>(offsetof(xObjectIdentifierNode, element)));
}

// One labelled check. held wraps an IsValueHeld call in a lambda so that one table can mix values
// of different C types.
struct HeldCase {
    const char* what;
    std::function<int()> held;
    int expected;
};

class HeldDetection : public ValueTest {};

TEST_F(HeldDetection, ReadsTheMarkOfEachKind)
{
    xCharstringValue nullText = nullptr;
    xCharstringValue heldText = HeldText("abc");
    xCharstringValue tempText = TemporaryText("abc");
    FxRecord flat{};
    FxRecord tempFirst{};
    tempFirst.name = TemporaryText("n");
    tempFirst.note = HeldText("x");
    FxRecord heldFirst{};
    heldFirst.name = HeldText("n");
    heldFirst.note = TemporaryText("x");
    FxLString emptyL{};
    FxLString tempL{1, {TemporaryText("e"), nullptr}};
    FxLString heldL{1, {HeldText("e"), nullptr}};
    xBitStringValue heldBits{0, 8, nullptr};
    xBitStringValue tempBits{0, 0, nullptr};
    xListValue tempList{nullptr, nullptr, 0, 0};
    FxGeneralArray heldMap{nullptr, nullptr, 1, nullptr};
    FxUnion unionText{1, {}};
    unionText.alternative.text = TemporaryText("u");
    FxUnion unionNumber{0, {}};
    FxTextArray array{{TemporaryText("a"), nullptr, nullptr}};
    xRefValue own = nullptr;

    // A null Charstring and a null Own count as held. A struct is judged by its first string
    // component and counts as held when it has none. An empty LString counts as not held. A union
    // is judged by its active alternative, so the Integer alternative counts as held. An array is
    // judged by its first element.
    const HeldCase cases[] = {
        {"null Charstring", [&] { return IsValueHeld(&nullText, &xCharstringDescriptor); }, 1},
        {"V Charstring", [&] { return IsValueHeld(&heldText, &xCharstringDescriptor); }, 1},
        {"T Charstring", [&] { return IsValueHeld(&tempText, &xCharstringDescriptor); }, 0},
        {"T through a syntype", [&] { return IsValueHeld(&tempText, &fxShortTextSort.head); }, 0},
        {"struct without strings set", [&] { return IsValueHeld(&flat, &fxRecordSort.head); }, 1},
        {"struct, first dynamic T", [&] { return IsValueHeld(&tempFirst, &fxRecordSort.head); }, 0},
        {"struct, first dynamic V", [&] { return IsValueHeld(&heldFirst, &fxRecordSort.head); }, 1},
        {"struct without dynamic parts", [&] { return IsValueHeld(&flat, &fxBitsSort.head); }, 1},
        {"empty LString", [&] { return IsValueHeld(&emptyL, &fxTextLStringSort.head); }, 0},
        {"LString, first T", [&] { return IsValueHeld(&tempL, &fxTextLStringSort.head); }, 0},
        {"LString, first V", [&] { return IsValueHeld(&heldL, &fxTextLStringSort.head); }, 1},
        {"Bit_string held word", [&] { return IsValueHeld(&heldBits, &xBitStringDescriptor); }, 1},
        {"Octet_string temporary", [&] { return IsValueHeld(&tempBits, &xOctetStringDescriptor); }, 0},
        {"list temporary", [&] { return IsValueHeld(&tempList, &fxTextStringSort.head); }, 0},
        {"general array held", [&] { return IsValueHeld(&heldMap, &fxGeneralArraySort.head); }, 1},
        {"union on a T string", [&] { return IsValueHeld(&unionText, &fxUnionSort.head); }, 0},
        {"union on an Integer", [&] { return IsValueHeld(&unionNumber, &fxUnionSort.head); }, 1},
        {"array, first element T", [&] { return IsValueHeld(&array, &fxTextArraySort.head); }, 0},
        {"Own", [&] { return IsValueHeld(&own, &fxOwnTextSort.head); }, 1},
    };
    for (const HeldCase& c : cases)
        EXPECT_EQ(c.held(), c.expected) << c.what;

    // Frees every text made above. The null text, flat, emptyL and the unused array slots own
    // nothing.
    for (char* text : {heldText, tempText, tempFirst.name, tempFirst.note, heldFirst.name, heldFirst.note,
                       tempL.elements[0], heldL.elements[0], unionText.alternative.text, array.elements[0]})
        FreeAndClear(text);
}

// Only a value that is a single pointer is passed by pointer: Charstring and its syntypes, Own and
// Ref are, while Integer, the Bit_string struct and records are not.
TEST(PassedByPointer, OnlySortsWhoseValueIsOnePointer)
{
    EXPECT_TRUE(IsPassedByPointer(&xCharstringDescriptor));
    EXPECT_TRUE(IsPassedByPointer(&xVisibleStringDescriptor));
    EXPECT_TRUE(IsPassedByPointer(&fxShortTextSort.head));
    EXPECT_TRUE(IsPassedByPointer(&fxOwnTextSort.head));
    EXPECT_TRUE(IsPassedByPointer(&fxRefIntegerSort.head));
    EXPECT_FALSE(IsPassedByPointer(&xIntegerDescriptor));
    EXPECT_FALSE(IsPassedByPointer(&xBitStringDescriptor));
    EXPECT_FALSE(IsPassedByPointer(&fxRecordSort.head));
    // A sort inheriting one of each, through a syntype: judged by the sort at the end of the chain.
    const xSyntypeDescriptor inheritsText = {{xInherits, fxShortTextSort.head.flags, fxShortTextSort.head.size, nullptr,
                                              "Text_kind", nullptr, nullptr},
                                             &fxShortTextSort.head};
    // The descriptor copies the parent's flags and size. Its last field is the parent that
    // IsPassedByPointer follows.
    const xSyntypeDescriptor inheritsRecord = {{xInherits, fxRecordSort.head.flags, fxRecordSort.head.size, nullptr,
                                                "Record_kind", nullptr, nullptr},
                                               &fxRecordSort.head};
    EXPECT_TRUE(IsPassedByPointer(&inheritsText.head));
    EXPECT_FALSE(IsPassedByPointer(&inheritsRecord.head));
}

// One tag case: the width in bytes, the stored bytes with the low byte first (0x1234 is stored as
// 0x34, 0x12), and the value they hold.
struct TagCase {
    int width;
    unsigned char bytes[4];
    int value;
};

TEST(TagValues, WidthDecidesSignAndSize)
{
    // Width 1 reads unsigned, so 200 stays 200. Widths 2 and 4 read signed, so FF FF is -1 and FE
    // FF FF FF is -2. Bytes past the width are ignored. Width 3 reads four bytes.
    const TagCase cases[] = {
        {1, {200, 0xFF, 0xFF, 0xFF}, 200},
        {2, {0xFF, 0xFF, 0x12, 0x34}, -1},
        {2, {0x34, 0x12, 0, 0}, 0x1234},
        {4, {0xFE, 0xFF, 0xFF, 0xFF}, -2},
        {3, {7, 0, 0, 0}, 7},
    };
    for (const TagCase& c : cases) {
        EXPECT_EQ(GetTagValue(c.width, c.bytes), c.value) << "width " << c.width;
        // Filling with 0xAA makes any write past the tag's width show up.
        unsigned char stored[4] = {0xAA, 0xAA, 0xAA, 0xAA};
        SetTagValue(c.width, stored, c.value);
        // Width 3 is written as four bytes, like width 4.
        const int written = c.width == 1 ? 1 : c.width == 2 ? 2 : 4;
        EXPECT_EQ(std::memcmp(stored, c.bytes, static_cast<std::size_t>(written)), 0) << "width " << c.width;
        if (written < 4) {
            EXPECT_EQ(stored[written], 0xAA) << "a tag never writes past its width";
        }
    }
}

TEST(SyntypeLayers, FollowComponentsToTheParent)
{
    // Tiny is a syntype of fxSmallIntSort, which SkipSyntypeLayers follows on down to Integer. A
    // sort that is not a syntype comes back as itself.
    const xSyntypeDescriptor ofSyntype = {{xSyntype, 0, 4, nullptr, "Tiny", nullptr, nullptr}, &fxSmallIntSort.head};
    EXPECT_EQ(SkipSyntypeLayers(&ofSyntype.head), &xIntegerDescriptor);
    EXPECT_EQ(SkipSyntypeLayers(&fxRecordSort.head), &fxRecordSort.head);
}

class SyntypeSlots : public ValueTest {};

// FreeValue on a syntype reaches its parent's free op, counted in fxCountedFrees. FindSortOp looks
// up the slot through the member pointer and returns the parent's function.
TEST_F(SyntypeSlots, SyntypeUsesItsParentsFreeSlot)
{
    std::int32_t value = 1;
    FreeValue(&value, &fxCountedFreeSyntype.head);
    EXPECT_EQ(fxCountedFrees, 1);
    EXPECT_EQ(FindSortOp(&fxCountedFreeSyntype.head, &xSortOps::free), fxCountedFreeSort.ops->free);
}

}  // namespace
