// Freeing values: every kind ends empty and consistent, and Own chains of any length (and cycles of Own
// pointers) are released, copied and compared in constant stack.
#include <gtest/gtest.h>

#include "runtime/host/host.h"
#include "runtime/values/own_data.h"
#include "runtime/values/string_generator.h"
#include "runtime/values/value_ops.h"
#include "value_test_base.h"

using namespace fixture;

namespace {

class FreeValues : public ValueTest {};

TEST_F(FreeValues, BitStringEndsEmptyAndKeepsItsHeldMark)
{
    xBitStringValue bits{3, 8, static_cast<unsigned char*>(AllocZeroed(3))};
    // A freed bit string loses its data and length but keeps its held mark.
    FreeValue(&bits, &xBitStringDescriptor);
    EXPECT_EQ(bits.data, nullptr);
    EXPECT_EQ(bits.length, 0) << "a length without data would be read past";
    EXPECT_EQ(bits.isHeld, 8);
}

TEST_F(FreeValues, ListEndsWithoutNodesAndWithoutADanglingLast)
{
    xListValue list{};
    list.isHeld = 8;
    for (const char* text : {"a", "b", "c"}) {
        xCharstringValue element = TemporaryText(text);
        AppendStringComponent(&list, &element, &fxTextStringSort.head);
    }
    FreeValue(&list, &fxTextStringSort.head);
    // Both ends are cleared and the length reset, while the held mark 8 is kept.
    EXPECT_EQ(list.first, nullptr);
    EXPECT_EQ(list.last, nullptr);
    EXPECT_EQ(list.length, 0);
    EXPECT_EQ(list.isHeld, 8);
    // Appending after a free must start a new chain, not follow the freed last node.
    xCharstringValue again = TemporaryText("d");
    AppendStringComponent(&list, &again, &fxTextStringSort.head);
    EXPECT_EQ(list.first, list.last);
    EXPECT_EQ(list.length, 1);
    FreeValue(&list, &fxTextStringSort.head);
}

TEST_F(FreeValues, UnionIsZeroedWithItsTag)
{
    FxUnion value{};
    value.tag = 1;
    value.alternative.text = HeldText("x");
    FreeValue(&value, &fxUnionSort.head);
    // The tag is reset too, so no alternative looks live after the free.
    EXPECT_EQ(value.tag, 0);
    EXPECT_EQ(value.alternative.text, nullptr);
}

TEST_F(FreeValues, StructFreesItsStringsOnly)
{
    FxRecord value{};
    value.name = HeldText("n");
    value.note = TemporaryText("t");
    value.count = 4;
    FreeValue(&value, &fxRecordSort.head);
    EXPECT_EQ(value.name, nullptr);
    EXPECT_EQ(value.note, nullptr);
    // Only the strings are released; count keeps its value 4.
    EXPECT_EQ(value.count, 4);
}

// Builds an Own chain of n links: variable -> link 1 -> link 2 -> ... -> link n.
xRefValue MakeChain(int n)
{
    // Links are built back to front: the first one made has payload 0 and ends as the tail, with
    // next null. Each link is registered in the Own data list.
    xRefValue head = nullptr;
    for (int i = 0; i < n; ++i) {
        auto* link = static_cast<FxLink*>(AllocateOwnData(&fxOwnLinkSort.head));
        link->payload = i;
        link->label = HeldText("link");
        link->next = head;
        head = link;
    }
    return head;
}

// Counts the registered Own blocks by walking xOwnData.list.
int OwnListLength()
{
    int n = 0;
    for (xOwnListEntry* e = xOwnData.list; e != nullptr; e = e->next)
        ++n;
    return n;
}

TEST_F(FreeValues, OwnChainOfAnyLengthIsFreedWithoutRecursion)
{
    xRefValue chain = MakeChain(200000);
    FreeValue(&chain, &fxOwnLinkSort.head);
    EXPECT_EQ(chain, nullptr);
    EXPECT_EQ(xOwnData.list, nullptr);
    // No output means no error was reported while the 200000 links were freed.
    EXPECT_EQ(Printed(), "");
}

TEST_F(FreeValues, OwnBlocksAreReleasedInnermostFirst)
{
    // Turning on the Own data trace makes each release print a FREE line.
    xOwnData.isOwnDataTraceOn = [] { return true; };
    xRefValue chain = MakeChain(2);
    void* outer = chain;
    // chain is the outer link (payload 1), and its next is the inner link (payload 0).
    void* inner = static_cast<FxLink*>(chain)->next;
    EndCapture();
    // Restarting the capture drops what was printed while the chain was built, so only the FREE
    // lines are compared.
    StartCapture();
    FreeValue(&chain, &fxOwnLinkSort.head);
    char expected[200];
    std::snprintf(expected, sizeof expected,
                  "*     FREE of own data Own_link at address %p\n*     FREE of own data Own_link at address %p\n",
                  inner, outer);
    EXPECT_EQ(Printed(), expected);
}

TEST_F(FreeValues, CycleOfOwnDataIsFreedOnce)
{
    xRefValue chain = MakeChain(3);
    auto* first = static_cast<FxLink*>(chain);
    auto* last = static_cast<FxLink*>(static_cast<FxLink*>(first->next)->next);
    // Pointing the tail back at the head makes a cycle of 3 registered blocks.
    last->next = first;
    ASSERT_EQ(OwnListLength(), 3);
    FreeValue(&chain, &fxOwnLinkSort.head);
    EXPECT_EQ(chain, nullptr);
    EXPECT_EQ(xOwnData.list, nullptr);
    EXPECT_EQ(Printed(), "") << "no block was released twice";
}

FxLink* LinkOf(xRefValue data) { return static_cast<FxLink*>(data); }

TEST_F(FreeValues, OwnChainOfAMillionLinksIsCopiedComparedAndFreed)
{
    constexpr int kLinks = 1000000;
    xRefValue chain = MakeChain(kLinks);
    xRefValue copy = nullptr;
    // The copy registers a new block for each link, which doubles the count.
    AssignValueWithFlags(&copy, &chain, xAssignCopy | xAssignMarkHeld, &fxOwnLinkSort.head);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, chain);
    EXPECT_EQ(OwnListLength(), 2 * kLinks);
    EXPECT_TRUE(IsValueEqual(&chain, &copy, &fxOwnLinkSort.head));
    // The copy's tail holds payload 0, the first link built, so changing it makes the two chains
    // differ only at the far end.
    FxLink* last = LinkOf(copy);
    while (last->next != nullptr)
        last = LinkOf(last->next);
    EXPECT_EQ(last->payload, 0);
    last->payload = -1;
    EXPECT_FALSE(IsValueEqual(&chain, &copy, &fxOwnLinkSort.head)) << "the links differ at the far end";
    FreeValue(&copy, &fxOwnLinkSort.head);
    FreeValue(&chain, &fxOwnLinkSort.head);
    EXPECT_EQ(xOwnData.list, nullptr);
    EXPECT_EQ(Printed(), "");
}

