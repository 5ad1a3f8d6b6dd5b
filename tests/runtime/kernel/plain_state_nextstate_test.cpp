// Nextstate into a plain state (no priority inputs, enabling conditions, continuous signals or super states):
// the first signal not saved is taken when it is an input; discards and saves are handled as by the general
// choice, with the same trace and MSC entries.
#include <gtest/gtest.h>

#include <ostream>

#include "kernel_fixture_system.h"

#include "support/case_name.h"
#include "support/case_print.h"

namespace kernel_test {
namespace {

using case_print::PrintTo;

using Log = std::vector<std::string>;
using Names = std::vector<std::string>;

struct PlainCase {
    const char* name;
    std::vector<xSignalDefNode SignalSystem::*> port;  // oldest first
    const char* chosen;                                // null: nothing
    Names portAfter;
    Log discards;  // the entries after the nextstate's own
};

class PlainStateNextstate : public SignalKernelTest, public ::testing::WithParamInterface<PlainCase> {
protected:
    // Guard: saves sigA, takes sigB, discards sigPrio and the timers.
    unsigned char guardActions[6] = {xActionSave,    xActionInput,   xActionDiscard,
                                     xActionDiscard, xActionDiscard, xActionDiscard};
};

TEST_P(PlainStateNextstate, ChoosesAsTheGeneralWalk)
{
    const PlainCase& c = GetParam();
    xStateNode guard = SignalSystem::MakeState("Guard", 2, guardActions, sys->pingRestarts);
    sys->pingStates[2] = &guard;
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
    for (xSignalDefNode SignalSystem::*member : c.port)
        AppendToInputPort(ping, sys->Signal(&(sys->*member), ping, ping));
    CallLog().clear();

    NextState(ping, 2);

    Log expected{"TraceNextstate 2", "MscLogNextState 2"};
    expected.insert(expected.end(), c.discards.begin(), c.discards.end());
    EXPECT_EQ(CallLog(), expected);
    EXPECT_EQ(PortNames(ping), c.portAfter);
    EXPECT_EQ(InputPortLength(ping), static_cast<std::int32_t>(c.portAfter.size()));
    EXPECT_FALSE(IsOnCheckList(ping));
    if (c.chosen == nullptr) {
        EXPECT_EQ(ping->signalToConsume, nullptr);
        EXPECT_TRUE(ReadyQueue().empty());
        return;
    }
    ASSERT_NE(ping->signalToConsume, nullptr);
    EXPECT_STREQ(NameOf(ping->signalToConsume), c.chosen);
    EXPECT_EQ(ping->RestartAddress, 11);
    EXPECT_EQ(ReadyQueue(), std::vector<xProcessInstance*>{ping});
}

INSTANTIATE_TEST_SUITE_P(
    Ports, PlainStateNextstate,
    ::testing::Values(
        PlainCase{"empty", {}, nullptr, {}, {}}, PlainCase{"input first", {&SignalSystem::sigB}, "sigB", {"sigB"}, {}},
        PlainCase{"saved ahead of an input", {&SignalSystem::sigA, &SignalSystem::sigB}, "sigB", {"sigA", "sigB"}, {}},
        PlainCase{"only saved", {&SignalSystem::sigA, &SignalSystem::sigA}, nullptr, {"sigA", "sigA"}, {}},
        PlainCase{"discard first",
                  {&SignalSystem::sigPrio, &SignalSystem::sigB},
                  "sigB",
                  {"sigB"},
                  {"TraceNullTransition sigPrio", "MscLogDiscardedSignal sigPrio"}},
        PlainCase{"discard behind a save",
                  {&SignalSystem::sigA, &SignalSystem::sigPrio, &SignalSystem::sigB},
                  "sigB",
                  {"sigA", "sigB"},
                  {"TraceNullTransition sigPrio", "MscLogDiscardedSignal sigPrio"}},
        PlainCase{"discard only",
                  {&SignalSystem::sigPrio},
                  nullptr,
                  {},
                  {"TraceNullTransition sigPrio", "MscLogDiscardedSignal sigPrio"}},
        // A row of saved signals of one kind is passed over; a signal of another kind is judged for itself.
        PlainCase{"row of saves before an input",
                  {&SignalSystem::sigA, &SignalSystem::sigA, &SignalSystem::sigA, &SignalSystem::sigB},
                  "sigB",
                  {"sigA", "sigA", "sigA", "sigB"},
                  {}},
        PlainCase{"discard inside a row of saves",
                  {&SignalSystem::sigA, &SignalSystem::sigA, &SignalSystem::sigPrio, &SignalSystem::sigA,
                   &SignalSystem::sigB},
                  "sigB",
                  {"sigA", "sigA", "sigA", "sigB"},
                  {"TraceNullTransition sigPrio", "MscLogDiscardedSignal sigPrio"}}),
    ByName());

}  // namespace
}  // namespace kernel_test
