// Signal and timer records taken again from a pool: zero-filled at every record length, apart from receiver,
// sender and node, whether the length is cleared by plain stores or through a call.
#include <gtest/gtest.h>

#include <ostream>

#include <cstddef>
#include <cstring>
#include <vector>

#include "kernel_fixture.h"
#include "runtime/host/host.h"
#include "runtime/kernel/signal_pools.h"

#include "support/case_name.h"
#include "support/case_print.h"

namespace kernel_test {
namespace {

using case_print::PrintTo;

struct ReuseCase {
    const char* name;
    xSymbolKind kind;
    std::int32_t size;
};

class ReusedRecord : public KernelTest, public ::testing::WithParamInterface<ReuseCase> {};

// The bytes from receiver to signalNode are the ones AllocateSignal sets (the padding inside a PId is
// whatever the copy left there); every other byte of the record must be zero.
std::vector<std::size_t> NonZeroBytesOutsideTheAddress(const xSignalRecord* signal, std::int32_t size)
{
    const std::size_t from = offsetof(xSignalRecord, receiver);
    const std::size_t to = offsetof(xSignalRecord, signalNode) + sizeof signal->signalNode;
    const auto* bytes = reinterpret_cast<const unsigned char*>(signal);
    std::vector<std::size_t> nonZero;
    for (std::size_t i = 0; i < static_cast<std::size_t>(size); ++i)
        if ((i < from || i >= to) && bytes[i] != 0) nonZero.push_back(i);
    return nonZero;
}

TEST_P(ReusedRecord, IsZeroFilledApartFromReceiverSenderAndNode)
{
    const ReuseCase& c = GetParam();
    xSignalRecord* ownList = nullptr;
    xSignalDefNode node{{c.kind, nullptr, nullptr, nullptr, c.name}, c.size, &ownList, nullptr, nullptr, "", 0};
    const xPId first{7, nullptr};
    const xPId second{8, nullptr};
    xSignalRecord* signal = AllocateSignal(&node, first, first);
    xSignalRecord* const record = signal;
    // Every byte used, as a record is after a run; only the node stays, for the return to its pool.
    std::memset(signal, 0xA5, static_cast<std::size_t>(c.size));
    signal->signalNode = &node;
    ReturnSignalToPool(&signal);

    signal = AllocateSignal(&node, second, first);
    ASSERT_EQ(signal, record) << c.name;
    EXPECT_EQ(NonZeroBytesOutsideTheAddress(signal, c.size), std::vector<std::size_t>{}) << c.name;
    EXPECT_TRUE(IsPIdEqual(signal->receiver, second));
    EXPECT_TRUE(IsPIdEqual(signal->sender, first));
    EXPECT_EQ(signal->signalNode, &node);
    FreeAndClear(signal);
    EXPECT_EQ(ownList, nullptr);
}

INSTANTIATE_TEST_SUITE_P(EveryLength, ReusedRecord,
                         ::testing::Values(ReuseCase{"plain signal (shared pool)", xSignalEC, xSignalRecordSize},
                                           ReuseCase{"one parameter word", xSignalEC, xSignalRecordSize + 8},
                                           ReuseCase{"two parameter words", xSignalEC, xSignalRecordSize + 16},
                                           ReuseCase{"three parameter words", xSignalEC, xSignalRecordSize + 24},
                                           ReuseCase{"four parameter words", xSignalEC, xSignalRecordSize + 32},
                                           ReuseCase{"parameters not a whole word", xSignalEC, xSignalRecordSize + 4},
                                           ReuseCase{"plain timer (shared pool)", xTimerEC, xTimerRecordSize},
                                           ReuseCase{"timer with a parameter", xTimerEC, xTimerRecordSize + 8},
                                           ReuseCase{"start-up signal", xStartupSignalEC, xSignalRecordSize}),
                         ByName());

// The generated code allocates its own signals with their record types known when compiled: it must take the
// very record that AllocateSignal would take, from the same pool, and leave it as AllocateSignal leaves it.
struct ThreeWords {
    xSignalRecord header;
    std::int32_t id;
    std::int32_t number;
    xPId writer;
};
struct OneNumber {
    xSignalRecord header;
    std::int32_t number;
};

class TypedAllocation : public KernelTest {
protected:
    // A record of a node of nodeSize, used and given back, is taken again through AllocateSignalOfType<Record>.
    template <typename Record>
    void ExpectTheRecordOfTheGeneralWay(const char* name, xSymbolKind kind, std::int32_t nodeSize)
    {
        xSignalRecord* ownList = nullptr;
        xSignalDefNode node{{kind, nullptr, nullptr, nullptr, name}, nodeSize, &ownList, nullptr, nullptr, "", 0};
        const xPId first{7, nullptr};
        const xPId second{8, nullptr};
        xSignalRecord* signal = AllocateSignal(&node, first, first);
        xSignalRecord* const record = signal;
        std::memset(signal, 0xA5, static_cast<std::size_t>(nodeSize));
        signal->signalNode = &node;
        ReturnSignalToPool(&signal);
        xSignalRecord** const pool = SignalPoolOf(&node);
        xSignalRecord* const below = record->next;

        signal = reinterpret_cast<xSignalRecord*>(AllocateSignalOfType<Record>(&node, second, first));
        ASSERT_EQ(signal, record) << name;
        EXPECT_EQ(*pool, below) << name;
        EXPECT_EQ(NonZeroBytesOutsideTheAddress(signal, nodeSize), std::vector<std::size_t>{}) << name;
        EXPECT_TRUE(IsPIdEqual(signal->receiver, second)) << name;
        EXPECT_TRUE(IsPIdEqual(signal->sender, first)) << name;
        EXPECT_EQ(signal->signalNode, &node) << name;
        FreeAndClear(signal);

        // With the pool empty a new record is made, zero-filled as well.
        signal = reinterpret_cast<xSignalRecord*>(AllocateSignalOfType<Record>(&node, second, first));
        EXPECT_EQ(NonZeroBytesOutsideTheAddress(signal, nodeSize), std::vector<std::size_t>{}) << name;
        EXPECT_EQ(signal->signalNode, &node) << name;
        FreeAndClear(signal);
    }
};

TEST_F(TypedAllocation, TakesTheRecordOfTheGeneralWayFromTheSamePool)
{
    ExpectTheRecordOfTheGeneralWay<xSignalRecord>("plain signal (shared pool)", xSignalEC, xSignalRecordSize);
    ExpectTheRecordOfTheGeneralWay<xSignalRecord>("start-up signal (own list)", xStartupSignalEC, xSignalRecordSize);
    ExpectTheRecordOfTheGeneralWay<xTimerRecord>("plain timer (shared pool)", xTimerEC, xTimerRecordSize);
    ExpectTheRecordOfTheGeneralWay<ThreeWords>("three parameter words", xSignalEC, sizeof(ThreeWords));
    ExpectTheRecordOfTheGeneralWay<OneNumber>("one parameter, padded", xSignalEC, sizeof(OneNumber));
    // A node whose records are longer than the type: the general way, the whole record cleared.
    ExpectTheRecordOfTheGeneralWay<xSignalRecord>("node longer than the type", xSignalEC, sizeof(ThreeWords));
}

}  // namespace
}  // namespace kernel_test
