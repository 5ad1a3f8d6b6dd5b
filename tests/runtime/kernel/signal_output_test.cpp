// SDL output: discarded outputs and their warnings, routing, receiver choice, input ports, the environment's
// port and the ready queue order.
#include <gtest/gtest.h>

#include <array>

#include "kernel_fixture_system.h"
#include "runtime/host/host.h"

#include "support/case_print.h"

namespace kernel_test {
namespace {

using case_print::PrintTo;

using Log = std::vector<std::string>;

// True when part occurs anywhere in text.
bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The four ways an output is lost, each with its warning text and what it leaves in the MSC log.
struct LostCase {
    const char* name;
    // The text the warning must contain after the common header.
    const char* reason;
    // The last entry the lost output leaves in the call log.
    const char* mscLine;
    // Whether the warning has a Receiver line; among these cases, only no path and stopped have
    // one.
    bool receiverLine;
};

class LostOutput : public SignalKernelTest, public ::testing::WithParamInterface<LostCase> {};

TEST_P(LostOutput, IsReportedFreedAndFlagged)
{
    const LostCase& c = GetParam();
    // Ping in state 1 is the sender unless a branch swaps in Loop.
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
    xSignalRecord* signal = nullptr;
    const std::string name = c.name;
    if (name == "null") {
        // A null receiver gives a signal addressed to no instance.
        signal = sys->Signal(&sys->sigA, nullptr, ping);
    } else if (name == "no receiver") {
        // Pong takes sigB, but no route from Loop carries it. Loop has no state but its start state, which
        // the warning's TRANSITION block names.
        xProcessInstance* loop = SignalSystem::InState(&sys->loop, 0);
        SignalSystem::InState(&sys->pong, 1);
        // With xNotDefinedPId the output must find a receiver itself, and here it finds none.
        signal = AllocateSignal(&sys->sigOut, xNotDefinedPId, loop->Self);
        ping = loop;
    } else if (name == "no path") {
        xProcessInstance* loop = SignalSystem::InState(&sys->loop, 0);
        // Ping sends sigA to Loop, which no route from Ping reaches.
        signal = sys->Signal(&sys->sigA, ping, loop);
        ping = loop;
    } else {
        xProcessInstance* pong = SignalSystem::InState(&sys->pong, 1);
        // The identity is kept before the stop, so the signal addresses an instance that no longer
        // runs. Clearing the log keeps the stop's own entries out of the check below.
        const xPId old = pong->Self;
        StopProcessInstance(pong);
        CallLog().clear();
        signal = AllocateSignal(&sys->sigA, old, ping->Self);
    }
    // Every lost output sets the error flag, puts the record back in the signal pool and writes
    // the MSC line last, as the checks below require.
    EXPECT_EQ(OutputSignal(signal, nullptr), xOutputFate::Lost);
    const std::string text = Console();
    EXPECT_TRUE(Contains(text,
                         "\n************************** WARNING *************************"
                         "\nWarning in SDL Output of signal "))
        << text;
    EXPECT_TRUE(Contains(text, c.reason)) << text;
    EXPECT_TRUE(Contains(text, std::string("Sender: ") + ping->processNode->head.name + ":1\n")) << text;
    EXPECT_EQ(Contains(text, "Receiver: "), c.receiverLine) << text;
    EXPECT_TRUE(Contains(text, "TRANSITION\n")) << text;
    EXPECT_EQ(xKernel.xErrorFlag, 1);
    // The record is back in the pool, so the sender must not touch it after the output.
    EXPECT_TRUE(IsInPool(xKernel.xSignalPool, signal));
    EXPECT_EQ(CallLog().back(), c.mscLine);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LostOutput,
    ::testing::Values(LostCase{"null", "Signal sent to NULL, signal discarded\n", "MscLogOutput sigA -100", false},
                      LostCase{"no receiver", "No possible receiver found, signal discarded\n", "MscLogOutput sigOut 0",
                               false},
                      LostCase{"no path", "No path to receiver, signal discarded\n", "MscLogOutput sigA -1", true},
                      LostCase{"stopped", "Signal sent to stopped process instance. Signal discarded\n",
                               "MscLogOutput sigA 1", true}),
    [](const ::testing::TestParamInfo<LostCase>& info) {
        // Gtest parameter names may hold only letters, digits and underscores, so spaces become
        // underscores.
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ') ch = '_';
        return name;
    });

// A receiver without a usable identity is the NULL PId: it is never followed.
TEST_F(SignalKernelTest, ReceiverWithoutIdentityIsNull)
{
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
    // Two PIds without a local instance, one on the number GetGlobalNodeNumber gives and one on
    // the next; both count as NULL.
    const xPId unissued[] = {{GetGlobalNodeNumber(), nullptr}, {GetGlobalNodeNumber() + 1, nullptr}};
    for (const xPId receiver : unissued) {
        xSignalRecord* signal = AllocateSignal(&sys->sigA, receiver, ping->Self);
        EXPECT_EQ(OutputSignal(signal, nullptr), xOutputFate::Lost);
    }
    EXPECT_TRUE(Contains(Console(), "Signal sent to NULL, signal discarded\n"));
}

TEST_F(SignalKernelTest, AcceptedSignalIsChosenAndTraced)
{
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
    xProcessInstance* pong = SignalSystem::InState(&sys->pong, 1);
    // Pong in state 1 takes sigA, so the signal is chosen at once and Pong is readied.
    xSignalRecord* signal = sys->Signal(&sys->sigA, pong, ping);
    EXPECT_EQ(OutputSignal(signal, nullptr), xOutputFate::Chosen);
    EXPECT_EQ(pong->signalToConsume, signal);
    EXPECT_EQ(pong->RestartAddress, 20);
    EXPECT_EQ(ReadyQueue(), std::vector<xProcessInstance*>{pong});
    // The three hooks run in this order: signal log, MSC log, then trace.
    EXPECT_EQ(CallLog(), (Log{"LogSignalOutput sigA 1", "MscLogOutput sigA 1", "TraceOutput sigA"}));
    EXPECT_EQ(xKernel.xErrorFlag, 0);
}

// A receiver that already has a signal to consume saves the next one whatever its state says.
TEST_F(SignalKernelTest, SignalIsSavedWhenOneIsAlreadyChosen)
{
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
    xProcessInstance* pong = SignalSystem::InState(&sys->pong, 1);
    // The first sigA becomes Pong's signal to consume but still stays in Pong's port, as the two
    // names below show.
    OutputSignal(sys->Signal(&sys->sigA, pong, ping), nullptr);
    xSignalRecord* second = sys->Signal(&sys->sigA, pong, ping);
    EXPECT_EQ(OutputSignal(second, nullptr), xOutputFate::Saved);
    EXPECT_EQ(PortNames(pong), (std::vector<std::string>{"sigA", "sigA"}));
    EXPECT_NE(pong->signalToConsume, second);
}

TEST_F(SignalKernelTest, DiscardedSignalIsAnImmediateNullTransition)
{
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 2);
    xProcessInstance* pong = SignalSystem::InState(&sys->pong, 1);
    xSignalRecord* signal = sys->Signal(&sys->sigA, ping, pong);
    EXPECT_EQ(OutputSignal(signal, nullptr), xOutputFate::Discarded);
    // A discard adds a lost-input MSC entry and an immediate null transition trace. It leaves
    // nothing in the port and readies no one.
    EXPECT_EQ(CallLog(), (Log{"LogSignalOutput sigA 1", "MscLogOutput sigA 1", "MscLogLostInput sigA",
                              "TraceOutput sigA", "TraceImmediateNullTransition sigA"}));
    EXPECT_TRUE(PortNames(ping).empty());
    EXPECT_EQ(ReadyQueue().size(), 0u);
    EXPECT_EQ(xKernel.xErrorFlag, 0);
}

// A plain signal an instance sends to itself stays in its port even where its state would discard it.
TEST_F(SignalKernelTest, OwnSignalIsKeptWhereItWouldBeDiscarded)
{
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 2);
    // Sender and receiver are both Ping, so state 2's discard does not apply and the signal is
    // saved.
    EXPECT_EQ(OutputSignal(sys->Signal(&sys->sigA, ping, ping), nullptr), xOutputFate::Saved);
    EXPECT_EQ(PortNames(ping), (std::vector<std::string>{"sigA"}));
}

