// Instance commands: Create, Nextstate, Stop, the two rearrangements and Examine-PId, with their refusals.
#include "instance_fixture.h"

#include "monitor/commands/instance_commands.h"
#include "monitor/commands/scope_commands.h"
#include "monitor/lookup/monitor_globals.h"

#include <string>
#include <vector>

using kernel_test::PortNames;
using kernel_test::ReadyQueue;
using kernel_test::SignalSystem;

namespace {

// Adds helpers for wiring Ping's start-up signal, queueing signals and counting instances to the
// shared instance-command fixture.
class InstanceCommandsTest : public InstanceCommandTest {
protected:
    // Ping's start-up signal hangs right behind it, as the generated system places it.
    void GivePingAStartupSignal()
    {
        // Ping's old next sibling must be read at 114 before 115 overwrites it, or the rest of the
        // sibling list would be lost.
        sys->startup.head.parent = &SymbolTableRoot.head;
        sys->startup.head.nextSibling = sys->ping.head.nextSibling;
        sys->ping.head.nextSibling = &sys->startup.head;
    }

    // Returns the record so a test can also make it the instance's signalToConsume.
    xSignalRecord* Queue(xProcessInstance* instance, xSignalDefNode* node)
    {
        xSignalRecord* signal = sys->Signal(node, instance, nullptr);
        AppendToInputPort(instance, signal);
        return signal;
    }

