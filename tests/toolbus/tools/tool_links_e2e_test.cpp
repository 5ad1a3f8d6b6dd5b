// The simulator executable with the environment tool, the SDL editor and the MSC editor on the test broker.
#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <regex>
#include <string>

#include "toolbus/fake_tool.h"
#include "toolbus/simulator_process.h"
#include "toolbus/test_broker.h"

namespace {

using testbus::BusFrame;
using testbus::FakeTool;
using testbus::FrameText;
using testbus::SimulatorProcess;
using testbus::TestBroker;

// Bounds every wait in these tests; a passing run returns from each wait long before it.
constexpr int kPatienceMs = 10000;  // only reached when something is broken

// Each test gets a fresh broker and simulator process. SetUp must start the broker first, because
// its port goes into the simulator's environment.
class ToolsWithSimulator : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(broker.Start());
        // Points the simulator at the broker on loopback and sets the other names to fixed values.
        // ZYTMSCTRACEPOPUP being set decides the form of the MSC show request checked at the end
        // of the MSC test.
        const std::map<std::string, std::string> environment = {{"VELOPORT", std::to_string(broker.Port())},
                                                                {"VELOHOST", "127.0.0.1"},
                                                                {"VELOPID", ""},
                                                                {"zytvelopid", ""},
                                                                {"VELODEBUG", ""},
                                                                {"ZYTMSCTRACEPOPUP", "1"}};
        simulator = std::make_unique<SimulatorProcess>(std::vector<std::string>{}, environment);
        BusFrame hello;
        // The simulator's id is taken from its connect request (1111 with text starting "26000")
        // rather than assumed, since the broker assigns ids in order of arrival.
        ASSERT_TRUE(
            broker.WaitForFrame([](const BusFrame& f) { return f.messageId == 1111 && f.data.rfind("26000", 0) == 0; },
                                kPatienceMs, &hello));
        simulatorId = hello.sender;
        // Commands are typed only after the first prompt, because Command detects completion by a
        // prompt printed after its starting point.
        ASSERT_TRUE(simulator->WaitForOutput("Command : ", kPatienceMs)) << simulator->Output();
    }
    void TearDown() override
    {
        // Every test ends by typing Exit and expects exit status 0; the full output is shown on
        // failure.
        simulator->Type("Exit\n");
        EXPECT_EQ(simulator->WaitForExit(kPatienceMs), 0) << simulator->Output();
    }

    // Types the command and waits for the prompt after it; the output it caused.
    std::string Command(const std::string& line)
    {
        // Only output after this offset counts, so an earlier prompt can't end the wait. At 10 ms
        // a poll, 1000 polls give the same 10 s patience.
        const std::size_t before = simulator->Output().size();
        simulator->Type(line + "\n");
        for (int i = 0; i < kPatienceMs / 10; ++i) {
            const std::string output = simulator->Output();
            if (output.find("Command : ", before) != std::string::npos) return output.substr(before);
            usleep(10000);
        }
        // On a timeout, callers searching this text for the expected reply fail instead of
        // hanging.
        return "(no prompt)";
    }

    TestBroker broker;
    std::unique_ptr<SimulatorProcess> simulator;
    std::int32_t simulatorId = 0;
};

