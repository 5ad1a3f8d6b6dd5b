// The choice of nextstate in a long input port, searched through the port's index by signal kind, against the
// plain walk of the port (priority inputs first, then the first signal that is not saved, discarding on the
// way), over random ports, random plain states and the fixture's state with a priority input; the index is
// kept in step while signals are appended, consumed, removed and rearranged between the choices.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "kernel_fixture_system.h"
#include "runtime/kernel/port_index.h"

namespace kernel_test {
namespace {

using Records = std::vector<xSignalRecord*>;

Records PortRecords(xProcessInstance* instance)
{
    Records records;
    xSignalRecord* port = InputPortOf(instance);
    for (xSignalRecord* s = port->next; s != port; s = s->next)
        records.push_back(s);
    return records;
}

// What the plain walk does with a port: the chosen record (null: none), the records left, the discarded names.
struct WalkResult {
    xSignalRecord* chosen = nullptr;
    std::int32_t restart = 0;
    Records left;
    std::vector<std::string> discarded;
};

class PortIndexTest : public SignalKernelTest {
protected:
    // Waiting saves sigA and takes sigB, as Io's second phase saves write requests and takes a read.
    unsigned char waitingActions[6] = {xActionSave,    xActionInput,   xActionDiscard,
                                       xActionDiscard, xActionDiscard, xActionDiscard};

    // Ping's valid inputs by column: sigA, sigB, sigPrio, tick, ptick; every other signal (sigOut) in column 5.
    int Column(const xSignalDefNode* node) const
    {
        if (node == &sys->sigA) return 0;
        if (node == &sys->sigB) return 1;
        if (node == &sys->sigPrio) return 2;
        return 5;
    }

    WalkResult Walk(const Records& port, const unsigned char* actions, bool priorityInputs) const
    {
        WalkResult result;
        if (priorityInputs)
            for (xSignalRecord* s : port)
                if (actions[Column(s->signalNode)] == xActionPriorityInput) {
                    result.chosen = s;
                    result.restart = sys->pingRestarts[Column(s->signalNode)];
                    result.left = port;
                    return result;
                }
        for (std::size_t i = 0; i < port.size(); ++i) {
            xSignalRecord* s = port[i];
            const int action = actions[Column(s->signalNode)];
            if (action == xActionSave) {
                result.left.push_back(s);
            } else if (action == xActionInput) {
                result.chosen = s;
                result.restart = sys->pingRestarts[Column(s->signalNode)];
                result.left.insert(result.left.end(), port.begin() + static_cast<std::ptrdiff_t>(i), port.end());
                return result;
            } else {
                result.discarded.push_back(NameOf(s));
            }
        }
        return result;
    }

    xSignalDefNode* RandomKind(std::mt19937& random)
    {
        // Mostly the two kinds that make long rows, as a write request saved while a read is awaited.
        xSignalDefNode* kinds[] = {&sys->sigA, &sys->sigA,    &sys->sigA,  &sys->sigB,
                                   &sys->sigB, &sys->sigPrio, &sys->sigOut};
        return kinds[random() % std::size(kinds)];
    }

