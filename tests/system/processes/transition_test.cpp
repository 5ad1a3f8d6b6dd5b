// Transition functions on the kernel: hooks, stops and resumption, refused restarts, a long run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quorvex_fixture.h"
#include "system/processes/consumer.h"
#include "system/processes/producer.h"

namespace quorvex_test {
namespace {

using TransitionTest = QuorvexTest;

// Producer 1's active instance, viewed through its own instance type.
xProducerInstance* Producer1() { return AsProducer(xQuorvex.producer[0].group.activeInstances); }

// The symbol numbers the hook saw, in order.
std::vector<int> SymbolsEntered()
{
    std::vector<int> symbols;
    for (const Entered& e : Events().entered)
        symbols.push_back(e.symbol);
    return symbols;
}

TEST_F(TransitionTest, FirstTransitionIsTheStartOfProducer)
{
    // Producer:1 heads the ready queue, so the first pass runs its start transition. The hook sees
    // symbols 3 to 8, and only 3 and 8 have newSymbol 1.
    EXPECT_EQ(RunMainLoopPass(), xPassResult::TransitionRun);
    const std::vector<Entered> expected = {
        {"Producer", 3, 3663, 1}, {"Producer", 4, 3681, 0}, {"Producer", 5, 3700, 0},
        {"Producer", 6, 3719, 0}, {"Producer", 7, 3737, 0}, {"Producer", 8, 3749, 1},
    };
    ASSERT_EQ(Events().entered.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(Events().entered[i].process, expected[i].process);
        EXPECT_EQ(Events().entered[i].symbol, expected[i].symbol);
        EXPECT_EQ(Events().entered[i].line, expected[i].line);
        EXPECT_EQ(Events().entered[i].newSymbol, expected[i].newSymbol);
    }
    // MscLogInput logs the current symbol number, which is 0 at START. The nextstate logs -1.
    EXPECT_EQ(Events().boundaries, (std::vector<int>{0, -1}));
    EXPECT_EQ(Events().assignments,
              (std::vector<std::string>{"myID := ", "numberToWrite := ", "someTime := ", "mahPID := "}));
    xProducerInstance* p = Producer1();
    EXPECT_EQ(p->header.state, 1);
    EXPECT_EQ(p->myID, 1);
    EXPECT_TRUE(IsTimeEqual(p->someTime, MakeTime(1000, 0)));
    EXPECT_TRUE(IsPIdEqual(p->mahPID, p->header.Self));
    ASSERT_NE(p->walkingTime, nullptr);
    // The timer walkingTime expires at 1000 s, matching the first producer delay below.
    EXPECT_TRUE(IsTimeEqual(AsTimer(p->walkingTime)->expiry, MakeTime(1000, 0)));
    // Producer left the queue after its transition, and Producer2 is next.
    EXPECT_EQ(ReadyQueue().front(), "Producer2");
}

TEST_F(TransitionTest, StopInsideATaskResumesAtTheSameSymbol)
{
    // FakeEnterSymbol returns 1 before symbol 5 and records 5 as the restart point, with
    // InTransition set to 1.
    Events().stopProcess = "Producer";
    Events().stopSymbol = 5;
    RunMainLoopPass();
    xProducerInstance* p = Producer1();
    EXPECT_EQ(p->myID, 1);
    // The stop comes before symbol 5 runs, so someTime still holds 0 seconds.
    EXPECT_EQ(p->someTime.seconds, 0) << "symbol 5 has not run";
    EXPECT_EQ(p->header.RestartAddress, 5);
    EXPECT_EQ(p->header.InTransition, 1);
    // A stopped instance keeps its place at the head of the ready queue.
    EXPECT_EQ(ReadyQueue().front(), "Producer");
    // Only the input boundary is logged so far.
    EXPECT_EQ(Events().boundaries, (std::vector<int>{0}));

    RunMainLoopPass();
    // Resumption neither marks a new transition nor calls the hook of symbol 5 again.
    EXPECT_EQ(Events().boundaries, (std::vector<int>{0, -1}));
    // Symbol 5 appears once. That single entry is the call that stopped.
    EXPECT_EQ(SymbolsEntered(), (std::vector<int>{3, 4, 5, 6, 7, 8}));
    EXPECT_TRUE(IsTimeEqual(p->someTime, MakeTime(1000, 0)));
    EXPECT_EQ(p->header.state, 1);
    EXPECT_EQ(p->header.InTransition, 0);
    EXPECT_EQ(ReadyQueue().front(), "Producer2");
}

TEST_F(TransitionTest, StopBeforeNextstateKeepsTheOldStateUntilResumed)
{
    Events().stopProcess = "Producer";
    // Symbol 8 is the nextstate.
    Events().stopSymbol = 8;
    RunMainLoopPass();
    xProducerInstance* p = Producer1();
    EXPECT_EQ(p->header.state, 0);
    const std::size_t enteredBefore = Events().entered.size();
    RunMainLoopPass();
    // The second pass enters no further symbol.
    EXPECT_EQ(Events().entered.size(), enteredBefore) << "only the nextstate runs";
    EXPECT_EQ(p->header.state, 1);
    EXPECT_EQ(Events().boundaries, (std::vector<int>{0, -1}));
}

TEST_F(TransitionTest, UnknownRestartSymbolIsReportedAndTheInstanceLeavesTheReadyQueue)
{
    // None of these is a symbol Producer can run from. Each round takes whatever heads the queue,
    // because the round before removed its own head.
    for (const int restart : {15, 99, -1}) {
        SCOPED_TRACE(restart);
        xProcessInstance* head = FirstReadyInstance();
        const std::string name = ProcessName(head);
        xSignalRecord* signal = head->signalToConsume;
        const std::size_t queued = ReadyQueue().size();
        // Cleared so each round's report prints.
        ClearErrorFlag();
        head->RestartAddress = restart;

        EXPECT_EQ(RunMainLoopPass(), xPassResult::TransitionRun);

        EXPECT_EQ(xKernel.xErrorFlag, 1);
        EXPECT_NE(Console().find("Error in SDL Transition:\n  Process " + name + " cannot run from symbol " +
                                 std::to_string(restart) + "\n"),
                  std::string::npos);
        // Exactly one instance left the queue.
        EXPECT_EQ(ReadyQueue().size(), queued - 1);
        EXPECT_NE(ReadyQueue().front(), name) << "the loop no longer spins on it";
        EXPECT_EQ(head->signalToConsume, signal) << "its signal stays with it";
        EXPECT_TRUE(Events().entered.empty());
    }
}

TEST_F(TransitionTest, InputWhoseSignalIsNotTheOneConsumedIsRefused)
{
    // Io stands eleventh, behind the ten producers' start transitions.
    for (int i = 0; i < xFamilySize; ++i)
        RunMainLoopPass();
    xProcessInstance* io = FirstReadyInstance();
    ASSERT_EQ(ProcessName(io), "Io");
    io->RestartAddress = 1;  // the input of requestWrite, while the start-up signal is being consumed

    RunMainLoopPass();

    EXPECT_EQ(xKernel.xErrorFlag, 1);
    EXPECT_NE(Console().find("Process Io cannot run from symbol 1"), std::string::npos);
    // Io left the queue and Consumer follows.
    EXPECT_EQ(ReadyQueue().front(), "Consumer");
    // The input's body never ran, so writeID is untouched.
    EXPECT_EQ(AsIo(io)->writeID, 0);
}

// The members of a family run one shared transition function, each with its own number and delay.
TEST_F(TransitionTest, EveryMemberStartsWithItsOwnNumberAndDelay)
{
    // The walkingTime and coolTimes delays per member, in seconds. Now is 0 when the start
    // transitions set them, so each expiry equals its delay.
    const int producerDelays[xFamilySize] = {1000, 1001, 1050, 1055, 1069, 1077, 1105, 1121, 1133, 1140};
    const int consumerDelays[xFamilySize] = {1000, 1050, 1100, 1566, 1025, 1911, 1403, 1721, 1520, 2000};
    // The start transitions: the ten producers, Io and the ten consumers.
    for (int i = 0; i < 2 * xFamilySize + 1; ++i)
        ASSERT_EQ(RunMainLoopPass(), xPassResult::TransitionRun);
    for (int k = 1; k <= xFamilySize; ++k) {
        SCOPED_TRACE(k);
        const xProducerNodes& producerNodes = xQuorvex.producer[k - 1];
        // Every producer member's process points at one family function, and below every
        // consumer's does too.
        EXPECT_EQ(producerNodes.group.process.sharedPAD, &RunTransitionOfAnyProducer);
        const xProducerInstance* producer = AsProducer(producerNodes.group.activeInstances);
        EXPECT_EQ(producer->myID, k);
        EXPECT_TRUE(IsTimeEqual(AsTimer(producer->walkingTime)->expiry, MakeTime(producerDelays[k - 1], 0)));

        const xConsumerNodes& consumerNodes = xQuorvex.consumer[k - 1];
        EXPECT_EQ(consumerNodes.group.process.sharedPAD, &RunTransitionOfAnyConsumer);
        const xConsumerInstance* consumer = AsConsumer(consumerNodes.group.activeInstances);
        EXPECT_EQ(consumer->myID, k);
        EXPECT_TRUE(IsTimeEqual(AsTimer(consumer->coolTimes)->expiry, MakeTime(consumerDelays[k - 1], 0)));
    }
    // Io belongs to no family and has no shared function.
    EXPECT_EQ(xQuorvex.io.group.process.sharedPAD, nullptr);
}

// What a run leaves behind that tells members apart: every symbol with its line, every SET with its expiry,
// every report to the environment, and the node of each member's pending timer.
struct MemberRun {
    std::vector<Entered> entered;
    std::vector<TimerSet> sets;
    std::vector<EnvReport> reports;
    std::vector<const xSignalDefNode*> timerNodes;
};

MemberRun RecordMemberRun()
{
    // The Recorder's lists are copied, so the next run's SetUp can reset them without touching
    // this record.
    MemberRun run{Events().entered, Events().sets, Events().reports, {}};
    for (int k = 1; k <= xFamilySize; ++k) {
        const xSignalRecord* walking = AsProducer(xQuorvex.producer[k - 1].group.activeInstances)->walkingTime;
        const xSignalRecord* cool = AsConsumer(xQuorvex.consumer[k - 1].group.activeInstances)->coolTimes;
        // For each member the producer timer comes first, then the consumer timer. The entry is
        // null when that timer is not pending.
        run.timerNodes.push_back(walking != nullptr ? walking->signalNode : nullptr);
        run.timerNodes.push_back(cool != nullptr ? cool->signalNode : nullptr);
    }
    return run;
}

// The family's shared function finds the member from the instance's node: it must run every transition of
// every member (start, timer input, approval input) exactly as the member's own function does.
TEST_F(TransitionTest, SharedFunctionRunsWhatEachMembersOwnFunctionRuns)
{
    // TearDown then SetUp restart the whole system and the Recorder, so both runs start alike. The
    // fixture tears down once more after the test.
    const auto runFor = [this](bool shared) {
        TearDown();
        SetUp();
        for (int k = 0; k < xFamilySize; ++k) {
            if (!shared) {
                // With sharedPAD cleared the members do not run the family's shared function.
                xQuorvex.producer[k].group.process.sharedPAD = nullptr;
                xQuorvex.consumer[k].group.process.sharedPAD = nullptr;
            }
        }
        // Both runs go to 6000 s of model time.
        RunUntil(6000);
        return RecordMemberRun();
    };
    const MemberRun own = runFor(false);
    const MemberRun shared = runFor(true);

    ASSERT_EQ(shared.entered.size(), own.entered.size());
    for (std::size_t i = 0; i < own.entered.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shared.entered[i].process, own.entered[i].process);
        EXPECT_EQ(shared.entered[i].symbol, own.entered[i].symbol);
        EXPECT_EQ(shared.entered[i].line, own.entered[i].line);
        EXPECT_EQ(shared.entered[i].newSymbol, own.entered[i].newSymbol);
    }
    ASSERT_EQ(shared.sets.size(), own.sets.size());
    for (std::size_t i = 0; i < own.sets.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(shared.sets[i].process, own.sets[i].process);
        EXPECT_TRUE(IsTimeEqual(shared.sets[i].expiry, own.sets[i].expiry));
    }
    ASSERT_EQ(shared.reports.size(), own.reports.size());
    for (std::size_t i = 0; i < own.reports.size(); ++i) {
        EXPECT_EQ(shared.reports[i].signal, own.reports[i].signal);
        EXPECT_EQ(shared.reports[i].id, own.reports[i].id);
        EXPECT_EQ(shared.reports[i].number, own.reports[i].number);
    }
    EXPECT_EQ(shared.timerNodes, own.timerNodes);
    // Every member has been through its timer input and its approval: the later delays and lines are covered.
    for (const char* name : {"Producer10", "Consumer10"}) {
        int approvals = 0;
        for (const Entered& e : own.entered)
            approvals += e.process == name && e.symbol == 11 ? 1 : 0;
        EXPECT_GE(approvals, 2) << name;
    }
}

// The requests of one kind still waiting in Io's input port.
int WaitingInIo(const xSignalDefNode* node)
{
    xProcessInstance* io = xQuorvex.io.group.activeInstances;
    int count = 0;
    // The input port is a circular list with the port itself as sentinel, so the walk stops on
    // returning to it.
    for (xSignalRecord* s = io->inputPort.next; s != &io->inputPort; s = s->next)
        count += s->signalNode == node ? 1 : 0;
    return count;
}

int Count(const std::vector<std::string>& names, const std::string& name)
{
    int count = 0;
    for (const std::string& n : names)
        count += n == name ? 1 : 0;
    return count;
}

const TimerSet* NthSet(const std::string& process, int n)
{
    for (const TimerSet& set : Events().sets)
        if (set.process == process && set.instanceNumber == 1 && n-- == 0) return &set;
    return nullptr;
}

class LongRunTest : public QuorvexTest {
protected:
    void SetUp() override
    {
        QuorvexTest::SetUp();
        // The run to 100000 s happens in SetUp, so each test inspects the events of a fresh long
        // run.
        RunUntil(100000);
    }
};

TEST_F(LongRunTest, IoAlternatesWritesAndReadsAndEachReadReportsTheWriteBeforeIt)
{
    const std::vector<EnvReport>& reports = Events().reports;
    ASSERT_GT(reports.size(), 100u);
    for (std::size_t i = 0; i < reports.size(); ++i) {
        SCOPED_TRACE(i);
        // Even positions are writes and odd positions are reads. Each read must carry the number
        // of the write just before it.
        if (i % 2 == 0) {
            EXPECT_EQ(reports[i].signal, "producerXWroteItemY");
        } else {
            EXPECT_EQ(reports[i].signal, "consumerXReadItemY");
            EXPECT_EQ(reports[i].number, reports[i - 1].number);
        }
        EXPECT_GE(reports[i].id, 1);
        EXPECT_LE(reports[i].id, 10);
    }
    // Producer 1's and consumer 1's timers expire first, at 1000 s, the producer's first.
    EXPECT_EQ(reports[0].id, 1);
    EXPECT_TRUE(IsTimeEqual(reports[0].at, MakeTime(1000, 0)));
    EXPECT_EQ(reports[1].id, 1);
    EXPECT_TRUE(IsTimeEqual(reports[1].at, MakeTime(1000, 0)));
    // A whole long run raises no error.
    EXPECT_EQ(xKernel.xErrorFlag, 0);
}

TEST_F(LongRunTest, EveryNumberToWriteLiesIn0To100)
{
    ASSERT_GT(Events().numbersToWrite.size(), 100u);
    for (const int number : Events().numbersToWrite) {
        EXPECT_GE(number, 0);
        // Every numberToWrite recorded through TraceAssign must lie within this range.
        EXPECT_LE(number, 100);
    }
}

TEST_F(LongRunTest, FirstTimersAreSetAgainAfterTheFirstExchange)
{
    // Index 1 is the second SET by instance 1, made after the start transition's first SET.
    const TimerSet* producer = NthSet("Producer", 1);
    const TimerSet* consumer = NthSet("Consumer", 1);
    ASSERT_NE(producer, nullptr);
    ASSERT_NE(consumer, nullptr);
    // The second SET is made at 1000 s, after the first exchange.
    EXPECT_TRUE(IsTimeEqual(producer->now, MakeTime(1000, 0)));
    EXPECT_TRUE(IsTimeEqual(producer->expiry, MakeTime(1950, 0)));
    EXPECT_TRUE(IsTimeEqual(consumer->now, MakeTime(1000, 0)));
    EXPECT_TRUE(IsTimeEqual(consumer->expiry, MakeTime(2000, 0)));
}

TEST_F(LongRunTest, RequestsInTheWrongPhaseAreSavedNotDiscarded)
{
    // No request ever fell to a null transition, so none was discarded.
    EXPECT_EQ(Count(Events().nullTransitions, "requestWrite"), 0);
    EXPECT_EQ(Count(Events().nullTransitions, "requestRead"), 0);
    const std::vector<std::string>& outputs = Events().outputs;
    const int writes = Count(outputs, "producerXWroteItemY");
    const int reads = Count(outputs, "consumerXReadItemY");
    // Each requestWrite sent was either served by a write or still waits in Io's port.
    EXPECT_EQ(Count(outputs, "requestWrite"), writes + WaitingInIo(&xQuorvex.requestWrite));
    EXPECT_EQ(Count(outputs, "requestRead"), reads + WaitingInIo(&xQuorvex.requestRead));
    // Writers outnumber readers, so writes pile up while Io waits for reads.
    EXPECT_GT(WaitingInIo(&xQuorvex.requestWrite), 0);
}

}  // namespace
}  // namespace quorvex_test