TEST_F(ToolsWithSimulator, IoReportsToTheEnvironmentToolAndNothingComesIn)
{
    // The environment tool joins the bus before Start-SDL-Env runs.
    FakeTool environment(broker.Port(), 27000);
    EXPECT_NE(Command("Start-SDL-Env").find("Handling of SDL environment started\n"), std::string::npos);
    // The channel into Quorvex carries no signal: whatever the tool sends is dropped without a word.
    for (const char* text : {"requestWrite 0 0 0 0 1 2 0 0", "", "x", "producerXWroteItemY 0 0 0 0 1 1",
                             "requestWrite 4294967295 4294967295 1 1 ((( '", "0 0 0 0 0 0 0 0 0 0 0 0"})
        environment.Send(simulatorId, 26001, text);
    environment.Send(simulatorId, 26001, "", false);
    Command("Call-SDL-Env");
    // Simulation time has to advance for the system to produce the output that reaches the tool as
    // producerXWroteItemY.
    Command("Proceed-Until 3000");
    BusFrame report;
    ASSERT_TRUE(environment.WaitForFrame(
        [](const BusFrame& f) { return f.messageId == 26001 && FrameText(f).rfind("producerXWroteItemY", 0) == 0; },
        kPatienceMs, &report))
        << simulator->Output();
    // The report carries two zeros, two positive integers and two signed ones; for example
    // "producerXWroteItemY 0 0 3 17 -1 42" matches.
    EXPECT_TRUE(std::regex_match(FrameText(report),
                                 std::regex("producerXWroteItemY 0 0 [1-9][0-9]* [1-9][0-9]* -?[0-9]+ -?[0-9]+")))
        << FrameText(report);
    // The malformed frames sent above must leave no trace: neither Error nor WARNING may appear in
    // the output.
    const std::string output = simulator->Output();
    EXPECT_EQ(output.find("Error"), std::string::npos) << output;
    EXPECT_EQ(output.find("WARNING"), std::string::npos) << output;
}

TEST_F(ToolsWithSimulator, TheMscTraceIsDrawnInTheMscEditor)
{
    FakeTool msc(broker.Port(), 7000);
    // Answering 7103 with "0 12" makes 12 the diagram id, which the 4106 check below expects
    // first. The object id 1 from the 4106 answer comes back in the show request.
    msc.AnswerRequest(7103, "0 12");
    msc.AnswerRequest(4106, "0 1");
    msc.AnswerRequests({4105, 4111, 3160});
    EXPECT_NE(Command("Start-Interactive-MSC-Log 0").find("Starting MSC...\n"), std::string::npos);
    BusFrame first;
    ASSERT_TRUE(msc.WaitForMessage(4106, kPatienceMs, &first));
    EXPECT_EQ(FrameText(first).rfind("12 0 \"text 'Simulation trace", 0), 0u) << FrameText(first);
    // After a start, List-MSC-Log reports the log and a second start is refused. The 3160 awaited
    // next matches what a start with a running log sends.
    EXPECT_EQ(Command("List-MSC-Log").find("Interactive-MSC-Log started\n"), 0u);
    EXPECT_EQ(Command("Start-Interactive-MSC-Log").find("MSC-Log already started\n"), 0u);
    EXPECT_TRUE(msc.WaitForMessage(3160, kPatienceMs));
    // The transition yields an event that is drawn (4106) and then shown (4111).
    Command("Next-Transition");
    BusFrame shown;
    ASSERT_TRUE(msc.WaitForMessage(4111, kPatienceMs, &shown));
    // With ZYTMSCTRACEPOPUP set, 4111 carries only the diagram id and object id.
    EXPECT_EQ(FrameText(shown), "12 1");  // "ZYTMSCTRACEPOPUP" set: no popup
}

TEST_F(ToolsWithSimulator, TheEditorIsConnectedWithItsMenuAndLetGo)
{
    FakeTool editor(broker.Port(), 6000);
    editor.AnswerRequests({3151, 3152, 3154});
    // Answering 6112 with "0 1" makes the later disconnect also remove the menu, hence the second
    // 3152 awaited at the end.
    editor.AnswerRequest(6112, "0 1");
    EXPECT_NE(Command("Connect-To-Editor").find("Editor connected\n"), std::string::npos) << simulator->Output();
    BusFrame list;
    ASSERT_TRUE(editor.WaitForMessage(6112, kPatienceMs, &list));
    // An empty breakpoint list is a zero count followed by the trailing 0.
    EXPECT_EQ(FrameText(list), "0 0");
    // A command chosen in the editor's menu runs like a typed one.
    editor.Send(simulatorId, 26002, "Now");
    EXPECT_TRUE(simulator->WaitForOutput("Now = 0.0000", kPatienceMs)) << simulator->Output();
    EXPECT_NE(Command("Disconnect-Editor").find("Editor disconnected\n"), std::string::npos);
    EXPECT_TRUE(editor.WaitForMessages(3152, 2, kPatienceMs));
}

}  // namespace
