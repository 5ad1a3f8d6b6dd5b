// The simulator executable on the bus: command-line options, the test broker, a fake user interface and other tools.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>

#include "support/case_print.h"
#include "support/file_text.h"

#include "toolbus/fake_tool.h"
#include "toolbus/simulator_environment.h"
#include "toolbus/simulator_process.h"
#include "toolbus/test_broker.h"

namespace {

using case_print::PrintTo;

using testbus::AtBroker;
using testbus::BusFrame;
using testbus::FakeTool;
using testbus::FrameText;
using testbus::NoBroker;
using testbus::SimulatorProcess;
using testbus::TestBroker;

// Bounds every wait in these tests, so a broken simulator fails a test instead of hanging it.
constexpr int kPatienceMs = 10000;  // only reached when something is broken
// A message that arrives while the simulator runs is handled within this; one left unread waits for ever.
constexpr int kPromptlyMs = 3000;
// The text of a refusal frame, a status number followed by a quoted reason. It is compared whole
// against the replies 3201, 5201, 18201 and 18207 below.
constexpr const char* kServiceNotSupported = "2 \"Service not supported\"";

// Both the id and the sender must match, so a frame of the same id from any other client does not
// count.
bool IsReplyFrom(const BusFrame& frame, std::int32_t messageId, std::int32_t sender)
{
    return frame.messageId == messageId && frame.sender == sender;
}

// One start without a broker: the arguments, the text the output must begin with, and whether the
// monitor's prompt comes, in which case the test must type Exit for the process to end with 0.
struct StandAloneCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* firstOutput;
    bool monitorRuns;
};

class StandAlone : public ::testing::TestWithParam<StandAloneCase> {};

TEST_P(StandAlone, StartsAsTheCommandLineSays)
{
    const StandAloneCase& c = GetParam();
    SimulatorProcess simulator(c.arguments, NoBroker());
    ASSERT_TRUE(simulator.Started());
    if (c.monitorRuns) {
        ASSERT_TRUE(simulator.WaitForOutput("Command : ", kPatienceMs)) << simulator.Output();
        simulator.Type("Exit\n");
    }
    // rfind from position 0 only checks that the output starts with firstOutput. A match anywhere
    // else yields npos, never 0, and fails.
    EXPECT_EQ(simulator.WaitForExit(kPatienceMs), 0);
    EXPECT_EQ(simulator.Output().rfind(c.firstOutput, 0), 0u) << simulator.Output();
}

// The case name becomes the test name's suffix. -version prints and ends, so the extra arguments
// change nothing, and -velo with no broker aborts where the plain start goes stand-alone.
INSTANTIATE_TEST_SUITE_P(
    Options, StandAlone,
    ::testing::Values(
        StandAloneCase{"NoOptionNoBroker", {}, "No connection with the Velomux. Running stand-alone.\n\nWelcome", true},
        StandAloneCase{"NoZyt", {"-nozyt"}, "Running stand alone.\n\nWelcome", true},
        StandAloneCase{"Version", {"-version"}, "SDL Simulator library, version 6.0.0\n", false},
        StandAloneCase{
            "VersionIgnoresTheRest", {"-version", "x", "y"}, "SDL Simulator library, version 6.0.0\n", false},
        StandAloneCase{"UnknownOption", {"-fast"}, "Incorrect program parameters. Aborting ...\n", false},
        StandAloneCase{"VeloWithoutBroker", {"-velo"}, "No connection with the Velomux. Aborting ...\n", false}),
    [](const auto& info) { return std::string(info.param.name); });

// Starts a fresh test broker for each test; each test starts its own simulator and points it at
// this broker with AtBroker.
class OnTheBus : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(broker.Start()); }

    // The simulator's own client id, once it has joined.
    std::int32_t SimulatorId() { return testbus::JoinedSimulatorId(broker, kPatienceMs); }

    TestBroker broker;
};

TEST_F(OnTheBus, ConnectsWithoutOptionAndLeavesInOrder)
{
    SimulatorProcess simulator({}, AtBroker(broker));
    ASSERT_TRUE(simulator.WaitForOutput("Connected with the Velomux.\n\nWelcome", kPatienceMs)) << simulator.Output();
    const std::int32_t id = SimulatorId();
    ASSERT_NE(id, 0);
    ASSERT_TRUE(simulator.WaitForOutput("Command : ", kPatienceMs));
    simulator.Type("Exit\n");
    EXPECT_EQ(simulator.WaitForExit(kPatienceMs), 0);
    // The leave frame is awaited after the exit, so it must have been sent before the process
    // ended.
    EXPECT_TRUE(broker.WaitForFrame([&](const BusFrame& f) { return IsReplyFrom(f, 3003, id); }, kPatienceMs));
}

