// The kernel's own count of a plain process's input: the column the general count would use, and nothing for
// an instance that is not plain.
#include <gtest/gtest.h>

#include <array>

#include "kernel_fixture_system.h"
#include "runtime/kernel/transition_counts.h"

#include "support/case_print.h"

namespace kernel_test {
namespace {

using case_print::PrintTo;

struct CountCase {
    const char* name;
    xSignalDefNode* (*signal)(SignalSystem&);
    std::int32_t column;  // -1: nothing is counted
};

xSignalDefNode* SigA(SignalSystem& s) { return &s.sigA; }
xSignalDefNode* SigB(SignalSystem& s) { return &s.sigB; }
xSignalDefNode* ParamTimer(SignalSystem& s) { return &s.ptick; }
xSignalDefNode* SigOut(SignalSystem& s) { return &s.sigOut; }
xSignalDefNode* Continuous(SignalSystem&) { return &xContSignalNode; }

using Counters = std::array<std::int32_t, 6>;  // Ping's five valid inputs and the continuous signal

class PlainInputCount : public SignalKernelTest, public ::testing::WithParamInterface<CountCase> {};

// Ping waits in Busy to consume the case's signal; its count must land where the general count puts it.
TEST_P(PlainInputCount, CountsWhereTheGeneralCountWould)
{
    const CountCase& c = GetParam();
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 2);
    xSignalRecord consumed{};
    consumed.signalNode = c.signal(*sys);
    ping->signalToConsume = &consumed;

    Counters general{};
    sys->pingBusy.transitionCounters = general.data();
    CountInput(xCountedState{sys->ping.validInputs, sys->ping.inputCount, &sys->pingBusy}, &consumed);
    Counters plain{};
    sys->pingBusy.transitionCounters = plain.data();
    EXPECT_TRUE(CountPlainInput(ping));
    sys->pingBusy.transitionCounters = nullptr;

    EXPECT_EQ(plain, general);
    Counters expected{};
    if (c.column >= 0) expected[static_cast<std::size_t>(c.column)] = 1;
    EXPECT_EQ(plain, expected);
}

INSTANTIATE_TEST_SUITE_P(Signals, PlainInputCount,
                         ::testing::Values(CountCase{"FirstInput", SigA, 0}, CountCase{"SecondInput", SigB, 1},
                                           CountCase{"LastInput", ParamTimer, 4},
                                           CountCase{"NotAValidInput", SigOut, -1},
                                           CountCase{"ContinuousSignal", Continuous, 5}),
                         [](const ::testing::TestParamInfo<CountCase>& info) { return std::string(info.param.name); });

// Instances that are not plain are left to the general count.
TEST_F(SignalKernelTest, OnlyAPlainProcessIsCountedByTheKernel)
{
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 2);
    xSignalRecord consumed{};
    consumed.signalNode = &sys->sigB;
    ping->signalToConsume = &consumed;
    Counters counters{};
    sys->pingBusy.transitionCounters = counters.data();
    ping->pREPLY_Waited_For = &sys->sigA;
    EXPECT_FALSE(CountPlainInput(ping)) << "waiting for a reply";
    ping->pREPLY_Waited_For = nullptr;
    xProcedureInstance frame{};
    ping->activeProcedure = &frame;
    EXPECT_FALSE(CountPlainInput(ping)) << "in a procedure";
    ping->activeProcedure = nullptr;
    xProcessNode base = sys->ping;
    sys->ping.superType = &base;
    EXPECT_FALSE(CountPlainInput(ping)) << "of a process type";
    sys->ping.superType = nullptr;
    ping->state = xStartStateNumber;
    EXPECT_FALSE(CountPlainInput(ping)) << "in its start state";
    xProcessInstance* svc = sys->NewSvc();
    svc->ActiveSrv = svc->Services;
    svc->signalToConsume = &consumed;
    EXPECT_FALSE(CountPlainInput(svc)) << "with services";
    sys->pingBusy.transitionCounters = nullptr;
    EXPECT_EQ(counters, Counters{});
}

}  // namespace
}  // namespace kernel_test