TEST_F(SignalKernelTest, EnvironmentPortKeepsTheLastTwenty)
{
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
    xProcessInstance* env = xKernel.xEnvPId.local->instance;
    std::vector<xSignalRecord*> sent;
    // 25 outputs reach the environment's port, which holds 20: the first five are dropped, and the
    // oldest one kept is sent[5].
    for (int i = 0; i < 25; ++i) {
        sent.push_back(AllocateSignal(&sys->sigOut, xKernel.xEnvPId, ping->Self));
        EXPECT_EQ(OutputSignal(sent.back(), nullptr), xOutputFate::Environment);
    }
    ASSERT_EQ(InputPortLength(env), 20);
    // The port is a circular list headed by InputPortOf(env). Walking next from the head meets
    // sent[5] through sent[24] in order, then comes back to the head.
    xSignalRecord* at = InputPortOf(env)->next;
    for (int i = 5; i < 25; ++i, at = at->next)
        EXPECT_EQ(at, sent[static_cast<std::size_t>(i)]) << i;
    EXPECT_EQ(at, InputPortOf(env));
}

TEST_F(SignalKernelTest, EnvironmentOnTheBusTakesTheRecordWithItsChannel)
{
    // Static, so that a captureless lambda, which converts to a function pointer, can still write
    // it.
    static xSymbolNode* channel = nullptr;
    xHooks.IsEnvironmentOnBus = [] { return true; };
    // Once the bus takes the record, the hook owns it and must free it; it also keeps the channel
    // the output left by.
    xHooks.SendSignalToEnvironment = [](xSignalRecord* s, xSymbolNode* c) {
        channel = c;
        FreeSignal(&s);
    };
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
    EXPECT_EQ(OutputSignal(AllocateSignal(&sys->sigOut, xKernel.xEnvPId, ping->Self), nullptr),
              xOutputFate::Environment);
    // cEnv is the channel on Ping's route to the environment, as PathToTheReceiverIsRecorded
    // shows.
    EXPECT_EQ(channel, &sys->cEnv.head);
    // When the bus takes the signal, nothing is left in the environment's own port.
    EXPECT_EQ(InputPortLength(xKernel.xEnvPId.local->instance), 0);
}

