// The events bit of the trap word holds back every MSC-log call of create, stop and SET, as it does those of
// output and nextstate: while it is clear the kernel does its own work only.
#include <gtest/gtest.h>

#include <algorithm>

#include "kernel_fixture_system.h"

namespace kernel_test {
namespace {

// Keeps only the log entries that start with "MscLog" (rfind at position 0).
std::vector<std::string> MscCalls()
{
    std::vector<std::string> calls;
    std::copy_if(CallLog().begin(), CallLog().end(), std::back_inserter(calls),
                 [](const std::string& call) { return call.rfind("MscLog", 0) == 0; });
    return calls;
}

class EventsTrapMsc : public SignalKernelTest {
protected:
    void SetUp() override
    {
        SignalKernelTest::SetUp();
        // Every test runs with the events bit clear.
        ClearTraps(xTrapEvents);
    }
    void TearDown() override
    {
        // Restores the bit so later tests start with it set.
        SetTraps(xTrapEvents);
        SignalKernelTest::TearDown();
    }
};

TEST_F(EventsTrapMsc, CreateCallsNoMscHook)
{
    xProcessInstance* creator = SignalSystem::InState(&sys->pong, 1);
    CallLog().clear();
    CreateProcessInstance(sys->Startup(creator), &sys->ping, 1);
    // The create itself still happened.
    ASSERT_NE(*sys->ping.activeInstances, nullptr);
    EXPECT_EQ(MscCalls(), std::vector<std::string>{});
}

TEST_F(EventsTrapMsc, StopWithSignalsAndTimersCallsNoMscHook)
{
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 2);
    AppendToInputPort(ping, sys->Signal(&sys->sigA, ping, ping));
    SetTimer(MakeTime(4, 0), &SignalSystem::Data(ping)->tickWord, &sys->tick, ping);
    SetTimerWithParameters(MakeTime(2, 0), sys->ParamTimer(ping, 1), &SignalSystem::Data(ping)->ptickList);
    const xPId old = ping->Self;
    CallLog().clear();
    StopProcessInstance(ping);
    // The stop still retired the identity.
    EXPECT_FALSE(IsPIdAlive(old));
    EXPECT_EQ(MscCalls(), std::vector<std::string>{});
}

TEST_F(EventsTrapMsc, SetOfATimerWithParametersCallsNoMscHook)
{
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 2);
    CallLog().clear();
    SetTimerWithParameters(MakeTime(2, 0), sys->ParamTimer(ping, 1), &SignalSystem::Data(ping)->ptickList);
    // The second SET finds the timer already active.
    SetTimerWithParameters(MakeTime(3, 0), sys->ParamTimer(ping, 1), &SignalSystem::Data(ping)->ptickList);
    // The timer is still queued after both SETs.
    EXPECT_NE(FirstTimer(), nullptr);
    EXPECT_EQ(MscCalls(), std::vector<std::string>{});
}

}  // namespace
}  // namespace kernel_test
