// The simulator in window mode against the test broker's window: what arrives is handled while it polls,
// at the prompt and while it runs, not only once it waits for a reply of its own.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "toolbus/fake_broker_window.h"
#include "toolbus/fake_tool.h"
#include "toolbus/simulator_environment.h"
#include "toolbus/simulator_process.h"
#include "toolbus/test_broker.h"

#include "support/case_print.h"

namespace {

using case_print::PrintTo;

using testbus::AtBrokerWindow;
using testbus::BusFrame;
using testbus::BusText;
using testbus::FakeTool;
using testbus::FrameText;
using testbus::SimulatorProcess;
using testbus::TestBroker;

constexpr int kPatienceMs = 10000;  // only reached when something is broken
// A message must be handled within this; a poll that does not take it in leaves it for good.
constexpr int kPromptlyMs = 2000;

enum class Sender { Broker, UserInterface };
enum class Request { Stop, Command };

struct PromptCase {
    const char* name;
    Sender sender;
    bool running;  // sent during "Go" rather than at the prompt
    Request request;
};

class WindowMode : public ::testing::TestWithParam<PromptCase> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(broker.Start());
        ASSERT_TRUE(broker.StartWindow());
    }

    // The simulator's own client id, once it has joined.
    std::int32_t SimulatorId() { return testbus::JoinedSimulatorId(broker, kPatienceMs); }

    testbus::PrivateWindowDirectory directory;  // before the broker, which puts its window there
    TestBroker broker;
};

// With a user interface, started by the broker for it; else connected and driven from the keyboard.
TEST_P(WindowMode, HandlesWhatArrivesPromptly)
{
    const PromptCase& c = GetParam();
    std::unique_ptr<FakeTool> ui;
    std::vector<std::string> arguments;
    if (c.sender == Sender::UserInterface) {
        ui = std::make_unique<FakeTool>(broker.Port(), 18000);
        ASSERT_NE(ui->Id(), 0);
        ui->AnswerRequests({18102, 18103});
        arguments = {"-velo", std::to_string(ui->Id())};
    }
    SimulatorProcess simulator(arguments, AtBrokerWindow());
    const std::int32_t id = SimulatorId();
    ASSERT_NE(id, 0) << simulator.Output();
    if (ui != nullptr) {
        ASSERT_TRUE(ui->WaitForMessage(18102, kPatienceMs)) << ui->OutputText();
        if (c.running) {
            ui->Send(id, 18101, "Set-Trace 0\n");
            ASSERT_TRUE(ui->WaitForMessage(18201, kPatienceMs));
            ui->Send(id, 18101, "Go\n");
        }
    } else {
        ASSERT_TRUE(simulator.WaitForOutput("Connected with the Velomux.\n", kPatienceMs)) << simulator.Output();
        ASSERT_TRUE(simulator.WaitForOutput("Command : ", kPatienceMs)) << simulator.Output();
        if (c.running) simulator.Type("Set-Trace 0\nGo\n");
    }
    if (c.running) {
        ASSERT_TRUE(testbus::WaitUntilRunnable(simulator, kPatienceMs));
    }

    if (c.request == Request::Stop) {
        if (ui != nullptr)
            ui->Send(id, 3101, "1");
        else
            broker.Send(id, BusFrame{3101, 0, id, 0, BusText("1")});
        EXPECT_EQ(simulator.WaitForExit(kPromptlyMs), 0) << simulator.Output();
        EXPECT_TRUE(
            broker.WaitForFrame([&](const BusFrame& f) { return f.messageId == 3201 && f.sender == id; }, kPatienceMs));
        return;
    }
    ui->Send(id, 18101, "Now\n");
    EXPECT_TRUE(ui->WaitForFrame(
        [](const BusFrame& f) { return f.messageId == 18103 && FrameText(f).find("Now = ") != std::string::npos; },
        kPromptlyMs))
        << ui->OutputText();
    ui->Send(id, 3101, "1");
    EXPECT_EQ(simulator.WaitForExit(kPatienceMs), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, WindowMode,
    ::testing::Values(PromptCase{"StopFromTheBrokerAtThePrompt", Sender::Broker, false, Request::Stop},
                      PromptCase{"StopFromTheBrokerWhileRunning", Sender::Broker, true, Request::Stop},
                      PromptCase{"StopFromTheUserInterfaceAtThePrompt", Sender::UserInterface, false, Request::Stop},
                      PromptCase{"StopFromTheUserInterfaceWhileRunning", Sender::UserInterface, true, Request::Stop},
                      PromptCase{"CommandAtThePrompt", Sender::UserInterface, false, Request::Command},
                      PromptCase{"CommandWhileRunning", Sender::UserInterface, true, Request::Command}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
