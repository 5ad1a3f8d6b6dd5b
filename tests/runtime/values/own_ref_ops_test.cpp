// Own and Ref operations: equality of Own data, moving ownership, reading through a reference.
#include <gtest/gtest.h>

#include "operator_test_base.h"
#include "runtime/host/host.h"
#include "runtime/values/own_data.h"
#include "runtime/values/own_ref_ops.h"

using namespace fixture;

namespace {

class OwnRefOps : public OperatorTest {
protected:
    const xSortDescriptor* ownText = &fxOwnTextSort.head;
};

TEST_F(OwnRefOps, EqualityComparesTheReferencedData)
{
    xCharstringValue one = HeldText("same");
    xCharstringValue two = HeldText("same");
    xCharstringValue three = HeldText("other");
    // Each own value holds its own copy of the held string, so the originals are freed separately
    // at the end.
    xRefValue a = CopyOwnValue(&one, ownText);
    xRefValue b = CopyOwnValue(&two, ownText);
    xRefValue c = CopyOwnValue(&three, ownText);
    struct Case {
        void* a;
        void* b;
        int equal;
    };
    // Two nulls are equal, while null against non-null is unequal in either position. Otherwise
    // the referenced strings are compared.
    const Case cases[] = {
        {nullptr, nullptr, 1}, {a, b, 1}, {a, c, 0}, {a, nullptr, 0}, {nullptr, b, 0},
    };
    for (const Case& k : cases)
        EXPECT_EQ(IsOwnValueEqual(k.a, k.b, ownText), k.equal);
    EXPECT_EQ(TextOf(*static_cast<xCharstringValue*>(a)), "same") << "the compared data stays whole";
    for (xCharstringValue* text : {&one, &two, &three})
        FreeAndClear(*text);
    for (xRefValue* own : {&a, &b, &c})
        FreeValue(own, ownText);
}

TEST_F(OwnRefOps, EqualityLeavesTemporaryMarkedDataWhole)
{
    // Own data whose string was stored without the held mark.
    xRefValue a = AllocateOwnData(ownText);
    // The strings below are stored directly, so they keep the temporary marker.
    xRefValue b = AllocateOwnData(ownText);
    *static_cast<xCharstringValue*>(a) = TemporaryText("t");
    *static_cast<xCharstringValue*>(b) = TemporaryText("t");
    EXPECT_TRUE(IsOwnValueEqual(a, b, ownText));
    EXPECT_EQ(TextOf(*static_cast<xCharstringValue*>(a)), "t");
    // A second comparison would read freed strings if the first had consumed them.
    EXPECT_TRUE(IsOwnValueEqual(a, b, ownText));
    FreeValue(&a, ownText);
    FreeValue(&b, ownText);
}

TEST_F(OwnRefOps, TakeMovesOwnershipOut)
{
    xCharstringValue text = HeldText("x");
    xRefValue variable = CopyOwnValue(&text, ownText);
    void* data = variable;
    // Take hands back the pointer and clears the variable, so the variable no longer refers to the
    // data.
    EXPECT_EQ(TakeOwnValue(&variable), data);
    EXPECT_EQ(variable, nullptr);
    EXPECT_TRUE(IsOwnData(data)) << "the data lives on with its new owner";
    xRefValue taken = data;
    FreeValue(&taken, ownText);
    FreeAndClear(text);
}

TEST_F(OwnRefOps, AssignFromReferenceCopiesHeldDataAndReportsNull)
{
    xCharstringValue text = HeldText("x");
    xRefValue reference = &text;
    xCharstringValue destination = nullptr;
    // Reading through the reference yields a separate temporary copy of the held string.
    AssignFromReference(&reference, &destination, &xCharstringDescriptor);
    EXPECT_NE(destination, text);
    EXPECT_EQ(TextOf(destination), "x");
    EXPECT_EQ(destination[0], xTemporaryMarker);
    FreeAndClear(destination);
    FreeAndClear(text);

    std::int32_t number = 42;
    reference = nullptr;
    // A null reference reports and leaves the Integer destination set to 0.
    AssignFromReference(&reference, &number, &xIntegerDescriptor);
    EXPECT_EQ(TakeReport(), "Dereferencing of Ref or Own value|Reference is null. Result is zero");
    EXPECT_EQ(number, 0);
}

TEST_F(OwnRefOps, AssignByValueStoresAPointerSizedValue)
{
    xCharstringValue destination = nullptr;
    xCharstringValue temporary = TemporaryText("p");
    // With xAssignCopyIfHeld, a temporary is stored as it is, and xAssignMarkHeld then sets its
    // marker.
    AssignByValue(&destination, temporary, xAssignCopyIfHeld | xAssignMarkHeld, &xCharstringDescriptor);
    EXPECT_EQ(destination, temporary) << "a temporary is taken over";
    EXPECT_EQ(destination[0], xHeldMarker);
    FreeAndClear(destination);
}

}  // namespace
