// PId texts: process and instance, a stale PId, null, another node, the bus form and a qualified name.
#include <gtest/gtest.h>

#include <cstdint>

#include <string>

#include <unistd.h>

#include "runtime/host/host.h"
#include "runtime/host/pointer_text.h"
#include "writer_fixture.h"

namespace {

class PIdTexts : public WriterTest {
protected:
    void SetUp() override
    {
        WriterTest::SetUp();
        process.head.name = "Io";
        instance.processNode = &process;
        instance.Self = alive;
    }
    std::string PIdText(xPId pid) { return Text(&pid, &xPIdDescriptor); }

    xProcessNode process{};
    xProcessInstance instance{};
    xLocalPId first{&instance, 1, 0, 7};
    xLocalPId second{&instance, 2, 0, 8};
    xPId alive{GetGlobalNodeNumber(), &first};
};

TEST_F(PIdTexts, ProcessAndInstanceNumber)
{
    EXPECT_EQ(PIdText(alive), "Io:1");
    EXPECT_EQ(PIdText(xNullPId), "null");
}

TEST_F(PIdTexts, AStoppedInstancesOldPIdIsMarkedStale)
{
    instance.Self = xPId{GetGlobalNodeNumber(), &second};
    EXPECT_EQ(PIdText(alive), "Io:1+");
    EXPECT_EQ(PIdText(instance.Self), "Io:2");
}

TEST_F(PIdTexts, AnotherNodesPIdIsNodeAndAddress)
{
    const xPId foreign{GetGlobalNodeNumber() + 1, &first};
    const std::string text = PIdText(foreign);
    const std::string node = std::to_string(foreign.globalNode) + " ";
    ASSERT_EQ(text.rfind(node, 0), 0u) << text;
    void* back = nullptr;
    ASSERT_EQ(ScanPointerText(text.c_str() + node.size(), &back), 1) << text;
    EXPECT_EQ(back, &first);
}

TEST_F(PIdTexts, AnotherNodesLocalPartIsNeverFollowed)
{
    // Only a number in our address space: following it would read arbitrary memory.
    auto* elsewhere = reinterpret_cast<xLocalPId*>(std::uintptr_t{0x10});
    const std::string text = PIdText(xPId{GetGlobalNodeNumber() + 1, elsewhere});
    EXPECT_EQ(text, std::to_string(GetGlobalNodeNumber() + 1) + " 0x10");
}

TEST_F(PIdTexts, BusFormIsNodeAndSerial)
{
    Notation().pidBusForm = 1;
    EXPECT_EQ(PIdText(alive), std::to_string(GetGlobalNodeNumber()) + " 7");
    EXPECT_EQ(PIdText(xNullPId), "0 0");
    ResetValueNotationModes();
    EXPECT_EQ(Notation().pidBusForm, 0);
    EXPECT_EQ(PIdText(alive), "Io:1");
}

TEST_F(PIdTexts, ANameThatIsNotUniqueGetsItsPath)
{
    xHooks.AppendProcessQualifier = [](xTextBuffer buffer, xProcessInstance*) {
        AppendText(buffer, "<<Quorvex/B>> ", 14);
    };
    EXPECT_EQ(PIdText(alive), "<<Quorvex/B>> Io:1");
}

TEST_F(PIdTexts, TraceTextsAreWholeValues)
{
    xTextBuffer text = NewTextBuffer(4);
    WritePIdText(text, alive);
    EXPECT_STREQ(TextBufferText(text), "Io:1");
    ClearTextBuffer(text);
    WriteTimeText(text, xTime{12, 500000000});
    EXPECT_STREQ(TextBufferText(text), "12.5000");
    FreeTextBuffer(&text);
}

// The texts the trace writes come from the PId sort's rule at once; they must read as the general writer's.
TEST_F(PIdTexts, TraceTextsReadAsTheGeneralWriters)
{
    const xPId stale{GetGlobalNodeNumber(), &second};
    const xPId foreign{GetGlobalNodeNumber() + 1, &first};
    for (const xPId& pid : {alive, stale, xNullPId, foreign}) {
        for (int busForm : {0, 1}) {
            Notation().pidBusForm = busForm;
            xTextBuffer trace = NewTextBuffer(4);
            WritePIdText(trace, pid);
            EXPECT_EQ(std::string(TextBufferText(trace)), PIdText(pid)) << "bus form " << busForm;
            FreeTextBuffer(&trace);
        }
    }
}

// Where the general writer would not reach the PId rule (a write operation of the sort, the nesting limit),
// neither does the trace text.
TEST_F(PIdTexts, TraceTextsKeepTheWritersLimitsAndOperations)
{
    static const xSortOps ops = {nullptr, nullptr, nullptr, [](void*) -> const char* { return "own"; }, nullptr};
    xTextBuffer trace = NewTextBuffer(4);
    const xSortOps* saved = xPIdDescriptor.ops;
    xPIdDescriptor.ops = &ops;
    WritePIdText(trace, alive);
    EXPECT_STREQ(TextBufferText(trace), "own");
    xPIdDescriptor.ops = saved;
    ClearTextBuffer(trace);
    Notation().writeDepth = kMaxNestedWrites;
    WritePIdText(trace, alive);
    EXPECT_STREQ(TextBufferText(trace), "...");
    Notation().writeDepth = 0;
    ClearTextBuffer(trace);
    ValueWriter.valueNesting = kMaxValueNesting;
    WritePIdText(trace, alive);
    EXPECT_STREQ(TextBufferText(trace), "...");
    ValueWriter.valueNesting = 0;
    FreeTextBuffer(&trace);
}

// A PId's text is remembered for its identity; every change of what it is made of shows at once.
TEST_F(PIdTexts, RememberedTextFollowsTheInstance)
{
    EXPECT_EQ(PIdText(alive), "Io:1");
    first.instanceNumber = 12;
    EXPECT_EQ(PIdText(alive), "Io:12");
    instance.Self = xPId{GetGlobalNodeNumber(), &second};
    EXPECT_EQ(PIdText(alive), "Io:12+");
    instance.Self = alive;
    EXPECT_EQ(PIdText(alive), "Io:12");
    process.head.name = "Producer10";
    EXPECT_EQ(PIdText(alive), "Producer10:12");
    xProcessNode other{};
    other.head.name = "Consumer";
    instance.processNode = &other;
    EXPECT_EQ(PIdText(alive), "Consumer:12");
    instance.BlockInstNumber = 3;
    EXPECT_EQ(PIdText(alive), "Consumer:12");
}

// The qualifier is remembered with the text while its link, the process and the block instance stay; the
// owner of the link has the texts made afresh when its answers may change.
TEST_F(PIdTexts, RememberedQualifierIsAskedAgainWhenItMayChange)
{
    static int asked = 0;
    static const char* path = "<<B>> ";
    asked = 0;
    xHooks.AppendProcessQualifier = [](xTextBuffer buffer, xProcessInstance* i) {
        ++asked;
        AppendText(buffer, path, 6);
        AppendChar(buffer, static_cast<char>('0' + i->BlockInstNumber));
    };
    EXPECT_EQ(PIdText(alive), "<<B>> 0Io:1");
    EXPECT_EQ(PIdText(alive), "<<B>> 0Io:1");
    EXPECT_EQ(asked, 1);
    instance.BlockInstNumber = 2;
    EXPECT_EQ(PIdText(alive), "<<B>> 2Io:1");
    path = "<<C>> ";
    EXPECT_EQ(PIdText(alive), "<<B>> 2Io:1") << "remembered until the owner says otherwise";
    ForgetRememberedPIdTexts();
    EXPECT_EQ(PIdText(alive), "<<C>> 2Io:1");
    ResetWriterHooks();
    EXPECT_EQ(PIdText(alive), "Io:1");
    path = "<<B>> ";
}

// A remembered text serves only a PId of this node in the usual form, and only once the node's number is
// known: the bus form, another node's PId with the same local part and a first PId are written by the rules.
TEST_F(PIdTexts, ARememberedTextServesOnlyThisNodesPIdInTheUsualForm)
{
    ASSERT_EQ(PIdText(alive), "Io:1");
    Notation().pidBusForm = 1;
    EXPECT_EQ(PIdText(alive), std::to_string(GetGlobalNodeNumber()) + " 7");
    ResetValueNotationModes();
    const xPId foreign{GetGlobalNodeNumber() + 1, &first};
    EXPECT_EQ(PIdText(foreign).rfind(std::to_string(foreign.globalNode) + " 0x", 0), 0u);
    const xGlobalNode saved = GlobalNode;
    GlobalNode.known = false;
    const xPId ofThisProcess{static_cast<std::int32_t>(getpid()), &first};
    EXPECT_EQ(PIdText(ofThisProcess), "Io:1");
    EXPECT_TRUE(GlobalNode.known);
    GlobalNode = saved;
}

TEST_F(PIdTexts, ALongProcessNameIsWrittenWhole)
{
    const std::string name(200, 'p');
    process.head.name = name.c_str();
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(PIdText(alive), name + ":1");
}

}  // namespace
