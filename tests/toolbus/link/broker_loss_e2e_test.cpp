// A broker lost while "Go" runs: a channel that stops taking frames, or a broker window that has gone, is noticed
// at the next pass, told once, and the run goes on stand-alone; a simulator that the broker started ends instead.
// A broker window that goes while the simulator waits for a command is noticed the same way.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "support/case_print.h"
#include "support/count_pieces.h"
#include "support/file_text.h"
#include "toolbus/broker_per_mode.h"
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

using BrokerLostDuringGo = testbus::BrokerPerMode<LossCase>;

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
    ASSERT_TRUE(testbus::WaitUntilSignalsTaken(broker, kPatienceMs)) << "the run is under way";
    if (c.fault == Fault::StopsReading)
        broker.SetReading(false);
    else
        broker.Stop();
    ASSERT_TRUE(simulator.WaitForOutput(kLost, kLossMs)) << simulator.Output().substr(0, 2000);

    // The run goes on stand-alone: interrupted, the environment's port holds what was sent since the loss. A run
    // interrupted before Io reported anything is resumed for a while and looked at again.
    std::string listing;
    for (int look = 0; look < 100 && !HoldsSignals(listing); ++look) {
        if (look > 0) {
            simulator.Type("Go\n");
            ::usleep(50000);
        }
        const std::size_t running = simulator.Output().size();
        simulator.Type("\n");
        ASSERT_TRUE(simulator.WaitForOutputAfter(running, "\nCommand : ", kPatienceMs));
        const std::size_t interrupted = simulator.Output().size();
        simulator.Type("List-Process env\n");
        ASSERT_TRUE(simulator.WaitForOutputAfter(interrupted, "Command : ", kPatienceMs));
        listing = simulator.Output().substr(interrupted);
    }
    simulator.Type("Exit\n");
    EXPECT_EQ(simulator.WaitForExit(kPatienceMs), 0);
    const std::string output = simulator.Output();
    EXPECT_EQ(Count(output, "Lost contact"), 1) << output.substr(0, 2000);
    // What failed before the loss was noticed: a pass or two, never the rest of the run.
    EXPECT_LT(Count(output, kSendError), 10) << output.substr(0, 2000);
    // While on the bus the environment's port stays empty: what it holds came after the loss.
    EXPECT_TRUE(HoldsSignals(listing)) << listing;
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
    ASSERT_TRUE(testbus::WaitUntilSignalsTaken(broker, kPatienceMs)) << "the run is under way";
    broker.SetReading(false);
    EXPECT_EQ(simulator.WaitForExit(kLossMs), 0) << simulator.Output().substr(0, 2000);
}

// A broker's window gives no sign when it goes. The simulator looks for it while it waits (for the user interface's
// next command, or at the prompt) and, once it has gone, ends as when a socket broker goes: a simulator that the
// broker started ends, with its MSC log completed; another one is told and goes on stand-alone. The window is asked
// itself: a broker that ended but is not yet reaped, or that destroyed its window and lives on, leaves an entry
// whose socket refuses.
enum class WindowEnd {
    Removed,        // the broker ended in order: its entry is gone
    ClosedLivesOn,  // the window's socket closed, its entry left, the broker alive
    DiedUnreaped,   // the broker's process ended and is not reaped: its id still answers kill(pid, 0)
};

struct WindowLossCase {
    const char* name;
    bool startedByBroker;
    bool withUserInterface;
    WindowEnd end;
};

// A wait that the loss ends is left within this; the broker's end itself never comes.
constexpr int kNoticedWithinMs = 3000;

class BrokerWindowLostWhileWaiting : public ::testing::TestWithParam<WindowLossCase> {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/quorvex-window-loss-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        scratch = pattern;
        ASSERT_TRUE(broker.Start());
        if (GetParam().end == WindowEnd::DiedUnreaped) {
            // The broker's process as the window directory names it: a child that only waits to be killed.
            owner = ::fork();
            if (owner == 0)
                for (;;)
                    ::pause();
            ASSERT_GT(owner, 0);
        }
        ASSERT_TRUE(broker.StartWindow(owner));
    }
    void TearDown() override
    {
        if (owner > 0) {
            ::kill(owner, SIGKILL);
            ::waitpid(owner, nullptr, 0);
        }
        std::filesystem::remove_all(scratch);
    }

    void EndTheWindow(WindowEnd end)
    {
        switch (end) {
        case WindowEnd::Removed:
            broker.Stop();
            return;
        case WindowEnd::DiedUnreaped:
            ::kill(owner, SIGKILL);
            broker.CloseWindow();
            return;
        case WindowEnd::ClosedLivesOn:
            broker.CloseWindow();
            return;
        }
    }

    pid_t owner = 0;  // 0: this process owns the broker window

    testbus::PrivateWindowDirectory directory;  // before the broker, which puts its window there
    TestBroker broker;
    std::string scratch;
};

