// Equality of values: the comparison by kind and the release of temporary operands.
#include <gtest/gtest.h>

#include <cstring>

#include "runtime/host/host.h"
#include "runtime/values/powerset_bag.h"
#include "runtime/values/string_generator.h"
#include "runtime/values/value_ops.h"
#include "value_test_base.h"

using namespace fixture;

namespace {

class CharstringEquality : public ValueTest {};

// Two texts with their markers and the expected result. A null text stands for a null charstring.
struct TextCase {
    const char* a;
    char markerA;
    const char* b;
    char markerB;
    int equal;
};

xCharstringValue Make(const char* text, char marker)
{
    // A null text gives a null pointer whatever its marker.
    if (text == nullptr) return nullptr;
    return marker == xHeldMarker ? HeldText(text) : TemporaryText(text);
}

TEST_F(CharstringEquality, ComparesCharactersAndFreesTemporaries)
{
    const TextCase cases[] = {
        {"abc", 'T', "abc", 'T', 1}, {"abc", 'V', "abd", 'T', 0}, {nullptr, 'V', "", 'T', 1},
        {nullptr, 'V', "a", 'V', 0}, {"ab", 'T', "abc", 'V', 0},
    };
    for (const TextCase& c : cases) {
        xCharstringValue a = Make(c.a, c.markerA);
        xCharstringValue b = Make(c.b, c.markerB);
        EXPECT_EQ(IsValueEqual(&a, &b, &xCharstringDescriptor), c.equal) << (c.a ? c.a : "null") << " / " << c.b;
        // The comparison frees a temporary operand and leaves it null. A held operand stays, and a
        // null operand stays null.
        EXPECT_EQ(a == nullptr, c.a == nullptr || c.markerA == 'T') << "a temporary operand is freed";
        EXPECT_EQ(b == nullptr, c.b == nullptr || c.markerB == 'T') << "a temporary operand is freed";
        // Only the held operands are left for the test to free.
        FreeAndClear(a);
        FreeAndClear(b);
    }
}

TEST_F(CharstringEquality, HeldStringComparedWithItselfStays)
{
    xCharstringValue held = HeldText("same");
    // The same held variable on both sides is compared and kept intact.
    EXPECT_TRUE(IsValueEqual(&held, &held, &xCharstringDescriptor));
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(TextOf(held), "same");
    FreeAndClear(held);
}

class StructEquality : public ValueTest {};

TEST_F(StructEquality, OptionalPresentInOneOperandOnlyDiffersAndStillFreesItsTemporary)
{
    FxRecord a{};
    FxRecord b{};
    a.name = HeldText("n");
    b.name = HeldText("n");
    a.notePresent = 1;
    a.note = TemporaryText("only in a");
    // Optional note is present only in a, which makes the values differ. a's temporary note is
    // still freed, while the held name stays.
    EXPECT_FALSE(IsValueEqual(&a, &b, &fxRecordSort.head));
    EXPECT_EQ(a.note, nullptr);
    EXPECT_EQ(TextOf(a.name), "n");
    FreeValue(&a, &fxRecordSort.head);
    FreeValue(&b, &fxRecordSort.head);
}

TEST_F(StructEquality, TemporariesAfterTheFirstDifferenceAreFreedToo)
{
    FxRecord a{};
    FxRecord b{};
    a.name = HeldText("x");
    b.name = HeldText("y");
    a.notePresent = b.notePresent = 1;
    a.note = TemporaryText("t");
    b.note = TemporaryText("t");
    // The names differ first, yet the comparison still goes on to free both temporary notes.
    EXPECT_FALSE(IsValueEqual(&a, &b, &fxRecordSort.head));
    EXPECT_EQ(a.note, nullptr);
    EXPECT_EQ(b.note, nullptr);
    FreeValue(&a, &fxRecordSort.head);
    FreeValue(&b, &fxRecordSort.head);
}

TEST_F(StructEquality, AbsentOptionalsAreNotCompared)
{
    FxRecord a{};
    FxRecord b{};
    a.count = 1;
    b.count = 2;
    // count differs, but neither value marks it present, so it isn't compared. Once both are
    // present the 1 and 2 make the values differ.
    EXPECT_TRUE(IsValueEqual(&a, &b, &fxRecordSort.head));
    a.countPresent = b.countPresent = 1;
    EXPECT_FALSE(IsValueEqual(&a, &b, &fxRecordSort.head));
}

TEST_F(StructEquality, BitFieldRunsCompareTheirBytes)
{
    FxBits a;
    FxBits b;
    // Zeroing the whole value makes any bytes outside the fields equal, so only the bit run's
    // content can differ.
    std::memset(&a, 0, sizeof a);
    std::memset(&b, 0, sizeof b);
    a.first = b.first = 1;
    a.last = b.last = 2;
    a.bits = b.bits = 0x2B;
    EXPECT_TRUE(IsValueEqual(&a, &b, &fxBitsSort.head));
    // The bit runs now hold 0x2B and 0x2C, which differ.
    b.bits = 0x2C;
    EXPECT_FALSE(IsValueEqual(&a, &b, &fxBitsSort.head));
}

class ChoiceEquality : public ValueTest {};

TEST_F(ChoiceEquality, DifferentTagsFreeTemporaryAlternatives)
{
    FxUnion a{};
    FxUnion b{};
    a.tag = 1;
    a.alternative.text = TemporaryText("t");
    b.tag = 0;
    b.alternative.number = 5;
    // The tags differ, so the alternatives are never compared, but a's temporary text is freed
    // anyway. b holds a number, so it has nothing to free.
    EXPECT_FALSE(IsValueEqual(&a, &b, &fxUnionSort.head));
    EXPECT_EQ(a.alternative.text, nullptr);
}

TEST_F(ChoiceEquality, SameTagComparesTheAlternative)
{
    FxChoice a{};
    FxChoice b{};
    a.tag = b.tag = 1;
    a.alternative.text = HeldText("same");
    b.alternative.text = HeldText("same");
    EXPECT_TRUE(IsValueEqual(&a, &b, &fxChoiceSort.head));
    FreeValue(&a, &fxChoiceSort.head);
    FreeValue(&b, &fxChoiceSort.head);
}

class CollectionEquality : public ValueTest {};

TEST_F(CollectionEquality, ArraysCompareEveryPairToReleaseAllTemporaries)
{
    // The first elements differ, but elements 1 and 2 must still be compared so that their
    // temporaries are freed.
    FxTextArray a{{HeldText("x"), TemporaryText("1"), TemporaryText("2")}};
    FxTextArray b{{HeldText("y"), TemporaryText("1"), TemporaryText("2")}};
    EXPECT_FALSE(IsValueEqual(&a, &b, &fxTextArraySort.head));
    for (int i = 1; i < 3; ++i) {
        EXPECT_EQ(a.elements[i], nullptr);
        EXPECT_EQ(b.elements[i], nullptr);
    }
    FreeValue(&a, &fxTextArraySort.head);
    FreeValue(&b, &fxTextArraySort.head);
}

TEST_F(CollectionEquality, TemporaryStringsAreFreedAfterComparison)
{
    xListValue a{};
    xListValue b{};
    for (const char* text : {"a", "b"}) {
        xCharstringValue one = TemporaryText(text);
        xCharstringValue two = TemporaryText(text);
        AppendStringComponent(&a, &one, &fxTextStringSort.head);
        AppendStringComponent(&b, &two, &fxTextStringSort.head);
    }
    // b is held and a is a temporary (isHeld 0), so the comparison releases all of a, strings
    // included, and keeps b.
    b.isHeld = 8;
    EXPECT_TRUE(IsValueEqual(&a, &b, &fxTextStringSort.head));
    EXPECT_EQ(a.first, nullptr);
    EXPECT_EQ(a.last, nullptr);
    EXPECT_EQ(a.length, 0);
    EXPECT_EQ(b.length, 2) << "the held operand stays";
    FreeValue(&b, &fxTextStringSort.head);
}

TEST_F(CollectionEquality, BagsCompareCounts)
{
    xListValue a{};
    xListValue b{};
    xCharstringValue x = HeldText("x");
    // a holds x twice (count 2) and b once, so they differ until b gets its second x. Both are
    // held, so neither is released by the comparison.
    AddListSetMember(&x, &a, &fxTextBagSort.head);
    AddListSetMember(&x, &a, &fxTextBagSort.head);
    AddListSetMember(&x, &b, &fxTextBagSort.head);
    a.isHeld = b.isHeld = 8;
    EXPECT_FALSE(IsValueEqual(&a, &b, &fxTextBagSort.head));
    AddListSetMember(&x, &b, &fxTextBagSort.head);
    EXPECT_TRUE(IsValueEqual(&a, &b, &fxTextBagSort.head));
    FreeValue(&a, &fxTextBagSort.head);
    FreeValue(&b, &fxTextBagSort.head);
    FreeAndClear(x);
}

// The entry is zeroed, so its next link starts null. It keeps the given string, which is released
// when the array is freed.
FxTextEntry* NewEntry(std::int32_t key, xCharstringValue value)
{
    auto* entry = static_cast<FxTextEntry*>(AllocZeroed(sizeof(FxTextEntry)));
    entry->key = key;
    entry->value = value;
    return entry;
}

TEST_F(CollectionEquality, GeneralArrayEntryEqualToTheOtherDefaultStaysEqual)
{
    // a: default "x" and an entry 1 -> "x"; b: a temporary with default "x" and no entries. A default
    // freed by its first comparison would make the entry look different.
    FxGeneralArray a{};
    // a is held and b (isHeld 0) is a temporary, so only b is released by the comparison.
    a.isHeld = 8;
    a.defaultValue = HeldText("x");
    FxTextEntry* entry = NewEntry(1, HeldText("x"));
    a.first = a.last = reinterpret_cast<xGeneralArrayEntry*>(entry);
    FxGeneralArray b{};
    b.defaultValue = TemporaryText("x");
    EXPECT_TRUE(IsValueEqual(&a, &b, &fxGeneralArraySort.head));
    EXPECT_EQ(b.defaultValue, nullptr) << "the temporary operand is released afterwards";
    EXPECT_EQ(TextOf(a.defaultValue), "x");
    FreeValue(&a, &fxGeneralArraySort.head);
}

TEST_F(CollectionEquality, GeneralArraysDifferInAnEntry)
{
    FxGeneralArray a{};
    FxGeneralArray b{};
    a.isHeld = b.isHeld = 8;
    a.defaultValue = HeldText("d");
    b.defaultValue = HeldText("d");
    a.first = a.last = reinterpret_cast<xGeneralArrayEntry*>(NewEntry(3, HeldText("p")));
    b.first = b.last = reinterpret_cast<xGeneralArrayEntry*>(NewEntry(3, HeldText("q")));
    // The same key 3 maps to "p" in one array and "q" in the other, so the arrays differ.
    EXPECT_FALSE(IsValueEqual(&a, &b, &fxGeneralArraySort.head));
    FreeValue(&a, &fxGeneralArraySort.head);
    FreeValue(&b, &fxGeneralArraySort.head);
}

TEST_F(CollectionEquality, LStringsCompareLengthThenElements)
{
    FxLString a{2, {HeldText("a"), HeldText("b")}};
    FxLString b{2, {HeldText("a"), HeldText("b")}};
    EXPECT_TRUE(IsValueEqual(&a, &b, &fxTextLStringSort.head));
    b.length = 1;
    // The length is compared first, so the arrays differ although their elements match.
    EXPECT_FALSE(IsValueEqual(&a, &b, &fxTextLStringSort.head));
    // The length is restored so FreeValue releases both of b's elements.
    b.length = 2;
    FreeValue(&a, &fxTextLStringSort.head);
    FreeValue(&b, &fxTextLStringSort.head);
}

class FlatEquality : public ValueTest {};

TEST_F(FlatEquality, BitStringsCompareLengthAndBytes)
{
    unsigned char one[] = {1, 0, 1};
    unsigned char other[] = {1, 0, 0};
    // Length 3, held mark 8, and bytes on the stack, so these values are never freed.
    xBitStringValue a{3, 8, one};
    xBitStringValue b{3, 8, other};
    EXPECT_FALSE(IsValueEqual(&a, &b, &xBitStringDescriptor));
    // Sharing the same bytes makes the values equal; shortening b's length to 2 makes them differ
    // again.
    b.data = one;
    EXPECT_TRUE(IsValueEqual(&a, &b, &xBitStringDescriptor));
    b.length = 2;
    EXPECT_FALSE(IsValueEqual(&a, &b, &xBitStringDescriptor));
}

TEST_F(FlatEquality, FlatSortsCompareBytes)
{
    std::int32_t a = 5;
    std::int32_t b = 5;
    // Flat values compare equal or not by their bytes: 5 and 5 are equal, 5 and 6 differ, and
    // equal power-set words are equal.
    EXPECT_TRUE(IsValueEqual(&a, &b, &fxSmallIntSort.head));
    b = 6;
    EXPECT_FALSE(IsValueEqual(&a, &b, &xIntegerDescriptor));
    FxPowerSet s{{1, 0}};
    FxPowerSet t{{1, 0}};
    EXPECT_TRUE(IsValueEqual(&s, &t, &fxPowerSetSort.head));
}

}  // namespace
