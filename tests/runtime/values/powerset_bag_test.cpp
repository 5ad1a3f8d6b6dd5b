// List powersets and bags: counts, unlinking, subset relations, and/or, Take, and which operands are
// consumed, taken over or freed.
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>

#include "operator_test_base.h"
#include "runtime/host/host.h"
#include "runtime/values/powerset_bag.h"
#include "runtime/values/value_ops.h"

using namespace fixture;

namespace {

// Bags count repeats in one node per distinct text; the Integer powerset keeps one node per member
// in insertion order.
class ListSets : public OperatorTest {
protected:
    const xSortDescriptor* bag = &fxTextBagSort.head;     // Bag of Charstring
    const xSortDescriptor* set = &fxIntegerSetSort.head;  // Powerset of Integer as a list

    // A held bag, as a variable holds it; each text added once (repeats raise the count).
    xListValue Bag(std::initializer_list<const char*> texts)
    {
        xListValue value{};
        InitDefaultValue(&value, bag);
        for (const char* t : texts) {
            xCharstringValue member = TemporaryText(t);
            AddListSetMember(&member, &value, bag);
        }
        return value;
    }
    xListValue IntegerSet(std::initializer_list<std::int32_t> members)
    {
        xListValue value{};
        InitDefaultValue(&value, set);
        // Members are passed by address; SetText later shows they stay in the order added.
        for (std::int32_t m : members)
            AddListSetMember(&m, &value, set);
        return value;
    }
    // Only the copy's isHeld is cleared, and its nodes are the same as the argument's. Once a
    // temporary made this way is consumed, the original must not be freed again.
    static xListValue Temporary(xListValue value)
    {
        value.isHeld = 0;
        return value;
    }
    // "x:2 y:1 (3)": the members with counts, then the length.
    static std::string BagText(const xListValue& value)
    {
        std::string text;
        for (xListNode* n = value.first; n != nullptr; n = n->next) {
            auto* node = reinterpret_cast<FxTextBagNode*>(n);
            text += TextOf(node->element) + ":" + std::to_string(node->count) + " ";
        }
        // length is the sum of the counts, not the number of nodes.
        return text + "(" + std::to_string(value.length) + ")";
    }
    static std::string SetText(const xListValue& value)
    {
        std::string text;
        for (xListNode* n = value.first; n != nullptr; n = n->next)
            text += std::to_string(reinterpret_cast<FxIntegerNode*>(n)->element) + " ";
        return text + "(" + std::to_string(value.length) + ")";
    }
};

TEST_F(ListSets, BagCountsGrowAndShrinkBeforeTheNodeGoes)
{
    xListValue value = Bag({});
    const char* steps[] = {"x:1 (1)", "x:2 (2)"};
    for (const char* expected : steps) {
        xCharstringValue x = TemporaryText("x");
        xListValue result{};
        // Incl writes the new bag to result and leaves value alone. Assigning result back lets the
        // next round start from the temporary it produced.
        InclListSet(&x, &value, &result, bag);
        value = result;
        EXPECT_EQ(BagText(value), expected);
    }
    EXPECT_EQ(value.first, value.last) << "one node carries both counts";
    // The held member passed to Del is freed by the test; the count drops to 1 first, and the node
    // goes at 0.
    for (const char* expected : {"x:1 (1)", "(0)"}) {
        xCharstringValue x = HeldText("x");
        xListValue result{};
        DelListSet(&x, &value, &result, bag);
        value = result;
        EXPECT_EQ(BagText(value), expected);
        FreeAndClear(x);
    }
    EXPECT_EQ(value.first, nullptr);
    EXPECT_EQ(value.last, nullptr);
}

TEST_F(ListSets, RemovalKeepsFirstAndLastRight)
{
    struct Case {
        std::int32_t removed;
        const char* left;
        std::int32_t first;
        std::int32_t last;
    };
    // The cases remove the last, first, middle and an absent member. An absent member leaves the
    // list and both ends as they were.
    const Case cases[] = {
        {3, "1 2 (2)", 1, 2},
        {1, "2 3 (2)", 2, 3},
        {2, "1 3 (2)", 1, 3},
        {4, "1 2 3 (3)", 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.removed);
        xListValue value = IntegerSet({1, 2, 3});
        std::int32_t removed = c.removed;
        RemoveListSetMember(&removed, &value, set);
        EXPECT_EQ(SetText(value), c.left);
        EXPECT_EQ(reinterpret_cast<FxIntegerNode*>(value.first)->element, c.first);
        EXPECT_EQ(reinterpret_cast<FxIntegerNode*>(value.last)->element, c.last);
        FreeValue(&value, set);
    }
}

TEST_F(ListSets, BagSubsetRelationsWeighCounts)
{
    struct Case {
        std::initializer_list<const char*> a;
        std::initializer_list<const char*> b;
        int proper;
        int subset;
    };
    // Counts are weighed: {x} is a proper subset of {x,x}. {x,x} is no subset of {x,y,z}, since
    // its count of x is 2 against 1, even though its length 2 is smaller than 3. Empty is a subset
    // but not a proper subset of empty.
    const Case cases[] = {
        {{"x"}, {"x", "x"}, 1, 1},
        {{"x", "x"}, {"x"}, 0, 0},
        {{"x", "y"}, {"x", "y"}, 0, 1},
        {{"x", "x"}, {"x", "y", "z"}, 0, 0},
        {{}, {}, 0, 1},
        {{}, {"x"}, 1, 1},
    };
    for (const Case& c : cases) {
        xListValue a = Bag(c.a);
        xListValue b = Bag(c.b);
        // Held operands are not consumed, so the same a and b serve both calls, then are given up
        // through their temporaries.
        EXPECT_EQ(IsListSetProperSubset(&a, &b, bag), c.proper);
        EXPECT_EQ(IsListSetSubset(&a, &b, bag), c.subset);
        // Temporary operands are given up by the comparison itself.
        xListValue ta = Temporary(a);
        xListValue tb = Temporary(b);
        EXPECT_EQ(IsListSetSubset(&ta, &tb, bag), c.subset);
        EXPECT_EQ(ta.first, nullptr);
        EXPECT_EQ(tb.first, nullptr);
    }
}

TEST_F(ListSets, BagAndOrCombineCounts)
{
    xListValue one = Bag({"x"});
    xListValue two = Bag({"x", "x", "y"});
    xListValue result{};
    // The union adds counts (x: 1 + 2 = 3). The intersection keeps the smaller count of shared
    // members (x: 1) and drops y, which one side lacks. Both give a result that is not held.
    UniteListSets(&one, &two, &result, bag);
    EXPECT_EQ(BagText(result), "x:3 y:1 (4)");
    FreeValue(&result, bag);
    IntersectListSets(&one, &two, &result, bag);
    EXPECT_EQ(BagText(result), "x:1 (1)");
    EXPECT_EQ(result.isHeld, 0);
    FreeValue(&result, bag);
    IntersectListSets(&two, &one, &result, bag);
    EXPECT_EQ(BagText(result), "x:1 (1)");
    FreeValue(&result, bag);
    EXPECT_EQ(BagText(one), "x:1 (1)") << "held operands are left whole";
    EXPECT_EQ(BagText(two), "x:2 y:1 (3)");
    FreeValue(&one, bag);
    FreeValue(&two, bag);
}

// A bag's counts and length are Integers: or and Incl refuse to pass the largest one, and the result keeps
// what fits.
TEST_F(ListSets, BagCountsStopAtTheLargestInteger)
{
    xListValue full = Bag({"x"});
    reinterpret_cast<FxTextBagNode*>(full.first)->count = INT32_MAX;
    full.length = INT32_MAX;
    xListValue one = Bag({"x", "y"});
    xListValue result{};
    // In both orders, the result keeps the second operand's members. Nothing from the first fits,
    // because the largest count and length are already reached.
    UniteListSets(&one, &full, &result, bag);
    EXPECT_EQ(TakeReport(), "Operator or|Too many items in bag");
    EXPECT_EQ(BagText(result), "x:2147483647 (2147483647)");
    FreeValue(&result, bag);
    UniteListSets(&full, &one, &result, bag);
    EXPECT_EQ(TakeReport(), "Operator or|Too many items in bag");
    EXPECT_EQ(BagText(result), "x:1 y:1 (2)");
    FreeValue(&result, bag);
    xCharstringValue x = TemporaryText("x");
    // Incl into the full bag reports and leaves it unchanged.
    AddListSetMember(&x, &full, bag);
    EXPECT_EQ(TakeReport(), "Operator Incl|Too many items in bag");
    EXPECT_EQ(BagText(full), "x:2147483647 (2147483647)");
    FreeValue(&one, bag);
    FreeValue(&full, bag);
}

TEST_F(ListSets, AndOrKeepTheFirstOperandsOrder)
{
    xListValue a = IntegerSet({3, 1, 2});
    xListValue b = IntegerSet({2, 3, 4});
    xListValue result{};
    // The intersection keeps a's order: 3 comes before 2, although b lists 2 first.
    IntersectListSets(&a, &b, &result, set);
    EXPECT_EQ(SetText(result), "3 2 (2)");
    FreeValue(&result, set);
    // A temporary b is taken over as the start of the union; a temporary a is freed.
    xListValue ta = Temporary(a);
    xListValue tb = Temporary(b);
    // b's first node is kept to show that the union reuses it.
    xListNode* bFirst = tb.first;
    UniteListSets(&ta, &tb, &result, set);
    // b's nodes come first, then the members only a has.
    EXPECT_EQ(SetText(result), "2 3 4 1 (4)");
    EXPECT_EQ(result.first, bFirst);
    EXPECT_EQ(ta.first, nullptr);
    // a and b are not freed: their nodes were either freed with ta or became result's.
    FreeValue(&result, set);
}

TEST_F(ListSets, TakeDeliversFromHeldSetsInPlaceAndCopiesFromTemporaries)
{
    struct Case {
        std::int32_t n;
        const char* text;
        const char* report;
    };
    // n counts from 1 over the bag's counts. The bag built from x, y, x is x:2 then y:1, so n = 1
    // and 2 give x and n = 3 gives y. 0 and 4 are out of range.
    const Case cases[] = {
        {1, "x", ""},
        {2, "x", ""},
        {3, "y", ""},
        {4, "", "Operator Take|Index out of range"},
        {0, "", "Operator Take|Index out of range"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        xListValue held = Bag({"x", "y", "x"});
        xCharstringValue buffer = HeldText("garbage");
        // A reported Take overwrites buffer, so the original string is kept here to be freed.
        xCharstringValue garbage = buffer;
        auto* taken = static_cast<xCharstringValue*>(TakeNthListSetMember(&held, c.n, &buffer, bag));
        EXPECT_EQ(TextOf(*taken), c.text);
        EXPECT_EQ(TakeReport(), c.report);
        // For a valid n, the result points into the held bag's node; on a report, it points at the
        // emptied buffer.
        EXPECT_EQ(taken == &buffer, *c.report != '\0') << "a held set gives the place inside its node";
        FreeAndClear(garbage);

        xListValue temporary = Temporary(Bag({"x", "y", "x"}));
        // A temporary bag is freed by Take, so the member is copied into the buffer, which starts
        // empty.
        buffer = nullptr;
        taken = static_cast<xCharstringValue*>(TakeNthListSetMember(&temporary, c.n, &buffer, bag));
        EXPECT_EQ(taken, &buffer);
        EXPECT_EQ(TextOf(buffer), c.text);
        EXPECT_EQ(temporary.first, nullptr) << "the temporary set is freed";
        // Any report is discarded so it cannot show up in the next iteration's check.
        TakeReport();
        FreeAndClear(buffer);
        FreeValue(&held, bag);
    }
}

TEST_F(ListSets, TakeOnAnEmptySetNamesBagForBothKinds)
{
    xListValue empty = IntegerSet({});
    std::int32_t buffer = 99;
    // An empty powerset also reports "Empty Bag", and the buffer's 99 is overwritten with 0.
    EXPECT_EQ(*static_cast<std::int32_t*>(TakeListSetMember(&empty, &buffer, set)), 0);
    EXPECT_EQ(TakeReport(), "Operator Take|Empty Bag");
    xListValue value = IntegerSet({7, 8});
    // Take gives the first member, 7, and leaves the held set for the test to free.
    EXPECT_EQ(*static_cast<std::int32_t*>(TakeListSetMember(&value, &buffer, set)), 7);
    FreeValue(&value, set);
}

TEST_F(ListSets, MembersAreConsumedAndSetsTakenOverOrCopied)
{
    // A temporary member moves into the new node; a held one is copied.
    xListValue value = Bag({});
    xCharstringValue temporary = TemporaryText("t");
    xCharstringValue held = HeldText("h");
    AddListSetMember(&temporary, &value, bag);
    AddListSetMember(&held, &value, bag);
    auto* first = reinterpret_cast<FxTextBagNode*>(value.first);
    auto* second = reinterpret_cast<FxTextBagNode*>(value.last);
    // The temporary pointer itself now sits in the first node, marked held. The held "h" was
    // copied, so the test frees its own.
    EXPECT_EQ(first->element, temporary);
    EXPECT_EQ(first->element[0], xHeldMarker);
    EXPECT_NE(second->element, held);
    FreeAndClear(held);

    // Incl of a held set copies it; of a temporary set takes its nodes over.
    xListValue result{};
    xCharstringValue t = TemporaryText("t");
    InclListSet(&t, &value, &result, bag);
    // Incl of the held bag builds a new, not-held list and leaves value intact for later use.
    EXPECT_NE(result.first, value.first);
    EXPECT_EQ(BagText(result), "t:2 h:1 (3)");
    EXPECT_EQ(result.isHeld, 0);
    xListValue again{};
    xListNode* resultFirst = result.first;
    xCharstringValue h = TemporaryText("h");
    InclListSet(&h, &result, &again, bag);
    // Incl of the temporary result takes its nodes over, so result is not freed separately.
    EXPECT_EQ(again.first, resultFirst);
    EXPECT_EQ(BagText(again), "t:2 h:2 (4)");
    FreeValue(&again, bag);

    // in: a temporary member and a temporary set are both given up.
    xCharstringValue probe = TemporaryText("h");
    // Membership of a temporary probe in a held bag gives the probe up, so probe is reassigned
    // without a free.
    EXPECT_TRUE(IsListSetMember(&probe, &value, bag));
    probe = TemporaryText("nope");
    xListValue copy{};
    // A copy made with xAssignCopy alone is not held, so the membership test gives it up.
    AssignValueWithFlags(&copy, &value, xAssignCopy, bag);
    EXPECT_FALSE(IsListSetMember(&probe, &copy, bag));
    EXPECT_EQ(copy.first, nullptr);
    EXPECT_EQ(ListSetLength(&value, bag), 2);

    xListValue single{};
    xCharstringValue s = HeldText("s");
    // The held member is copied into the singleton, whose result is not held; the test still frees
    // its own "s".
    MakeListSetSingleton(&s, &single, bag);
    EXPECT_EQ(BagText(single), "s:1 (1)");
    EXPECT_EQ(ListSetLength(&single, bag), 1);
    EXPECT_EQ(single.first, nullptr) << "Length gives up a temporary set";
    FreeAndClear(s);
    FreeValue(&value, bag);
}

}  // namespace