TEST_P(BrokerWindowLostWhileWaiting, IsNoticedAndEndsAsAtASocketBroker)
{
    const WindowLossCase& c = GetParam();
    std::unique_ptr<FakeTool> ui;
    std::vector<std::string> arguments;
    if (c.startedByBroker) arguments.push_back("-velo");
    if (c.withUserInterface) {
        ui = std::make_unique<FakeTool>(broker.Port(), 18000);
        ASSERT_NE(ui->Id(), 0);
        ui->AnswerRequests({18102, 18103});
        arguments.push_back(std::to_string(ui->Id()));
    }
    SimulatorProcess simulator(arguments, AtBrokerWindow(owner != 0 ? owner : ::getpid()));
    const std::int32_t id = testbus::JoinedSimulatorId(broker, kPatienceMs);
    ASSERT_NE(id, 0) << simulator.Output();
    const std::string msc = scratch + "/run.mpr";
    const std::string startMsc = "Start-Batch-MSC-Log 0 " + msc + "\n";
    if (ui != nullptr) {
        ASSERT_TRUE(ui->WaitForMessage(18102, kPatienceMs)) << ui->OutputText();
        ui->Send(id, 18101, startMsc);
        ASSERT_TRUE(ui->WaitForMessage(18201, kPatienceMs));
        ASSERT_TRUE(ui->WaitForMessages(18102, 2, kPatienceMs)) << "ready for the next command";
    } else {
        ASSERT_TRUE(simulator.WaitForOutput("Command : ", kPatienceMs)) << simulator.Output();
        simulator.Type(startMsc);
        ASSERT_TRUE(simulator.WaitForOutput("Batch-MSC-Log started on file", kPatienceMs)) << simulator.Output();
    }

    EndTheWindow(c.end);
    if (c.startedByBroker) {
        EXPECT_EQ(simulator.WaitForExit(kNoticedWithinMs), 0) << simulator.Output();
        EXPECT_EQ(simulator.Output().find("Lost contact"), std::string::npos) << simulator.Output();
    } else {
        ASSERT_TRUE(simulator.WaitForOutput(kLost, kNoticedWithinMs)) << simulator.Output();
        simulator.Type("Now\n");
        EXPECT_TRUE(simulator.WaitForOutput("Now = 0.0000", kPatienceMs)) << simulator.Output();
        simulator.Type("Exit\n");
        EXPECT_EQ(simulator.WaitForExit(kPatienceMs), 0);
    }
    const std::string chart = FileText(msc);
    EXPECT_GE(chart.size(), 8u);
    EXPECT_EQ(chart.substr(chart.size() < 8 ? 0 : chart.size() - 8), "endmsc;\n") << chart;
}

INSTANTIATE_TEST_SUITE_P(
    Waits, BrokerWindowLostWhileWaiting,
    ::testing::Values(WindowLossCase{"StartedForAUserInterfaceWaitingForItsCommand", true, true, WindowEnd::Removed},
                      WindowLossCase{"StartedWithoutUserInterfaceAtThePrompt", true, false, WindowEnd::Removed},
                      WindowLossCase{"ConnectedAtThePrompt", false, false, WindowEnd::Removed},
                      WindowLossCase{"DiedUnreapedWhileWaitingForTheInterface", true, true, WindowEnd::DiedUnreaped},
                      WindowLossCase{"DiedUnreapedAtThePrompt", false, false, WindowEnd::DiedUnreaped},
                      WindowLossCase{"ClosedItsWindowWhileWaitingForTheInterface", true, true,
                                     WindowEnd::ClosedLivesOn},
                      WindowLossCase{"ClosedItsWindowAtThePrompt", false, false, WindowEnd::ClosedLivesOn}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