TEST_F(OnTheBus, RefusesCommandsAndStopsFromAnUnknownClient)
{
    SimulatorProcess simulator({}, AtBroker(broker));
    const std::int32_t id = SimulatorId();
    ASSERT_NE(id, 0);
    // A second tool joins the bus, but no -velo named it, so the simulator treats it as unknown.
    FakeTool stranger(broker.Port(), 44000);
    ASSERT_NE(stranger.Id(), 0);
    stranger.Send(id, 18101, "Exit\n");
    stranger.Send(id, 18107, "Exit\n");
    stranger.Send(id, 3101, "1");
    // Each refusal comes back as the request's id plus 100: 18101 gets 18201, 18107 gets 18207 and
    // 3101 gets 3201.
    for (std::int32_t reply : {18201, 18207, 3201}) {
        BusFrame refusal;
        ASSERT_TRUE(stranger.WaitForMessage(reply, kPatienceMs, &refusal)) << reply;
        EXPECT_EQ(FrameText(refusal), kServiceNotSupported) << reply;
    }
    // Still running, and still the user's.
    ASSERT_TRUE(simulator.WaitForOutput("Command : ", kPatienceMs));
    simulator.Type("Now\n");
    EXPECT_TRUE(simulator.WaitForOutput("Now = 0.0000", kPatienceMs)) << simulator.Output();
    EXPECT_FALSE(simulator.WaitForExit(0));
    simulator.Type("Exit\n");
    EXPECT_EQ(simulator.WaitForExit(kPatienceMs), 0);
}

TEST_F(OnTheBus, LosingTheBrokerGoesOnStandAlone)
{
    SimulatorProcess simulator({}, AtBroker(broker));
    ASSERT_NE(SimulatorId(), 0);
    ASSERT_TRUE(simulator.WaitForOutput("Command : ", kPatienceMs));
    // After the broker stops, the monitor stays up, and Now is answered from the simulator's own
    // state.
    broker.Stop();
    ASSERT_TRUE(simulator.WaitForOutput("\nLost contact with the Velomux. Running stand-alone.\n", kPatienceMs))
        << simulator.Output();
    simulator.Type("Now\n");
    EXPECT_TRUE(simulator.WaitForOutput("Now = 0.0000", kPatienceMs)) << simulator.Output();
    simulator.Type("Exit\n");
    EXPECT_EQ(simulator.WaitForExit(kPatienceMs), 0);
}

// The simulator started by the broker for a user interface: "-velo <ui id>".
class WithUserInterface : public OnTheBus {
protected:
    // The fake UI joins first, so its client id can be passed after -velo. Waiting for its first
    // 18102 means the simulator has reached the UI before any test sends to it.
    void SetUp() override
    {
        OnTheBus::SetUp();
        ui = std::make_unique<FakeTool>(broker.Port(), 18000);
        ASSERT_NE(ui->Id(), 0);
        ui->AnswerRequests({18102, 18103});
        simulator = std::make_unique<SimulatorProcess>(std::vector<std::string>{"-velo", std::to_string(ui->Id())},
                                                       AtBroker(broker));
        simulatorId = SimulatorId();
        ASSERT_NE(simulatorId, 0);
        ASSERT_TRUE(ui->WaitForMessage(18102, kPatienceMs)) << ui->OutputText();
    }

    // The reply to the UI's next request of this id with this text.
    std::string Ask(std::int32_t requestId, const std::string& text)
    {
        // Counts the replies of this id already received, so the wait needs one more than before.
        // Otherwise an earlier reply would be returned at once. Example: after two earlier 18107
        // asks, before is 2 and the wait needs a third 18207.
        std::size_t before = 0;
        for (const auto& frame : ui->Received())
            before += frame.messageId == requestId + 100 ? 1 : 0;
        ui->Send(simulatorId, requestId, text);
        BusFrame reply;
        const bool got = ui->WaitForMessages(requestId + 100, before + 1, kPatienceMs, &reply);
        // A missing reply yields "(no reply)", so a failing EXPECT_EQ shows that text rather than
        // an empty string.
        return got ? FrameText(reply) : "(no reply)";
    }

