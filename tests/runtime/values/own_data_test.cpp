// The OwnList: registration, removal, owner changes, Ref target checks and the loop check.
#include "runtime/values/own_data.h"

#include <gtest/gtest.h>

#include <cstddef>

#include "runtime/host/host.h"
#include "runtime/values/own_values.h"
#include "runtime/values/value_ops.h"
#include "value_test_base.h"

using namespace fixture;

namespace {

// A running instance of a process with one Integer variable right after the header.
struct Instance {
    // The variable's offset after the header is what variableNode records, so the runtime can find
    // it inside an instance.
    xProcessInstance header;
    std::int32_t variable;
};

// A variable node named "v" of sort Integer, placed at the offset of Instance::variable.
xVariableNode variableNode = {
    {xVariableEC, nullptr, nullptr, nullptr, "v"}, nullptr, &xIntegerDescriptor, offsetof(Instance, variable), 0, 0};

class OwnData : public ValueTest {
protected:
    // Builds a process with the one variable and links a running instance of it into the ready
    // queue. AllocateOwnData then gives new data to that instance, as the first test checks.
    void SetUp() override
    {
        ValueTest::SetUp();
        process_.head.kind = xProcessEC;
        process_.head.name = "P";
        process_.head.firstChild = &variableNode.head;
        running_.header.processNode = &process_;
        // Self refers to identity_, and identity_ refers back to the instance, so each can be
        // reached from the other.
        running_.header.Self = xPId{1, &identity_};
        identity_.instance = &running_.header;
        identity_.instanceNumber = 1;
        LinkInstanceBefore(&running_.header, Scheduler().ReadyQ);
    }
    void TearDown() override
    {
        // The instance leaves the ready queue before the base fixture is torn down.
        UnlinkInstance(&running_.header);
        ValueTest::TearDown();
    }

    // A link whose next points at target.
    FxLink* NewLink(void* target)
    {
        // Each link is registered in the OwnList as it is allocated, owned by the running
        // instance.
        auto* link = static_cast<FxLink*>(AllocateOwnData(&fxOwnLinkSort.head));
        link->next = target;
        return link;
    }

