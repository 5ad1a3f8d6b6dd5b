// A main-loop pass left to the kernel moves Now and delivers the first timer exactly as a pass the monitor has seen.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>

#include "kernel_fixture.h"
#include "runtime/kernel/scheduler.h"
#include "runtime/kernel/symbol_position.h"

#include "support/case_print.h"

namespace {

using case_print::PrintTo;

using kernel_test::CallLog;
using kernel_test::KernelTest;
using kernel_test::TestSystem;

struct TimeCase {
    const char* title;
    xTime now;
    xTime expiry;
    xPassResult result;
    xTime nowAfter;
};

const xTime kSecondOne = {1, 0};
const TimeCase kTimeCases[] = {
    {"a timer ahead", {0, 0}, kSecondOne, xPassResult::TimerDelivered, kSecondOne},
    {"a timer ahead by nanoseconds", {1, 5}, {1, 7}, xPassResult::TimerDelivered, {1, 7}},
    {"a timer already due", {2, 0}, kSecondOne, xPassResult::TimerDelivered, {2, 0}},
    {"a timer at the maximum time", {0, 0}, xMaxTime, xPassResult::Idle, {0, 0}},
};

struct PassMode {
    const char* title;
    std::int32_t passesQuiet;
};

class QuietPassTimeTest : public KernelTest, public ::testing::WithParamInterface<std::tuple<TimeCase, PassMode>> {
protected:
    void TearDown() override
    {
        SetTraps(xTrapPasses);
        KernelTest::TearDown();
    }
};

bool WasAsked(const char* hook) { return std::count(CallLog().begin(), CallLog().end(), hook) != 0; }

// With nothing ready, the pass moves Now towards the only timer; the same Now and the same delivery whether the
// monitor's hook runs or the kernel is left the pass.
TEST_P(QuietPassTimeTest, MovesNowAsThePassTheMonitorSees)
{
    const auto& [c, mode] = GetParam();
    TestSystem sys;
    xProcessInstance* owner = sys.NewWaitingInstance();
    TestSystem::SetTimer(&sys.timer, owner, c.expiry);
    Scheduler().Now = c.now;
    SetTrap(xTrapPasses, mode.passesQuiet == 0);
    CallLog().clear();

    EXPECT_EQ(RunMainLoopPass(), c.result) << c.title;
    EXPECT_TRUE(IsTimeEqual(GetNow(), c.nowAfter))
        << c.title << ": Now " << GetNow().seconds << "." << GetNow().nanoseconds;
    const bool delivered = c.result == xPassResult::TimerDelivered;
    EXPECT_EQ(FirstTimer() == nullptr, delivered) << c.title;
    EXPECT_EQ(InputPortOf(owner)->next != InputPortOf(owner), delivered) << c.title;
    EXPECT_EQ(WasAsked("RunMonitor"), mode.passesQuiet == 0) << c.title;
}

const PassMode kModes[] = {{"SeenByMonitor", 0}, {"LeftToKernel", 1}};

INSTANTIATE_TEST_SUITE_P(Timers, QuietPassTimeTest,
                         ::testing::Combine(::testing::ValuesIn(kTimeCases), ::testing::ValuesIn(kModes)),
                         [](const auto& info) {
                             std::string name =
                                 std::string(std::get<0>(info.param).title) + "_" + std::get<1>(info.param).title;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

}  // namespace
