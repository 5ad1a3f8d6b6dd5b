// Start-up order, the main loop pass by pass, time advance, timer delivery and the check list.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "kernel_fixture.h"
#include "runtime/host/host.h"
#include "runtime/host/output_sink.h"
#include "runtime/kernel/kernel_traps.h"
#include "runtime/kernel/scheduler.h"
#include "runtime/kernel/signal_output.h"
#include "runtime/values/own_data.h"
#include "runtime/values/sort_descriptors.h"

namespace {

using kernel_test::CallLog;
using kernel_test::KernelTest;
using kernel_test::TestSystem;
using Log = std::vector<std::string>;

// The recording hooks log each hook's name, so the log shows the exact order in which start-up
// calls them. This test has no fixture, so it resets hooks and globals itself.
TEST(KernelStartUpTest, InitSimulatorCallsInOrder)
{
    kernel_test::InstallRecordingHooks();
    InitSimulator(0, nullptr);
    EXPECT_EQ(CallLog(), (Log{"StartToolBus", "ResetMonitorAtStartUp", "ResetValueNotationModes",
                              "InitPredefinedSymbols", "InitMonitorSettings", "InitSystemSymbolTable", "InitMonitor"}));
    ResetKernelHooks();
    ResetKernelGlobals();
}

// All traps are cleared and only termination is set before start-up. Afterwards the trap word is
// exactly the listed set plus termination, and the poll interval of 3 has been replaced by the
// largest int32.
TEST(KernelStartUpTest, InitSimulatorResetsTheTrapWordKeepingATerminationSignal)
{
    kernel_test::InstallRecordingHooks();
    ClearTraps(~std::uint32_t{0});
    SetTraps(xTrapTermination);
    SetSymbolPollInterval(3);
    InitSimulator(0, nullptr);
    EXPECT_EQ(TrapWord(), xTrapSymbols | xTrapEvents | xTrapPasses | xTrapBus | xTrapBusReadable | xTrapTermination);
    EXPECT_EQ(xTraps.symbolInterval, std::numeric_limits<std::int32_t>::max());
    // Cleared so later tests do not start with a pending termination.
    ClearTraps(xTrapTermination);
    ResetKernelHooks();
    ResetKernelGlobals();
}

// After start-up, the environment is an alive instance numbered 1 and is the only entry on its
// node's active list. Both queues are empty, the timer queue's head carries xMaxTime, Now is zero
// and all counters are zero.
TEST_F(KernelTest, StartUpMakesTheEnvironmentAndEmptyQueues)
{
    EXPECT_EQ(xLargestInteger, 2147483647);
    EXPECT_EQ(xKernel.xEnvProcessNode, &xEnvNode);
    ASSERT_TRUE(IsPIdAlive(xKernel.xEnvPId));
    xProcessInstance* env = xKernel.xEnvPId.local->instance;
    EXPECT_EQ(*xEnvNode.activeInstances, env);
    EXPECT_EQ(env->BlockInstNumber, 1);
    EXPECT_EQ(xKernel.xEnvPId.local->instanceNumber, 1);
    EXPECT_EQ(FirstReadyInstance(), nullptr);
    EXPECT_EQ(FirstTimer(), nullptr);
    EXPECT_TRUE(IsTimeEqual(Scheduler().timerQueue->expiry, xMaxTime));
    EXPECT_TRUE(IsTimeEqual(GetNow(), MakeTime(0, 0)));
    EXPECT_EQ(xKernel.xErrorFlag, 0);
    EXPECT_EQ(xKernel.TraceSuppressCount, 0);
    EXPECT_EQ(xKernel.MscSuppressCount, 0);
}

// Now moves only with an empty ready queue: to the first timer or the Proceed-Until time, whichever is first.
TEST_F(KernelTest, TimeAdvanceTable)
{
    // Example: with Proceed-Until at 3 s and a timer at 5 s, Now moves to 3 s and the pass is
    // idle, with the timer still queued. With Proceed-Until at 7 s, the timer comes first, so Now
    // becomes 5 s and the timer is delivered.
    struct Case {
        const char* what;
        int timerAt;  // seconds; -1: no timer
        xTime proceedUntil;
        xTime nowAfter;
        xPassResult result;
    } cases[] = {
        {"timer at 5 s", 5, xMaxTime, MakeTime(5, 0), xPassResult::TimerDelivered},
        {"Proceed-Until 3 s, timer at 5 s", 5, MakeTime(3, 0), MakeTime(3, 0), xPassResult::Idle},
        {"Proceed-Until 7 s, timer at 5 s", 5, MakeTime(7, 0), MakeTime(5, 0), xPassResult::TimerDelivered},
        {"both queues empty", -1, xMaxTime, MakeTime(0, 0), xPassResult::Idle},
        {"Proceed-Until 2 s, no timer", -1, MakeTime(2, 0), MakeTime(2, 0), xPassResult::Idle},
    };
    for (const Case& c : cases) {
        // Each case starts from zeroed globals, so Now is 0 and both queues are empty.
        ResetKernelGlobals();
        TestSystem sys;
        xProcessInstance* owner = sys.NewWaitingInstance();
        if (c.timerAt >= 0) TestSystem::SetTimer(&sys.timer, owner, MakeTime(c.timerAt, 0));
        kernel_test::gProceedUntil = c.proceedUntil;
        EXPECT_EQ(RunMainLoopPass(), c.result) << c.what;
        EXPECT_TRUE(IsTimeEqual(GetNow(), c.nowAfter)) << c.what << ": Now " << GetNow().seconds;
        // Delivery makes the owner ready and leaves the timer queue empty.
        if (c.result == xPassResult::TimerDelivered) {
            EXPECT_EQ(FirstReadyInstance(), owner) << c.what;
            EXPECT_EQ(FirstTimer(), nullptr) << c.what;
        }
    }
}

// Now never reaches the largest time: timers set at or beyond it never expire, and with nothing else to do the
// passes have no work, which is the end of time. A Proceed-Until time before it is still reached.
TEST_F(KernelTest, TimersAtTheEndOfTimeNeverExpire)
{
    TestSystem sys;
    xProcessInstance* owner = sys.NewWaitingInstance();
    // Now is set close to the largest time. One timer is set exactly at xMaxTime and one even
    // later, and neither counts as work.
    Scheduler().Now = MakeTime(2147483000, 0);
    TestSystem::SetTimer(&sys.timer, owner, xMaxTime);
    TestSystem::SetTimer(&sys.timer, sys.NewWaitingInstance(), MakeTime(2147483647, 500000000));
    EXPECT_FALSE(HasWorkBeforeEndOfTime());
    EXPECT_TRUE(IsAtEndOfTime());
    // With no work, each pass is idle and Now stays put.
    for (int pass = 0; pass < 3; ++pass)
        EXPECT_EQ(RunMainLoopPass(), xPassResult::Idle);
    EXPECT_TRUE(IsTimeEqual(GetNow(), MakeTime(2147483000, 0)));
    // A Proceed-Until time below the end is still reached, while both timers stay queued and the
    // owner's port stays empty.
    kernel_test::gProceedUntil = MakeTime(2147483100, 0);
    EXPECT_EQ(RunMainLoopPass(), xPassResult::Idle);
    EXPECT_TRUE(IsTimeEqual(GetNow(), MakeTime(2147483100, 0)));
    EXPECT_EQ(kernel_test::TimerQueue().size(), 2u);
    EXPECT_TRUE(IsSignalListEmpty(&owner->inputPort));
}

TEST_F(KernelTest, TimerDueAtNowIsDeliveredBeforeAnyTransition)
{
    TestSystem sys;
    xProcessInstance* busy = sys.NewWaitingInstance();
    xProcessInstance* owner = sys.NewWaitingInstance();
    AppendToInputPort(busy, AllocateSignal(&sys.signal, busy->Self, xKernel.xEnvPId));
    // Points the instance at the first signal in its port, so the pass has something to consume
    // for it.
    busy->signalToConsume = busy->inputPort.next;
    InsertInReadyQueue(busy, 1);
    // Due exactly at the current time, so the first pass delivers it without moving Now.
    TestSystem::SetTimer(&sys.timer, owner, GetNow());

    CallLog().clear();
    EXPECT_EQ(RunMainLoopPass(), xPassResult::TimerDelivered);
    EXPECT_EQ(RunMainLoopPass(), xPassResult::TransitionRun);
    EXPECT_EQ(RunMainLoopPass(), xPassResult::TransitionRun);
    EXPECT_EQ(RunMainLoopPass(), xPassResult::Idle);
    // the timer pass runs no transition; the busy instance then runs first, its signal before the timer
    const Log consumed = [] {
        Log names;
        for (const std::string& call : CallLog())
            if (call == "s" || call == "t") names.push_back(call);
        return names;
    }();
    EXPECT_EQ(consumed, (Log{"s", "t"}));
}

// The early timer is set last but delivered first. The two at 4 s come out in the order they were
// set.
TEST_F(KernelTest, EqualExpiriesAreDeliveredInSettingOrder)
{
    TestSystem sys;
    xProcessInstance* first = sys.NewWaitingInstance();
    xProcessInstance* second = sys.NewWaitingInstance();
    xProcessInstance* early = sys.NewWaitingInstance();
    TestSystem::SetTimer(&sys.timer, first, MakeTime(4, 0));
    TestSystem::SetTimer(&sys.timer, second, MakeTime(4, 0));
    TestSystem::SetTimer(&sys.timer, early, MakeTime(2, 0));

    // Static, so the captureless lambda stored as the hook can reach it.
    static std::vector<xProcessInstance*> delivered;
    delivered.clear();
    xHooks.TraceTimerOutput = [](xSignalRecord* timer) { delivered.push_back(timer->receiver.local->instance); };
    // Twelve passes are more than the three deliveries and their transitions need.
    for (int pass = 0; pass < 12; ++pass)
        RunMainLoopPass();
    EXPECT_EQ(delivered, (std::vector<xProcessInstance*>{early, first, second}));
    EXPECT_TRUE(IsTimeEqual(GetNow(), MakeTime(4, 0)));
}

TEST_F(KernelTest, PassCallsTheSeamInOrder)
{
    TestSystem sys;
    xProcessInstance* owner = sys.NewWaitingInstance();
    TestSystem::SetTimer(&sys.timer, owner, MakeTime(1, 0));
    // BeginMainLoop runs before the passes; the expected log shows it adds no hook call of its
    // own.
    BeginMainLoop();
    RunMainLoopPass();
    RunMainLoopPass();
    EXPECT_EQ(CallLog(),
              (Log{// pass 1: time advances to 1 s and the timer is delivered
                   "PollToolBus", "RunMonitor", "GetProceedUntilTime", "TraceTimerOutput", "MscLogTimerOutput",
                   // pass 2: the timer's transition, ended by its nextstate; with an instance
                   // ready, time does not move and the Proceed-Until time is not asked for
                   "PollToolBus", "RunMonitor", "TraceTransitionStart", "t"}));
}

// While the bus is not trapped the poll is left uncalled; while it is, every pass polls first.
TEST_F(KernelTest, PassLeavesAnUntrappedBusPollUncalled)
{
    TestSystem sys;
    xProcessInstance* owner = sys.NewWaitingInstance();
    TestSystem::SetTimer(&sys.timer, owner, MakeTime(1, 0));
    // With the bus trap cleared, the pass starts at RunMonitor. Once the trap is set again,
    // PollToolBus comes first.
    ClearTraps(xTrapBus);
    RunMainLoopPass();
    EXPECT_EQ(CallLog(), (Log{"RunMonitor", "GetProceedUntilTime", "TraceTimerOutput", "MscLogTimerOutput"}));
    CallLog().clear();
    SetTraps(xTrapBus);
    RunMainLoopPass();
    ASSERT_FALSE(CallLog().empty());
    EXPECT_EQ(CallLog().front(), "PollToolBus");
}

// After the transition the listed own data is walked (an entry left marked by an earlier walk is reset).
TEST_F(KernelTest, KernelsOwnDataCheckRunsAfterTheTransition)
{
    TestSystem sys;
    xProcessInstance* owner = sys.NewWaitingInstance();
    TestSystem::SetTimer(&sys.timer, owner, MakeTime(1, 0));
    std::int32_t data = 0;
    // The integer is registered for the walk. The mark is set to the on-walk state to act like an
    // entry left over from an earlier walk.
    AddOwnList(&data, &xIntegerDescriptor);
    xOwnData.list->mark = xOwnOnWalk;
    EXPECT_EQ(RunMainLoopPass(), xPassResult::TimerDelivered);
    EXPECT_EQ(xOwnData.list->mark, xOwnOnWalk) << "no transition, no walk";
    EXPECT_EQ(RunMainLoopPass(), xPassResult::TransitionRun);
    EXPECT_EQ(xOwnData.list->mark, xOwnUnvisited);
    // Removes the entry, so the list keeps no pointer to the local integer after the test.
    ResetOwnData();
}

// The owner stops before its timer expires. The pass still reports a delivery, logs a null
// transition and a lost timeout, and leaves both suppress counters back at zero.
TEST_F(KernelTest, TimerForAStoppedOwnerIsALostTimeout)
{
    TestSystem sys;
    xProcessInstance* owner = sys.NewWaitingInstance();
    TestSystem::SetTimer(&sys.timer, owner, MakeTime(1, 0));
    ReleaseProcessInstance(owner->Self);
    CallLog().clear();
    EXPECT_EQ(RunMainLoopPass(), xPassResult::TimerDelivered);
    EXPECT_EQ(CallLog(), (Log{"PollToolBus", "RunMonitor", "GetProceedUntilTime", "TraceTimerOutput",
                              "MscLogTimerOutput", "TraceTimerNullTransition", "MscLogLostTimeout"}));
    EXPECT_EQ(xKernel.TraceSuppressCount, 0);
    EXPECT_EQ(xKernel.MscSuppressCount, 0);
}

// The monitor or a state file can leave an instance queued without a signal: it must not stop the loop.
TEST_F(KernelTest, QueuedInstanceWithoutSignalIsRemovedAndReported)
{
    // A ready instance with no signal makes the pass report it, unlink it (its next link is null)
    // and return NothingToConsume; the next pass is idle.
    TestSystem sys;
    xProcessInstance* stray = sys.NewWaitingInstance();
    InsertInReadyQueue(stray, 1);
    EXPECT_EQ(RunMainLoopPass(), xPassResult::NothingToConsume);
    EXPECT_EQ(CallLog().back(), "ReportNothingToConsume");
    EXPECT_EQ(FirstReadyInstance(), nullptr);
    EXPECT_EQ(stray->next, nullptr);
    EXPECT_EQ(RunMainLoopPass(), xPassResult::Idle);
}

TEST_F(KernelTest, NothingToConsumeIsPrintedByDefault)
{
    TestSystem sys;
    xProcessInstance* stray = sys.NewWaitingInstance();
    InsertInReadyQueue(stray, 1);
    // Default hooks make the report go to the console stream, which is redirected to a temporary
    // file and flushed before the file is read.
    ResetKernelHooks();
    std::FILE* console = std::tmpfile();
    ASSERT_NE(console, nullptr);
    SetConsoleStream(console);
    RunMainLoopPass();
    FlushConsole();
    SetConsoleStream(nullptr);
    char line[200] = {};
    std::rewind(console);
    ASSERT_NE(std::fgets(line, sizeof line, console), nullptr);
    std::fclose(console);
    EXPECT_STREQ(line, "Process P:1 was scheduled without a signal to consume; removed from the ready queue\n");
}

// The log lacks TraceTransitionStart, which a timer's transition does log; only the poll, the
// monitor and the PAD's marker appear.
TEST_F(KernelTest, ResumedTransitionHasNoNewStartTrace)
{
    TestSystem sys;
    xProcessInstance* instance = sys.NewWaitingInstance();
    instance->signalToConsume = AllocateSignal(&sys.signal, instance->Self, instance->Self);
    InsertInReadyQueue(instance, 1);
    EXPECT_EQ(RunMainLoopPass(), xPassResult::TransitionRun);
    EXPECT_EQ(CallLog(), (Log{"PollToolBus", "RunMonitor", "s"}));
}

// A node's shared transition function runs in place of its PAD, only while the instance would run that PAD.
TEST_F(KernelTest, SharedTransitionFunctionStandsOnlyForTheNodesOwnPAD)
{
    struct Case {
        bool shared;
        bool restartIsNodePAD;
        const char* ran;
    };
    // Captureless lambdas kept as function pointers. Each ends its transition with NextState to
    // state 1.
    static int (*const other)(xProcessInstance*) = [](xProcessInstance* instance) {
        CallLog().push_back("other");
        return NextState(instance, 1);
    };
    static int (*const shared)(xProcessInstance*) = [](xProcessInstance* instance) {
        CallLog().push_back("shared");
        return NextState(instance, 1);
    };
    TestSystem sys;
    // The shared function runs only while the restart PAD is the node's own. Once RestartPAD is
    // replaced, that PAD runs, and without a shared function the node's PAD logs "s".
    for (const Case c : {Case{true, true, "shared"}, Case{true, false, "other"}, Case{false, true, "s"}}) {
        SCOPED_TRACE(c.ran);
        sys.process.sharedPAD = c.shared ? shared : nullptr;
        xProcessInstance* instance = sys.NewWaitingInstance();
        if (!c.restartIsNodePAD) instance->RestartPAD = other;
        instance->signalToConsume = AllocateSignal(&sys.signal, instance->Self, instance->Self);
        InsertInReadyQueue(instance, 1);
        CallLog().clear();
        EXPECT_EQ(RunMainLoopPass(), xPassResult::TransitionRun);
        // Entry 2 follows PollToolBus and RunMonitor.
        EXPECT_EQ(CallLog().at(2), c.ran);
        ReleaseProcessInstance(instance->Self);
    }
}

// Instances on the check list are judged again after every timer and transition, silenced.
TEST_F(KernelTest, CheckListIsRecheckedAfterATimer)
{
    TestSystem sys;
    // With conditions on the state, NextState puts the waiting instance on the check list instead
    // of leaving it idle.
    sys.idle.flags = xStateHasConditions;
    xProcessInstance* waiting = sys.NewWaitingInstance();
    xProcessInstance* owner = sys.NewWaitingInstance();
    NextState(waiting, 1);
    ASSERT_EQ(Scheduler().checkList->next, waiting);
    TestSystem::SetTimer(&sys.timer, owner, MakeTime(1, 0));
    // The signal is only appended, so nothing but the recheck can make this instance ready.
    AppendToInputPort(waiting, AllocateSignal(&sys.signal, waiting->Self, owner->Self));

    // After the timer, the check list is emptied: the owner is ready first, and the waiting
    // instance, judged again with its signal now present, comes next. Both suppress counters end
    // back at zero.
    EXPECT_EQ(RunMainLoopPass(), xPassResult::TimerDelivered);
    EXPECT_TRUE(IsInstanceListEmpty(Scheduler().checkList));
    EXPECT_EQ(FirstReadyInstance(), owner);
    EXPECT_EQ(FirstReadyInstance()->next, waiting);
    EXPECT_EQ(xKernel.TraceSuppressCount, 0);
    EXPECT_EQ(xKernel.MscSuppressCount, 0);
}

// Once the pools hold a record of each kind, a run of timer and transition passes takes every record
// from them: the same addresses come back and no identity is made.
TEST_F(KernelTest, WarmPassesReuseRecords)
{
    TestSystem sys;
    xProcessInstance* owner = sys.NewWaitingInstance();
    xTimerRecord* timer = TestSystem::SetTimer(&sys.timer, owner, MakeTime(1, 0));
    // These two passes deliver the timer and run its transition, which leaves the timer record in
    // the timer pool.
    RunMainLoopPass();
    RunMainLoopPass();
    ASSERT_EQ(xKernel.xTimerPool, &timer->signal);
    const std::int32_t identities = xKernel.pids.count;
    // Each round sets the timer again, gets the same pooled record back, and runs one delivery and
    // one transition. The identity count stays as it was.
    for (int round = 2; round < 6; ++round) {
        xTimerRecord* again = TestSystem::SetTimer(&sys.timer, owner, MakeTime(round, 0));
        EXPECT_EQ(again, timer);
        EXPECT_EQ(RunMainLoopPass(), xPassResult::TimerDelivered);
        EXPECT_EQ(RunMainLoopPass(), xPassResult::TransitionRun);
    }
    EXPECT_EQ(xKernel.pids.count, identities);
}

TEST_F(KernelTest, EnvConnectionsGrowAndKeepTheirOrder)
{
    // Each added connection gets the next index, 0 to 44, keeps its place as the table grows, and
    // the entry after the last is null.
    xSymbolNode channels[45] = {};
    for (int i = 0; i < 45; ++i)
        EXPECT_EQ(AddEnvConnection(&channels[i]), i);
    for (int i = 0; i < 45; ++i)
        EXPECT_EQ(xEnvNode.connections[i], &channels[i]);
    EXPECT_EQ(xEnvNode.connections[45], nullptr);
}

TEST_F(KernelTest, StartServicesMakesEachServiceAndResendsTheStartSignal)
{
    TestSystem sys;
    xServiceInstance* freeServices = nullptr;
    xServiceNode a{}, b{}, type{};
    a.head = xSymbolNode{xServiceEC, nullptr, nullptr, &sys.process.head, "A"};
    b.head = xSymbolNode{xServiceEC, nullptr, nullptr, &sys.process.head, "B"};
    type.head = xSymbolNode{xServiceTypeEC, nullptr, nullptr, &sys.process.head, "T"};
    for (xServiceNode* n : {&a, &b}) {
        n->instanceSize = xServiceInstanceSize;
        n->freeServices = &freeServices;
    }
    xServiceNode* services[] = {&a, &type, &b, nullptr};
    sys.process.serviceNodes = services;
    xProcessInstance* instance = sys.NewWaitingInstance();
    instance->signalToConsume = AllocateSignal(&xStartupSignalNode, instance->Self, xNullPId);

    // The service-type node is skipped, and one service is made for each of the two service nodes.
    // The list is newest-first, so b comes before a, and ActiveSrv is its head. The start-up
    // signal is put back as the first signal in the input port.
    StartServices(instance);
    ASSERT_NE(instance->Services, nullptr);
    EXPECT_EQ(instance->Services->serviceNode, &b);
    EXPECT_EQ(instance->Services->next->serviceNode, &a);
    EXPECT_EQ(instance->Services->next->next, nullptr);
    EXPECT_EQ(instance->ActiveSrv, instance->Services);
    EXPECT_EQ(instance->inputPort.next, instance->signalToConsume);

    // Released through the list head itself: the head moves on to the next service.
    xServiceInstance* last = instance->Services;
    ReleaseServiceInstance(&instance->Services);
    EXPECT_EQ(freeServices, last);
    EXPECT_EQ(instance->Services->serviceNode, &a);
    xServiceInstance* remaining = instance->Services;
    // Released through a copy of the head pointer: both the copy and the instance's list come out
    // null.
    ReleaseServiceInstance(&remaining);
    EXPECT_EQ(remaining, nullptr);
    EXPECT_EQ(instance->Services, nullptr);
    // Free services are chained through next.
    while (freeServices != nullptr) {
        xServiceInstance* s = freeServices;
        freeServices = s->next;
        FreeAndClear(s);
    }
}

}  // namespace
