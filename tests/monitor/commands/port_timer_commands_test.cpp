// Input-port and timer commands: examining and removing port entries, examining the timer queue, Set- and Reset-Timer.
#include "instance_fixture.h"

#include "monitor/commands/port_timer_commands.h"

#include <string>
#include <vector>

using kernel_test::PortNames;
using kernel_test::ReadyQueue;
using kernel_test::SignalSystem;

namespace {

// Fixture for the input-port and timer commands. It adds a helper that fills a port and a helper
// that reads the kernel's timer queue back as names.
class PortTimerCommandTest : public InstanceCommandTest {
protected:
    // Builds a record for `node` with `instance` as receiver and appends it to that instance's
    // input port. It returns the record so a test can make it the signal to consume or change its
    // priority.
    xSignalRecord* Queue(xProcessInstance* instance, xSignalDefNode* node)
    {
        xSignalRecord* signal = sys->Signal(node, instance, nullptr);
        AppendToInputPort(instance, signal);
        return signal;
    }

    // Walks the scheduler's timer queue from its head record back round to it. An empty queue
    // yields an empty vector; otherwise the names come in queue order.
    static std::vector<std::string> TimerNames()
    {
        std::vector<std::string> names;
        // The head record is embedded in the queue itself and carries no timer. It only marks
        // where the circular list starts and ends.
        xSignalRecord* sentinel = &Scheduler().timerQueue->signal;
        for (xSignalRecord* timer = sentinel->next; timer != sentinel; timer = timer->next)
            names.push_back(timer->signalNode->head.name);
        return names;
    }
};

// A start-up signal is not an entry for these commands. Remove leaves it in place, so PortNames
// still reports that one entry as "-".
TEST_F(PortTimerCommandTest, APortWithOnlyItsStartUpSignalIsEmptyToAllPortCommands)
{
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
    AppendToInputPort(ping, sys->Startup(nullptr));
    ScopeTo(ping);
    for (xCommandHandler handler : {CmdExamineSignalInstance, CmdRemoveSignalInstance}) {
        EXPECT_EQ(Run(handler), "The input port is empty\n");
    }
    EXPECT_EQ(PortNames(ping), std::vector<std::string>{"-"});
}

// All four commands refuse before reading input when no instance is in scope.
TEST_F(PortTimerCommandTest, PortCommandsWithoutAScopeSaySo)
{
    for (xCommandHandler handler : {CmdExamineSignalInstance, CmdRemoveSignalInstance, CmdSetTimer, CmdResetTimer}) {
        EXPECT_EQ(Run(handler), "No scope is set\n");
    }
}

TEST_F(PortTimerCommandTest, ExamineSignalInstanceNamesTheEntry)
{
    xProcessInstance* pong = SignalSystem::InState(&sys->pong, 1);
    ScopeTo(pong);
    Queue(pong, &sys->sigA);
    EXPECT_EQ(Run(CmdExamineSignalInstance), "Signal name : sigA\n");  // one entry: no number asked
    // A continuous signal is reported by its priority instead of a name. Setting priority 5 here
    // makes it print "priority 5".
    xSignalRecord* continuous = Queue(pong, &xContSignalNode);
    continuous->priority = 5;
    EXPECT_EQ(Run(CmdExamineSignalInstance, "2\n"), "Continuous signal, priority 5\n");
    // The port holds two entries, so 3 is one past the end.
    EXPECT_EQ(Run(CmdExamineSignalInstance, "3\n"), "Entry number too large\n");
}

// OutputSignal makes ping ready with sigA chosen. Removing that only consumable signal must undo
// all of it: the ready-queue entry, the chosen signal and the port entry.
TEST_F(PortTimerCommandTest, RemovingTheOnlySignalToConsumeTakesTheInstanceOutOfTheReadyQueue)
{
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
    OutputSignal(sys->Signal(&sys->sigA, ping, nullptr), nullptr);
    ASSERT_EQ(ReadyQueue(), std::vector<xProcessInstance*>{ping});
    ScopeTo(ping);
    EXPECT_EQ(Run(CmdRemoveSignalInstance), "Signal sigA removed\n");
    EXPECT_TRUE(ReadyQueue().empty());
    EXPECT_EQ(ping->signalToConsume, nullptr);
    EXPECT_EQ(InputPortLength(ping), 0);
    // The command suppresses tracing while it works and must bring the count back to zero.
    EXPECT_EQ(xKernel.TraceSuppressCount, 0);
}

TEST_F(PortTimerCommandTest, RemovingTheSignalToConsumeLetsTheNextOneBeChosen)
{
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
    Queue(ping, &sys->sigB);  // saved in Idle
    xSignalRecord* a = Queue(ping, &sys->sigA);
    ping->signalToConsume = a;
    InsertInReadyQueue(ping, 0);
    ScopeTo(ping);
    // Entry 1 is the saved sigB, queued before sigA.
    EXPECT_EQ(Run(CmdRemoveSignalInstance, "1\n"), "Signal sigB removed\n");  // not the chosen one
    EXPECT_EQ(ping->signalToConsume, a);
    // A second sigA gives the kernel something to choose once the chosen one goes.
    Queue(ping, &sys->sigA);
    // With sigB gone, entry 1 is now the chosen sigA `a`. Removing it makes the kernel take the
    // newer sigA, so ping stays ready.
    EXPECT_EQ(Run(CmdRemoveSignalInstance, "1\n"), "Signal sigA removed\n");
    ASSERT_NE(ping->signalToConsume, nullptr);
    EXPECT_EQ(PortNames(ping), std::vector<std::string>{"sigA"});
    EXPECT_EQ(ReadyQueue(), std::vector<xProcessInstance*>{ping});
}

// Removing the awaited reply clears the chosen signal and takes ping off the ready queue. It keeps
// the reply wait and state 1, so ping still waits for another sigB.
TEST_F(PortTimerCommandTest, RemovingTheReplyAwaitedKeepsTheInstanceWaitingForIt)
{
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
    ping->pREPLY_Waited_For = &sys->sigB;
    ping->signalToConsume = Queue(ping, &sys->sigB);
    InsertInReadyQueue(ping, 0);
    ScopeTo(ping);
    EXPECT_EQ(Run(CmdRemoveSignalInstance), "Signal sigB removed\n");
    EXPECT_EQ(ping->pREPLY_Waited_For, &sys->sigB);
    EXPECT_EQ(ping->state, 1);
    EXPECT_TRUE(ReadyQueue().empty());
}

// An expired timer sits in the port and the instance's timer variable refers to it. Removing the
// entry must also null that variable, so it no longer refers to the removed record.
TEST_F(PortTimerCommandTest, RemovingAnExpiredTimerClearsItsTimerWord)
{
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 2);  // Busy discards tick: it only waits
    xSignalRecord* tick = Queue(ping, &sys->tick);
    SignalSystem::Data(ping)->tickWord = tick;
    ScopeTo(ping);
    EXPECT_EQ(Run(CmdRemoveSignalInstance), "Signal tick removed\n");
    EXPECT_EQ(SignalSystem::Data(ping)->tickWord, nullptr);
}