// The running instance and another of priority 100 are in the ready queue; who goes where.
TEST_F(SignalKernelTest, ReadyQueueOrderFollowsPriority)
{
    xProcessInstance* running = SignalSystem::InState(&sys->ping, 1);
    xProcessInstance* waiting = SignalSystem::InState(&sys->ping, 1);
    running->signalToConsume = sys->Signal(&sys->sigA, running, running);
    waiting->signalToConsume = sys->Signal(&sys->sigA, waiting, waiting);
    InsertInReadyQueue(running, 1);
    InsertInReadyQueue(waiting, 1);
    xProcessInstance* urgent = SignalSystem::InState(&sys->pong, 1);
    xProcessInstance* plain = sys->NewSvc();
    // Pong, priority 50, goes ahead of waiting but stays behind running at the front of the queue.
    OutputSignal(sys->Signal(&sys->sigA, urgent, running), nullptr);
    // No route leads to Svc: a monitor output skips the path check.
    xKernel.xMonitorOutputFlag = 1;
    OutputSignal(sys->Signal(&sys->sigA, plain, running), nullptr);
    // Svc ends up last, behind waiting.
    EXPECT_EQ(ReadyQueue(), (std::vector<xProcessInstance*>{running, urgent, waiting, plain}));
}

// An urgent instance (Pong, priority 50) walks back past every Ping (priority 100) to the sentinel: there it
// goes first, or second behind the running instance when it may not go ahead of it; an empty queue takes it
// either way.
struct UrgentEntryCase {
    // How many Ping entries are queued before Pong is inserted.
    int queued;
    // The second argument given to InsertInReadyQueue for Pong.
    int notAhead;
    // Pong's expected index in the ready queue.
    int expectedPlace;
};

TEST_F(SignalKernelTest, AnUrgentInstanceStopsAtTheSentinelOrBehindTheRunningOne)
{
    // For example, {2,1,1}: two Pings are queued and Pong may not pass the front one, so it lands
    // at index 1. With {2,0,0} it goes to the front.
    const UrgentEntryCase cases[] = {{0, 0, 0}, {0, 1, 0}, {2, 0, 0}, {2, 1, 1}, {1, 1, 1}};
    for (const UrgentEntryCase& c : cases) {
        // The queue is emptied each round, so no case inherits the entries of the one before.
        while (!ReadyQueue().empty())
            UnlinkFromList(ReadyQueue().front());
        for (int i = 0; i < c.queued; ++i)
            InsertInReadyQueue(SignalSystem::InState(&sys->ping, 1), 0);
        xProcessInstance* urgent = SignalSystem::InState(&sys->pong, 1);
        InsertInReadyQueue(urgent, c.notAhead);
        const std::vector<xProcessInstance*> ready = ReadyQueue();
        ASSERT_EQ(ready.size(), static_cast<std::size_t>(c.queued + 1)) << c.queued << " " << c.notAhead;
        EXPECT_EQ(ready[c.expectedPlace], urgent) << c.queued << " " << c.notAhead;
    }
}

