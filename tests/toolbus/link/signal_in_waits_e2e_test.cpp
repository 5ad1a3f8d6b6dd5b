// A termination signal ends the simulator within a fraction of a second in every wait on the bus: a send that the
// broker does not take, a frame that stops half-way, a connect or a handshake that goes unanswered, the prompt, the
// pause after the leave at "Exit". The wait's own end (the broker given up for lost, the connection refused) is never
// reached: the program ends by the signal. In window mode it leaves no window entry behind, a broker that takes
// blocks is told goodbye (the leave notice and the client's leave) once, as at "Exit", also when it is busy and takes
// a block only now and then, and also when the leave of "Exit" waited for room at the signal; a broker that never
// answered the handshake is told nothing.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "support/case_print.h"
#include "support/file_text.h"

#include "toolbus/fake_broker_window.h"
#include "toolbus/simulator_environment.h"
#include "toolbus/simulator_process.h"
#include "toolbus/test_broker.h"

namespace {

using case_print::PrintTo;

using testbus::AtBroker;
using testbus::AtBrokerWindow;
using testbus::ConnectPlan;
using testbus::SimulatorProcess;
using testbus::TestBroker;

constexpr int kPatienceMs = 10000;  // only reached when something is broken
// The broker's channel fills while "Go" sends the environment's signals; then a send stalls.
constexpr int kFillMs = 60000;
// A bound on the way from the signal to the program's end, never a measure of it: every wait of the bus lasts
// longer than this (a send stall 5 s, a handshake 10 s, the connect attempts 20 s), but half a frame (2 s).
constexpr int kEndsWithinMs = 3000;
// For the broker's thread to read blocks that lie in its window's queue already.
constexpr int kSettleMs = 200;
// A broker busy forwarding every block to an environment tool takes one in this many microseconds.
constexpr int kBusyBrokerPaceUs = 100;
constexpr const char* kLost = "Lost contact with the Velomux";
constexpr const char* kNotConnected = "No connection with the Velomux";

enum class xBusWait {
    SendStall,
    HalfFrame,
    Handshake,
    ConnectAttempts,
    Prompt,
    LeavePause,
    EndOfInputPause,
    EnvironmentRun,
    LeaveStall
};

struct BusWaitCase {
    const char* name;
    xBusWait wait;
    bool windowMode;
    const char* notReached;        // what the wait's own end would print
    bool startedByBroker = false;  // "-velo"
};

const BusWaitCase kBusWaits[] = {
    {"SocketSendStall", xBusWait::SendStall, false, kLost},
    {"WindowSendStall", xBusWait::SendStall, true, kLost},
    {"HalfFrame", xBusWait::HalfFrame, false, kLost},
    {"Handshake", xBusWait::Handshake, false, kNotConnected},
    {"WindowHandshake", xBusWait::Handshake, true, kNotConnected},
    {"WindowHandshakeStartedByBroker", xBusWait::Handshake, true, kNotConnected, true},
    {"ConnectAttempts", xBusWait::ConnectAttempts, false, kNotConnected},
    {"WindowPrompt", xBusWait::Prompt, true, kLost},
    {"WindowLeavePause", xBusWait::LeavePause, true, kLost},
    {"WindowLeavePauseAtEndOfInput", xBusWait::EndOfInputPause, true, kLost},
    {"WindowEnvironmentRunAtABusyBroker", xBusWait::EnvironmentRun, true, kLost},
    {"WindowLeaveWaitingForRoom", xBusWait::LeaveStall, true, kLost},
};

bool IsMonitorRunning(const BusWaitCase& c)
{
    return c.wait != xBusWait::Handshake && c.wait != xBusWait::ConnectAttempts;
}

bool IsGoodbyeDue(const BusWaitCase& c)
{
    return c.wait == xBusWait::Prompt || c.wait == xBusWait::LeavePause || c.wait == xBusWait::EndOfInputPause ||
           c.wait == xBusWait::EnvironmentRun || c.wait == xBusWait::LeaveStall;
}

bool IsLeave(const testbus::BusFrame& frame, std::int32_t id)
{
    return frame.sender == id && (frame.messageId == 3003 || frame.messageId == 1003);
}

// The window entries that the process with this id left in the window directory.
std::vector<std::string> WindowEntriesOf(pid_t pid)
{
    std::vector<std::string> left;
    const char* base = std::getenv("XDG_RUNTIME_DIR");
    const std::filesystem::path directory =
        std::filesystem::path(base != nullptr ? base : "/tmp") / ("zyt3-windows-" + std::to_string(::geteuid()));
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(directory, ignored)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind(std::to_string(pid) + "_", 0) == 0) left.push_back(name);
    }
    return left;
}

