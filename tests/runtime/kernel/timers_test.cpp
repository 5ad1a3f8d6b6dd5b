// SDL timers: SET and RESET, the timer queue order, expiry into the port and the owner's timer word.
#include <gtest/gtest.h>

#include "kernel_fixture_system.h"

#include "support/case_print.h"

namespace kernel_test {
namespace {

using case_print::PrintTo;

using Log = std::vector<std::string>;

class TimerTest : public SignalKernelTest {
protected:
    void SetUp() override
    {
        SignalKernelTest::SetUp();
        ping = SignalSystem::InState(&sys->ping, 1);
        word = &SignalSystem::Data(ping)->tickWord;
    }
    // Runs the main loop until the timer is in the port.
    void Expire()
    {
        while (FirstTimer() != nullptr)
            RunMainLoopPass();
    }

    xProcessInstance* ping = nullptr;
    xSignalRecord** word = nullptr;
};

TEST_F(TimerTest, SettingAnActiveTimerMovesItsOneRecord)
{
    SetTimer(MakeTime(5, 0), word, &sys->tick, ping);
    xSignalRecord* record = *word;
    SetTimer(MakeTime(3, 0), word, &sys->tick, ping);
    EXPECT_EQ(*word, record);
    ASSERT_EQ(TimerQueue().size(), 1u);
    EXPECT_TRUE(IsTimeEqual(TimerQueue()[0]->expiry, MakeTime(3, 0)));
    EXPECT_EQ(CallLog(), (Log{"TraceSet tick", "MscLogSetTimer tick", "TraceSet tick", "TraceTimerRemoved tick 3",
                              "MscLogResetTimer tick", "MscLogSetTimer tick"}));
}

TEST_F(TimerTest, TimeBeforeNowBecomesNow)
{
    Scheduler().Now = MakeTime(10, 0);
    SetTimer(MakeTime(4, 0), word, &sys->tick, ping);
    EXPECT_TRUE(IsTimeEqual(AsTimer(*word)->expiry, MakeTime(10, 0)));
}

// Equal expiry times keep the order of setting; a time at the maximum still goes before the sentinel.
TEST_F(TimerTest, QueueIsOrderedFirstInFirstOutAmongEqualTimes)
{
    xProcessInstance* other = SignalSystem::InState(&sys->ping, 1);
    xSignalRecord** otherWord = &SignalSystem::Data(other)->tickWord;
    SetTimer(xMaxTime, otherWord, &sys->tick, other);
    SetTimer(MakeTime(2, 0), word, &sys->tick, ping);
    xSignalRecord* late = sys->ParamTimer(ping, 1);
    SetTimerWithParameters(xMaxTime, late, &SignalSystem::Data(ping)->ptickList);
    xSignalRecord* early = sys->ParamTimer(other, 2);
    SetTimerWithParameters(MakeTime(2, 0), early, &SignalSystem::Data(other)->ptickList);
    EXPECT_EQ(TimerQueue(),
              (std::vector<xTimerRecord*>{AsTimer(*word), AsTimer(early), AsTimer(*otherWord), AsTimer(late)}));
    EXPECT_EQ(Scheduler().timerQueue->signal.prev, late);
}

struct ResetCase {
    const char* name;
    int expireFirst;  // 0 queued, 1 expired into the port and chosen, 2 expired behind a chosen signal
};

class ResetOfActiveTimer : public TimerTest, public ::testing::WithParamInterface<ResetCase> {};

TEST_P(ResetOfActiveTimer, LeavesNoTrace)
{
    const int mode = GetParam().expireFirst;
    if (mode == 2) {
        ping->state = 2;  // Busy saves nothing: a chosen signal makes the timer wait behind it
        OutputSignal(sys->Signal(&sys->sigB, ping, ping), nullptr);
    }
    SetTimer(MakeTime(1, 0), word, &sys->tick, ping);
    xSignalRecord* record = *word;
    if (mode > 0) {
        OutputExpiredTimer(FirstTimer());
        ASSERT_EQ(PortNames(ping).back(), "tick");
    }
    CallLog().clear();
    ResetTimer(word, &sys->tick);
    EXPECT_EQ(*word, nullptr);
    EXPECT_TRUE(IsInPool(xKernel.xTimerPool, record));
    EXPECT_TRUE(TimerQueue().empty());
    EXPECT_EQ(InputPortLength(ping), mode == 2 ? 1 : 0);
    if (mode == 1) {
        EXPECT_EQ(ping->signalToConsume, nullptr);
    }
    EXPECT_EQ(std::vector<std::string>(CallLog().begin(), CallLog().begin() + 3),
              (Log{"TraceReset tick", "TraceTimerRemoved tick 0", "MscLogExplicitResetTimer tick"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, ResetOfActiveTimer,
                         ::testing::Values(ResetCase{"Queued", 0}, ResetCase{"ChosenInThePort", 1},
                                           ResetCase{"WaitingInThePort", 2}),
                         [](const ::testing::TestParamInfo<ResetCase>& info) { return std::string(info.param.name); });

TEST_F(TimerTest, ResetOfAnInactiveTimerOnlyTraces)
{
    ResetTimer(word, &sys->tick);
    EXPECT_EQ(CallLog(), (Log{"TraceReset tick", "TraceTimerRemoved tick 2"}));
    EXPECT_EQ(*word, nullptr);
}

// A SET of the timer the owner had chosen makes it choose again, and the record goes back to the queue only.
TEST_F(TimerTest, SetOfAChosenTimerKeepsItsRecord)
{
    SetTimer(MakeTime(1, 0), word, &sys->tick, ping);
    xSignalRecord* record = *word;
    OutputExpiredTimer(FirstTimer());
    ASSERT_EQ(ping->signalToConsume, record);
    SetTimer(MakeTime(4, 0), word, &sys->tick, ping);
    EXPECT_EQ(*word, record);
    EXPECT_FALSE(IsInPool(xKernel.xTimerPool, record));
    EXPECT_EQ(TimerQueue(), std::vector<xTimerRecord*>{AsTimer(record)});
    EXPECT_EQ(ping->signalToConsume, nullptr);
    EXPECT_TRUE(ReadyQueue().empty());
}

// The lost timeout is written while the discarded timer's record is still whole, not from the pool.
TEST_F(TimerTest, DiscardedTimerIsReportedBeforeItsRecordIsFreed)
{
    static bool reportedFromPool = false;
    reportedFromPool = false;
    xHooks.TraceTimerNullTransition = [](xSignalRecord* s) { reportedFromPool |= IsInPool(xKernel.xTimerPool, s); };
    xHooks.MscLogLostTimeout = [](xSignalRecord* s) { reportedFromPool |= IsInPool(xKernel.xTimerPool, s); };
    ping->state = 2;
    SetTimer(MakeTime(1, 0), word, &sys->tick, ping);
    xSignalRecord* record = *word;
    EXPECT_EQ(RunMainLoopPass(), xPassResult::TimerDelivered);
    EXPECT_FALSE(reportedFromPool);
    EXPECT_TRUE(IsInPool(xKernel.xTimerPool, record));
    EXPECT_EQ(*word, nullptr);
}

// A timer the monitor set with any sender, even NULL, is forgotten by its owner when it is discarded; a word
// that holds another record is left alone.
TEST_F(TimerTest, DiscardClearsTheOwnersWordOnlyForThatRecord)
{
    ping->state = 2;
    xSignalRecord* record = AllocateSignal(&sys->tick, ping->Self, xNullPId);
    *word = record;
    EXPECT_EQ(OutputSignal(record, nullptr), xOutputFate::Discarded);
    EXPECT_EQ(*word, nullptr);

    xSignalRecord* kept = AllocateSignal(&sys->tick, ping->Self, ping->Self);
    *word = kept;
    EXPECT_EQ(OutputSignal(AllocateSignal(&sys->tick, ping->Self, xNullPId), nullptr), xOutputFate::Discarded);
    EXPECT_EQ(*word, kept);
}

TEST_F(TimerTest, DiscardedServiceTimerClearsTheServicesWord)
{
    xProcessInstance* svc = sys->NewSvc();
    auto* reader = reinterpret_cast<xWorkerData*>(svc->Services);
    ASSERT_EQ(reader->head.serviceNode, &sys->reader);
    reader->head.state = 0;  // still starting: everything but a start-up signal is saved
    svc->signalToConsume = sys->Signal(&sys->sigA, svc, svc);
    xSignalRecord* timer = AllocateSignal(&sys->svcTick, svc->Self, svc->Self);
    reader->svcTickWord = timer;
    ClearTimerVariable(timer);
    EXPECT_EQ(reader->svcTickWord, nullptr);
    EXPECT_EQ(FindServiceForSignal(svc, &sys->svcTick), &reader->head);
    EXPECT_EQ(FindServiceForSignal(svc, &sys->tick), nullptr);
    FreeSignal(&timer);
    FreeSignal(&svc->signalToConsume);
}

// A timer declared in a service type belongs to the service that inherits that type, however far up.
TEST_F(TimerTest, TimerOfAServiceTypeFindsTheServiceInheritingIt)
{
    xProcessInstance* svc = sys->NewSvc();
    auto* reader = reinterpret_cast<xWorkerData*>(svc->Services);
    xServiceNode base{};
    base.head = xSymbolNode{xServiceTypeEC, nullptr, nullptr, nullptr, "ReaderBase"};
    xServiceNode type{};
    type.head = xSymbolNode{xServiceTypeEC, nullptr, nullptr, nullptr, "ReaderType"};
    type.superType = &base;
    xSymbolNode* declaring = sys->svcTick.head.parent;
    sys->svcTick.head.parent = &base.head;
    EXPECT_EQ(FindServiceForSignal(svc, &sys->svcTick), nullptr) << "no service inherits the type yet";
    sys->reader.superType = &type;
    EXPECT_EQ(FindServiceForSignal(svc, &sys->svcTick), &reader->head);
    sys->reader.superType = nullptr;
    sys->svcTick.head.parent = declaring;
}

TEST_F(TimerTest, TimersWithParametersAreReplacedByEqualParameters)
{
    xSignalRecord** list = &SignalSystem::Data(ping)->ptickList;
    xSignalRecord* one = sys->ParamTimer(ping, 1);
    xSignalRecord* two = sys->ParamTimer(ping, 2);
    SetTimerWithParameters(MakeTime(3, 0), one, list);
    SetTimerWithParameters(MakeTime(3, 0), two, list);
    xSignalRecord* again = sys->ParamTimer(ping, 1);
    SetTimerWithParameters(MakeTime(5, 0), again, list);
    EXPECT_EQ(gFreedTimerParameters, 1);
    EXPECT_EQ(TimerQueue(), (std::vector<xTimerRecord*>{AsTimer(two), AsTimer(again)}));
    EXPECT_EQ(*list, again);

    xSignalRecord* probe = sys->ParamTimer(ping, 2);
    ResetTimerWithParameters(&probe, list);
    EXPECT_EQ(probe, nullptr);
    EXPECT_EQ(TimerQueue(), std::vector<xTimerRecord*>{AsTimer(again)});
    EXPECT_EQ(*list, again);
    EXPECT_EQ(AsTimer(again)->activeLink, nullptr);
    EXPECT_EQ(gFreedTimerParameters, 3);
}

// A consumed timer with parameters has its parameters freed when its transition ends.
TEST_F(TimerTest, ConsumedTimerWithParametersIsFreedWhole)
{
    xSignalRecord* timer = sys->ParamTimer(ping, 9);
    SetTimerWithParameters(MakeTime(1, 0), timer, &SignalSystem::Data(ping)->ptickList);
    *(&SignalSystem::Data(ping)->ptickList) = nullptr;  // the input clears the word, as generated code does
    RunMainLoopPass();
    RunMainLoopPass();
    EXPECT_EQ(gFreedTimerParameters, 1);
    EXPECT_TRUE(IsInPool(sys->ptickFree, timer));
}

}  // namespace
}  // namespace kernel_test
