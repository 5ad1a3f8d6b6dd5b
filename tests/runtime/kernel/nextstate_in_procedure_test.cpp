// Nextstate of a process that runs a procedure: the state is the frame's, and the frame's state node decides
// what the process does next, also when the port is empty or the usual choice is left to the general one, and
// alike while the event hooks are idle.
#include <gtest/gtest.h>

#include "kernel_fixture_system.h"

#include "support/case_print.h"

namespace kernel_test {
namespace {

using case_print::PrintTo;

struct FrameCase {
    const char* name;
    bool conditions;  // the procedure's state has enabling conditions
    bool sigAQueued;  // sigA waits in the port (the procedure's state takes it)
    bool ready;
    bool checked;
};

class NextstateInProcedure : public SignalKernelTest, public ::testing::WithParamInterface<FrameCase> {
protected:
    // Ping calls Q, whose state 1 takes sigA (restart 60) and saves sigB; Ping's own Busy would discard sigA.
    void SetUp() override
    {
        SignalKernelTest::SetUp();
        procedure.head = xSymbolNode{xProcedureEC, nullptr, nullptr, &sys->ping.head, "Q"};
        procedure.stateNodes = states;
        inputs[0] = &sys->sigA;
        inputs[1] = &sys->sigB;
        procedure.validInputs = inputs;
        procedure.inputCount = 2;
        procedure.instanceSize = xProcedureInstanceSize;
        procedure.freeFrames = &freeFrames;
        waiting.head.parent = &procedure.head;
    }

    xSignalDefNode* inputs[3] = {};  // sigA, sigB, once the system exists
    unsigned char actions[3] = {xActionInput, xActionSave, xActionDiscard};
    std::int32_t restarts[4] = {60, 61, 0, 0};
    xStateNode waiting = SignalSystem::MakeState("QWait", 1, actions, restarts);
    xStateNode* states[2] = {&xStartStateNode, &waiting};
    xProcedureInstance* freeFrames = nullptr;
    xProcedureNode procedure{};

    // The case's nextstate, with the event-hook word as given, and what it must have done.
    void RunAndCheck(const FrameCase& c, std::int32_t hooksQuiet);
};

void NextstateInProcedure::RunAndCheck(const FrameCase& c, std::int32_t hooksQuiet)
{
    if (c.conditions) waiting.flags = xStateHasConditions;
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 2);
    xProcedureInstance* frame = CallProcedure(AllocateProcedureInstance(&procedure), ping, -1, 5);
    if (c.sigAQueued) AppendToInputPort(ping, sys->Signal(&sys->sigA, ping, ping));

    SetTrap(xTrapEvents, (hooksQuiet) == 0);
    NextState(ping, 1);
    SetTraps(xTrapEvents);

    EXPECT_EQ(frame->state, 1);
    EXPECT_EQ(ping->state, 2) << "the process's own state stays";
    EXPECT_EQ(ReadyQueue().empty(), !c.ready);
    EXPECT_EQ(IsOnCheckList(ping), c.checked);
    if (!c.ready) {
        EXPECT_EQ(ping->signalToConsume, nullptr);
        return;
    }
    ASSERT_NE(ping->signalToConsume, nullptr);
    EXPECT_EQ(ping->signalToConsume->signalNode, &sys->sigA);
    EXPECT_EQ(frame->RestartAddress, 60);
    EXPECT_EQ(PortNames(ping), std::vector<std::string>{"sigA"});
}

TEST_P(NextstateInProcedure, TheFramesStateDecides) { RunAndCheck(GetParam(), 0); }

TEST_P(NextstateInProcedure, TheFramesStateDecidesWhileTheEventHooksIdle) { RunAndCheck(GetParam(), 1); }

INSTANTIATE_TEST_SUITE_P(Cases, NextstateInProcedure,
                         ::testing::Values(FrameCase{"EmptyPort", false, false, false, false},
                                           FrameCase{"EmptyPortWithConditions", true, false, false, true},
                                           FrameCase{"InputOfTheProcedure", false, true, true, false}),
                         [](const ::testing::TestParamInfo<FrameCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kernel_test
