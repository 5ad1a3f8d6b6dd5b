// An idle prompt connected to a broker sleeps until a key, a frame from the broker or the next look at the bus: its
// main thread wakes a few times a second, where a prompt that polled every few milliseconds would wake a hundred.
// The count of sleeps holds on a busy machine, where processor time does not.
#include <gtest/gtest.h>

#include <unistd.h>

#include <ostream>
#include <string>

#include "support/case_print.h"

#include "toolbus/broker_per_mode.h"
#include "toolbus/fake_broker_window.h"
#include "toolbus/simulator_environment.h"
#include "toolbus/simulator_process.h"
#include "toolbus/test_broker.h"

namespace {

using case_print::PrintTo;

using testbus::SimulatorProcess;

constexpr int kPatienceMs = 10000;  // only reached when something is broken
constexpr int kIdleMs = 1000;
// The bus is looked at four times a second; a poll every 10 ms would wake the prompt a hundred times.
constexpr long kHandful = 30;

struct IdleCase {
    const char* name;
    bool windowMode;
};

const IdleCase kIdleCases[] = {{"Socket", false}, {"Window", true}};

using IdlePrompt = testbus::BrokerPerMode<IdleCase>;

TEST_P(IdlePrompt, SleepsUntilAKeyAFrameOrTheNextLook)
{
    const IdleCase& c = GetParam();
    SimulatorProcess simulator({}, c.windowMode ? testbus::AtBrokerWindow() : testbus::AtBroker(broker));
    ASSERT_TRUE(simulator.WaitForOutput("Connected with the Velomux.\n", kPatienceMs)) << simulator.Output();
    ASSERT_TRUE(simulator.WaitForOutput("Command : ", kPatienceMs)) << simulator.Output();
    ASSERT_TRUE(testbus::WaitUntilAsleep(simulator, kPatienceMs));

    const long before = simulator.VoluntarySwitches();
    ASSERT_GE(before, 0);
    ::usleep(kIdleMs * 1000);
    const long wakes = simulator.VoluntarySwitches() - before;
    EXPECT_LT(wakes, kHandful);

    // Asleep, not deaf: a command typed now is answered.
    simulator.Type("Now\n");
    EXPECT_TRUE(simulator.WaitForOutput("Now = 0.0000", kPatienceMs)) << simulator.Output();
    simulator.Type("Exit\n");
    EXPECT_EQ(simulator.WaitForExit(kPatienceMs), 0);
}

INSTANTIATE_TEST_SUITE_P(Buses, IdlePrompt, ::testing::ValuesIn(kIdleCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
