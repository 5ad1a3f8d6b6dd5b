// The plainness a state node notes about itself on first use: the judgement through the note answers, and sets
// the restart, exactly as the general walk does, for every kind of state and for a state shared by processes.
#include <gtest/gtest.h>

#include <string>

#include "kernel_fixture_system.h"
#include "runtime/kernel/input_actions.h"

#include "support/case_print.h"

namespace kernel_test {
namespace {

using case_print::PrintTo;

struct xJudged {
    int action;
    std::int32_t restartAddress;
    xPADFunction restartPAD;
};

// One judgement of the signal by the instance's current state, through FindInputAction or the general walk,
// from a known restart.
xJudged Judge(xSignalDefNode* signal, xProcessInstance* instance, int fromNextstate, bool generally)
{
    instance->RestartAddress = -1;
    instance->RestartPAD = nullptr;
    const int action = generally ? FindInputActionGenerally(signal, instance, fromNextstate)
                                 : FindInputAction(signal, instance, fromNextstate);
    return {action, instance->RestartAddress, instance->RestartPAD};
}

// Every signal Ping knows, one outside its valid inputs, and the NONE signal, from an output and from a
// nextstate, each asked twice (before and after the state has noted what it is) against the general walk.
void ExpectJudgedAsGenerally(SignalSystem& sys, xProcessInstance* instance, const std::string& label)
{
    xSignalDefNode* signals[] = {&sys.sigA,  &sys.sigB,   &sys.sigPrio,    &sys.tick,
                                 &sys.ptick, &sys.sigOut, &xNoneSignalNode};
    for (int round = 0; round < 2; ++round)
        for (xSignalDefNode* signal : signals)
            for (int fromNextstate : {0, 1}) {
                const xJudged general = Judge(signal, instance, fromNextstate, true);
                const xJudged usual = Judge(signal, instance, fromNextstate, false);
                const std::string where =
                    label + ": " + signal->head.name + " from " + (fromNextstate != 0 ? "nextstate" : "output");
                EXPECT_EQ(usual.action, general.action) << where;
                EXPECT_EQ(usual.restartAddress, general.restartAddress) << where;
                EXPECT_EQ(usual.restartPAD, general.restartPAD) << where;
            }
}

int AlwaysInput(xSignalDefNode*, xProcessInstance*) { return xActionInput; }
void NeverEnabled(xProcessInstance*, std::int32_t*, xSymbolNode**, std::int32_t* restart) { *restart = 0; }

// State 3 of Ping, by kind; whether it is plain for Ping.
enum class xStateKind {
    Plain,
    PlainWithoutParent,
    WithSuperState,
    OfInheritedType,
    OfProcedure,
    OfService,
    Spontaneous,
    PriorityInputs,
    EnablingCondition,
    ContinuousSignals,
};

struct KindCase {
    const char* name;
    xStateKind kind;
    bool plain;
};

class StateNote : public SignalKernelTest, public ::testing::WithParamInterface<KindCase> {
protected:
    // Column per Ping input: sigA, sigB, sigPrio, tick, ptick, then every other signal.
    unsigned char actions_[6] = {xActionInput, xActionSave, xActionDiscard, xActionInput, xActionSave, xActionInput};
    std::int32_t restarts_[7] = {60, 61, 62, 63, 64, 65, 66};
    xStateNode state_ = SignalSystem::MakeState("Probe", 3, actions_, restarts_);
    xStateNode* states_[4] = {};
    // An inherited process type with the inputs in another order, a procedure and a service of Ping.
    xSignalDefNode* baseInputs_[3] = {};
    xProcessNode base_{};
    xProcedureNode procedure_{};

    void SetUp() override
    {
        SignalKernelTest::SetUp();
        states_[0] = &xStartStateNode;
        states_[1] = &sys->pingIdle;
        states_[2] = &sys->pingBusy;
        states_[3] = &state_;
        sys->ping.stateNodes = states_;
        baseInputs_[0] = &sys->sigB;
        baseInputs_[1] = &sys->sigA;
        base_ = sys->ping;
        base_.head.kind = xProcessTypeEC;
        base_.validInputs = baseInputs_;
        base_.inputCount = 2;
        procedure_.head = {xProcedureEC, nullptr, nullptr, &sys->ping.head, "Proc"};
        procedure_.validInputs = sys->pingInputs;
        procedure_.inputCount = sys->ping.inputCount;
    }
    void TearDown() override
    {
        sys->ping.stateNodes = sys->pingStates;
        SignalKernelTest::TearDown();
    }