// A cycle of Own pointers is copied as a cycle of new blocks, and comparisons over cycles end: two values
// are equal when no walk along them meets a difference.
TEST_F(FreeValues, OwnCyclesAreCopiedAndComparedToAnEnd)
{
    xRefValue three = MakeChain(3);
    // The tail is pointed back at the head, closing a cycle of three links.
    LinkOf(LinkOf(LinkOf(three)->next)->next)->next = three;
    xRefValue copy = nullptr;
    AssignValueWithFlags(&copy, &three, xAssignCopy | xAssignMarkHeld, &fxOwnLinkSort.head);
    EXPECT_EQ(OwnListLength(), 6);
    EXPECT_EQ(LinkOf(LinkOf(LinkOf(copy)->next)->next)->next, copy) << "the copy closes its own cycle";
    EXPECT_TRUE(IsValueEqual(&three, &copy, &fxOwnLinkSort.head));
    // Changing the middle link's payload must make the copy differ.
    LinkOf(LinkOf(copy)->next)->payload = 7;
    EXPECT_FALSE(IsValueEqual(&three, &copy, &fxOwnLinkSort.head));

    // One link pointing at itself and two links pointing at each other, all alike: no walk tells them apart.
    xRefValue one = MakeChain(1);
    LinkOf(one)->next = one;
    xRefValue two = MakeChain(2);
    LinkOf(LinkOf(two)->next)->next = two;
    // MakeChain gives one's only link payload 0. Setting two's head to 0 makes both of two's links
    // alike too.
    LinkOf(two)->payload = 0;
    EXPECT_TRUE(IsValueEqual(&one, &two, &fxOwnLinkSort.head));
    // Once one link in two differs, a walk meets the difference.
    LinkOf(LinkOf(two)->next)->payload = 1;
    EXPECT_FALSE(IsValueEqual(&one, &two, &fxOwnLinkSort.head));
    // Each of the four cycles is freed, and the Own data list ends empty.
    for (xRefValue* value : {&three, &copy, &one, &two})
        FreeValue(value, &fxOwnLinkSort.head);
    EXPECT_EQ(xOwnData.list, nullptr);
}

}  // namespace
