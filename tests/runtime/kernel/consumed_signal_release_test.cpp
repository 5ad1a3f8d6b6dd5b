// The record a nextstate gives back: to the pool or free list of its node, a signal without freeing its
// parameters (the input transition took them over), a timer with them.
#include <gtest/gtest.h>

#include <ostream>

#include "kernel_fixture_system.h"
#include "runtime/host/host.h"

#include "support/case_name.h"
#include "support/case_print.h"

namespace kernel_test {
namespace {

using case_print::PrintTo;

struct ReleaseCase {
    const char* name;
    xSignalDefNode SignalSystem::*node;
    xSignalRecord* xKernelGlobals::*sharedPool;  // null: the node's own free list
    int freedParameters;
};

class ConsumedSignalRelease : public SignalKernelTest, public ::testing::WithParamInterface<ReleaseCase> {};

TEST_P(ConsumedSignalRelease, GoesBackToItsPool)
{
    const ReleaseCase& c = GetParam();
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
    xSignalDefNode* node = &(sys->*c.node);
    xSignalRecord* consumed = sys->Signal(node, ping, ping);
    // As the main loop leaves it: chosen, and taken out of the port for the transition.
    ping->signalToConsume = consumed;
    gFreedTimerParameters = 0;

    NextState(ping, 2);

    xSignalRecord* pool = c.sharedPool != nullptr ? xKernel.*c.sharedPool : *node->freeSignals;
    EXPECT_TRUE(IsInPool(pool, consumed));
    EXPECT_EQ(gFreedTimerParameters, c.freedParameters);
    EXPECT_EQ(ping->signalToConsume, nullptr);
    EXPECT_EQ(ping->state, 2);
}

INSTANTIATE_TEST_SUITE_P(
    Records, ConsumedSignalRelease,
    ::testing::Values(ReleaseCase{"plain signal", &SignalSystem::sigA, &xKernelGlobals::xSignalPool, 0},
                      ReleaseCase{"start-up signal", &SignalSystem::startup, nullptr, 0},
                      ReleaseCase{"plain timer", &SignalSystem::tick, &xKernelGlobals::xTimerPool, 0},
                      ReleaseCase{"timer with a parameter", &SignalSystem::ptick, nullptr, 1}),
    ByName());

using ConsumedSignalWithParameters = SignalKernelTest;

// The parameters now belong to the transition's variables: freeing them would free what those hold.
TEST_F(ConsumedSignalWithParameters, KeepsThemWhenGivenBack)
{
    xSignalRecord* freeList = nullptr;
    xSignalDefNode node = SignalSystem::MakeSignal(xSignalEC, "sigP", xSignalRecordSize + 8, &freeList);
    node.freeParameters = [](xSignalRecord*) { ++gFreedTimerParameters; };
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
    xSignalRecord* consumed = sys->Signal(&node, ping, ping);
    ping->signalToConsume = consumed;
    gFreedTimerParameters = 0;

    NextState(ping, 2);

    EXPECT_EQ(freeList, consumed);
    EXPECT_EQ(gFreedTimerParameters, 0);
    freeList = nullptr;
    FreeAndClear(consumed);
}

using UnconsumedSignal = SignalKernelTest;

// A record still in the port was never consumed: the nextstate leaves it there to be judged again.
TEST_F(UnconsumedSignal, StaysInThePort)
{
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
    xSignalRecord* waiting = sys->Signal(&sys->sigB, ping, ping);
    AppendToInputPort(ping, waiting);
    ping->signalToConsume = waiting;

    NextState(ping, 2);

    EXPECT_EQ(PortNames(ping), std::vector<std::string>{"sigB"});
    EXPECT_EQ(ping->signalToConsume, waiting);
    EXPECT_FALSE(IsInPool(xKernel.xSignalPool, waiting));
}

}  // namespace
}  // namespace kernel_test