    // A random change of the port as the kernel and the monitor make them.
    void Change(std::mt19937& random, xProcessInstance* ping)
    {
        const Records port = PortRecords(ping);
        const int what = static_cast<int>(random() % 6);
        if (port.empty() || what <= 2) {
            AppendToInputPort(ping, sys->Signal(RandomKind(random), ping, ping));
            return;
        }
        xSignalRecord* some = port[random() % port.size()];
        if (ping->signalToConsume == some) ping->signalToConsume = nullptr;
        if (what == 3) {
            RemoveFromInputPort(ping, some);
            FreeSignal(&some);
        } else if (what == 4) {
            UnlinkFromList(some);
            FreeSignal(&some);
        } else {
            // Rearrange-Input-Port: moved behind another entry.
            xSignalRecord* target = port[random() % port.size()];
            if (target != some) InsertInListAfter(some, target);
        }
    }
};

TEST_F(PortIndexTest, IndexedChoiceMatchesThePlainWalk)
{
    std::mt19937 random(20261215);
    unsigned char plainActions[6] = {};
    xStateNode plain = SignalSystem::MakeState("Plain", 2, plainActions, sys->pingRestarts);
    sys->pingStates[2] = &plain;
    int indexedSearches = 0;
    for (int round = 0; round < 300; ++round) {
        xProcessInstance* ping = SignalSystem::InState(&sys->ping, 2);
        const int length = static_cast<int>(random() % (3 * xLongPortLength));
        for (int i = 0; i < length; ++i)
            AppendToInputPort(ping, sys->Signal(RandomKind(random), ping, ping));
        for (int choice = 0; choice < 12; ++choice) {
            // Ping's Idle has a priority input; the plain state judges by a random table (the last column,
            // the signals Ping does not know, is saved or discarded).
            const bool idle = random() % 4 == 0;
            const unsigned char inputs[] = {xActionInput, xActionSave, xActionSave, xActionDiscard};
            for (int column = 0; column < 5; ++column)
                plainActions[column] = inputs[random() % std::size(inputs)];
            plainActions[5] = random() % 2 == 0 ? xActionSave : xActionDiscard;
            const std::int32_t state = idle ? 1 : 2;
            const unsigned char* actions = idle ? sys->idleActions : plainActions;
            // The chosen signal is consumed, as by a transition, before the next choice.
            if (ping->signalToConsume != nullptr) RemoveFromInputPort(ping, ping->signalToConsume);
            const WalkResult expected = Walk(PortRecords(ping), actions, idle);
            CallLog().clear();
            const bool indexed = InputPortLength(ping) >= xLongPortLength && !idle;

            NextState(ping, state);

            SCOPED_TRACE("round " + std::to_string(round) + ", choice " + std::to_string(choice));
            std::vector<std::string> discarded;
            for (const std::string& entry : CallLog())
                if (entry.rfind("TraceNullTransition ", 0) == 0) discarded.push_back(entry.substr(20));
            EXPECT_EQ(discarded, expected.discarded);
            ASSERT_EQ(PortRecords(ping), expected.left);
            EXPECT_EQ(InputPortLength(ping), static_cast<std::int32_t>(expected.left.size()));
            ASSERT_EQ(ping->signalToConsume, expected.chosen);
            if (expected.chosen != nullptr) {
                EXPECT_EQ(ping->RestartAddress, expected.restart);
                EXPECT_EQ(ReadyQueue(), std::vector<xProcessInstance*>{ping});
            } else {
                EXPECT_TRUE(ReadyQueue().empty());
            }
            if (indexed) ++indexedSearches;
            for (int changes = static_cast<int>(random() % 8); changes > 0; --changes)
                Change(random, ping);
        }
        StopProcessInstance(ping);
    }
    // The random ports reach the index often enough to stand for it.
    EXPECT_GT(indexedSearches, 500);
}

TEST_F(PortIndexTest, ShortPortLosesItsIndexAndALongOneMakesIt)
{
    xStateNode waiting = SignalSystem::MakeState("Waiting", 2, waitingActions, sys->pingRestarts);
    sys->pingStates[2] = &waiting;
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 2);
    for (int i = 0; i < xLongPortLength; ++i)
        AppendToInputPort(ping, sys->Signal(&sys->sigA, ping, ping));
    AppendToInputPort(ping, sys->Signal(&sys->sigB, ping, ping));
    EXPECT_EQ(ping->portIndex, nullptr);
    // The search passes every saved sigA, now through the index.
    NextState(ping, 2);
    ASSERT_NE(ping->portIndex, nullptr);
    EXPECT_STREQ(NameOf(ping->signalToConsume), "sigB");
    while (InputPortLength(ping) >= xShortPortLength) {
        xSignalRecord* first = InputPortOf(ping)->next;
        if (ping->signalToConsume == first) ping->signalToConsume = nullptr;
        RemoveFromInputPort(ping, first);
        FreeSignal(&first);
    }
    EXPECT_EQ(ping->portIndex, nullptr);
}

// A read waiting behind many saved write requests is found without walking past them; a short port is walked,
// and the walk is counted.
TEST_F(PortIndexTest, SignalBehindManySavedOnesIsFoundWithoutWalkingThem)
{
    xStateNode waiting = SignalSystem::MakeState("Waiting", 2, waitingActions, sys->pingRestarts);
    sys->pingStates[2] = &waiting;
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 2);
    const auto appendRow = [&](int saved) {
        for (int i = 0; i < saved; ++i)
            AppendToInputPort(ping, sys->Signal(&sys->sigA, ping, ping));
        AppendToInputPort(ping, sys->Signal(&sys->sigB, ping, ping));
    };
    appendRow(xShortPortLength);
    xKernel.longestPortWalk = 0;
    NextState(ping, 2);
    EXPECT_STREQ(NameOf(ping->signalToConsume), "sigB");
    EXPECT_EQ(xKernel.longestPortWalk, xShortPortLength);
    RemoveFromInputPort(ping, ping->signalToConsume);

    appendRow(10000);
    xKernel.longestPortWalk = 0;
    for (int read = 0; read < 3; ++read) {
        NextState(ping, 2);
        ASSERT_STREQ(NameOf(ping->signalToConsume), "sigB") << "read " << read;
        RemoveFromInputPort(ping, ping->signalToConsume);
        AppendToInputPort(ping, sys->Signal(&sys->sigB, ping, ping));
    }
    EXPECT_NE(ping->portIndex, nullptr);
    EXPECT_EQ(xKernel.longestPortWalk, 0);
}

TEST_F(PortIndexTest, StoppedInstanceLeavesNoIndexToItsSuccessor)
{
    xStateNode waiting = SignalSystem::MakeState("Waiting", 2, waitingActions, sys->pingRestarts);
    sys->pingStates[2] = &waiting;
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 2);
    for (int i = 0; i <= xLongPortLength; ++i)
        AppendToInputPort(ping, sys->Signal(&sys->sigA, ping, ping));
    NextState(ping, 2);
    ASSERT_NE(ping->portIndex, nullptr);
    StopProcessInstance(ping);
    xProcessInstance* next = SignalSystem::InState(&sys->ping, 2);
    EXPECT_EQ(next, ping);  // the record is reused
    EXPECT_EQ(next->portIndex, nullptr);
    AppendToInputPort(next, sys->Signal(&sys->sigB, next, next));
    NextState(next, 2);
    EXPECT_STREQ(NameOf(next->signalToConsume), "sigB");
}

}  // namespace
}  // namespace kernel_test