    void TearDown() override
    {
        // The stop request ends the simulator after each test. ui is null only when SetUp stopped
        // before creating it.
        if (ui != nullptr) ui->Send(simulatorId, 3101, "1");
    }

    std::unique_ptr<FakeTool> ui;
    std::unique_ptr<SimulatorProcess> simulator;
    std::int32_t simulatorId = 0;
};

TEST_F(WithUserInterface, ShowsEverythingInTheUserInterface)
{
    // The welcome and the prompt reach the UI's output text rather than the console.
    EXPECT_NE(ui->OutputText().find("Welcome to the SDL SIMULATOR. Simulating system Quorvex."), std::string::npos);
    EXPECT_NE(ui->OutputText().find("\nCommand :"), std::string::npos);
    // The console shows nothing of the monitor while the user interface is attached.
    EXPECT_EQ(simulator->Output().find("Welcome"), std::string::npos) << simulator->Output();
}

TEST_F(WithUserInterface, RunsACommandLineAndConfirmsItWhenDone)
{
    // 18201 confirms that the command line is done. Its output arrived earlier as UI output text.
    ui->Send(simulatorId, 18101, "Now\n");
    ASSERT_TRUE(ui->WaitForMessage(18201, kPatienceMs));
    EXPECT_NE(ui->OutputText().find("Now = 0.0000"), std::string::npos) << ui->OutputText();
}

TEST_F(WithUserInterface, AnswersInformationRequestsWithCapturedOutput)
{
    // Each answer to an 18107 request is a status 0 and a space followed by what the command
    // printed, captured instead of shown.
    EXPECT_EQ(Ask(18107, "Now\n"), "0 Now = 0.0000\n");
    EXPECT_EQ(Ask(18107, "[9"), "0 ");
    EXPECT_EQ(Ask(18107, "[1 requestWrite"), "0 1.(integer)\n2.(integer)\n3.(pid)\n");
    EXPECT_EQ(Ask(18107, "[2 Integer"), "0 0");
    EXPECT_EQ(Ask(18107, "[3 Boolean"), "0 false true ");
    EXPECT_EQ(Ask(18107, "[4 Integer"), "0 ");
    // The captured answer never reached the user interface's screen.
    EXPECT_EQ(ui->OutputText().find("Now = 0.0000"), std::string::npos);
}

TEST_F(WithUserInterface, SurvivesMalformedMessages)
{
    ui->Send(simulatorId, 18107, "", false);  // a request without any text
    BusFrame empty;
    // An empty request gets an 18207 whose whole text is "Empty message", with no status prefix.
    ASSERT_TRUE(ui->WaitForMessage(18207, kPatienceMs, &empty));
    EXPECT_EQ(FrameText(empty), "Empty message");
    ui->Send(simulatorId, 18101, "", false);  // a command without any text
    // A raw frame bypasses Send, so its text goes out without a terminator. The final Ask shows
    // the simulator still answers after the empty command, this frame and the unserved 5101.
    ui->SendRaw(testbus::EncodeFrame(BusFrame{18107, 0, simulatorId, 0, "[2 no terminator"}));
    ui->Send(simulatorId, 5101, "x");  // a request nobody serves here
    BusFrame refusal;
    ASSERT_TRUE(ui->WaitForMessage(5201, kPatienceMs, &refusal));
    EXPECT_EQ(FrameText(refusal), kServiceNotSupported);
    EXPECT_EQ(Ask(18107, "Now\n"), "0 Now = 0.0000\n");
}