class SignalInABusWait : public ::testing::TestWithParam<std::tuple<BusWaitCase, int>> {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/quorvex-bus-wait-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        scratch = pattern;
        ASSERT_TRUE(broker.Start());
        if (std::get<0>(GetParam()).windowMode) {
            ASSERT_TRUE(broker.StartWindow());
        }
    }
    void TearDown() override { std::filesystem::remove_all(scratch); }

    // Brings the simulator into the wait of the case.
    void EnterTheWait(const BusWaitCase& c, SimulatorProcess& simulator)
    {
        switch (c.wait) {
        case xBusWait::Handshake:
            ASSERT_NE(testbus::JoinedSimulatorId(broker, kPatienceMs), 0) << "the connect request came";
            return;
        case xBusWait::ConnectAttempts:
            // The attempts go on for twenty seconds; one of them is under way now.
            ::usleep(1000 * 1000);
            return;
        case xBusWait::SendStall: {
            const std::int32_t id = testbus::JoinedSimulatorId(broker, kPatienceMs);
            ASSERT_NE(id, 0);
            simulator.Type("Set-Trace 0\nStart-SDL-Env\nGo\n");
            ASSERT_TRUE(testbus::WaitUntilSignalsTaken(broker, kPatienceMs)) << "the run is under way";
            broker.SetReading(false);
            ASSERT_TRUE(testbus::WaitUntilSendsStall(broker, id, c.windowMode, kFillMs)) << "a send stalls";
            return;
        }
        case xBusWait::Prompt:
            // Answered once the log is on: the commands are taken in order.
            simulator.Type("Now\n");
            ASSERT_TRUE(simulator.WaitForOutput("Now = ", kPatienceMs)) << simulator.Output();
            return;
        case xBusWait::LeavePause:
        case xBusWait::EndOfInputPause: {
            const std::int32_t id = testbus::JoinedSimulatorId(broker, kPatienceMs);
            ASSERT_NE(id, 0);
            if (c.wait == xBusWait::LeavePause)
                simulator.Type("Exit\n");
            else
                simulator.CloseInput();
            // The pause after it lasts a second.
            ASSERT_TRUE(
                broker.WaitForFrame([&](const testbus::BusFrame& f) { return f.messageId == 1003 && f.sender == id; },
                                    kPatienceMs))
                << simulator.Output();
            return;
        }
        case xBusWait::EnvironmentRun: {
            ASSERT_NE(testbus::JoinedSimulatorId(broker, kPatienceMs), 0);
            simulator.Type("Set-Trace 0\nStart-SDL-Env\nProceed-Until 500000000\n");
            ASSERT_TRUE(testbus::WaitUntilSignalsTaken(broker, kPatienceMs)) << "the run is under way";
            // The run sends faster than the broker takes: its queue is full most of the time.
            ASSERT_TRUE(broker.WaitUntilWindowFull(kPatienceMs)) << "the run fills the broker's queue";
            return;
        }
        case xBusWait::LeaveStall: {
            ASSERT_NE(testbus::JoinedSimulatorId(broker, kPatienceMs), 0);
            broker.SetReading(false);
            ASSERT_TRUE(broker.FillWindowQueue());
            simulator.Type("Exit\n");
            // Room for one block: the leave notice takes it, and the client's leave waits for room after it.
            ASSERT_TRUE(broker.TakeWindowBlock());
            ASSERT_TRUE(broker.WaitUntilWindowFull(kPatienceMs)) << "the leave notice is in";
            ASSERT_TRUE(testbus::WaitUntilAsleep(simulator, kPatienceMs)) << "the client's leave waits";
            return;
        }
        case xBusWait::HalfFrame: {
            const std::int32_t id = testbus::JoinedSimulatorId(broker, kPatienceMs);
            ASSERT_NE(id, 0);
            // Half a header: the rest is awaited, at the prompt, for two seconds.
            broker.SendRaw(id, testbus::EncodeHeader(26001, 64, TestBroker::kOwnClientId, id).substr(0, 10));
            ::usleep(300 * 1000);
            return;
        }
        }
    }

    testbus::PrivateWindowDirectory directory;  // before the broker, which puts its window there
    TestBroker broker;
    std::string scratch;
};

