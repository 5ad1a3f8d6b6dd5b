// The usual nextstate while every event hook is idle gives what the general nextstate gives: the same state,
// choice, restart, port, queues, record given back and next symbol noted, and the same calls apart from every
// trace and MSC-log entry (the nextstate's own, a discarded signal's), which the idle hooks leave out.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "kernel_fixture_system.h"
#include "runtime/host/host.h"
#include "runtime/kernel/symbol_position.h"

#include "support/case_print.h"

namespace kernel_test {
namespace {

using case_print::PrintTo;

using Names = std::vector<std::string>;

// Where the consumed record went.
enum class xGivenBack { Nothing, SignalPool, TimerPool, OwnFreeList, StillInPort, Dropped };

struct Outcome {
    std::int32_t state = 0;
    std::string chosen;
    std::int32_t restart = 0;
    Names port;
    std::int32_t portLength = 0;
    bool ready = false;
    bool checked = false;
    xGivenBack givenBack = xGivenBack::Nothing;
    int freedParameters = 0;
    Names calls;
    // The reference noted for the symbol where the ready queue's head goes on.
    std::string notedText;
    std::int32_t notedSymbol = 0;
    std::int32_t notedPending = 0;
};

bool operator==(const Outcome& a, const Outcome& b)
{
    return a.state == b.state && a.chosen == b.chosen && a.restart == b.restart && a.port == b.port &&
           a.portLength == b.portLength && a.ready == b.ready && a.checked == b.checked && a.givenBack == b.givenBack &&
           a.freedParameters == b.freedParameters && a.calls == b.calls && a.notedText == b.notedText &&
           a.notedSymbol == b.notedSymbol && a.notedPending == b.notedPending;
}

void PrintTo(const Outcome& o, std::ostream* os)
{
    *os << "state " << o.state << ", chosen '" << o.chosen << "', restart " << o.restart << ", port "
        << ::testing::PrintToString(o.port) << " (" << o.portLength << "), ready " << o.ready << ", checked "
        << o.checked << ", given back " << static_cast<int>(o.givenBack) << ", freed " << o.freedParameters
        << ", calls " << ::testing::PrintToString(o.calls) << ", noted '" << o.notedText << "' " << o.notedSymbol
        << " pending " << o.notedPending;
}

// A record of a node without a free list of its own and of no usual length: nothing takes it again.
xSignalDefNode gUnpooled = SignalSystem::MakeSignal(xSignalEC, "sigU", xSignalRecordSize + 4);

struct QuietCase {
    const char* name;
    xProcessNode SignalSystem::*process;
    std::int32_t fromState;
    std::int32_t toState;
    std::vector<xSignalDefNode SignalSystem::*> port;  // oldest first
    xSignalDefNode SignalSystem::*consumed;            // null: the instance consumed nothing
    bool consumedStillInPort;
    bool continuousEnabled;
};

class QuietNextstate : public SignalKernelTest, public ::testing::WithParamInterface<QuietCase> {
protected:
    // The case's instance, ended by NextState with the event-hook word as given.
    Outcome Run(const QuietCase& c, std::int32_t word, xSignalDefNode* consumedNode)
    {
        gContinuousEnabled = c.continuousEnabled;
        gFreedTimerParameters = 0;
        xProcessInstance* instance = SignalSystem::InState(&(sys->*c.process), c.fromState);
        for (xSignalDefNode SignalSystem::*member : c.port)
            AppendToInputPort(instance, sys->Signal(&(sys->*member), instance, instance));
        xSignalRecord* consumed = nullptr;
        if (consumedNode != nullptr) {
            consumed = sys->Signal(consumedNode, instance, instance);
            if (c.consumedStillInPort) AppendToInputPort(instance, consumed);
            instance->signalToConsume = consumed;
        }
        // As the main loop runs it: first in the ready queue.
        InsertInReadyQueue(instance, 0);
        CallLog().clear();
        SetTrap(xTrapEvents, (word) == 0);
        RunPosition.CurrentSymbolRef = FixedSymbolReference("before");

        NextState(instance, c.toState);

        SetTraps(xTrapEvents);
        Outcome o;
        o.state = instance->state;
        o.chosen = instance->signalToConsume != nullptr ? NameOf(instance->signalToConsume) : "";
        o.restart = instance->signalToConsume != nullptr ? instance->RestartAddress : 0;
        o.port = PortNames(instance);
        o.portLength = InputPortLength(instance);
        o.ready = !ReadyQueue().empty() && ReadyQueue().front() == instance;
        o.checked = IsOnCheckList(instance);
        o.givenBack = GivenBack(consumed, consumedNode);
        o.freedParameters = gFreedTimerParameters;
        const xSymbolRef noted = RunPosition.CurrentSymbolRef;
        o.notedText = noted.pending == 0 && noted.text != nullptr ? noted.text : "";
        o.notedSymbol = noted.symbolNumber;
        o.notedPending = noted.pending;
        for (const std::string& call : CallLog())
            if (call.rfind("Trace", 0) != 0 && call.rfind("MscLog", 0) != 0) o.calls.push_back(call);
        UnlinkInstance(instance);
        return o;
    }

