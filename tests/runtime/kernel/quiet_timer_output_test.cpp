// An expired timer while the event hooks are idle: delivered or lost as with the word clear, its trace and MSC
// hooks left uncalled, the suppress counts given back.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "kernel_fixture.h"
#include "runtime/kernel/scheduler.h"

namespace {

using kernel_test::CallLog;
using kernel_test::KernelTest;
using kernel_test::TestSystem;
using Log = std::vector<std::string>;

struct TimerCase {
    bool ownerStopped;
    std::int32_t word;
    // The kernel's calls after the pass's own (poll, monitor, Proceed-Until limit).
    Log calls;
};

void PrintTo(const TimerCase& c, std::ostream* out)
{
    *out << (c.ownerStopped ? "lost" : "delivered") << (c.word != 0 ? ", word set" : ", word clear");
}

// Delivered or lost (its owner stopped), with the word clear and set.
const TimerCase kTimerCases[] = {
    {false, 0, {"TraceTimerOutput", "MscLogTimerOutput"}},
    {false, 1, {}},
    {true, 0, {"TraceTimerOutput", "MscLogTimerOutput", "TraceTimerNullTransition", "MscLogLostTimeout"}},
    {true, 1, {}},
};

class QuietTimerOutputTest : public KernelTest, public ::testing::WithParamInterface<TimerCase> {};

// The owner gets the timer in its port (or, stopped, nothing), the queue is empty and the suppress counts are
// back at 0, whatever the word; only the timer's event hooks are left out while it is set.
TEST_P(QuietTimerOutputTest, OnlyTheTimersEventHooksAreLeftUncalled)
{
    const TimerCase& c = GetParam();
    TestSystem sys;
    xProcessInstance* owner = sys.NewWaitingInstance();
    TestSystem::SetTimer(&sys.timer, owner, MakeTime(1, 0));
    if (c.ownerStopped) ReleaseProcessInstance(owner->Self);
    CallLog().clear();
    SetTrap(xTrapEvents, (c.word) == 0);
    EXPECT_EQ(RunMainLoopPass(), xPassResult::TimerDelivered);

    Log expected = {"PollToolBus", "RunMonitor", "GetProceedUntilTime"};
    expected.insert(expected.end(), c.calls.begin(), c.calls.end());
    EXPECT_EQ(CallLog(), expected);
    EXPECT_EQ(FirstTimer(), nullptr);
    EXPECT_EQ(xKernel.TraceSuppressCount, 0);
    EXPECT_EQ(xKernel.MscSuppressCount, 0);
    const bool inPort = InputPortOf(owner)->next != InputPortOf(owner);
    EXPECT_EQ(inPort, !c.ownerStopped);
    if (!inPort) return;
    SetTraps(xTrapEvents);
    CallLog().clear();
    RunMainLoopPass();
    EXPECT_EQ(CallLog()[3], "t") << "the timer's transition runs as usual";
}

INSTANTIATE_TEST_SUITE_P(Timers, QuietTimerOutputTest, ::testing::ValuesIn(kTimerCases),
                         [](const ::testing::TestParamInfo<TimerCase>& info) {
                             return std::string(info.param.ownerStopped ? "Lost" : "Delivered") +
                                    (info.param.word != 0 ? "WordSet" : "WordClear");
                         });

}  // namespace
