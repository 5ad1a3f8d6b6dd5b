// Random values: the shared source's range and reproducibility, and values that stay within their sorts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <random>

#include "runtime/host/random_source.h"
#include "runtime/values/value_ops.h"
#include "value_test_base.h"

using namespace fixture;

namespace {

// Draws 20000 values and checks each lies in 0..xRandomMax, that the draws reach within 100 of
// both ends of that range, and that the first 50 repeat in order after a reset.
TEST(RandomSource, DrawsSpanTheAssumedRangeAndRepeatAfterReset)
{
    ResetRandomSource();
    int first[50];
    // Starting lowest at the top and highest at 0 lets the first draw set both.
    int lowest = xRandomMax;
    int highest = 0;
    for (int i = 0; i < 20000; ++i) {
        const int r = DrawRandom();
        ASSERT_GE(r, 0);
        ASSERT_LE(r, xRandomMax);
        if (i < 50) first[i] = r;
        lowest = std::min(lowest, r);
        highest = std::max(highest, r);
    }
    EXPECT_LT(lowest, 100);
    EXPECT_GT(highest, xRandomMax - 100);
    // A second reset has to restart the same sequence, so the saved draws are compared one by one
    // in their original order.
    ResetRandomSource();
    for (int r : first)
        EXPECT_EQ(DrawRandom(), r);
}

// The source is the standard library's minimal-standard generator, drawn through its upper bits: a run draws the
// same numbers as ever, also where the product's reduction needs its last subtraction.
TEST(RandomSource, DrawsTheMinimalStandardSequence)
{
    ResetRandomSource();
    // A default-constructed std::minstd_rand has its default seed, so the assertion holds only if
    // ResetRandomSource puts the source into that same state.
    std::minstd_rand reference;
    for (int i = 0; i < 300000; ++i)
        ASSERT_EQ(DrawRandom(), static_cast<int>((reference() >> 16) & xRandomMax)) << "draw " << i;
}

class RandomValues : public ValueTest {};

// Pairs a sort with a test of the bytes its random strings may hold.
struct CharacterCase {
    const xSortDescriptor* sort;
    bool (*allowed)(unsigned char);
};

TEST_F(RandomValues, StringsStayWithinTheirCharacterSets)
{
    const CharacterCase cases[] = {
        {&xVisibleStringDescriptor, [](unsigned char c) { return c >= 32 && c <= 126; }},
        {&xNumericStringDescriptor, [](unsigned char c) { return c >= '0' && c <= '8'; }},
        {&xPrintableStringDescriptor, [](unsigned char c) { return std::isalnum(c) != 0; }},
        {&xCharstringDescriptor, [](unsigned char c) { return c >= 32 && c <= 127; }},
    };
    for (const CharacterCase& c : cases) {
        SCOPED_TRACE(c.sort->name);
        for (int i = 0; i < 2000; ++i) {
            xCharstringValue value = nullptr;
            MakeRandomValue(&value, c.sort);
            ASSERT_NE(value, nullptr);
            // The first byte is the marker and the text starts after it, so the length and the
            // allowed-byte loop both begin at value + 1.
            ASSERT_EQ(value[0], xTemporaryMarker);
            const std::size_t length = std::strlen(value + 1);
            ASSERT_GE(length, 1u);
            ASSERT_LE(length, 10u);
            for (std::size_t k = 1; k <= length; ++k)
                ASSERT_TRUE(c.allowed(static_cast<unsigned char>(value[k]))) << int(value[k]);
            // Each value is freed within its round, so the 2000 draws per sort never pile up.
            FreeValue(&value, c.sort);
        }
    }
}

TEST_F(RandomValues, ConstructedValuesAreBuiltByKind)
{
    for (int i = 0; i < 200; ++i) {
        FxUnion u;
        MakeRandomValue(&u, &fxUnionSort.head);
        ASSERT_LT(u.tag, 2);
        FreeValue(&u, &fxUnionSort.head);

        xListValue bag;
        MakeRandomValue(&bag, &fxTextBagSort.head);
        ASSERT_LE(bag.length, 4);
        ASSERT_EQ(bag.isHeld, 0);
        FreeValue(&bag, &fxTextBagSort.head);

        FxRecord record;
        MakeRandomValue(&record, &fxRecordSort.head);
        // A random record leaves its optional fields absent, so both presence flags stay 0.
        ASSERT_EQ(record.countPresent, 0);
        ASSERT_EQ(record.notePresent, 0);
        FreeValue(&record, &fxRecordSort.head);

        FxBits bits;
        MakeRandomValue(&bits, &fxBitsSort.head);
        ASSERT_EQ(bits.bits, 0) << "bit fields are left alone";

        xBitStringValue octets;
        MakeRandomValue(&octets, &xOctetStringDescriptor);
        // Octet string values must come out with an even length of at least 2.
        ASSERT_EQ(octets.length % 2, 0);
        ASSERT_GE(octets.length, 2);
        FreeValue(&octets, &xOctetStringDescriptor);
    }
}

TEST_F(RandomValues, SyntypeGetsItsParentsValueAndOwnStaysNull)
{
    std::int32_t small = 0;
    // The syntype draws its parent's value, which must still fall within -16383..16384.
    MakeRandomValue(&small, &fxSmallIntSort.head);
    EXPECT_GE(small, -16383);
    EXPECT_LE(small, 16384);
    // The non-null starting value shows that MakeRandomValue itself wrote the null.
    xRefValue own = reinterpret_cast<xRefValue>(1);
    MakeRandomValue(&own, &fxOwnTextSort.head);
    EXPECT_EQ(own, nullptr);
}

}  // namespace