    void Shape(xStateKind kind)
    {
        state_.head.parent = &sys->ping.head;
        switch (kind) {
        case xStateKind::Plain:
            break;
        case xStateKind::PlainWithoutParent:
            state_.head.parent = nullptr;
            break;
        case xStateKind::WithSuperState:
            actions_[0] = xActionDiscard;  // sigA is left to the super state, which takes it
            state_.superState = &sys->pingIdle;
            break;
        case xStateKind::OfInheritedType:
            state_.head.parent = &base_.head;
            break;
        case xStateKind::OfProcedure:
            state_.head.parent = &procedure_.head;
            break;
        case xStateKind::OfService:
            state_.head.parent = &sys->reader.head;
            break;
        case xStateKind::Spontaneous:
            state_.flags = xStateHasSpontaneous;
            break;
        case xStateKind::PriorityInputs:
            state_.flags = xStateHasPriorityInputs;
            actions_[2] = xActionPriorityInput;
            break;
        case xStateKind::EnablingCondition:
            state_.flags = xStateHasConditions;
            actions_[1] = xActionEnablingCondition;
            state_.enablingCondition = &AlwaysInput;
            break;
        case xStateKind::ContinuousSignals:
            state_.continuousSignals = &NeverEnabled;
            break;
        }
    }
};

TEST_P(StateNote, JudgesAsTheGeneralWalkAndIsPlainOnlyWhereItMayBe)
{
    const KindCase& c = GetParam();
    Shape(c.kind);
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 3);
    ExpectJudgedAsGenerally(*sys, ping, c.name);
    EXPECT_EQ(PlainStateOf(ping), c.plain ? &state_ : nullptr);
    EXPECT_EQ(PlainStateOfProcess(&sys->ping, 3), c.plain ? &state_ : nullptr);
}

INSTANTIATE_TEST_SUITE_P(Kinds, StateNote,
                         ::testing::Values(KindCase{"Plain", xStateKind::Plain, true},
                                           KindCase{"PlainWithoutParent", xStateKind::PlainWithoutParent, true},
                                           KindCase{"WithSuperState", xStateKind::WithSuperState, false},
                                           KindCase{"OfInheritedType", xStateKind::OfInheritedType, false},
                                           KindCase{"OfProcedure", xStateKind::OfProcedure, false},
                                           KindCase{"OfService", xStateKind::OfService, false},
                                           KindCase{"Spontaneous", xStateKind::Spontaneous, false},
                                           KindCase{"PriorityInputs", xStateKind::PriorityInputs, false},
                                           KindCase{"EnablingCondition", xStateKind::EnablingCondition, false},
                                           KindCase{"ContinuousSignals", xStateKind::ContinuousSignals, false}),
                         [](const ::testing::TestParamInfo<KindCase>& info) { return std::string(info.param.name); });

// An instance that waits for an RPC reply, in the decision error state, or in the start state is judged
// elsewhere, even when its state number names a state already noted plain.
TEST_F(StateNote, InstancesThatTheirStateDoesNotJudgeAnswerAsGenerally)
{
    Shape(xStateKind::Plain);
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 3);
    ExpectJudgedAsGenerally(*sys, ping, "noting");
    ASSERT_EQ(PlainStateOf(ping), &state_);

    ping->pREPLY_Waited_For = &sys->sigB;
    ExpectJudgedAsGenerally(*sys, ping, "RPC wait");
    EXPECT_EQ(PlainStateOf(ping), nullptr);
    ping->pREPLY_Waited_For = nullptr;

    for (std::int32_t state : {xDecisionErrorStateNumber, xStartStateNumber}) {
        ping->state = state;
        ExpectJudgedAsGenerally(*sys, ping, "state " + std::to_string(state));
        EXPECT_EQ(PlainStateOf(ping), nullptr);
    }
}

// A state without parent in the tables of two processes is plain for each, judged by the columns of the
// process that asks, however the asks alternate; a state of Ping in Pong's table is plain for Ping only.
TEST_F(StateNote, IsKeyedByTheProcessThatAsks)
{
    Shape(xStateKind::PlainWithoutParent);
    xStateNode* pongStates[4] = {&xStartStateNode, &sys->pongWait, &state_, nullptr};
    sys->pong.stateNodes = pongStates;
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 3);
    xProcessInstance* pong = SignalSystem::InState(&sys->pong, 2);
    for (int round = 0; round < 2; ++round) {
        ExpectJudgedAsGenerally(*sys, ping, "Ping");
        ExpectJudgedAsGenerally(*sys, pong, "Pong");
        EXPECT_EQ(PlainStateOf(ping), &state_);
        EXPECT_EQ(PlainStateOf(pong), &state_);
    }
    // sigOut is in neither's inputs: Pong judges it by its column 2 (discard), Ping by its column 5 (input).
    EXPECT_EQ(Judge(&sys->sigOut, pong, 0, false).action, xActionDiscard);
    EXPECT_EQ(Judge(&sys->sigOut, ping, 0, false).restartAddress, 65);

    // A state node made anew as Ping's own (its note starts unknown, as in any new node).
    state_.head.parent = &sys->ping.head;
    state_.plainInProcess = nullptr;
    ExpectJudgedAsGenerally(*sys, ping, "Ping's own");
    ExpectJudgedAsGenerally(*sys, pong, "Ping's in Pong");
    EXPECT_EQ(PlainStateOf(ping), &state_);
    EXPECT_EQ(PlainStateOf(pong), nullptr);
    sys->pong.stateNodes = sys->pongStates;
}

// The usual nextstate into a state noted plain, with an empty port, waits in no queue; with a signal in the
// port it takes it as the general choice does.
TEST_F(StateNote, NextstateIntoANotedStateChoosesAsUsual)
{
    Shape(xStateKind::Plain);
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
    ExpectJudgedAsGenerally(*sys, SignalSystem::InState(&sys->ping, 3), "noting");
    NextState(ping, 3);
    EXPECT_TRUE(ReadyQueue().empty());
    EXPECT_TRUE(IsInstanceListEmpty(Scheduler().checkList));

    AppendToInputPort(ping, sys->Signal(&sys->sigB, ping, nullptr));
    AppendToInputPort(ping, sys->Signal(&sys->sigA, ping, nullptr));
    NextState(ping, 3);
    ASSERT_NE(ping->signalToConsume, nullptr);
    EXPECT_EQ(ping->signalToConsume->signalNode, &sys->sigA);
    EXPECT_EQ(ping->RestartAddress, 60);
    EXPECT_EQ(PortNames(ping), (std::vector<std::string>{"sigB", "sigA"}));
}

}  // namespace
}  // namespace kernel_test
