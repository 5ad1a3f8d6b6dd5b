// PId texts: process and instance, a stale PId, null, another node, the bus form and a qualified name.
#include <gtest/gtest.h>

#include <cstdint>

#include <string>

#include "runtime/host.h"
#include "runtime/pointer_text.h"
#include "writer_fixture.h"

namespace {

// Sets up one process named Io with one instance. The instance's Self refers to first; second is
// used to give the instance a newer Self.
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
    // The second field shows as the instance number in "Io:1", and the fourth, 7, shows as the
    // serial in the bus form.
    xLocalPId first{&instance, 1, 0, 7};
    xLocalPId second{&instance, 2, 0, 8};
    // This PId is on this node and matches instance.Self, so it prints without a stale mark.
    xPId alive{GetGlobalNodeNumber(), &first};
};

TEST_F(PIdTexts, ProcessAndInstanceNumber)
{
    EXPECT_EQ(PIdText(alive), "Io:1");
    EXPECT_EQ(PIdText(xNullPId), "null");
}

TEST_F(PIdTexts, AStoppedInstancesOldPIdIsMarkedStale)
{
    // Once Self refers to second, the older PId alive no longer matches, and its text gains a
    // trailing +.
    instance.Self = xPId{GetGlobalNodeNumber(), &second};
    EXPECT_EQ(PIdText(alive), "Io:1+");
    EXPECT_EQ(PIdText(instance.Self), "Io:2");
}

TEST_F(PIdTexts, AnotherNodesPIdIsNodeAndAddress)
{
    // For a node one past ours, the text is the node number, a space, and the address of the local
    // part. ScanPointerText reads that address back to &first.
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
    // In the bus form a PId is written as its node and serial, and null is "0 0".
    // ResetValueNotationModes clears the flag, and the process:instance form returns.
    Notation().pidBusForm = 1;
    EXPECT_EQ(PIdText(alive), std::to_string(GetGlobalNodeNumber()) + " 7");
    EXPECT_EQ(PIdText(xNullPId), "0 0");
    ResetValueNotationModes();
    EXPECT_EQ(Notation().pidBusForm, 0);
    EXPECT_EQ(PIdText(alive), "Io:1");
}

TEST_F(PIdTexts, ANameThatIsNotUniqueGetsItsPath)
{
    // The qualifier hook writes in front of the name; 14 is the byte count of the text it appends.
    xWriterLinks.AppendProcessQualifier = [](xTextBuffer buffer, xProcessInstance*) {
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
    // ClearTextBuffer empties the buffer so the time text stands alone. 500000000 ns shows as four
    // decimals, 12.5000.
    WriteTimeText(text, xTime{12, 500000000});
    EXPECT_STREQ(TextBufferText(text), "12.5000");
    FreeTextBuffer(&text);
}

}  // namespace
