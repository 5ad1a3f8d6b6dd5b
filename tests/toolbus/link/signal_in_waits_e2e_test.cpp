// A termination signal ends the simulator within a fraction of a second in every wait on the bus: a send that the
// broker does not take, a frame that stops half-way, a connect or a handshake that goes unanswered. The wait's own
// end (the broker given up for lost, the connection refused) is never reached: the program ends by the signal.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <tuple>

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
constexpr const char* kLost = "Lost contact with the Velomux";
constexpr const char* kNotConnected = "No connection with the Velomux";

enum class xBusWait { SendStall, HalfFrame, Handshake, ConnectAttempts };

struct BusWaitCase {
    const char* name;
    xBusWait wait;
    bool windowMode;
    const char* notReached;  // what the wait's own end would print
};

const BusWaitCase kBusWaits[] = {
    {"SocketSendStall", xBusWait::SendStall, false, kLost},
    {"WindowSendStall", xBusWait::SendStall, true, kLost},
    {"HalfFrame", xBusWait::HalfFrame, false, kLost},
    {"Handshake", xBusWait::Handshake, false, kNotConnected},
    {"ConnectAttempts", xBusWait::ConnectAttempts, false, kNotConnected},
};

bool IsMonitorRunning(const BusWaitCase& c) { return c.wait == xBusWait::SendStall || c.wait == xBusWait::HalfFrame; }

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
        case xBusWait::SendStall:
            simulator.Type("Set-Trace 0\nStart-SDL-Env\nGo\n");
            ASSERT_TRUE(testbus::WaitUntilRunning(simulator, kPatienceMs));
            broker.SetReading(false);
            ASSERT_TRUE(testbus::WaitUntilIdle(simulator, kFillMs)) << "a send stalls";
            return;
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
    SimulatorProcess simulator({}, c.windowMode ? AtBrokerWindow() : AtBroker(broker));
    ASSERT_TRUE(simulator.Started());
    const std::string log = scratch + "/session.log";
    if (IsMonitorRunning(c)) {
        ASSERT_TRUE(simulator.WaitForOutput("Command : ", kPatienceMs)) << simulator.Output();
        simulator.Type("Log-On " + log + "\n");
    }
    EnterTheWait(c, simulator);
    if (HasFatalFailure()) return;

    ::kill(simulator.Pid(), signal);
    EXPECT_EQ(simulator.WaitForExit(kEndsWithinMs), 128 + signal) << simulator.Output();
    EXPECT_EQ(simulator.Output().find(c.notReached), std::string::npos) << simulator.Output();
    if (IsMonitorRunning(c)) {
        const std::string text = FileText(log);
        EXPECT_NE(text.find("Command :"), std::string::npos) << text;
        EXPECT_EQ(text.empty() ? '\0' : text.back(), '\n') << text;
    }
}

INSTANTIATE_TEST_SUITE_P(Waits, SignalInABusWait,
                         ::testing::Combine(::testing::ValuesIn(kBusWaits), ::testing::Values(SIGTERM, SIGINT, SIGHUP)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param).name) + "_" +
                                    sigabbrev_np(std::get<1>(info.param));
                         });

}  // namespace
