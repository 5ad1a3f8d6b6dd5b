// Instance identities and reuse, signal pools, and procedure frames.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "kernel_fixture.h"
#include "runtime/host/host.h"
#include "runtime/kernel/instances.h"

namespace {

using kernel_test::KernelTest;
using kernel_test::TestSystem;

// A released record keeps its memory and is handed out again: the second allocation gets the same
// record with instance number 2 and an identity that differs from the first, while the first
// identity stays dead. Reuse also resets the record's trace level to -1, its state to 0 and its
// input port to empty, and puts it back on the active list.
TEST_F(KernelTest, ReusedInstanceGetsNextNumberAndFreshIdentity)
{
    TestSystem sys;
    const xPId first = AllocateProcessInstance(&sys.process, xNullPId);
    xProcessInstance* record = first.local->instance;
    EXPECT_EQ(first.local->instanceNumber, 1);
    EXPECT_TRUE(IsPIdEqual(record->Self, first));

    // Releasing the only instance leaves the process's active list empty, as the check on
    // sys.active below shows.
    ReleaseProcessInstance(first);
    EXPECT_FALSE(IsPIdEqual(record->Self, first));
    EXPECT_FALSE(IsPIdAlive(first));
    EXPECT_EQ(first.local->instance, record);  // the old identity still leads to the record safely
    EXPECT_EQ(sys.active, nullptr);

    // The dead first identity is passed as parent on purpose: the Parent check below shows it is
    // stored as given, even though it names no live instance.
    const xPId second = AllocateProcessInstance(&sys.process, first);
    EXPECT_EQ(second.local->instance, record);
    EXPECT_EQ(second.local->instanceNumber, 2);
    EXPECT_FALSE(IsPIdEqual(second, first));
    EXPECT_FALSE(IsPIdEqual(record->Self, first));
    EXPECT_TRUE(IsPIdAlive(second));
    EXPECT_TRUE(IsPIdEqual(record->Parent, first));
    EXPECT_EQ(record->traceLevel, -1);
    EXPECT_EQ(record->state, 0);
    EXPECT_TRUE(IsSignalListEmpty(InputPortOf(record)));
    EXPECT_EQ(sys.active, record);
}

// Offspring of the parent records the child's identity. New instances go to the head of the active
// list, so the child comes first and the parent second. Releasing the parent unlinks it and leaves
// the child as the only entry.
TEST_F(KernelTest, ParentRecordsItsOffspringAndActiveListIsNewestFirst)
{
    TestSystem sys;
    const xPId parent = AllocateProcessInstance(&sys.process, xNullPId);
    const xPId child = AllocateProcessInstance(&sys.process, parent);
    EXPECT_TRUE(IsPIdEqual(parent.local->instance->Offspring, child));
    EXPECT_EQ(sys.active, child.local->instance);
    EXPECT_EQ(sys.active->nextInstance, parent.local->instance);
    ReleaseProcessInstance(parent);
    EXPECT_EQ(sys.active, child.local->instance);
    EXPECT_EQ(sys.active->nextInstance, nullptr);
}

// A live identity has a positive serial that LocalPIdFromSerial maps back to it, and the null
// identity has serial 0. On release, the record takes a new identity with a new serial while it
// waits on the free list. Neither serial resolves until the record is allocated again, and then
// only the waiting one does.
TEST_F(KernelTest, SerialsMapOnlyToLiveIdentities)
{
    TestSystem sys;
    const xPId pid = AllocateProcessInstance(&sys.process, xNullPId);
    const std::int32_t serial = PIdSerial(pid);
    EXPECT_GT(serial, 0);
    EXPECT_EQ(LocalPIdFromSerial(serial), pid.local);
    EXPECT_EQ(PIdSerial(xNullPId), 0);

    ReleaseProcessInstance(pid);
    xProcessInstance* record = pid.local->instance;
    // The identity the free record carries, which the next allocation will hand out unchanged.
    const std::int32_t idle = PIdSerial(record->Self);
    EXPECT_NE(idle, serial);
    // neither the stopped identity nor the one waiting on the free list names an instance
    EXPECT_EQ(LocalPIdFromSerial(serial), nullptr);
    EXPECT_EQ(LocalPIdFromSerial(idle), nullptr);

    const xPId again = AllocateProcessInstance(&sys.process, xNullPId);
    EXPECT_EQ(PIdSerial(again), idle);
    EXPECT_EQ(LocalPIdFromSerial(idle), again.local);
    // The null serial, a negative one and one far past any issued serial all resolve to nothing.
    for (std::int32_t unknown : {0, -1, 1 << 30})
        EXPECT_EQ(LocalPIdFromSerial(unknown), nullptr) << unknown;
}

// Which free list takes a record depends on its kind and on whether it has parameters.
TEST_F(KernelTest, PoolChoicePerRecordKind)
{
    // The list that each case's definition node names as its own; records that no kernel pool
    // takes should land here.
    xSignalRecord* ownList = nullptr;
    // Sizes above the base record size mean the record carries parameters.
    const std::int32_t withParameters = xSignalRecordSize + 16;
    const std::int32_t timerWithParameters = xTimerRecordSize + 8;
    // Signal and RPC records of base size go to the shared signal pool, and base-size timers go to
    // the timer pool. Records with parameters, and start-up signals even at base size, go to the
    // node's own list.
    struct Case {
        xSymbolKind kind;
        std::int32_t size;
        xSignalRecord** expectedPool;
    } cases[] = {
        {xSignalEC, xSignalRecordSize, &xKernel.xSignalPool},
        {xRPCSignalEC, xSignalRecordSize, &xKernel.xSignalPool},
        {xTimerEC, xTimerRecordSize, &xKernel.xTimerPool},
        {xSignalEC, withParameters, &ownList},
        {xTimerEC, timerWithParameters, &ownList},
        {xStartupSignalEC, xSignalRecordSize, &ownList},
    };
    for (const Case& c : cases) {
        xSignalDefNode node{{c.kind, nullptr, nullptr, nullptr, "x"}, c.size, &ownList, nullptr, nullptr, "", 0};
        xSignalRecord* signal = AllocateSignal(&node, xNullPId, xNullPId);
        xSignalRecord* const record = signal;
        // Returning clears the caller's pointer and pushes the record on the chosen list's head.
        ReturnSignalToPool(&signal);
        EXPECT_EQ(signal, nullptr);
        EXPECT_EQ(*c.expectedPool, record) << c.kind << " size " << c.size;
        // The next allocation for the same node pops that record back, leaving the list empty. The
        // assert below stops the loop before a later case could find a leftover record.
        xSignalRecord* again = AllocateSignal(&node, xNullPId, xNullPId);
        EXPECT_EQ(again, record);
        FreeAndClear(again);
        ASSERT_EQ(*c.expectedPool, nullptr);
    }
}

// A timer record is filled in, pooled and allocated again. It comes back at the same address with
// only receiver, sender and node set, and every other field is zero, including the timer's expiry.
TEST_F(KernelTest, ReusedSignalIsZeroedExceptReceiverSenderAndNode)
{
    TestSystem sys;
    const xPId a = AllocateProcessInstance(&sys.process, xNullPId);
    const xPId b = AllocateProcessInstance(&sys.process, xNullPId);
    xSignalRecord* signal = AllocateSignal(&sys.timer, a, a);
    xTimerRecord* timer = AsTimer(signal);
    timer->expiry = MakeTime(5, 0);
    signal->priority = 3;
    signal->mscEvent = 9;
    // Any non-null address will do here; the check only needs the channel field to be cleared on
    // reuse.
    signal->channel = reinterpret_cast<xChannelNode*>(&sys.process);
    ReturnSignalToPool(&signal);

    signal = AllocateSignal(&sys.timer, b, a);
    ASSERT_EQ(AsTimer(signal), timer);
    EXPECT_TRUE(IsPIdEqual(signal->receiver, b));
    EXPECT_TRUE(IsPIdEqual(signal->sender, a));
    EXPECT_EQ(signal->signalNode, &sys.timer);
    EXPECT_EQ(signal->priority, 0);
    EXPECT_EQ(signal->mscEvent, 0);
    EXPECT_EQ(signal->channel, nullptr);
    EXPECT_EQ(signal->next, nullptr);
    EXPECT_TRUE(IsTimeEqual(timer->expiry, MakeTime(0, 0)));
    FreeSignal(&signal);
}

// Counts calls to the parameter-freeing function of the node in the next test.
int parametersFreed = 0;

TEST_F(KernelTest, FreeSignalFreesParametersAndIgnoresNull)
{
    xSignalRecord* ownList = nullptr;
    xSignalDefNode node{{xSignalEC, nullptr, nullptr, nullptr, "p"},
                        xSignalRecordSize + 8,
                        &ownList,
                        nullptr,
                        [](xSignalRecord*) { ++parametersFreed; },
                        "",
                        0};
    // Both calls take a null record and return without touching anything.
    xSignalRecord* none = nullptr;
    FreeSignal(&none);
    ReturnSignalToPool(&none);
    xSignalRecord* signal = AllocateSignal(&node, xNullPId, xNullPId);
    // Reset after allocating, so that only the free below can count.
    parametersFreed = 0;
    // Freeing calls the node's parameter function once and clears the pointer. The record still
    // goes onto the node's own list, which is why that list is non-empty and is freed at the end.
    FreeSignal(&signal);
    EXPECT_EQ(parametersFreed, 1);
    EXPECT_EQ(signal, nullptr);
    EXPECT_NE(ownList, nullptr);
    FreeAndClear(ownList);
}

// A reply kept by an instance, a service or a frame (a state file can give one to any of them) goes back to its
// pool with the record that keeps it: the record is cleared when it is used again.
TEST_F(KernelTest, AKeptReplyGoesWithTheRecordThatKeepsIt)
{
    // For each keeper, a reply record is stored in its pREPLY_Signal and the keeper is then
    // released. The reply must show up at the head of the reply node's list.
    TestSystem sys;
    xSignalRecord* replies = nullptr;
    // With parameters, the record returns to the node's own list, where the test finds it.
    xSignalDefNode reply{
        {xSignalEC, nullptr, nullptr, nullptr, "pREPLY_q"}, xSignalRecordSize + 8, &replies, nullptr, nullptr, "", 0};
    // Services and frames get local free lists of their own, which are freed once all cases are
    // done.
    xServiceInstance* freeServices = nullptr;
    xServiceNode service{};
    service.head = xSymbolNode{xServiceEC, nullptr, nullptr, &sys.process.head, "S"};
    service.instanceSize = xServiceInstanceSize;
    service.freeServices = &freeServices;
    xProcedureInstance* freeFrames = nullptr;
    xProcedureNode procedure{};
    procedure.head = xSymbolNode{xProcedureEC, nullptr, nullptr, &sys.process.head, "Q"};
    procedure.instanceSize = xProcedureInstanceSize;
    procedure.freeFrames = &freeFrames;
    struct Case {
        const char* keeper;
        std::function<void(xProcessInstance*, xSignalRecord*)> keepAndRelease;
    };
    const Case cases[] = {
        {"process instance",
         [](xProcessInstance* instance, xSignalRecord* kept) {
             instance->pREPLY_Signal = kept;
             ReleaseProcessInstance(instance->Self);
         }},
        {"service instance",
         [&service](xProcessInstance* instance, xSignalRecord* kept) {
             xServiceInstance* running = AllocateServiceInstance(&service, instance);
             running->pREPLY_Signal = kept;
             ReleaseServiceInstance(&running);
             // The test clears ActiveSrv itself, so the instance is left pointing at no pooled
             // service.
             instance->ActiveSrv = nullptr;
         }},
        {"procedure frame",
         [&procedure](xProcessInstance* instance, xSignalRecord* kept) {
             // CallProcedure returns the frame it activates, so the reply is put on that frame.
             // Returning then releases the frame together with its reply.
             CallProcedure(AllocateProcedureInstance(&procedure), instance, -1, 1)->pREPLY_Signal = kept;
             ReturnFromProcedure(instance);
         }},
    };
    for (const Case& c : cases) {
        xSignalRecord* kept = AllocateSignal(&reply, xNullPId, xNullPId);
        c.keepAndRelease(sys.NewWaitingInstance(), kept);
        EXPECT_EQ(replies, kept) << c.keeper;
        // Emptying the list gives the next case a clean check. The kept record, now off the list,
        // is freed directly.
        replies = nullptr;
        FreeAndClear(kept);
    }
    FreeAndClear(freeServices);
    FreeAndClear(freeFrames);
}

// Procedures: levels decide the static father; returns restore the caller and recycle the frame.
TEST_F(KernelTest, NestedCallsAndReturns)
{
    TestSystem sys;
    xProcessInstance* instance = sys.NewWaitingInstance();
    xProcedureInstance* freeFrames = nullptr;
    xProcedureNode procedure{};
    procedure.head = xSymbolNode{xProcedureEC, nullptr, nullptr, &sys.process.head, "Q"};
    procedure.instanceSize = xProcedureInstanceSize;
    procedure.freeFrames = &freeFrames;

    // The first call has no caller frame. Its restart address 11 is stored on the instance.
    xProcedureInstance* outer = CallProcedure(AllocateProcedureInstance(&procedure), instance, -1, 11);
    EXPECT_EQ(instance->activeProcedure, outer);
    EXPECT_EQ(instance->RestartAddress, 11);
    EXPECT_EQ(outer->callerFrame, nullptr);

    struct Case {
        int levels;
        xProcedureInstance* expectedFather;
    } cases[] = {{-1, nullptr}, {0, outer}, {1, nullptr}};
    for (const Case& c : cases) {
        xProcedureInstance* inner = CallProcedure(AllocateProcedureInstance(&procedure), instance, c.levels, 22);
        EXPECT_EQ(inner->StaticFather, c.expectedFather) << c.levels;
        EXPECT_EQ(inner->callerFrame, outer);
        // A nested call stores the new restart address on the caller's frame, not on the instance.
        EXPECT_EQ(outer->RestartAddress, 22);
        // Returning yields the frame that ended, makes the caller active again and pushes the
        // ended frame on the free list. The next iteration's allocation takes that same frame
        // again.
        EXPECT_EQ(ReturnFromProcedure(instance), inner);
        EXPECT_EQ(instance->activeProcedure, outer);
        EXPECT_EQ(freeFrames, inner);
    }
    EXPECT_EQ(ReturnFromProcedure(instance), outer);
    EXPECT_EQ(instance->activeProcedure, nullptr);
    // With no active procedure, returning does nothing and yields null.
    EXPECT_EQ(ReturnFromProcedure(instance), nullptr);
    // Free frames are chained through callerFrame, so that link is walked to free them.
    while (freeFrames != nullptr) {
        xProcedureInstance* frame = freeFrames;
        freeFrames = frame->callerFrame;
        FreeAndClear(frame);
    }
}

}  // namespace
