// General arrays: lookup falls back on the default, Modify! makes an entry that assignment drops again.
#include <gtest/gtest.h>

#include <vector>

#include "operator_test_base.h"
#include "runtime/values/general_array.h"
#include "runtime/values/value_ops.h"

using namespace fixture;

namespace {

// Each test gets a fresh Integer-to-Charstring array whose default is a held "none". TearDown
// frees the array with whatever entries the test left in it.
class GeneralArrays : public OperatorTest {
protected:
    const xSortDescriptor* sort = &fxGeneralArraySort.head;  // Integer -> Charstring

    // Walks the singly linked entries from first to the null next.
    static int EntryCount(const FxGeneralArray& array)
    {
        int count = 0;
        for (xGeneralArrayEntry* e = array.first; e != nullptr; e = e->next)
            ++count;
        return count;
    }
    // The array is freed before the base fixture is torn down, mirroring SetUp, which initialises
    // it after the base.
    void TearDown() override
    {
        FreeValue(&array, sort);
        OperatorTest::TearDown();
    }
    void SetUp() override
    {
        OperatorTest::SetUp();
        InitDefaultValue(&array, sort);
        // The held "none" gives lookups of absent indexes a text the tests can see.
        array.defaultValue = HeldText("none");
    }
    FxGeneralArray array{};
};

TEST_F(GeneralArrays, LookupGivesTheEntryOrTheDefault)
{
    std::int32_t index = 5;
    // The index is passed by address, and the result is the address of the component inside its
    // entry.
    auto* component = static_cast<xCharstringValue*>(ModifyGeneralArray(&array, &index, sort));
    // The temporary "five" is stored into the entry and marked held, as a variable's value is.
    AssignByValue(component, TemporaryText("five"), xAssignFreeOld | xAssignCopyIfHeld | xAssignMarkHeld,
                  &xCharstringDescriptor);
    EXPECT_EQ(TextOf(*static_cast<xCharstringValue*>(LookupGeneralArray(&array, &index, sort))), "five");
    std::int32_t other = 6;
    // For an absent index, the lookup yields the address of the array's own default, not a new
    // component.
    EXPECT_EQ(LookupGeneralArray(&array, &other, sort), &array.defaultValue);
    EXPECT_EQ(EntryCount(array), 1) << "a lookup makes no entry";
    EXPECT_EQ(ModifyGeneralArray(&array, &index, sort), component) << "a second Modify! finds the entry";
    EXPECT_EQ(EntryCount(array), 1);
}

TEST_F(GeneralArrays, ModifyOfAnAbsentIndexAddsTheDefaultUntilTheNextAssignment)
{
    std::int32_t first = 1;
    std::int32_t second = 2;
    // Both indexes are absent, so each Modify! creates an entry that starts as a copy of the
    // default.
    auto* a = static_cast<xCharstringValue*>(ModifyGeneralArray(&array, &first, sort));
    auto* b = static_cast<xCharstringValue*>(ModifyGeneralArray(&array, &second, sort));
    EXPECT_EQ(EntryCount(array), 2);
    EXPECT_EQ(TextOf(*a), "none");
    EXPECT_NE(*a, array.defaultValue) << "the entry holds its own copy of the default";
    EXPECT_EQ(reinterpret_cast<FxTextEntry*>(array.last)->key, 2) << "new entries go to the end";
    AssignByValue(b, TemporaryText("two"), xAssignFreeOld | xAssignCopyIfHeld | xAssignMarkHeld,
                  &xCharstringDescriptor);

    FxGeneralArray copy{};
    // The whole-array assignment is where entries still equal to the default are pruned: index 1
    // still reads "none" and goes, index 2 reads "two" and stays.
    AssignValueWithFlags(&copy, &array, xAssignCopyIfHeld | xAssignMarkHeld, sort);
    EXPECT_EQ(EntryCount(copy), 1) << "the entry still equal to the default is dropped";
    EXPECT_EQ(reinterpret_cast<FxTextEntry*>(copy.first)->key, 2);
    FreeValue(&copy, sort);
}

// Two general arrays are equal when every index reads the same component: an entry that the other lacks must
// equal the other's default, from either side.
TEST_F(GeneralArrays, EqualWhenEveryIndexReadsTheSame)
{
    struct Entry {
        std::int32_t index;
        const char* text;
    };
    struct Case {
        const char* what;
        const char* otherDefault;
        std::vector<Entry> mine;
        std::vector<Entry> others;
        bool equal;
    } const cases[] = {
        {"no entries", "none", {}, {}, true},
        {"entry equal to the other's default", "none", {{5, "none"}}, {}, true},
        {"entry differing from the other's default", "none", {{5, "five"}}, {}, false},
        {"the other's entry differing from my default", "none", {}, {{6, "six"}}, false},
        {"equal entries in another order", "none", {{5, "five"}, {6, "six"}}, {{6, "six"}, {5, "five"}}, true},
        {"equal entries, unequal components", "none", {{5, "five"}}, {{5, "FIVE"}}, false},
        {"different defaults", "other", {}, {}, false},
    };
    // Each entry is made through Modify! and then assigned, as a program's indexed assignment
    // does. The filled array is then marked held, like a variable.
    const auto fill = [this](FxGeneralArray& into, const std::vector<Entry>& entries) {
        for (Entry e : entries)
            AssignByValue(static_cast<xCharstringValue*>(ModifyGeneralArray(&into, &e.index, sort)),
                          TemporaryText(e.text), xAssignFreeOld | xAssignCopyIfHeld | xAssignMarkHeld,
                          &xCharstringDescriptor);
        into.isHeld = 1;
    };
    for (const Case& c : cases) {
        // The fixture prepares the array once per test, so each case frees it, zeroes it and gives
        // it the held "none" default again.
        FreeValue(&array, sort);
        array = FxGeneralArray{};
        InitDefaultValue(&array, sort);
        array.defaultValue = HeldText("none");
        FxGeneralArray other{};
        InitDefaultValue(&other, sort);
        other.defaultValue = HeldText(c.otherDefault);
        fill(array, c.mine);
        fill(other, c.others);
        // An entry only one side has is weighed against the other side's default, so both
        // directions must agree.
        EXPECT_EQ(IsValueEqual(&array, &other, sort), c.equal) << c.what;
        EXPECT_EQ(IsValueEqual(&other, &array, sort), c.equal) << c.what << ", the other way";
        FreeValue(&other, sort);
    }
}

}  // namespace
