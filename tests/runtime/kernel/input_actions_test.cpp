// The input judgement of a state: plain processes answered directly, and every case that needs super states,
// another unit's tables, enabling conditions, priority inputs or spontaneous transitions.
#include <gtest/gtest.h>

#include "kernel_fixture_system.h"
#include "runtime/kernel/input_actions.h"

#include "support/case_print.h"

namespace kernel_test {
namespace {

using case_print::PrintTo;

// Ping in a state judging a signal, with or without setting the restart.
struct JudgeCase {
    const char* name;
    std::int32_t state;
    xSignalDefNode SignalSystem::*signal;
    int fromNextstate;
    int action;
    std::int32_t restart;  // -1: the restart is left as it was
};

class PlainJudgement : public SignalKernelTest, public ::testing::WithParamInterface<JudgeCase> {};

TEST_P(PlainJudgement, AnswersTheStatesActionAndRestart)
{
    const JudgeCase& c = GetParam();
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, c.state);
    ping->RestartAddress = -1;
    ping->RestartPAD = nullptr;
    EXPECT_EQ(FindInputAction(&(sys->*c.signal), ping, c.fromNextstate), c.action);
    EXPECT_EQ(ping->RestartAddress, c.restart);
    EXPECT_EQ(ping->RestartPAD, c.restart >= 0 ? sys->ping.PAD : nullptr);
}

INSTANTIATE_TEST_SUITE_P(Cases, PlainJudgement,
                         ::testing::Values(JudgeCase{"InputFromOutput", 1, &SignalSystem::sigA, 0, xActionInput, 10},
                                           JudgeCase{"InputFromNextstate", 1, &SignalSystem::sigA, 1, xActionInput, -1},
                                           JudgeCase{"TimerInput", 1, &SignalSystem::ptick, 0, xActionInput, 14},
                                           JudgeCase{"Save", 1, &SignalSystem::sigB, 0, xActionSave, -1},
                                           JudgeCase{"PriorityInputFromNextstate", 1, &SignalSystem::sigPrio, 1,
                                                     xActionPriorityInput, 12},
                                           JudgeCase{"Discard", 2, &SignalSystem::sigA, 0, xActionDiscard, -1},
                                           // Not a valid input: judged by the column after the valid ones.
                                           JudgeCase{"OtherSignal", 1, &SignalSystem::sigOut, 0, xActionDiscard, -1}),
                         [](const ::testing::TestParamInfo<JudgeCase>& info) { return std::string(info.param.name); });

TEST_F(SignalKernelTest, EnablingConditionDecidesInAPlainProcess)
{
    xProcessInstance* pong = SignalSystem::InState(&sys->pong, 1);
    EXPECT_EQ(FindInputAction(&sys->sigB, pong, 0), xActionSave);
    gConditionHolds = true;
    EXPECT_EQ(FindInputAction(&sys->sigB, pong, 0), xActionInput);
    EXPECT_EQ(pong->RestartAddress, 21);
}

// A state that discards a signal passes it on to its super state.
TEST_F(SignalKernelTest, DiscardInASubstateLetsTheSuperStateDecide)
{
    unsigned char actions[6] = {xActionDiscard, xActionDiscard, xActionDiscard,
                                xActionDiscard, xActionDiscard, xActionDiscard};
    xStateNode sub = SignalSystem::MakeState("Sub", 3, actions, sys->pingRestarts);
    sub.head.parent = &sys->ping.head;
    sub.superState = &sys->pingIdle;
    xStateNode* states[4] = {&xStartStateNode, &sys->pingIdle, &sys->pingBusy, &sub};
    sys->ping.stateNodes = states;
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 3);
    EXPECT_EQ(FindInputAction(&sys->sigA, ping, 0), xActionInput);
    EXPECT_EQ(ping->RestartAddress, 10);
    EXPECT_EQ(FindInputAction(&sys->sigB, ping, 0), xActionSave);
    sys->ping.stateNodes = sys->pingStates;
}

// A state inherited from another unit indexes that unit's valid inputs, not the instance's process's.
TEST_F(SignalKernelTest, StateOfAnotherUnitUsesThatUnitsInputs)
{
    xSignalDefNode* baseInputs[3] = {&sys->sigB, &sys->sigA, nullptr};
    xProcessNode base = sys->pong;
    base.validInputs = baseInputs;
    unsigned char actions[3] = {xActionSave, xActionInput, xActionDiscard};
    std::int32_t restarts[4] = {50, 51, 0, 0};
    xStateNode inherited = SignalSystem::MakeState("Inherited", 3, actions, restarts);
    inherited.head.parent = &base.head;
    xStateNode* states[4] = {&xStartStateNode, &sys->pingIdle, &sys->pingBusy, &inherited};
    sys->ping.stateNodes = states;
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 3);
    EXPECT_EQ(FindInputAction(&sys->sigA, ping, 0), xActionInput);
    EXPECT_EQ(ping->RestartAddress, 51);
    EXPECT_EQ(FindInputAction(&sys->sigB, ping, 0), xActionSave);
    sys->ping.stateNodes = sys->pingStates;
}

TEST_F(SignalKernelTest, SpontaneousTransitionTakesTheNoneSignal)
{
    const std::int32_t flags = sys->pingIdle.flags;
    sys->pingIdle.flags = xStateHasSpontaneous;
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
    EXPECT_EQ(FindInputAction(&xNoneSignalNode, ping, 0), xActionInput);
    EXPECT_EQ(ping->RestartAddress, sys->pingRestarts[sys->ping.inputCount + 1]);
    sys->pingIdle.flags = flags;
}

TEST_F(SignalKernelTest, StartStateTakesOnlyTheStartupSignal)
{
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, xStartStateNumber);
    EXPECT_EQ(FindInputAction(&sys->startup, ping, 0), xActionInput);
    EXPECT_EQ(FindInputAction(&sys->sigA, ping, 0), xActionSave);
}

}  // namespace
}  // namespace kernel_test

namespace kernel_test {
namespace {

// The column tried first is where the signal was found last: a signal in two units' valid inputs at other
// columns, or missing from one, is still found where it stands, whatever was asked before.
TEST(InputColumn, IsWhereTheSignalStandsWhateverWasAskedBefore)
{
    xSignalDefNode a{}, b{}, c{};
    xSignalDefNode* first[] = {&a, &b, nullptr};
    xSignalDefNode* second[] = {&c, &b, &a, nullptr};
    xSignalDefNode* empty[] = {nullptr};
    struct Ask {
        xSignalDefNode* signal;
        xSignalDefNode* const* inputs;
        std::int32_t count;
        std::int32_t column;
    };
    const Ask asks[] = {
        {&a, first, 2, 0}, {&a, second, 3, 2}, {&a, first, 2, 0},   {&a, second, 3, 2},
        {&b, first, 2, 1}, {&b, second, 3, 1}, {&c, first, 2, 2},   {&c, second, 3, 0},
        {&c, first, 2, 2}, {&a, empty, 0, 0},  {&a, nullptr, 4, 4}, {&a, first, 2, 0},
    };
    for (const Ask& ask : asks)
        EXPECT_EQ(IndexInInputs(ask.signal, ask.inputs, ask.count), ask.column) << "signal "
                                                                                << (ask.signal == &a   ? "a"
                                                                                    : ask.signal == &b ? "b"
                                                                                                       : "c")
                                                                                << " among " << ask.count;
}

}  // namespace
}  // namespace kernel_test
