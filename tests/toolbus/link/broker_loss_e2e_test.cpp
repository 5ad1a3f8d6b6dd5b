// A broker lost while "Go" runs: a channel that stops taking frames, or a broker window that has gone, is noticed
// at the next pass, told once, and the run goes on stand-alone; a simulator that the broker started ends instead.
#include <gtest/gtest.h>

#include <ostream>
#include <sstream>
#include <string>

#include "support/case_print.h"
#include "support/count_pieces.h"
#include "toolbus/fake_broker_window.h"
#include "toolbus/fake_tool.h"
#include "toolbus/simulator_environment.h"
#include "toolbus/simulator_process.h"
#include "toolbus/test_broker.h"

namespace {

using case_print::PrintTo;

using testbus::AtBroker;
using testbus::AtBrokerWindow;
using testbus::FakeTool;
using testbus::SimulatorProcess;
using testbus::TestBroker;

constexpr int kPatienceMs = 10000;  // only reached when something is broken
// The broker's channel fills, then a send stalls for its bound (5 s) before the channel is dropped.
constexpr int kLossMs = 60000;
constexpr const char* kLost = "\nLost contact with the Velomux. Running stand-alone.\n";
constexpr const char* kSendError = "Error while sending signal via the Velomux.\n";

// The listing's line "env:1  <state>  <signals>  ..." counts signals in the environment's port.
bool HoldsSignals(const std::string& listing)
{
    const std::size_t line = listing.find("\nenv:1 ");
    if (line == std::string::npos) return false;
    std::istringstream fields(listing.substr(line + 1));
    std::string pid, start, state;
    int signals = 0;
    fields >> pid >> start >> state >> signals;
    return signals > 0;
}

enum class Fault { StopsReading, WindowGone };

struct LossCase {
    const char* name;
    bool windowMode;
    Fault fault;
};

class BrokerLostDuringGo : public ::testing::TestWithParam<LossCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(broker.Start());
        if (GetParam().windowMode) {
            ASSERT_TRUE(broker.StartWindow());
        }
    }

    testbus::PrivateWindowDirectory directory;  // before the broker, which puts its window there
    TestBroker broker;
};

// On a terminal, so that a Return typed afterwards interrupts the run that went on stand-alone.
TEST_P(BrokerLostDuringGo, IsToldOnceAndTheOutputsGoToTheEnvironmentsPort)
{
    const LossCase& c = GetParam();
    SimulatorProcess simulator({}, c.windowMode ? AtBrokerWindow() : AtBroker(broker), true);
    ASSERT_TRUE(simulator.WaitForOutput("Connected with the Velomux.\n", kPatienceMs)) << simulator.Output();
    ASSERT_TRUE(simulator.WaitForOutput("Command : ", kPatienceMs)) << simulator.Output();
    simulator.Type("Set-Trace 0\nStart-SDL-Env\n");
    ASSERT_TRUE(simulator.WaitForOutput("Handling of SDL environment started\n\nCommand : ", kPatienceMs))
        << simulator.Output();
    simulator.Type("Go\n");
    ASSERT_TRUE(testbus::WaitUntilRunning(simulator, kPatienceMs));
    if (c.fault == Fault::StopsReading)
        broker.SetReading(false);
    else
        broker.Stop();
    ASSERT_TRUE(simulator.WaitForOutput(kLost, kLossMs)) << simulator.Output().substr(0, 2000);
    ASSERT_TRUE(testbus::WaitUntilRunning(simulator, kPatienceMs)) << "the run goes on stand-alone";

    simulator.Type("\n");
    ASSERT_TRUE(simulator.WaitForOutput("\nCommand : ", kPatienceMs));
    const std::size_t interrupted = simulator.Output().size();
    simulator.Type("List-Process env\n");
    ASSERT_TRUE(simulator.WaitForOutput("Command : ", kPatienceMs));
    simulator.Type("Exit\n");
    EXPECT_EQ(simulator.WaitForExit(kPatienceMs), 0);
    const std::string output = simulator.Output();
    EXPECT_EQ(Count(output, "Lost contact"), 1) << output.substr(0, 2000);
    // What failed before the loss was noticed: a pass or two, never the rest of the run.
    EXPECT_LT(Count(output, kSendError), 10) << output.substr(0, 2000);
    // While on the bus the environment's port stays empty: what it holds came after the loss.
    EXPECT_TRUE(HoldsSignals(output.substr(interrupted))) << output.substr(interrupted);
}

INSTANTIATE_TEST_SUITE_P(Faults, BrokerLostDuringGo,
                         ::testing::Values(LossCase{"SocketStopsReading", false, Fault::StopsReading},
                                           LossCase{"WindowStopsReading", true, Fault::StopsReading},
                                           LossCase{"WindowGone", true, Fault::WindowGone}),
                         [](const auto& info) { return std::string(info.param.name); });

// Started by the broker for a user interface: losing the broker during "Go" ends the program.
TEST(BrokerLostDuringGoOfAStartedSimulator, EndsTheProgram)
{
    TestBroker broker;
    ASSERT_TRUE(broker.Start());
    FakeTool ui(broker.Port(), 18000);
    ASSERT_NE(ui.Id(), 0);
    ui.AnswerRequests({18102, 18103});
    SimulatorProcess simulator({"-velo", std::to_string(ui.Id())}, AtBroker(broker));
    const std::int32_t id = testbus::JoinedSimulatorId(broker, kPatienceMs);
    ASSERT_NE(id, 0);
    ASSERT_TRUE(ui.WaitForMessage(18102, kPatienceMs)) << ui.OutputText();
    ui.Send(id, 18101, "Set-Trace 0\n");
    ASSERT_TRUE(ui.WaitForMessages(18201, 1, kPatienceMs));
    ui.Send(id, 18101, "Start-SDL-Env\n");
    ASSERT_TRUE(ui.WaitForMessages(18201, 2, kPatienceMs));
    ui.Send(id, 18101, "Go\n");
    ASSERT_TRUE(testbus::WaitUntilRunning(simulator, kPatienceMs));
    broker.SetReading(false);
    EXPECT_EQ(simulator.WaitForExit(kLossMs), 0) << simulator.Output().substr(0, 2000);
}

}  // namespace