struct ReceiverCase {
    const char* name;
    bool fromEnvironment;
    // A pointer to a member of SignalSystem lets each case name its signal before the fixture's
    // system exists.
    xSignalDefNode SignalSystem::*signal;
    const char* expectedProcess;
};

class ReceiverChoice : public SignalKernelTest, public ::testing::WithParamInterface<ReceiverCase> {};

TEST_P(ReceiverChoice, FollowsTheRoutes)
{
    const ReceiverCase& c = GetParam();
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
    const xPId sender = c.fromEnvironment ? xKernel.xEnvPId : ping->Self;
    // found starts at a value other than 1, so the check proves FindReceiver wrote it.
    int found = -7;
    xSymbolNode* path[xMaxPathLength] = {};
    int depth = -1;
    const xPId receiver = FindReceiver(&(sys->*c.signal), sender, nullptr, &found, path, &depth);
    EXPECT_EQ(found, 1);
    ASSERT_NE(receiver.local, nullptr);
    EXPECT_STREQ(receiver.local->instance->processNode->head.name, c.expectedProcess);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReceiverChoice,
                         ::testing::Values(ReceiverCase{"SenderTakesItItself", false, &SignalSystem::sigB, "Ping"},
                                           ReceiverCase{"ToTheEnvironment", false, &SignalSystem::sigOut, "env"},
                                           ReceiverCase{"FromTheEnvironment", true, &SignalSystem::sigA, "Ping"}),
                         [](const ::testing::TestParamInfo<ReceiverCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(SignalKernelTest, OutputWithoutReceiverDeliversAlongThePath)
{
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
    // The environment sends sigA with no receiver given. The route takes it to Ping, which
    // consumes it at once and gets its PId written into the record.
    xSignalRecord* signal = AllocateSignal(&sys->sigA, xNotDefinedPId, xKernel.xEnvPId);
    EXPECT_EQ(OutputSignal(signal, nullptr), xOutputFate::Chosen);
    EXPECT_EQ(ping->signalToConsume, signal);
    EXPECT_TRUE(IsPIdEqual(signal->receiver, ping->Self));
}

TEST_F(SignalKernelTest, PathSearchEndsAtCyclesAndAtTheBound)
{
    xSymbolNode* path[xMaxPathLength] = {};
    int depth = -1;
    // Without a starting channel, no path leads from Loop to Pong, so the answer is -1.
    EXPECT_EQ(FindPathToReceiver(&sys->sigA, &sys->loop.head, &sys->pong.head, nullptr, path, &depth), -1);

    // A chain of 60 channels leads from Loop to Pong: longer than a path can hold.
    constexpr int kChain = 60;
    std::vector<xChannelNode> chain(kChain);
    std::vector<std::array<xSymbolNode*, 2>> next(kChain);
    for (int i = 0; i < kChain; ++i) {
        const auto n = static_cast<std::size_t>(i);
        // Each channel leads to the next, and the last leads to Pong; every next list ends with
        // nullptr.
        next[n] = {i + 1 < kChain ? &chain[n + 1].head : &sys->pong.head, nullptr};
        // Every link carries sys->aSet, so only the path's length can stop the search.
        chain[n] = xChannelNode{{xChannelEC, nullptr, nullptr, nullptr, "c"}, sys->aSet, next[n].data(), nullptr};
    }
    xSymbolNode* via[] = {&chain[0].head, nullptr};
    // Starting at chain[0], the path would need Loop, 60 channels and Pong, more than
    // xMaxPathLength entries, so the search gives -1.
    EXPECT_EQ(FindPathToReceiver(&sys->sigA, &sys->loop.head, &sys->pong.head, via, path, &depth), -1);
    // Starting here leaves xMaxPathLength - 2 channels. Together with Loop and Pong they fill
    // exactly xMaxPathLength slots, so depth, the last index, is xMaxPathLength - 1.
    via[0] = &chain[kChain - xMaxPathLength + 2].head;
    EXPECT_EQ(FindPathToReceiver(&sys->sigA, &sys->loop.head, &sys->pong.head, via, path, &depth), 1);
    EXPECT_EQ(depth, xMaxPathLength - 1);
    EXPECT_EQ(path[depth], &sys->pong.head);
}

TEST_F(SignalKernelTest, PathToTheReceiverIsRecorded)
{
    xSymbolNode* path[xMaxPathLength] = {};
    int depth = -1;
    // depth is the index of the last entry. Four nodes, from Ping by route rPingEnv and channel
    // cEnv to the environment, give 3.
    EXPECT_EQ(FindPathToReceiver(&sys->sigOut, &sys->ping.head, &xEnvNode.head, nullptr, path, &depth), 1);
    EXPECT_EQ(depth, 3);
    EXPECT_EQ(path[0], &sys->ping.head);
    EXPECT_EQ(path[1], &sys->rPingEnv.head);
    EXPECT_EQ(path[2], &sys->cEnv.head);
    EXPECT_EQ(path[3], &xEnvNode.head);
}

TEST_F(SignalKernelTest, ReceiverIsChosenWithinTheSendersBlockInstance)
{
    // With the same group on both processes, the receiver must come from the sender's block
    // instance, so block 1's Pong is chosen over block 2's.
    sys->pong.blockInstanceGroup = 7;
    sys->ping.blockInstanceGroup = 7;
    xProcessInstance* inBlock1 = SignalSystem::InState(&sys->pong, 1, 1);
    SignalSystem::InState(&sys->pong, 1, 2);
    xProcessInstance* sender = SignalSystem::InState(&sys->ping, 1, 1);
    EXPECT_EQ(ChooseReceiverInstance(&sys->pong, sender->Self), inBlock1);
    sys->ping.blockInstanceGroup = 0;
    // Once the sender has no group, the instance activeInstances points at is taken.
    EXPECT_EQ(ChooseReceiverInstance(&sys->pong, sender->Self), *sys->pong.activeInstances);
}

// The largest port length is kept by the process type of an instantiation, by the process itself otherwise;
// an instantiation's own word stays as it was.
TEST_F(SignalKernelTest, LargestPortLengthGoesToTheProcessType)
{
    xProcessNode type{};
    type.maxPortLength = 1;
    sys->pong.superType = &type;
    xProcessInstance* pong = SignalSystem::InState(&sys->pong, 1);
    // Three appends raise the type's maximum from 1 to 3, while Pong's own maximum stays 0.
    for (int i = 0; i < 3; ++i)
        AppendToInputPort(pong, sys->Signal(&sys->sigB, pong, pong));
    EXPECT_EQ(type.maxPortLength, 3);
    EXPECT_EQ(sys->pong.maxPortLength, 0);
    sys->pong.superType = nullptr;
    // With superType cleared, Ping keeps its maximum in its own node.
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 2);
    for (int i = 0; i < 2; ++i)
        AppendToInputPort(ping, sys->Signal(&sys->sigB, ping, ping));
    EXPECT_EQ(sys->ping.maxPortLength, 2);
    EXPECT_EQ(type.maxPortLength, 3);
}

// The port length is kept as signals come and go, whichever way they leave.
TEST_F(SignalKernelTest, PortLengthIsKept)
{
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 2);
    xSignalRecord* a = sys->Signal(&sys->sigB, ping, ping);
    xSignalRecord* b = sys->Signal(&sys->sigA, ping, ping);
    xSignalRecord* c = sys->Signal(&sys->sigA, ping, ping);
    AppendToInputPort(ping, a);
    AppendToInputPort(ping, b);
    AppendToInputPort(ping, c);
    EXPECT_EQ(InputPortLength(ping), 3);
    EXPECT_EQ(sys->ping.maxPortLength, 3);
    UnlinkFromList(b);
    EXPECT_EQ(InputPortLength(ping), 2);
    // Putting b back right after the head makes it first again.
    InsertInListAfter(b, InputPortOf(ping));
    EXPECT_EQ(InputPortLength(ping), 3);
    // Inserting b after c moves it rather than adding it, so the length stays 3 and b becomes the
    // last entry, the head's prev.
    InsertInListAfter(b, c);
    EXPECT_EQ(InputPortLength(ping), 3);
    EXPECT_EQ(PortNames(ping), (std::vector<std::string>{"sigB", "sigA", "sigA"}));
    EXPECT_EQ(InputPortOf(ping)->prev, b);
    // Stopping the instance empties its port, so the length drops to 0.
    StopProcessInstance(ping);
    EXPECT_EQ(InputPortLength(ping), 0);
}

}  // namespace
}  // namespace kernel_test