TEST_F(PortTimerCommandTest, ExamineTimerInstanceNamesTheQueuedTimer)
{
    EXPECT_EQ(Run(CmdExamineTimerInstance), "The timer queue is empty\n");
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
    // tick expires at 5 and the parameterised ptick at 7, so ptick is entry 2 of the two.
    SetTimer(MakeTime(5, 0), &SignalSystem::Data(ping)->tickWord, &sys->tick, ping);
    SetTimerWithParameters(MakeTime(7, 0), sys->ParamTimer(ping, 3), &SignalSystem::Data(ping)->ptickList);
    EXPECT_EQ(Run(CmdExamineTimerInstance, "2\n"), "Timer name : ptick\n");
    EXPECT_EQ(Run(CmdExamineTimerInstance, "0\n"), "Entry number may not be less than 1\n");
}

// Setting tick at 10 and again at 20 must move the one queued timer rather than add a second. Both
// trace counters must return to zero.
TEST_F(PortTimerCommandTest, SetTimerSetsAndMovesATimerOfTheScope)
{
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
    ScopeTo(ping);
    EXPECT_EQ(Run(CmdSetTimer, "tick 10\n"), "Set action performed for timer tick\n");
    xSignalRecord* word = SignalSystem::Data(ping)->tickWord;
    ASSERT_NE(word, nullptr);
    EXPECT_TRUE(IsTimeEqual(AsTimer(word)->expiry, MakeTime(10, 0)));
    EXPECT_EQ(Run(CmdSetTimer, "tick 20\n"), "Set action performed for timer tick\n");
    EXPECT_EQ(TimerNames(), std::vector<std::string>{"tick"});  // moved, not doubled
    EXPECT_TRUE(IsTimeEqual(AsTimer(SignalSystem::Data(ping)->tickWord)->expiry, MakeTime(20, 0)));
    EXPECT_EQ(xKernel.TraceSuppressCount, 0);
    EXPECT_EQ(xKernel.MscSuppressCount, 0);
}

