// Nextstate of a process whose port is empty: only the state's conditions and continuous signals can move it.
#include <gtest/gtest.h>

#include "kernel_fixture_system.h"

#include "support/case_print.h"

namespace kernel_test {
namespace {

using case_print::PrintTo;

struct EmptyPortCase {
    const char* name;
    bool conditions;  // the state has enabling conditions
    bool continuous;  // the state has a continuous signal, enabled
    bool ready;       // the instance is then in the ready queue with the continuous signal
    bool checked;     // the instance is then on the check list
};

class NextstateWithEmptyPort : public SignalKernelTest, public ::testing::WithParamInterface<EmptyPortCase> {};

// Pong's Wait with its conditions and its continuous signal taken away as the case asks; Ping waits on the
// check list before, so that a wrong place in that list would show.
TEST_P(NextstateWithEmptyPort, WaitsWhereTheStateAsks)
{
    const EmptyPortCase& c = GetParam();
    if (!c.conditions) sys->pongWait.flags &= ~xStateHasConditions;
    if (!c.continuous) sys->pongWait.continuousSignals = nullptr;
    gContinuousEnabled = c.continuous;
    xProcessInstance* pong = SignalSystem::InState(&sys->pong, 1);
    xProcessInstance* other = SignalSystem::InState(&sys->ping, 1);
    InsertInListAfter(other, Scheduler().checkList);
    NextState(pong, 1);
    EXPECT_EQ(pong->state, 1);
    EXPECT_EQ(ReadyQueue().empty(), !c.ready);
    EXPECT_EQ(IsOnCheckList(pong), c.checked);
    if (c.checked) {
        EXPECT_EQ(Scheduler().checkList->next, pong);
    }
    if (c.ready) {
        ASSERT_NE(pong->signalToConsume, nullptr);
        EXPECT_EQ(pong->signalToConsume->signalNode, &xContSignalNode);
    } else {
        EXPECT_EQ(pong->signalToConsume, nullptr);
    }
    EXPECT_TRUE(IsOnCheckList(other));
}

INSTANTIATE_TEST_SUITE_P(Cases, NextstateWithEmptyPort,
                         ::testing::Values(EmptyPortCase{"Plain", false, false, false, false},
                                           EmptyPortCase{"Conditions", true, false, false, true},
                                           EmptyPortCase{"ContinuousSignal", false, true, true, false},
                                           EmptyPortCase{"Both", true, true, true, false}),
                         [](const ::testing::TestParamInfo<EmptyPortCase>& info) {
                             return std::string(info.param.name);
                         });

// The consumed signal goes back to its pool as before, and a state without conditions leaves the instance in
// no queue.
TEST_F(SignalKernelTest, EmptyPortNextstateReturnsTheConsumedSignal)
{
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
    xSignalRecord* consumed = sys->Signal(&sys->sigA, ping, ping);
    ping->signalToConsume = consumed;
    NextState(ping, 2);
    EXPECT_EQ(ping->state, 2);
    EXPECT_EQ(ping->signalToConsume, nullptr);
    EXPECT_TRUE(IsInPool(xKernel.xSignalPool, consumed));
    EXPECT_TRUE(ReadyQueue().empty());
    EXPECT_FALSE(IsOnCheckList(ping));
}

}  // namespace
}  // namespace kernel_test