// While "Go" runs, the bus is read between transitions only once it has something to read: a command and a stop
// request sent then are still handled at once, long before the run would stop by itself (it never does).
TEST_F(WithUserInterface, HandlesWhatArrivesWhileGoRuns)
{
    ui->Send(simulatorId, 18101, "Set-Trace 0\n");
    // Waiting for the confirmation keeps the two command lines in order before Go starts.
    ASSERT_TRUE(ui->WaitForMessage(18201, kPatienceMs));
    ui->Send(simulatorId, 18101, "Go\n");
    // Waiting until the process is runnable means the Now is sent while Go computes, not before
    // it.
    ASSERT_TRUE(testbus::WaitUntilRunnable(*simulator, kPatienceMs));
    ui->Send(simulatorId, 18101, "Now\n");
    // The Now answer comes as an 18103 frame containing "Now = ". kPromptlyMs bounds it, since the
    // run never stops by itself.
    EXPECT_TRUE(ui->WaitForFrame(
        [](const BusFrame& f) { return f.messageId == 18103 && FrameText(f).find("Now = ") != std::string::npos; },
        kPromptlyMs))
        << ui->OutputText();
    ui->Send(simulatorId, 18101, "Go\n");
    ASSERT_TRUE(testbus::WaitUntilRunnable(*simulator, kPatienceMs));
    // The stop request ends the second Go: 3201 comes back and the process exits with 0, both
    // within kPromptlyMs.
    ui->Send(simulatorId, 3101, "1");
    EXPECT_TRUE(ui->WaitForMessage(3201, kPromptlyMs));
    EXPECT_EQ(simulator->WaitForExit(kPromptlyMs), 0);
}

TEST_F(WithUserInterface, StopsOnTheUserInterfacesRequest)
{
    ui->Send(simulatorId, 3101, "1");
    EXPECT_TRUE(ui->WaitForMessage(3201, kPatienceMs));
    EXPECT_EQ(simulator->WaitForExit(kPatienceMs), 0);
}

TEST_F(WithUserInterface, EndsWhenTheBrokerThatStartedItDisappears)
{
    // A simulator started with -velo ends quietly with 0 and prints no "Lost contact". The plain
    // start instead goes on stand-alone.
    broker.Stop();
    EXPECT_EQ(simulator->WaitForExit(kPatienceMs), 0);
    EXPECT_EQ(simulator->Output().find("Lost contact"), std::string::npos);
}

TEST_F(WithUserInterface, EndsWhenItsUserInterfaceLeaves)
{
    // Closing the UI's connection is enough to end the simulator.
    ui->Close();
    EXPECT_EQ(simulator->WaitForExit(kPatienceMs), 0) << simulator->Output();
}

// While it waits for the user interface's next command, the simulator started by the broker ends on a termination
// signal as anywhere else: by the signal, its log complete, long before the broker would close.
class SignalWhileWaitingForTheInterface : public WithUserInterface, public ::testing::WithParamInterface<int> {};

TEST_P(SignalWhileWaitingForTheInterface, EndsTheProgramByTheSignal)
{
    // A private directory for the session log, removed at the end of the test.
    char directory[] = "/tmp/quorvex-velo-XXXXXX";
    ASSERT_NE(::mkdtemp(directory), nullptr);
    const std::string log = std::string(directory) + "/session.log";
    ui->Send(simulatorId, 18101, "Log-On " + log + "\n");
    ASSERT_TRUE(ui->WaitForMessage(18201, kPatienceMs));
    // The first 18102 came in SetUp; the second asks for the command after Log-On, so the signal
    // arrives while the simulator waits for it.
    ASSERT_TRUE(ui->WaitForMessages(18102, 2, kPatienceMs)) << "ready for the next command";
    ::kill(simulator->Pid(), GetParam());
    // A process ended by signal N is reported as 128 + N, e.g. 143 for SIGTERM (15).
    EXPECT_EQ(simulator->WaitForExit(kPatienceMs), 128 + GetParam()) << simulator->Output();
    const std::string text = FileText(log);
    EXPECT_NE(text.find("Command :"), std::string::npos) << text;
    // The log must end with a newline, so the last line before the signal is complete. An empty
    // log gives '\0' and fails.
    EXPECT_EQ(text.empty() ? '\0' : text.back(), '\n') << text;
    std::filesystem::remove_all(directory);
}

// sigabbrev_np gives the signal's name without "SIG", e.g. TERM, as the test name's suffix.
INSTANTIATE_TEST_SUITE_P(Signals, SignalWhileWaitingForTheInterface, ::testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

TEST(VeloOption, RefusesAUserInterfaceIdThatIsNoNumber)
{
    TestBroker broker;
    ASSERT_TRUE(broker.Start());
    SimulatorProcess simulator({"-velo", "ui"}, AtBroker(broker));
    // A -velo argument that is no number is refused with a message, yet the process still exits
    // with status 0.
    EXPECT_EQ(simulator.WaitForExit(kPatienceMs), 0);
    EXPECT_NE(simulator.Output().find("Incorrect parameters when started using velomux.\n"), std::string::npos)
        << simulator.Output();
}

}  // namespace