// For a timer with parameters, the instance's list holds the record the command built, addressed
// to ping. Reset empties both that list and the queue.
TEST_F(PortTimerCommandTest, SetTimerWithParametersKeepsTheRecordItRead)
{
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
    ScopeTo(ping);
    EXPECT_EQ(Run(CmdSetTimer, "ptick 10\n"), "Set action performed for timer ptick\n");
    xSignalRecord* list = SignalSystem::Data(ping)->ptickList;
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(IsPIdEqual(list->receiver, ping->Self));
    EXPECT_EQ(TimerNames(), std::vector<std::string>{"ptick"});
    EXPECT_EQ(Run(CmdResetTimer, "ptick\n"), "Reset action performed for timer ptick\n");
    EXPECT_EQ(SignalSystem::Data(ping)->ptickList, nullptr);
    EXPECT_TRUE(TimerNames().empty());
}

// Reset on an inactive timer is accepted with the same message and leaves the queue as it was.
TEST_F(PortTimerCommandTest, ResetTimerRemovesAnActiveTimerAndAcceptsAnInactiveOne)
{
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
    SetTimer(MakeTime(5, 0), &SignalSystem::Data(ping)->tickWord, &sys->tick, ping);
    ScopeTo(ping);
    EXPECT_EQ(Run(CmdResetTimer, "tick\n"), "Reset action performed for timer tick\n");
    EXPECT_TRUE(TimerNames().empty());
    EXPECT_EQ(Run(CmdResetTimer, "tick\n"), "Reset action performed for timer tick\n");
    EXPECT_TRUE(TimerNames().empty());
}

// Releasing the first service instance stops the service that owns svcTick. Set and Reset are both
// refused and nothing is queued.
TEST_F(PortTimerCommandTest, ATimerOfAServiceThatDoesNotRunCannotBeSetOrReset)
{
    xProcessInstance* svc = sys->NewSvc();
    xServiceInstance* reader = svc->Services;
    ReleaseServiceInstance(&reader);
    ScopeTo(svc);
    EXPECT_EQ(Run(CmdSetTimer, "svcTick 5\n"),
              "Set can not be performed as service containing this timer is not running\n");
    EXPECT_EQ(Run(CmdResetTimer, "svcTick\n"),
              "Reset can not be performed as service containing this timer is not running\n");
    EXPECT_TRUE(TimerNames().empty());
}

TEST_F(PortTimerCommandTest, ATimerOfARunningServiceLivesInTheServiceRecord)
{
    xProcessInstance* svc = sys->NewSvc();
    ScopeTo(svc);
    EXPECT_EQ(Run(CmdSetTimer, "svcTick 5\n"), "Set action performed for timer svcTick\n");
    // The first service instance is read through kernel_test::xWorkerData to reach the timer
    // variable that Set filled.
    auto* reader = reinterpret_cast<kernel_test::xWorkerData*>(svc->Services);
    ASSERT_NE(reader->svcTickWord, nullptr);
    EXPECT_EQ(TimerNames(), std::vector<std::string>{"svcTick"});
}

}  // namespace