    static xGivenBack GivenBack(xSignalRecord* consumed, xSignalDefNode* node)
    {
        if (consumed == nullptr) return xGivenBack::Nothing;
        if (node == &gUnpooled) return xGivenBack::Dropped;
        if (IsSignalLinked(consumed)) return xGivenBack::StillInPort;
        if (IsInPool(xKernel.xSignalPool, consumed)) return xGivenBack::SignalPool;
        if (IsInPool(xKernel.xTimerPool, consumed)) return xGivenBack::TimerPool;
        if (node->freeSignals != nullptr && IsInPool(*node->freeSignals, consumed)) return xGivenBack::OwnFreeList;
        return xGivenBack::Nothing;
    }
};

xSignalDefNode* ConsumedNode(SignalSystem* sys, xSignalDefNode SignalSystem::*member)
{
    return member != nullptr ? &(sys->*member) : nullptr;
}

TEST_P(QuietNextstate, GivesWhatTheGeneralNextstateGives)
{
    const QuietCase& c = GetParam();
    xSignalDefNode* node = ConsumedNode(sys, c.consumed);
    const Outcome general = Run(c, 0, node);
    const Outcome quiet = Run(c, 1, node);
    EXPECT_EQ(quiet, general);
    EXPECT_EQ(quiet.state, c.toState);
}

// The next symbol is noted as the general nextstate notes it; a state not yet known plain is first judged on the
// way the quiet nextstate leaves to, and known plain the next time.
TEST_P(QuietNextstate, NotesTheNextSymbolAsTheGeneralNextstate)
{
    const QuietCase& c = GetParam();
    xSignalDefNode* node = ConsumedNode(sys, c.consumed);
    const Outcome first = Run(c, 1, node);
    const Outcome general = Run(c, 0, node);
    const Outcome again = Run(c, 1, node);
    EXPECT_EQ(first, general);
    EXPECT_EQ(again, general);
}

TEST_F(QuietNextstate, RecordWithoutAPoolIsDroppedAsGenerally)
{
    const QuietCase c{"unpooled", &SignalSystem::ping, 1, 2, {}, nullptr, false, false};
    const Outcome general = Run(c, 0, &gUnpooled);
    const Outcome quiet = Run(c, 1, &gUnpooled);
    EXPECT_EQ(quiet, general);
    EXPECT_EQ(quiet.state, 2);
}

// A state with an enabling condition and no continuous signal: an empty port puts the instance on the check
// list.
TEST_F(QuietNextstate, StateWithConditionsAloneWaitsOnTheCheckListAsGenerally)
{
    unsigned char actions[6] = {xActionDiscard, xActionEnablingCondition, xActionDiscard,
                                xActionDiscard, xActionDiscard,           xActionDiscard};
    xStateNode held =
        SignalSystem::MakeState("Held", 2, actions, sys->pingRestarts, xStateHasConditions, &SignalSystem::Condition);
    sys->pingStates[2] = &held;
    const QuietCase c{"held", &SignalSystem::ping, 1, 2, {}, &SignalSystem::sigA, false, false};
    const Outcome general = Run(c, 0, &sys->sigA);
    const Outcome quiet = Run(c, 1, &sys->sigA);
    EXPECT_EQ(quiet, general);
    EXPECT_TRUE(quiet.checked);
}

using S = SignalSystem;

INSTANTIATE_TEST_SUITE_P(
    Cases, QuietNextstate,
    ::testing::Values(
        // Ping's Busy (2) takes sigB and discards the rest; its Idle (1) has a priority input.
        QuietCase{"empty port", &S::ping, 1, 2, {}, &S::sigA, false, false},
        QuietCase{"nothing consumed", &S::ping, 1, 2, {}, nullptr, false, false},
        QuietCase{"input waiting", &S::ping, 1, 2, {&S::sigB}, &S::sigA, false, false},
        QuietCase{"discard before the input", &S::ping, 1, 2, {&S::sigPrio, &S::sigB}, &S::sigA, false, false},
        QuietCase{"discard only", &S::ping, 1, 2, {&S::sigA}, &S::sigA, false, false},
        QuietCase{"state with a priority input", &S::ping, 2, 1, {&S::sigB, &S::sigA}, &S::sigB, false, false},
        QuietCase{"start state", &S::ping, 1, 0, {&S::sigB}, &S::sigA, false, false},
        QuietCase{"consumed record still in the port", &S::ping, 1, 2, {}, &S::sigB, true, false},
        QuietCase{"plain timer consumed", &S::ping, 1, 2, {}, &S::tick, false, false},
        QuietCase{"timer with a parameter consumed", &S::ping, 1, 2, {}, &S::ptick, false, false},
        QuietCase{"start-up signal consumed", &S::ping, 0, 2, {}, &S::startup, false, false},
        // Pong's Wait (1) has an enabling condition and a continuous signal.
        QuietCase{"conditions to wait on", &S::pong, 1, 1, {}, &S::sigA, false, false},
        QuietCase{"continuous signal enabled", &S::pong, 1, 1, {}, &S::sigA, false, true},
        QuietCase{"input under a condition", &S::pong, 1, 1, {&S::sigB, &S::sigA}, &S::sigA, false, false}),
    [](const ::testing::TestParamInfo<QuietCase>& info) {
        std::string name;
        for (const char* p = info.param.name; *p != '\0'; ++p)
            name += *p == ' ' || *p == '-' ? '_' : *p;
        return name;
    });

}  // namespace
}  // namespace kernel_test
