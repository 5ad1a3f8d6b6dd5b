// Continuous signals of an instance with services: the lowest priority value wins, the first service among
// equal values.
#include <gtest/gtest.h>

#include "kernel_fixture_system.h"

#include "support/case_print.h"

namespace kernel_test {
namespace {

using case_print::PrintTo;

// What each service's state answers: its priority value and its restart address (0: not enabled).
struct ServiceAnswer {
    std::int32_t priority;
    std::int32_t restart;
};
// The continuous-signal callbacks are plain functions stored as pointers, so they read their
// answers from these globals, which each case sets before NextState runs.
ServiceAnswer gReaderAnswer;
ServiceAnswer gWriterAnswer;
SignalSystem* gSystem = nullptr;

// Reports the answer the case gave for Reader, and Reader's own node as the unit the signal
// belongs to.
void ReaderContinuous(xProcessInstance*, std::int32_t* priority, xSymbolNode** unit, std::int32_t* restart)
{
    *priority = gReaderAnswer.priority;
    *unit = &gSystem->reader.head;
    *restart = gReaderAnswer.restart;
}
// Reports the answer the case gave for Writer, and Writer's own node as the unit.
void WriterContinuous(xProcessInstance*, std::int32_t* priority, xSymbolNode** unit, std::int32_t* restart)
{
    *priority = gWriterAnswer.priority;
    *unit = &gSystem->writer.head;
    *restart = gWriterAnswer.restart;
}

// One case: the answers of the two services, and the priority and restart address the winner's
// continuous signal must carry.
struct ServiceContinuousCase {
    const char* name;
    ServiceAnswer reader;
    ServiceAnswer writer;
    // The service that wins, or null when neither is enabled.
    const char* winner;
    std::int32_t priority;
    std::int32_t restart;
};

class ServiceContinuousSignal : public SignalKernelTest, public ::testing::WithParamInterface<ServiceContinuousCase> {};

TEST_P(ServiceContinuousSignal, LowestPriorityValueWinsAndTheFirstServiceAmongEquals)
{
    const ServiceContinuousCase& c = GetParam();
    // The callbacks run inside NextState, so the system and both answers must be in place before
    // it is called.
    gSystem = sys;
    gReaderAnswer = c.reader;
    gWriterAnswer = c.writer;
    sys->readerIdle.continuousSignals = &ReaderContinuous;
    sys->writerIdle.continuousSignals = &WriterContinuous;
    // The equal-priority case needs Reader to be asked first, which the assertion below checks
    // before anything depends on it.
    xProcessInstance* svc = sys->NewSvc();
    // The services in the order NextState asks them.
    const std::string first = svc->Services->serviceNode->head.name;
    ASSERT_EQ(first, "Reader");

    NextState(svc, 1);

    // Both restart addresses are 0 here, so no service is enabled and nothing may be scheduled.
    if (c.winner == nullptr) {
        EXPECT_TRUE(ReadyQueue().empty());
        return;
    }
    // A winner readies the instance with the continuous-signal node as its signal to consume,
    // carrying the winner's priority, and makes the winner the active service with its restart
    // address.
    EXPECT_EQ(ReadyQueue(), std::vector<xProcessInstance*>{svc});
    ASSERT_NE(svc->signalToConsume, nullptr);
    EXPECT_EQ(svc->signalToConsume->signalNode, &xContSignalNode);
    EXPECT_EQ(svc->signalToConsume->priority, c.priority);
    EXPECT_EQ(std::string(svc->ActiveSrv->serviceNode->head.name), c.winner);
    EXPECT_EQ(svc->ActiveSrv->RestartAddress, c.restart);
}

// For example, {5,71} against {3,72}: 3 is the lower value, so Writer wins with priority 3 and
// restart 72. In OnlySecondEnabled, Reader's value 1 would be lower, but its restart of 0 leaves
// it out.
INSTANTIATE_TEST_SUITE_P(
    Cases, ServiceContinuousSignal,
    ::testing::Values(ServiceContinuousCase{"EqualPrioritiesFirstServiceWins", {5, 71}, {5, 72}, "Reader", 5, 71},
                      ServiceContinuousCase{"LowerValueOfSecondWins", {5, 71}, {3, 72}, "Writer", 3, 72},
                      ServiceContinuousCase{"LowerValueOfFirstWins", {2, 71}, {3, 72}, "Reader", 2, 71},
                      ServiceContinuousCase{"OnlySecondEnabled", {1, 0}, {9, 72}, "Writer", 9, 72},
                      ServiceContinuousCase{"NoneEnabled", {1, 0}, {1, 0}, nullptr, 0, 0}),
    [](const ::testing::TestParamInfo<ServiceContinuousCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace kernel_test