    xProcessNode process_{};
    Instance running_{};
    xLocalPId identity_{};
};

// The search resumes one past each match, so overlapping matches count: "aa" occurs twice in
// "aaa".
int CountSubstrings(const std::string& text, const std::string& part)
{
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

TEST_F(OwnData, NewDataIsOwnedByTheRunningInstance)
{
    void* data = AllocateOwnData(&fxOwnTextSort.head);
    const xOwnListEntry* entry = FindOwnListEntry(data);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->owner, &running_.header);
    EXPECT_EQ(entry->sort, &fxOwnTextSort.head);
    EXPECT_EQ(entry->mark, xOwnUnvisited);
    EXPECT_TRUE(IsOwnData(data));
    RemoveOwnList(data);
    EXPECT_FALSE(IsOwnData(data));
    FreeAndClear(data);
}

TEST_F(OwnData, RemovingUnknownDataReportsAndKeepsTheList)
{
    // With an empty list, the report is "OwnList 0". Once the list has an entry, an unknown
    // pointer reports "Object not found". Neither removes anything.
    RemoveOwnList(&running_);
    EXPECT_EQ(Printed(), "Internal error: OwnList 0 in RemoveOwnList\n");
    void* data = AllocateOwnData(&fxOwnTextSort.head);
    // Restarting the capture empties it, so the next Printed holds only the second report.
    EndCapture();
    StartCapture();
    RemoveOwnList(&running_);
    EXPECT_EQ(Printed(), "Internal error: Object not found in RemoveOwnList\n");
    EXPECT_EQ(xOwnData.list->data, data);
    EXPECT_EQ(xOwnData.list->next, nullptr);
    xRefValue own = data;
    FreeValue(&own, &fxOwnTextSort.head);
}

TEST_F(OwnData, LoopIsReportedOnceAcrossTransitions)
{
    // a and b point at each other, forming a two-link cycle.
    FxLink* a = NewLink(nullptr);
    FxLink* b = NewLink(a);
    a->next = b;
    CheckOwnDataLoops();
    const std::string report = Printed();
    EXPECT_EQ(CountSubstrings(report, "During the previous transition a loop of own data has been created.\n"), 1);
    EXPECT_NE(report.find("This memory will be lost.\n"), std::string::npos);
    EXPECT_EQ(xKernel.xErrorFlag, 1);
    // Printed accumulates, so a count of one shows that neither later check reported the same loop
    // again. The error flag stays clear.
    ClearErrorFlag();
    CheckOwnDataLoops();
    CheckOwnDataLoops();
    EXPECT_EQ(CountSubstrings(Printed(), "loop of own data"), 1);
    EXPECT_EQ(xKernel.xErrorFlag, 0);
    xRefValue own = a;
    // Freeing a frees the whole cycle: the OwnList is empty afterwards.
    FreeValue(&own, &fxOwnLinkSort.head);
    EXPECT_EQ(xOwnData.list, nullptr);
}

TEST_F(OwnData, ChainWithoutLoopIsNotReported)
{
    // Three links, each pointing at the one made before it, form a chain that ends in null.
    NewLink(NewLink(NewLink(nullptr)));
    CheckOwnDataLoops();
    EXPECT_EQ(Printed(), "");
    for (xOwnListEntry* e = xOwnData.list; e != nullptr; e = e->next)
        EXPECT_EQ(e->mark, xOwnNoLoop);
    // Each link's next is cut before it is freed, so each free takes only that link and the loop
    // keeps freeing the current list head.
    while (xOwnData.list != nullptr) {
        xRefValue own = xOwnData.list->data;
        static_cast<FxLink*>(own)->next = nullptr;
        FreeValue(&own, &fxOwnLinkSort.head);
    }
}

TEST_F(OwnData, LongChainsAreWalkedWithoutRecursion)
{
    FxLink* head = nullptr;
    // Each new link points at the previous one, giving one chain 200000 links deep.
    for (int i = 0; i < 200000; ++i)
        head = NewLink(head);
    xRefValue own = head;
    // The newest link heads the list, so one walk covers the whole chain.
    CheckOwnDataLoops();
    EXPECT_EQ(Printed(), "");
    // Owner 1 leaves the entries with a null owner, the same state CheckRefTarget later reports as
    // owned by a signal.
    SetOwnerRecursively(&own, &fxOwnLinkSort.head, 1);
    EXPECT_EQ(xOwnData.list->owner, nullptr);
    EXPECT_EQ(FindOwnListEntry(head)->owner, nullptr);
    // Owner 0 gives every entry back to the running instance.
    SetOwnDataOwner(&own, 0);
    for (xOwnListEntry* e = xOwnData.list; e != nullptr; e = e->next)
        ASSERT_EQ(e->owner, &running_.header);
    // Freeing the head frees the whole chain, emptying the list.
    FreeValue(&own, &fxOwnLinkSort.head);
    EXPECT_EQ(xOwnData.list, nullptr);
}

TEST_F(OwnData, OwnerChangeEndsOnACycle)
{
    FxLink* a = NewLink(nullptr);
    FxLink* b = NewLink(a);
    a->next = b;
    xRefValue own = a;
    // The walk over a->b->a must end, and both links still get the null owner.
    SetOwnDataOwner(&own, 1);
    EXPECT_EQ(FindOwnListEntry(a)->owner, nullptr);
    EXPECT_EQ(FindOwnListEntry(b)->owner, nullptr);
    FreeValue(&own, &fxOwnLinkSort.head);
}

TEST_F(OwnData, RefTargets)
{
    void* mine = AllocateOwnData(&fxOwnTextSort.head);
    // CheckRefTarget gives 1 with no report for the running instance's own data and for addresses
    // inside its variables.
    EXPECT_EQ(CheckRefTarget(mine), 1);
    EXPECT_EQ(CheckRefTarget(&running_.variable), 1) << "inside the running instance's variables";
    EXPECT_EQ(Printed(), "");

    xRefValue own = mine;
    SetOwnDataOwner(&own, 1);
    // Once the data is owned by a signal, a reference to it is refused with a report and the error
    // flag.
    EXPECT_EQ(CheckRefTarget(mine), 0);
    EXPECT_NE(Printed().find("\nRef Error : reference to data owned by a signal\n"), std::string::npos);
    EXPECT_EQ(xKernel.xErrorFlag, 1);

    // A local of the test is neither own data nor inside the instance, so it is reported as
    // deallocated data.
    std::int32_t elsewhere = 0;
    EXPECT_EQ(CheckRefTarget(&elsewhere), 0);
    EXPECT_NE(Printed().find("\nRef Error : reference to deallocated data\n"), std::string::npos);
    FreeValue(&own, &fxOwnTextSort.head);
}

TEST_F(OwnData, DataAreaCoversTheVariables)
{
    // The data area runs from the instance start through the 4-byte Integer variable. A derived
    // process with no children of its own gets its supertype's size.
    EXPECT_EQ(GetDataAreaSize(&process_.head), static_cast<std::int32_t>(offsetof(Instance, variable) + 4));
    xProcessNode derived{};
    derived.head.kind = xProcessEC;
    derived.superType = &process_;
    EXPECT_EQ(GetDataAreaSize(&derived.head), GetDataAreaSize(&process_.head));
}

TEST_F(OwnData, CopyKeepsTheCopiedStringsHeld)
{
    auto* original = static_cast<FxLink*>(AllocateOwnData(&fxOwnLinkSort.head));
    original->label = HeldText("keep");
    // The copy is registered own data with its own label string, marked held.
    auto* copy = static_cast<FxLink*>(CopyOwnValue(original, &fxOwnLinkSort.head));
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(IsOwnData(copy));
    EXPECT_NE(copy->label, original->label);
    EXPECT_EQ(copy->label[0], xHeldMarker);
    // An equality must not consume the copy's string.
    xRefValue a = original;
    xRefValue b = copy;
    EXPECT_TRUE(IsValueEqual(&a, &b, &fxOwnLinkSort.head));
    EXPECT_EQ(TextOf(copy->label), "keep");
    // Copying null gives null.
    EXPECT_EQ(CopyOwnValue(nullptr, &fxOwnLinkSort.head), nullptr);
    FreeValue(&a, &fxOwnLinkSort.head);
    FreeValue(&b, &fxOwnLinkSort.head);
}

TEST_F(OwnData, AllocAndFreeAreTracedWhenAsked)
{
    // The trace hook is replaced with one that is always on, so every allocation and free prints a
    // line.
    xOwnData.isOwnDataTraceOn = [] { return true; };
    xCharstringValue text = HeldText("t");
    xRefValue own = AllocOwnValue(&fxOwnTextSort.head, &text);
    char expected[160];
    // The expected line is formatted with the same %p of the returned address, so it matches what
    // the runtime prints.
    std::snprintf(expected, sizeof expected, "*     ALLOC of own data Own_text at address %p\n", own);
    EXPECT_EQ(Printed(), expected);
    EXPECT_EQ(TextOf(*static_cast<xCharstringValue*>(own)), "t");
    FreeValue(&own, &fxOwnTextSort.head);
    EXPECT_NE(Printed().find("*     FREE of own data Own_text at address "), std::string::npos);
    FreeAndClear(text);
}

TEST_F(OwnData, TraceLineOfALongSortNameIsCutAndKeepsItsLineEnd)
{
    xOwnData.isOwnDataTraceOn = [] { return true; };
    // A 400-character sort name makes the trace line longer than 255 characters unless it is cut.
    const std::string longName(400, 'S');
    xRefSortDescriptor longNamed = fxOwnTextSort;
    longNamed.head.name = longName.c_str();
    xCharstringValue text = HeldText("t");
    xRefValue own = AllocOwnValue(&longNamed.head, &text);
    FreeValue(&own, &longNamed.head);
    const std::string printed = Printed();
    // Exactly two lines show that the cut text still ends each line with its newline.
    ASSERT_EQ(CountSubstrings(printed, "\n"), 2) << printed;
    const std::size_t firstEnd = printed.find('\n');
    // firstEnd + 1 is the first line's length including its newline.
    EXPECT_LE(firstEnd + 1, 255u);
    EXPECT_EQ(printed.rfind("*     ALLOC of own data SSS", 0), 0u);
    EXPECT_NE(printed.substr(0, firstEnd).find(" at address "), std::string::npos);
    EXPECT_LE(printed.size() - firstEnd - 1, 255u);
    EXPECT_NE(printed.find("*     FREE of own data SSS", firstEnd), std::string::npos);
    FreeAndClear(text);
}

}  // namespace