TEST_P(SignalInABusWait, EndsTheProgramByTheSignalBeforeTheWaitEnds)
{
    const auto& [c, signal] = GetParam();
    if (c.wait == xBusWait::Handshake) {
        ConnectPlan silent;
        silent.answer = ConnectPlan::Answer::Never;
        broker.SetConnectPlan(silent);
    }
    if (c.wait == xBusWait::ConnectAttempts) {
        ASSERT_TRUE(broker.FillAcceptQueue());
    }
    if (c.wait == xBusWait::EnvironmentRun) broker.SetWindowPace(kBusyBrokerPaceUs);
    const std::vector<std::string> arguments =
        c.startedByBroker ? std::vector<std::string>{"-velo"} : std::vector<std::string>{};
    SimulatorProcess simulator(arguments, c.windowMode ? AtBrokerWindow() : AtBroker(broker));
    ASSERT_TRUE(simulator.Started());
    const std::string log = scratch + "/session.log";
    if (IsMonitorRunning(c)) {
        ASSERT_TRUE(simulator.WaitForOutput("Command : ", kPatienceMs)) << simulator.Output();
        simulator.Type("Log-On " + log + "\n");
    }
    EnterTheWait(c, simulator);
    if (HasFatalFailure()) return;

    ::kill(simulator.Pid(), signal);
    // The broker reads again at once, well within the time the goodbye waits for room.
    if (c.wait == xBusWait::LeaveStall) broker.SetReading(true);
    EXPECT_EQ(simulator.WaitForExit(kEndsWithinMs), 128 + signal) << simulator.Output();
    EXPECT_EQ(simulator.Output().find(c.notReached), std::string::npos) << simulator.Output();
    if (IsMonitorRunning(c)) {
        const std::string text = FileText(log);
        EXPECT_NE(text.find("Command :"), std::string::npos) << text;
        EXPECT_EQ(text.empty() ? '\0' : text.back(), '\n') << text;
    }
    if (c.windowMode) {
        EXPECT_TRUE(WindowEntriesOf(simulator.Pid()).empty()) << WindowEntriesOf(simulator.Pid()).front();
    }
    if (!c.windowMode) return;
    const std::int32_t id = testbus::JoinedSimulatorId(broker, kPatienceMs);
    if (IsGoodbyeDue(c)) {
        for (const std::int32_t goodbye : {3003, 1003})
            EXPECT_TRUE(broker.WaitForFrame(
                [&](const testbus::BusFrame& f) { return f.messageId == goodbye && f.sender == id; }, kPatienceMs))
                << goodbye;
    }
    // Whatever it sent lies in the broker window's queue once it has ended; a moment lets the broker read it all.
    ::usleep(kSettleMs * 1000);
    std::vector<std::int32_t> leaves;
    for (const auto& frame : broker.Received())
        if (IsLeave(frame, id)) leaves.push_back(frame.messageId);
    const std::vector<std::int32_t> once = {3003, 1003};
    EXPECT_EQ(leaves, IsGoodbyeDue(c) ? once : std::vector<std::int32_t>{});
}

INSTANTIATE_TEST_SUITE_P(Waits, SignalInABusWait,
                         ::testing::Combine(::testing::ValuesIn(kBusWaits), ::testing::Values(SIGTERM, SIGINT, SIGHUP)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    sigabbrev_np(std::get<1>(info.param));
                         });

}  // namespace
