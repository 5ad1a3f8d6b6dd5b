// SDL nextstate: consume, save and discard in one port, priority inputs, continuous signals, enabling
// conditions, services, the decision error state and the RPC wait.
#include <gtest/gtest.h>

#include "kernel_fixture_system.h"

#include "support/case_print.h"

namespace kernel_test {
namespace {

using case_print::PrintTo;

using Log = std::vector<std::string>;

TEST_F(SignalKernelTest, NextstateDiscardsSavesAndAcceptsInOnePort)
{
    // In Busy (state 2) the port holds sigPrio, sigB, sigA and sigB, in that order.
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 2);
    for (xSignalDefNode* node : {&sys->sigPrio, &sys->sigB, &sys->sigA, &sys->sigB})
        AppendToInputPort(ping, sys->Signal(node, ping, ping));
    // Idle: sigPrio is a priority input; without it, sigB is saved and sigA taken.
    InputPortOf(ping)->next->signalNode = &sys->sigOut;
    // The log is cleared here, so it holds only what the nextstate calls.
    CallLog().clear();
    NextState(ping, 1);
    // The discarded record leaves the port; the saved sigB and the chosen sigA both stay there, in
    // order.
    EXPECT_EQ(PortNames(ping), (std::vector<std::string>{"sigB", "sigA", "sigB"}));
    EXPECT_EQ(NameOf(ping->signalToConsume), std::string("sigA"));
    EXPECT_EQ(ping->RestartAddress, 10);
    EXPECT_EQ(ReadyQueue(), std::vector<xProcessInstance*>{ping});
    // Only the discarded signal adds hook calls, after the nextstate trace and MSC entry; the
    // saved and chosen signals add none.
    EXPECT_EQ(CallLog(), (Log{"TraceNextstate 1", "MscLogNextState 1", "TraceNullTransition sigOut",
                              "MscLogDiscardedSignal sigOut"}));
    // Three entries, because the chosen sigA stays in the port until its transition starts.
    EXPECT_EQ(InputPortLength(ping), 3);
}

TEST_F(SignalKernelTest, PriorityInputGoesBeforeAnEarlierInput)
{
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 2);
    // SigA arrives before sigPrio, so this shows priority beating arrival order.
    AppendToInputPort(ping, sys->Signal(&sys->sigA, ping, ping));
    AppendToInputPort(ping, sys->Signal(&sys->sigPrio, ping, ping));
    NextState(ping, 1);
    EXPECT_EQ(NameOf(ping->signalToConsume), std::string("sigPrio"));
    // Restart 12 comes from the priority input, not the 10 of sigA's input.
    EXPECT_EQ(ping->RestartAddress, 12);
}

TEST_F(SignalKernelTest, DecisionErrorStateWaitsInNoQueue)
{
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
    // The output finds Idle ping and chooses the first sigA; the second sigA goes straight into
    // the port.
    OutputSignal(sys->Signal(&sys->sigA, ping, ping), nullptr);
    AppendToInputPort(ping, sys->Signal(&sys->sigA, ping, ping));
    RunMainLoopPass();  // consumes the first; the transition ends in Idle and chooses the second
    ASSERT_EQ(ReadyQueue(), std::vector<xProcessInstance*>{ping});
    xSignalRecord* waiting = ping->signalToConsume;
    UnlinkFromList(waiting);  // as the main loop does when the transition starts
    // Entering the decision error state gives the chosen record back to the pool and queues the
    // instance nowhere.
    NextState(ping, xDecisionErrorStateNumber);
    EXPECT_EQ(ping->state, xDecisionErrorStateNumber);
    EXPECT_TRUE(ReadyQueue().empty());
    EXPECT_FALSE(IsOnCheckList(ping));
    EXPECT_EQ(ping->signalToConsume, nullptr);
    EXPECT_TRUE(IsInPool(xKernel.xSignalPool, waiting));
}

struct ContinuousCase {
    const char* name;
    bool enabled;
    bool ready;
};

class ContinuousSignal : public SignalKernelTest, public ::testing::WithParamInterface<ContinuousCase> {};