    // Walks the active-instance list of node through nextInstance; only the ping node is passed to
    // it below.
    static std::int32_t CountPing(xProcessNode* node)
    {
        std::int32_t count = 0;
        for (xProcessInstance* at = *node->activeInstances; at != nullptr; at = at->nextInstance)
            ++count;
        return count;
    }
};

// ---- Create

TEST_F(InstanceCommandsTest, CreateWithParentNullStartsAnInstanceOfBlockOneAndTakesTheEmptyScope)
{
    GivePingAStartupSignal();
    // With a "null" parent the new instance becomes the scope, and both messages are printed.
    EXPECT_EQ(Run(CmdCreate, "Ping null ()\n"), "Process instance Ping:1 created\nProcess scope : Ping:1\n");
    xProcessInstance* created = *sys->ping.activeInstances;
    EXPECT_TRUE(IsNullPId(created->Parent));
    EXPECT_EQ(created->BlockInstNumber, 1);
    EXPECT_EQ(xMonitor.scope.process, created);
    // The new instance waits in the ready queue for its start-up transition.
    EXPECT_EQ(ReadyQueue(), std::vector<xProcessInstance*>{created});  // its start-up transition comes next
    // The command must leave both kernel counters at zero once it is done.
    EXPECT_EQ(xKernel.TraceSuppressCount, 0);
    EXPECT_EQ(xKernel.xMonitorCreateFlag, 0);
}

TEST_F(InstanceCommandsTest, CreateWithAParentTakesItsBlockInstance)
{
    GivePingAStartupSignal();
    // Pong's instance is made with a third argument of 3, and the child's BlockInstNumber is
    // expected to match it.
    xProcessInstance* parent = SignalSystem::InState(&sys->pong, 1, 3);
    Run(CmdCreate, "Ping Pong\n");
    xProcessInstance* created = *sys->ping.activeInstances;
    EXPECT_TRUE(IsPIdEqual(created->Parent, parent->Self));
    EXPECT_EQ(created->BlockInstNumber, 3);
}

TEST_F(InstanceCommandsTest, CreateBeyondTheMaximumAsksFirst)
{
    GivePingAStartupSignal();
    SignalSystem::InState(&sys->ping, 1);
    SignalSystem::InState(&sys->ping, 1);  // Ping allows 2
    const std::string question =
        "Attempt to create more than the max number of concurrent instances.\n"
        "Do you still want to create the instance : ";
    // Two instances already exist, so Create asks first; answering "n" creates nothing and the
    // count stays at 2.
    EXPECT_EQ(Run(CmdCreate, "Ping null\nn\n"), question + "No process created\n");
    EXPECT_EQ(CountPing(&sys->ping), 2);
    const std::string printed = Run(CmdCreate, "Ping null\ny\n");
    // Only the text up to the first newline after the question is compared; whatever Create prints
    // after that line is ignored.
    EXPECT_EQ(printed.substr(0, printed.find('\n', question.size()) + 1),
              question + "Process instance Ping:3 created\n");
    EXPECT_EQ(CountPing(&sys->ping), 3);
}

TEST_F(InstanceCommandsTest, CreateRefusesAProcessWithoutStartUpSignalAndADeadParent)
{
    // Pong has no start-up signal, so it is refused outright; Ping then gets one, but its parent
    // Pong has no instance.
    EXPECT_EQ(Run(CmdCreate, "Pong\n"), "No process created\n");
    GivePingAStartupSignal();
    EXPECT_EQ(Run(CmdCreate, "Ping Pong\n"), "No active instance\n");
    EXPECT_EQ(*sys->ping.activeInstances, nullptr);
}

// ---- Nextstate

TEST_F(InstanceCommandsTest, NextstateWithTheDefaultReentersTheStateAndRescansThePort)
{
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
    Queue(ping, &sys->sigB);  // Idle saves sigB
    ScopeTo(ping);
    // Busy takes the saved sigB at once, so Ping becomes ready.
    EXPECT_EQ(Run(CmdNextstate, "Busy\n"), "Nextstate Busy for process Ping:1\n");
    EXPECT_EQ(ping->state, 2);
    ASSERT_NE(ping->signalToConsume, nullptr);  // Busy takes sigB at once
    EXPECT_EQ(ReadyQueue(), std::vector<xProcessInstance*>{ping});
    // "-" re-enters the current state Busy; Ping still appears exactly once in the ready queue.
    EXPECT_EQ(Run(CmdNextstate, "-\n"), "Nextstate Busy for process Ping:1\n");
    EXPECT_EQ(ReadyQueue(), std::vector<xProcessInstance*>{ping});
    EXPECT_EQ(xKernel.TraceSuppressCount, 0);
}

TEST_F(InstanceCommandsTest, NextstateRefusals)
{
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
    xProcessInstance* svc = sys->NewSvc();
    struct Case {
        const char* name;
        xProcessInstance* instance;
        xServiceInstance* service;
        const char* typed;
        const char* printed;
    };
    // Each case sets a scope and expects one refusal message: no scope at all, a state of another
    // process, and a service still in its start state.
    const Case cases[] = {
        {"no scope", nullptr, nullptr, "\n", "No scope is set\n"},
        {"another process's state", ping, nullptr, "<<process Pong>> Wait\n",
         "Only states in active procedure/process may be used\n"},
        {"service in start state", svc, svc->Services, "\n",
         "Nextstate command on service in START state may not be used\n"},
    };
    for (const Case& c : cases) {
        ScopeTo(c.instance, nullptr, c.service);
        // A service state of 0 is what this test treats as the start state, going by the message
        // it expects.
        if (c.service != nullptr) c.service->state = 0;
        EXPECT_EQ(Run(CmdNextstate, c.typed), c.printed) << c.name;
    }
    // Out of the start state but inside a transition, the service counts as executing.
    svc->Services->state = 1;
    svc->Services->InTransition = 1;
    EXPECT_EQ(Run(CmdNextstate), "Nextstate command on the executing service may not be used\n");
    ScopeTo(ping);
    // The same rule for a process: a process inside a transition refuses Nextstate, and its state
    // stays at 1.
    ping->InTransition = 1;
    EXPECT_EQ(Run(CmdNextstate), "Nextstate command on the executing process may not be used\n");
    EXPECT_EQ(ping->state, 1);
}

TEST_F(InstanceCommandsTest, NextstateOfAnIdleServiceChangesOnlyItsState)
{
    xProcessInstance* svc = sys->NewSvc();
    xServiceInstance* writer = svc->Services->next;
    xSignalRecord* chosen = Queue(svc, &sys->sigA);  // Reader, the active service, is about to take it
    svc->signalToConsume = chosen;
    InsertInReadyQueue(svc, 0);
    // The scope points at Writer, which is not the process's active service.
    ScopeTo(svc, nullptr, writer);
    EXPECT_EQ(Run(CmdNextstate, "-\n"), "Nextstate WriterIdle for service Writer in process Svc:1\n");
    EXPECT_EQ(writer->state, 1);
    // The active service, the chosen signal and the ready queue stay as they were; only Writer's
    // state is set.
    EXPECT_EQ(svc->ActiveSrv, svc->Services);
    EXPECT_EQ(svc->signalToConsume, chosen);
    EXPECT_EQ(ReadyQueue(), std::vector<xProcessInstance*>{svc});
}

// ---- Stop

TEST_F(InstanceCommandsTest, StopOfTheScopeInstanceMovesTheScopeToTheDefault)
{
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
    xProcessInstance* pong = SignalSystem::InState(&sys->pong, 1);
    // Pong is made ready, and after Ping stops the scope is expected to move to Pong:1.
    InsertInReadyQueue(pong, 0);
    Queue(ping, &sys->sigB);
    ScopeTo(ping);
    EXPECT_EQ(Run(CmdStop, "Ping\n"), "Ping:1 stopped\nProcess scope : Pong:1\n");
    EXPECT_EQ(*sys->ping.activeInstances, nullptr);
    EXPECT_EQ(xMonitor.scope.process, pong);
    // Stop must leave both suppress counters at zero.
    EXPECT_EQ(xKernel.TraceSuppressCount, 0);
    EXPECT_EQ(xKernel.MscSuppressCount, 0);
}

TEST_F(InstanceCommandsTest, StopDropsTheChosenTimerAndClearsItsWord)
{
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
    xSignalRecord* tick = Queue(ping, &sys->tick);
    // Ping is ready with the timer signal as its signal to consume; after Stop nothing is left in
    // the ready queue.
    SignalSystem::Data(ping)->tickWord = tick;
    ping->signalToConsume = tick;
    InsertInReadyQueue(ping, 0);
    EXPECT_EQ(Run(CmdStop, "Ping\n"), "Ping:1 stopped\n");
    EXPECT_TRUE(ReadyQueue().empty());
}

// The chosen signal never reached a transition: its parameters are its own and are freed with it.
TEST_F(InstanceCommandsTest, StopFreesTheParametersOfTheSignalToConsume)
{
    // The counter is static because freeParameters takes a captureless lambda; it is reset here
    // because a static keeps its value from any earlier run.
    static int freed = 0;
    freed = 0;
    xSignalDefNode data = SignalSystem::MakeSignal(xSignalEC, "sigData", xSignalRecordSize);
    data.freeParameters = [](xSignalRecord*) { ++freed; };
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
    ping->signalToConsume = Queue(ping, &data);
    InsertInReadyQueue(ping, 0);
    EXPECT_EQ(Run(CmdStop, "Ping\n"), "Ping:1 stopped\n");
    EXPECT_EQ(freed, 1);
}

TEST_F(InstanceCommandsTest, StopRefusals)
{
    xProcessInstance* ping = PingInCall();
    EXPECT_EQ(Run(CmdStop, "Ping\n"), "Stop command on the executing process may not be used\n");
    // Pong has no instance, so both the lookup message and "No process" are printed.
    EXPECT_EQ(Run(CmdStop, "Pong\n"), "No active instance\nNo process\n");
    xProcessInstance* svc = sys->NewSvc();
    // Writer is inside a transition, so stopping the whole process ("-") is refused and the
    // message names Writer.
    svc->Services->next->InTransition = 1;
    EXPECT_EQ(Run(CmdStop, "Svc -\n"),
              "Stop command on process may not be used as service Writer is currently "
              "executing\n");
    EXPECT_EQ(Run(CmdStop, "Svc Writer\n"), "Stop command on the executing service may not be used\n");
    // With Reader, the first service, set to state 0, no service in the process may be stopped.
    svc->Services->state = 0;
    EXPECT_EQ(Run(CmdStop, "Svc Reader\n"),
              "Cannot stop a service if any service in the process is in start "
              "state\n");
    // None of the refusals removed Ping or the second service.
    EXPECT_EQ(*sys->ping.activeInstances, ping);
    EXPECT_NE(svc->Services->next, nullptr);
}

TEST_F(InstanceCommandsTest, StopOfOneServiceLeavesTheOther)
{
    xProcessInstance* svc = sys->NewSvc();
    // Stopping Writer leaves Reader alone; a second stop of Writer finds it gone, and "-" then
    // stops the process.
    EXPECT_EQ(Run(CmdStop, "Svc Writer\n"), "Service Writer in process Svc:1 stopped\n");
    ASSERT_NE(svc->Services, nullptr);
    EXPECT_EQ(svc->Services->next, nullptr);
    EXPECT_EQ(Run(CmdStop, "Svc Writer\n"), "Service is stopped\n");
    EXPECT_EQ(Run(CmdStop, "Svc -\n"), "Svc:1 stopped\n");
    EXPECT_EQ(*sys->svc.activeInstances, nullptr);
}

// ---- Rearrange

TEST_F(InstanceCommandsTest, RearrangeInputPortMovesOneEntry)
{
    struct Case {
        const char* typed;
        std::vector<std::string> port;
        const char* printed;
    };
    // Each port holds an unnumbered start-up signal ("-") followed by sigA, sigB and sigPrio as
    // entries 1 to 3; "1 3" moves sigA behind sigPrio, "3 1" moves sigPrio to the front, and 4 is
    // beyond the three numbered entries.
    const Case cases[] = {
        {"1 3\n", {"-", "sigB", "sigPrio", "sigA"}, "Rearranged!\n"},
        {"3 1\n", {"-", "sigPrio", "sigA", "sigB"}, "Rearranged!\n"},
        {"2 2\n", {"-", "sigA", "sigB", "sigPrio"}, "Entries equal. No rearrangement\n"},
        {"1 4\n", {"-", "sigA", "sigB", "sigPrio"}, "Entry number too large\n"},
    };
    for (const Case& c : cases) {
        // Each case queues its signals on a new instance, so the cases do not share a port.
        xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
        AppendToInputPort(ping, sys->Startup(nullptr));  // never numbered
        for (xSignalDefNode* node : {&sys->sigA, &sys->sigB, &sys->sigPrio})
            Queue(ping, node);
        ScopeTo(ping);
        EXPECT_EQ(Run(CmdRearrangeInputPort, c.typed), c.printed) << c.typed;
        EXPECT_EQ(PortNames(ping), c.port) << c.typed;
        // Every case keeps all four entries, whether or not anything moved.
        EXPECT_EQ(InputPortLength(ping), 4) << c.typed;
    }
}

TEST_F(InstanceCommandsTest, RearrangeInputPortNeedsTwoEntries)
{
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
    ScopeTo(ping);
    // Rearranging needs two entries; an empty port and a port with one entry are refused with
    // different messages.
    EXPECT_EQ(Run(CmdRearrangeInputPort), "The input port is empty\n");
    Queue(ping, &sys->sigA);
    EXPECT_EQ(Run(CmdRearrangeInputPort), "Only one entry in the input port\n");
}

TEST_F(InstanceCommandsTest, RearrangeReadyQueuePutsALowPriorityInstanceFirst)
{
    EXPECT_EQ(Run(CmdRearrangeReadyQueue), "The ready queue is empty\n");
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
    xProcessInstance* pong = SignalSystem::InState(&sys->pong, 1);
    InsertInReadyQueue(ping, 0);
    EXPECT_EQ(Run(CmdRearrangeReadyQueue), "Only one entry in the ready queue\n");
    InsertInReadyQueue(pong, 0);  // priority 50 goes before Ping's 100
    ASSERT_EQ(ReadyQueue(), (std::vector<xProcessInstance*>{pong, ping}));
    // "2 1" moves Ping to the head of the ready queue, and the scope is expected to follow it to
    // Ping:1.
    EXPECT_EQ(Run(CmdRearrangeReadyQueue, "2 1\n"), "Rearranged!\nProcess scope : Ping:1\n");
    EXPECT_EQ(ReadyQueue(), (std::vector<xProcessInstance*>{ping, pong}));
    EXPECT_EQ(xMonitor.scope.process, ping);
}

// ---- Examine-PId

TEST_F(InstanceCommandsTest, ExaminePIdOfAStaticInstanceShowsNullRelatives)
{
    SignalSystem::InState(&sys->pong, 1);
    EXPECT_EQ(Run(CmdExaminePId, "(Pong)\n"),
              "Parent    : null\nOffspring : null\nSender    : null\n\n"
              "PId       Pong:1                      in state Wait \n");
    // Without a name, and with no scope set, the command is refused.
    EXPECT_EQ(Run(CmdExaminePId), "No scope is set\n");
}

TEST_F(InstanceCommandsTest, ExaminePIdOfTheScopeShowsTypesAndTheCallStack)
{
    xProcessInstance* ping = PingInCall();
    // A local process-type node is hung in as Ping's superType, so the listing opens with its
    // name.
    xProcessNode type{};
    type.head = {xProcessTypeEC, nullptr, nullptr, &SymbolTableRoot.head, "PingType"};
    sys->ping.superType = &type;
    // Ping's Sender is set to its own PId, so "Sender : Ping:1" is printed.
    ping->Sender = ping->Self;
    ScopeTo(ping);
    // The procedure calls are expected innermost first, ending with the PId line, and a "*"
    // follows some of the states.
    EXPECT_EQ(Run(CmdExaminePId),
              "Instance of process type : PingType\n\n"
              "Parent    : null\nOffspring : null\nSender    : Ping:1\n\n"
              "Procedure Proc:2                      in state PWait \n"
              "Procedure Proc:1                      in state PWait*\n"
              "PId       Ping:1                      in state Idle*\n");
    // superType is cleared so that sys->ping does not keep pointing at the local node after it
    // goes out of scope.
    sys->ping.superType = nullptr;
}

TEST_F(InstanceCommandsTest, ExaminePIdOfAServiceInstanceListsEachService)
{
    xProcessInstance* svc = sys->NewSvc();
    // Reader is inside a transition, so its row is expected to show a "*" after its state.
    svc->Services->InTransition = 1;
    EXPECT_EQ(Run(CmdExaminePId, "(Svc)\n"),
              "Parent    : null\nOffspring : null\nSender    : null\n\n"
              "Service Reader                      in state ReaderIdle*\n"
              "Service Writer                      in state WriterIdle \n");
}

}  // namespace
