// SDL create and stop: instance limits, start-up signals, and what a stop takes away.
#include <gtest/gtest.h>

#include "kernel_fixture_system.h"

#include "support/case_print.h"

namespace kernel_test {
namespace {

using case_print::PrintTo;

using Log = std::vector<std::string>;

// A create made by an instance links the creator's Offspring to the child, hands it the start-up
// signal with a null sender, and readies it.
TEST_F(SignalKernelTest, CreatedInstanceIsReadyWithItsStartupSignal)
{
    xProcessInstance* creator = SignalSystem::InState(&sys->pong, 1);
    xSignalRecord* startup = sys->Startup(creator);
    CreateProcessInstance(startup, &sys->ping, 1);
    // The new instance is found at the head of the process's active instances.
    xProcessInstance* child = *sys->ping.activeInstances;
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(IsPIdEqual(creator->Offspring, child->Self));
    EXPECT_EQ(child->signalToConsume, startup);
    EXPECT_TRUE(IsNullPId(startup->sender));
    EXPECT_EQ(ReadyQueue(), std::vector<xProcessInstance*>{child});
    // The start-up signal's output is traced while the trace is suppressed (the trace stays silent).
    EXPECT_EQ(CallLog(), (Log{"TraceCreate", "MscLogInstanceHead", "LogSignalOutput - 1", "TraceOutput -"}));
    // Both suppress counts are back at 0, so the suppression around the start-up output is undone.
    EXPECT_EQ(xKernel.TraceSuppressCount, 0);
    EXPECT_EQ(xKernel.MscSuppressCount, 0);
    RunMainLoopPass();
    EXPECT_EQ(child->state, 1);
}

// byInstance: the start-up carries a creator (otherwise a static create); monitorCreate sets
// xMonitorCreateFlag; created: whether a third instance is expected.
struct LimitCase {
    const char* name;
    bool byInstance;
    bool monitorCreate;
    bool created;
};

class InstanceLimit : public SignalKernelTest, public ::testing::WithParamInterface<LimitCase> {};

// Ping allows two instances per block instance.
TEST_P(InstanceLimit, IsAppliedUnlessTheMonitorCreates)
{
    const LimitCase& c = GetParam();
    // Two instances in block instance 1 reach the limit; the one in block instance 2 does not
    // count toward it.
    SignalSystem::InState(&sys->ping, 1);
    SignalSystem::InState(&sys->ping, 1);
    SignalSystem::InState(&sys->ping, 1, 2);
    xProcessInstance* creator = SignalSystem::InState(&sys->pong, 1);
    // Offspring starts non-null so that a refused create visibly clears it.
    creator->Offspring = creator->Self;
    xKernel.xMonitorCreateFlag = c.monitorCreate ? 1 : 0;
    // Clears the setup's calls so only the create's trace and log calls remain.
    CallLog().clear();
    xSignalRecord* startup = sys->Startup(c.byInstance ? creator : nullptr);
    CreateProcessInstance(startup, &sys->ping, 1);
    EXPECT_EQ(CountInstancesInBlock(&sys->ping, 1), c.created ? 3 : 2);
    // A refused create puts the start-up record back on the start-up free list.
    EXPECT_EQ(IsInPool(sys->startupFree, startup), !c.created);
    const std::string text = Console();
    if (c.created) {
        EXPECT_EQ(text, "");
    } else if (c.byInstance) {
        EXPECT_EQ(CallLog(), (Log{"TraceCreateFailed Ping", "MscLogCreateFailed Ping"}));
        EXPECT_TRUE(IsNullPId(creator->Offspring));
        EXPECT_EQ(text, "");
    } else {
        EXPECT_EQ(text,
                  "\n*************************** ERROR **************************"
                  "\nError in SDL Create: Process Ping\n"
                  "More static instances then maximum number of instances.\n");
        EXPECT_EQ(xKernel.xErrorFlag, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, InstanceLimit,
                         ::testing::Values(LimitCase{"ByAnInstance", true, false, false},
                                           LimitCase{"Static", false, false, false},
                                           LimitCase{"ByTheMonitor", true, true, true}),
                         [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

TEST_F(SignalKernelTest, StopDiscardsSignalsAndTimersAndRetiresTheIdentity)
{
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 2);
    xProcessInstance* other = SignalSystem::InState(&sys->ping, 1);
    AppendToInputPort(ping, sys->Signal(&sys->sigA, ping, other));
    AppendToInputPort(ping, sys->Signal(&sys->sigPrio, ping, other));
    SetTimer(MakeTime(4, 0), &SignalSystem::Data(ping)->tickWord, &sys->tick, ping);
    SetTimer(MakeTime(4, 0), &SignalSystem::Data(other)->tickWord, &sys->tick, other);
    SetTimerWithParameters(MakeTime(2, 0), sys->ParamTimer(ping, 1), &SignalSystem::Data(ping)->ptickList);
    const xPId old = ping->Self;
    CallLog().clear();
    StopProcessInstance(ping);
    // Port signals are discarded in queue order, and the timer with parameters is reset before the
    // plain one.
    EXPECT_EQ(CallLog(), (Log{"TraceStop", "MscLogDiscardedSignal sigA", "MscLogDiscardedSignal sigPrio",
                              "MscLogResetTimer ptick", "MscLogResetTimer tick", "MscLogStop"}));
    EXPECT_FALSE(IsPIdAlive(old));
    EXPECT_EQ(InputPortLength(ping), 0);
    // Only the other instance's timer is left, alone in the queue.
    EXPECT_EQ(FirstTimer()->signal.receiver.local, other->Self.local);
    EXPECT_EQ(FirstTimer()->signal.next, &Scheduler().timerQueue->signal);
    // The stopped timer's parameters were freed exactly once.
    EXPECT_EQ(gFreedTimerParameters, 1);
    // The next create of the same process takes the record again, under a new identity.
    xProcessInstance* again = SignalSystem::InState(&sys->ping, 1);
    EXPECT_EQ(again, ping);
    EXPECT_FALSE(IsPIdEqual(again->Self, old));
}

// A running instance stops inside its transition: the signal it consumes goes back to its pool.
TEST_F(SignalKernelTest, StopOfTheRunningInstanceReturnsItsSignal)
{
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
    // Static, so the captureless lambda below can write to it.
    static xSignalRecord* consumed = nullptr;
    // The transition function is replaced by one that records the consumed signal and stops the
    // instance.
    sys->ping.PAD = [](xProcessInstance* instance) {
        consumed = instance->signalToConsume;
        StopProcessInstance(instance);
        return 0;
    };
    OutputSignal(sys->Signal(&sys->sigA, ping, ping), nullptr);
    EXPECT_EQ(RunMainLoopPass(), xPassResult::TransitionRun);
    EXPECT_TRUE(IsInPool(xKernel.xSignalPool, consumed));
    EXPECT_TRUE(ReadyQueue().empty());
    EXPECT_EQ(*sys->ping.activeInstances, nullptr);
}

TEST_F(SignalKernelTest, ServiceStopKeepsTheOtherService)
{
    // The new process has two services: reader first, then writer.
    xProcessInstance* svc = sys->NewSvc();
    xServiceInstance* reader = svc->Services;
    // The timer word lives in the reader's own data.
    SetTimer(MakeTime(3, 0), &reinterpret_cast<xWorkerData*>(reader)->svcTickWord, &sys->svcTick, svc);
    svc->ActiveSrv = reader;
    StopProcessInstance(svc);
    // The process survives while one service remains, and the stopped reader's timer is reset, so
    // the queue empties.
    EXPECT_TRUE(IsPIdAlive(svc->Self));
    ASSERT_NE(svc->Services, nullptr);
    EXPECT_EQ(svc->Services->serviceNode, &sys->writer);
    EXPECT_EQ(svc->ActiveSrv, svc->Services);
    EXPECT_EQ(FirstTimer(), nullptr);
    // The last service stops the process.
    const xPId old = svc->Self;
    StopProcessInstance(svc);
    EXPECT_FALSE(IsPIdAlive(old));
    EXPECT_EQ(*sys->svc.activeInstances, nullptr);
}

// A service that stops in its start transition hands the start-up signal to the next service still starting.
TEST_F(SignalKernelTest, ServiceStopDuringStartUpStartsTheNextService)
{
    xProcessInstance* svc = SignalSystem::InState(&sys->svc, 0);
    AllocateServiceInstance(&sys->writer, svc);
    AllocateServiceInstance(&sys->reader, svc);
    // The service allocated last is the active one.
    ASSERT_EQ(svc->ActiveSrv->serviceNode, &sys->reader);
    xSignalRecord* startup = sys->Startup(nullptr);
    svc->signalToConsume = startup;
    InsertInReadyQueue(svc, 0);
    StopProcessInstance(svc);
    EXPECT_TRUE(IsPIdAlive(svc->Self));
    ASSERT_NE(svc->Services, nullptr);
    EXPECT_EQ(svc->Services->next, nullptr);
    EXPECT_EQ(svc->ActiveSrv, svc->Services);
    EXPECT_EQ(svc->ActiveSrv->serviceNode, &sys->writer);
    EXPECT_EQ(svc->signalToConsume, startup);
    // The port still holds the start-up signal, listed by its name "-".
    EXPECT_EQ(PortNames(svc), std::vector<std::string>{"-"});
    EXPECT_EQ(ReadyQueue(), std::vector<xProcessInstance*>{svc});
}

// The service left behind still waits for its remote procedure's reply in the state it called from.
TEST_F(SignalKernelTest, ServiceStopLeavesTheOtherWaitingForItsReply)
{
    xProcessInstance* svc = sys->NewSvc();
    xServiceInstance* reader = svc->Services;
    xServiceInstance* writer = reader->next;
    // The writer is made to wait for the reply sigB before the reader stops.
    writer->pREPLY_Waited_For = &sys->sigB;
    svc->ActiveSrv = reader;
    StopProcessInstance(svc);
    ASSERT_EQ(svc->Services, writer);
    EXPECT_EQ(svc->ActiveSrv, writer);
    EXPECT_EQ(writer->state, 1);
    EXPECT_EQ(writer->pREPLY_Waited_For, &sys->sigB);
}

}  // namespace
}  // namespace kernel_test
