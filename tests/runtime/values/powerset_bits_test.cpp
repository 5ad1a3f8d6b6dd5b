// Bit-set powersets: range limits, Take by position, subset relations and word-wise algebra.
#include <gtest/gtest.h>

#include <initializer_list>

#include "operator_test_base.h"
#include "runtime/values/powerset_bits.h"

using namespace fixture;

namespace {

// Fixture for the bit-set powerset sort. Every test uses the 0..39 descriptor, whose members span
// both words[0] and words[1], and builds its operands with Set.
class PowerSetBits : public OperatorTest {
protected:
    const xSortDescriptor* sort = &fxPowerSetSort.head;  // 0..39
    // Set adds the members one at a time with AddPowerSetMember, so an empty list gives the
    // zero-initialised empty set.
    static FxPowerSet Set(std::initializer_list<std::int32_t> members)
    {
        FxPowerSet set{};
        for (std::int32_t m : members)
            AddPowerSetMember(m, &set, &fxPowerSetSort.head);
        return set;
    }
};

TEST_F(PowerSetBits, MembersOutsideTheRangeAreIgnored)
{
    FxPowerSet set{};
    FxPowerSet result{};
    // InclPowerSet writes the source plus the member into result and leaves the empty source as it
    // was. 39 is the top of the range, so it is also the highest position.
    InclPowerSet(39, &set, &result, sort);
    EXPECT_EQ(TakeNthPowerSetMember(&result, 1, sort), 39);
    EXPECT_EQ(PowerSetLength(&result, sort), 1);
    const FxPowerSet before = result;
    // The probes are one past each end and the two int32 extremes. Including in place, with the
    // same pointer as source and result, must leave both words bit for bit unchanged and make none
    // of them a member.
    for (std::int32_t outside : {40, -1, 2147483647, -2147483647 - 1}) {
        SCOPED_TRACE(outside);
        InclPowerSet(outside, &result, &result, sort);
        EXPECT_EQ(result.words[0], before.words[0]);
        EXPECT_EQ(result.words[1], before.words[1]);
        EXPECT_FALSE(IsPowerSetMember(outside, &result, sort));
    }
    DelPowerSet(39, &result, &result, sort);
    EXPECT_EQ(PowerSetLength(&result, sort), 0);
    // Out-of-range inclusion is silent: no report is raised.
    EXPECT_EQ(TakeReport(), "");
}

TEST_F(PowerSetBits, LowValueShiftsTheBits)
{
    FxOffsetPowerSet set{};
    const xSortDescriptor* offset = &fxOffsetPowerSetSort.head;  // -5..4
    AddPowerSetMember(-5, &set, offset);
    AddPowerSetMember(4, &set, offset);
    AddPowerSetMember(5, &set, offset);
    // With low value -5, member m is stored at bit m+5. So -5 goes to bit 0, 4 goes to bit 9, and
    // 5 would need bit 10, which is outside the sort, so adding it stores nothing.
    EXPECT_EQ(set.words[0], (1u << 0) | (1u << 9));
    EXPECT_TRUE(IsPowerSetMember(-5, &set, offset));
    // TakePowerSetMember yields the lowest member, so it moves from -5 to 4 once -5 is removed.
    EXPECT_EQ(TakePowerSetMember(&set, offset), -5);
    EXPECT_EQ(TakeNthPowerSetMember(&set, 2, offset), 4);
    RemovePowerSetMember(-5, &set, offset);
    EXPECT_EQ(TakePowerSetMember(&set, offset), 4);
}

TEST_F(PowerSetBits, TakeCountsMembersInOrderAndReportsMisses)
{
    struct Case {
        std::int32_t n;
        std::int32_t member;
        const char* report;
    };
    // The members have gaps between them, so the n-th member has to be found by counting set bits
    // in order; it cannot be worked out from n.
    const FxPowerSet set = Set({3, 5, 33});
    const Case cases[] = {
        {1, 3, ""},
        {2, 5, ""},
        {3, 33, ""},
        {4, 0, "Operator Take|Index out of range"},
        {0, 0, "Operator Take|Index out of range"},
        {-1, 0, "Operator Take|Index out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(TakeNthPowerSetMember(&set, c.n, sort), c.member);
        EXPECT_EQ(TakeReport(), c.report);
    }
    const FxPowerSet empty{};
    // Take on an empty set also yields 0, so only the report tells it apart from a set whose
    // lowest member is 0.
    EXPECT_EQ(TakePowerSetMember(&empty, sort), 0);
    EXPECT_EQ(TakeReport(), "Operator Take|Empty powerset");
    EXPECT_EQ(TakePowerSetMember(&set, sort), 3);
}

TEST_F(PowerSetBits, SubsetRelations)
{
    struct Case {
        FxPowerSet a;
        FxPowerSet b;
        int proper;
        int subset;
    };
    // Equal sets are subsets but not proper subsets. The empty set is a subset of itself and a
    // proper subset of {0}. {1} and {2} fail both tests.
    const Case cases[] = {
        {Set({3}), Set({3, 35}), 1, 1}, {Set({3, 35}), Set({3, 35}), 0, 1}, {Set({3, 35}), Set({3}), 0, 0},
        {Set({}), Set({}), 0, 1},       {Set({}), Set({0}), 1, 1},          {Set({1}), Set({2}), 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsPowerSetProperSubset(&c.a, &c.b, sort), c.proper);
        EXPECT_EQ(IsPowerSetSubset(&c.a, &c.b, sort), c.subset);
    }
}

TEST_F(PowerSetBits, AndOrWorkOnEveryWord)
{
    const FxPowerSet a = Set({1, 2, 34});
    const FxPowerSet b = Set({2, 34, 39});
    FxPowerSet result{};
    // The intersection is {2, 34}, length 2. The union is {1, 2, 34, 39}, length 4, and its fourth
    // member by position is 39.
    IntersectPowerSets(&a, &b, &result, sort);
    EXPECT_EQ(PowerSetLength(&result, sort), 2);
    EXPECT_TRUE(IsPowerSetMember(34, &result, sort));
    UnitePowerSets(&a, &b, &result, sort);
    EXPECT_EQ(PowerSetLength(&result, sort), 4);
    EXPECT_EQ(TakeNthPowerSetMember(&result, 4, sort), 39);
}

}  // namespace