TEST_P(ContinuousSignal, StartsATransitionOrWaitsOnTheCheckList)
{
    // Pong's state 1 has a continuous signal, and the port is empty, so only this flag decides the
    // outcome.
    gContinuousEnabled = GetParam().enabled;
    xProcessInstance* pong = SignalSystem::InState(&sys->pong, 1);
    xProcessInstance* other = SignalSystem::InState(&sys->ping, 1);
    // Other is put on the check list first, so finding pong right after the list head shows that
    // pong was put in front of it.
    InsertInListAfter(other, Scheduler().checkList);
    NextState(pong, 1);
    EXPECT_EQ(!ReadyQueue().empty(), GetParam().ready);
    if (GetParam().ready) {
        ASSERT_NE(pong->signalToConsume, nullptr);
        EXPECT_EQ(pong->signalToConsume->signalNode, &xContSignalNode);
        // A continuous signal gets a record of xContSignalNode with priority 5 and restart 77.
        EXPECT_EQ(pong->signalToConsume->priority, 5);
        EXPECT_EQ(pong->RestartAddress, 77);
        EXPECT_FALSE(IsOnCheckList(pong));
    } else {
        EXPECT_EQ(Scheduler().checkList->next, pong);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ContinuousSignal,
                         ::testing::Values(ContinuousCase{"Enabled", true, true},
                                           ContinuousCase{"NotEnabled", false, false}),
                         [](const ::testing::TestParamInfo<ContinuousCase>& info) {
                             // The case name becomes the test name, giving Enabled and NotEnabled.
                             return std::string(info.param.name);
                         });

// Pong's sigB waits on an enabling condition: saved until it holds, then taken at the next check.
TEST_F(SignalKernelTest, EnablingConditionIsCheckedAgainAfterATransition)
{
    xProcessInstance* pong = SignalSystem::InState(&sys->pong, 1);
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
    // The condition does not hold yet, so Pong saves sigB.
    EXPECT_EQ(OutputSignal(sys->Signal(&sys->sigB, pong, ping), nullptr), xOutputFate::Saved);
    // Pong's state has conditions, so nextstate puts it on the check list and not in the ready
    // queue.
    NextState(pong, 1);
    ASSERT_TRUE(IsOnCheckList(pong));
    gConditionHolds = true;
    OutputSignal(sys->Signal(&sys->sigA, ping, ping), nullptr);
    // The pass runs Ping's transition and then finds Pong's condition true, so the saved sigB is
    // chosen with restart 21.
    RunMainLoopPass();
    EXPECT_EQ(ReadyQueue(), std::vector<xProcessInstance*>{pong});
    EXPECT_EQ(NameOf(pong->signalToConsume), std::string("sigB"));
    EXPECT_EQ(pong->RestartAddress, 21);
}

// A service whose state has enabling conditions keeps its instance on the check list.
TEST_F(SignalKernelTest, InstanceWithServicesJoinsTheCheckList)
{
    xProcessInstance* svc = sys->NewSvc();
    // A state with enabling conditions puts the svc instance on the check list.
    NextState(svc, 1);
    EXPECT_TRUE(IsOnCheckList(svc));
    AppendToInputPort(svc, sys->Signal(&sys->sigB, svc, svc));
    gConditionHolds = true;
    // Once the condition holds, the recheck moves svc to the ready queue and makes writer, with
    // restart 40, the active service.
    RecheckCheckList(Scheduler().checkList);
    EXPECT_FALSE(IsOnCheckList(svc));
    EXPECT_EQ(ReadyQueue(), std::vector<xProcessInstance*>{svc});
    EXPECT_EQ(svc->ActiveSrv->serviceNode, &sys->writer);
    EXPECT_EQ(svc->ActiveSrv->RestartAddress, 40);
}

TEST_F(SignalKernelTest, SignalGoesToTheServiceThatTakesIt)
{
    xProcessInstance* svc = sys->NewSvc();
    // Services is reader, so this makes writer active; the output must switch back to reader,
    // which takes sigA.
    svc->ActiveSrv = svc->Services->next;
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
    xKernel.xMonitorOutputFlag = 1;
    EXPECT_EQ(OutputSignal(sys->Signal(&sys->sigA, svc, ping), nullptr), xOutputFate::Chosen);
    EXPECT_EQ(svc->ActiveSrv->serviceNode, &sys->reader);
    EXPECT_EQ(svc->ActiveSrv->RestartAddress, 30);
    EXPECT_EQ(OutputSignal(sys->Signal(&sys->sigOut, svc, ping), nullptr), xOutputFate::Saved);
    // The saved sigOut does not move ActiveSrv, which stays on reader.
    EXPECT_EQ(svc->ActiveSrv, svc->Services);
}

// Services start one after the other with the same start-up signal.
TEST_F(SignalKernelTest, ServicesStartInTurn)
{
    xProcessInstance* svc = SignalSystem::InState(&sys->svc, 0);
    // Writer and reader are allocated in that order under one instance in the start state.
    AllocateServiceInstance(&sys->writer, svc);
    AllocateServiceInstance(&sys->reader, svc);
    xSignalRecord* startup = sys->Startup(nullptr);
    svc->signalToConsume = startup;
    InsertInReadyQueue(svc, 0);
    NextState(svc, 1);
    EXPECT_EQ(svc->ActiveSrv->serviceNode, &sys->writer);
    // After a service's start transition, writer becomes active while the same start-up record
    // stays chosen and in the port, and svc stays ready.
    EXPECT_EQ(svc->signalToConsume, startup);
    EXPECT_EQ(PortNames(svc), std::vector<std::string>{"-"});
    EXPECT_EQ(ReadyQueue(), std::vector<xProcessInstance*>{svc});
}

TEST_F(SignalKernelTest, RpcWaitSavesAllButTheReply)
{
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
    // While ping waits for the sigB reply, restart 55 is fixed.
    WaitForReply(ping, 55, &sys->sigB);
    EXPECT_EQ(ping->RestartAddress, 55);
    EXPECT_EQ(OutputSignal(sys->Signal(&sys->sigA, ping, ping), nullptr), xOutputFate::Saved);
    // The reply is chosen without changing restart 55; any other signal is saved.
    EXPECT_EQ(OutputSignal(sys->Signal(&sys->sigB, ping, ping), nullptr), xOutputFate::Chosen);
    EXPECT_EQ(ping->RestartAddress, 55);
}

// A service that calls a remote procedure keeps its state and restarts there; its own inputs are saved meanwhile.
TEST_F(SignalKernelTest, RpcWaitOfAServiceKeepsItsStateAndSavesItsInputs)
{
    xProcessInstance* svc = sys->NewSvc();
    xServiceInstance* reader = svc->Services;
    ASSERT_EQ(reader->serviceNode, &sys->reader);
    svc->ActiveSrv = reader;
    WaitForReply(svc, 66, &sys->sigB);
    // The waiting service keeps state 1 and restart 66 and records sigB as the reply it waits for.
    EXPECT_EQ(reader->state, 1);
    EXPECT_EQ(reader->RestartAddress, 66);
    EXPECT_EQ(reader->pREPLY_Waited_For, &sys->sigB);
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
    xKernel.xMonitorOutputFlag = 1;
    // Reader takes sigA in state 1, yet it is saved during the wait.
    EXPECT_EQ(OutputSignal(sys->Signal(&sys->sigA, svc, ping), nullptr), xOutputFate::Saved);
    EXPECT_EQ(reader->RestartAddress, 66);
    // The reply goes to the service that waits for it, though the other service takes the signal too.
    svc->ActiveSrv = reader->next;
    EXPECT_EQ(OutputSignal(sys->Signal(&sys->sigB, svc, ping), nullptr), xOutputFate::Chosen);
    // The reply makes reader active again, with its restart still 66.
    EXPECT_EQ(svc->ActiveSrv, reader);
    EXPECT_EQ(reader->RestartAddress, 66);
}

}  // namespace
}  // namespace kernel_test
