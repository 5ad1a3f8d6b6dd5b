// The simulator on the bus keeps its keyboard whatever its partners do: a user interface that leaves or never was,
// a frame trickled in, an organizer's directory with blanks.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>

#include "toolbus/fake_broker_window.h"
#include "toolbus/fake_tool.h"
#include "toolbus/simulator_environment.h"
#include "toolbus/simulator_process.h"
#include "toolbus/test_broker.h"

#include "support/case_print.h"

namespace {

using case_print::PrintTo;

using testbus::AtBroker;
using testbus::BusFrame;
using testbus::EncodeHeader;
using testbus::FakeTool;
using testbus::SimulatorProcess;
using testbus::TestBroker;

constexpr int kPatienceMs = 10000;  // only reached when something is broken

// Each test gets its own window directory and a started TestBroker.
class Resilience : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(broker.Start()); }

    std::int32_t SimulatorId() { return testbus::JoinedSimulatorId(broker, kPatienceMs); }

    // Types "Now" and expects its answer on the console.
    static void ExpectTypedCommandAnswered(SimulatorProcess& simulator, int withinMs = kPatienceMs)
    {
        simulator.Type("Now\n");
        EXPECT_TRUE(simulator.WaitForOutput("Now = 0.0000", withinMs)) << simulator.Output();
    }

    // Declared before the broker, so it is built before the broker and destroyed after it.
    testbus::PrivateWindowDirectory directory;
    TestBroker broker;
};

TEST_F(Resilience, TheKeyboardIsReadAgainOnceTheUserInterfaceHasLeft)
{
    auto ui = std::make_unique<FakeTool>(broker.Port(), 18000);
    ASSERT_NE(ui->Id(), 0);
    ui->AnswerRequests({18102, 18103});
    SimulatorProcess simulator({}, AtBroker(broker));
    ASSERT_TRUE(simulator.WaitForOutput("Command : ", kPatienceMs)) << simulator.Output();
    simulator.Type("Start-SimUI\n");
    ASSERT_TRUE(ui->WaitForMessage(18102, kPatienceMs));
    // Destroying the FakeTool closes its socket, so the user interface leaves the bus while the
    // simulator waits on it.
    ui.reset();
    ExpectTypedCommandAnswered(simulator);
    simulator.Type("Exit\n");
    EXPECT_EQ(simulator.WaitForExit(kPatienceMs), 0);
}

TEST_F(Resilience, AUserInterfaceThatIsNotOnTheBusLeavesTheKeyboardToTheUser)
{
    // No tool on this broker has id 999.
    SimulatorProcess simulator({"-velo", "999"}, AtBroker(broker));
    ASSERT_TRUE(
        simulator.WaitForOutput("User interface 999 is not on the Velomux: commands are read from the "
                                "keyboard.\n",
                                kPatienceMs))
        << simulator.Output();
    ASSERT_TRUE(simulator.WaitForOutput("Command : ", kPatienceMs)) << simulator.Output();
    ExpectTypedCommandAnswered(simulator);
}

TEST_F(Resilience, LinesTypedTogetherAreAllAnswered)
{
    SimulatorProcess simulator({}, AtBroker(broker));
    ASSERT_TRUE(simulator.WaitForOutput("Command : ", kPatienceMs)) << simulator.Output();
    // Both commands arrive in one write. The Now answer shows that the second line is not lost
    // behind the first.
    simulator.Type("Set-Trace 1\nNow\n");
    EXPECT_TRUE(simulator.WaitForOutput("Now = 0.0000", kPatienceMs)) << simulator.Output();
}

// One byte every half second never lets a single read wait out, yet the frame would take 20 s.
TEST_F(Resilience, AFrameTrickledInIsDroppedWithinItsBound)
{
    SimulatorProcess simulator({}, AtBroker(broker));
    const std::int32_t id = SimulatorId();
    ASSERT_NE(id, 0);
    ASSERT_TRUE(simulator.WaitForOutput("Command : ", kPatienceMs)) << simulator.Output();
    // The frame is addressed to the simulator's id and carries 20 data bytes.
    const std::string frame = EncodeHeader(26001, 20, 0, id) + std::string(20, 'x');
    for (std::size_t i = 0; i < frame.size(); ++i)
        broker.SendRaw(id, frame.substr(i, 1), static_cast<int>(i) * 500);
    // The loss must be reported within 6 s, long before the frame could be complete.
    EXPECT_TRUE(simulator.WaitForOutput("Lost contact with the Velomux. Running stand-alone.\n", 6000))
        << simulator.Output();
    // After the loss, the keyboard must answer again within 2 s.
    ExpectTypedCommandAnswered(simulator, 2000);
}

struct DirectoryCase {
    const char* name;
    const char* directory;  // below the test's scratch directory
    bool exists;
};

class OrganizerDirectory : public Resilience, public ::testing::WithParamInterface<DirectoryCase> {};

// With a user interface, the monitor moves into the organizer's directory at its first stop.
TEST_P(OrganizerDirectory, IsEnteredWholeOrReported)
{
    const DirectoryCase& c = GetParam();
    char pattern[] = "/tmp/quorvex-organizer-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string base = pattern;
    // The directory name may contain blanks, as in the "WithBlanks" case.
    const std::string wanted = base + "/" + c.directory;
    if (c.exists) {
        ASSERT_EQ(::mkdir(wanted.c_str(), 0700), 0);
    }
    FakeTool organizer(broker.Port(), 5000);
    // The organizer answers request 5118 with "0 " followed by the path. FakeTool sends it back as
    // message 5218.
    organizer.AnswerRequest(5118, "0 " + wanted);
    FakeTool ui(broker.Port(), 18000);
    ui.AnswerRequests({18102, 18103});
    ASSERT_NE(ui.Id(), 0);
    SimulatorProcess simulator({"-velo", std::to_string(ui.Id())}, AtBroker(broker));
    ASSERT_TRUE(ui.WaitForMessage(18102, kPatienceMs)) << ui.OutputText() << simulator.Output();
    if (c.exists) {
        EXPECT_EQ(simulator.WorkingDirectory(), wanted);
    } else {
        // The reported path ends with "/" before the reason.
        EXPECT_NE(ui.OutputText().find("Could not enter the organizer's directory " + wanted + "/ : "),
                  std::string::npos)
            << ui.OutputText();
    }
    // The test expects 3101 with "1" to end the simulator with exit status 0.
    ui.Send(SimulatorId(), 3101, "1");
    EXPECT_EQ(simulator.WaitForExit(kPatienceMs), 0);
    ::rmdir(wanted.c_str());
    ::rmdir(base.c_str());
}

// Each case's name becomes the suffix of its test's name.
INSTANTIATE_TEST_SUITE_P(Directories, OrganizerDirectory,
                         ::testing::Values(DirectoryCase{"WithBlanks", "my diagrams here", true},
                                           DirectoryCase{"Missing", "gone away", false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
