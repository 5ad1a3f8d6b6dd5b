// The SET of an inactive timer while the event hooks are idle: the new record takes the place in the timer
// queue, the expiry and the contents that the SET with its hooks called gives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <utility>
#include <vector>

#include "kernel_fixture_system.h"

#include "support/case_print.h"

namespace kernel_test {
namespace {

using case_print::PrintTo;

using Log = std::vector<std::string>;

// The hooks the word silences at a SET; every other call must remain.
bool IsSilencedHook(const std::string& entry)
{
    return entry.rfind("TraceSet", 0) == 0 || entry.rfind("MscLogSetTimer", 0) == 0;
}

struct SetCase {
    const char* name;
    std::vector<std::int32_t> queuedSeconds;  // timers of other owners, in the order they were set
    std::int32_t nowSeconds;
    std::int32_t setSeconds;
    std::int32_t nowNanoseconds = 0;
    std::int32_t setNanoseconds = 0;
    // The shared timer pool holds no record at the SET: a new record is made.
    bool emptyPool = false;
};

// What a SET leaves behind.
struct Outcome {
    std::size_t position = 0;  // of the new record in the timer queue
    std::size_t queued = 0;    // records in the queue
    xTime expiry{};
    bool addressed = false;  // receiver and sender the owner, the node the timer's
    bool restZero = false;   // every other header word and the active link clear
    bool reused = false;     // the record is the one the shared pool held first
    Log calls;
};

class QuietTimerSet : public SignalKernelTest, public ::testing::WithParamInterface<SetCase> {
protected:
    // Each run starts from an empty queue with owners of its own.
    Outcome Run(std::int32_t quiet)
    {
        const SetCase& c = GetParam();
        ResetQueue();
        Scheduler().Now = MakeTime(c.nowSeconds, c.nowNanoseconds);
        for (std::int32_t seconds : c.queuedSeconds) {
            xProcessInstance* other = SignalSystem::InState(&sys->ping, 1);
            SetTimer(MakeTime(seconds, 0), &SignalSystem::Data(other)->tickWord, &sys->tick, other);
        }
        xProcessInstance* owner = SignalSystem::InState(&sys->ping, 1);
        xSignalRecord** word = &SignalSystem::Data(owner)->tickWord;
        CallLog().clear();
        xSignalRecord* pooled = c.emptyPool ? std::exchange(xKernel.xTimerPool, nullptr) : nullptr;
        xSignalRecord* poolHead = xKernel.xTimerPool;
        SetTrap(xTrapEvents, (quiet) == 0);
        SetTimer(MakeTime(c.setSeconds, c.setNanoseconds), word, &sys->tick, owner);
        SetTraps(xTrapEvents);
        GiveBackToTimerPool(pooled);

        Outcome outcome;
        xTimerRecord* timer = AsTimer(*word);
        const std::vector<xTimerRecord*> queue = TimerQueue();
        outcome.position = static_cast<std::size_t>(std::find(queue.begin(), queue.end(), timer) - queue.begin());
        outcome.expiry = timer->expiry;
        const xSignalRecord& s = timer->signal;
        outcome.addressed =
            IsPIdEqual(s.receiver, owner->Self) && IsPIdEqual(s.sender, owner->Self) && s.signalNode == &sys->tick;
        outcome.restZero = s.priority == 0 && s.mscEvent == 0 && s.channel == nullptr && timer->activeLink == nullptr;
        outcome.queued = queue.size();
        outcome.reused = poolHead != nullptr && *word == poolHead;
        outcome.calls = CallLog();
        return outcome;
    }

    // Puts the records taken out of the shared pool back behind those that are there now.
    static void GiveBackToTimerPool(xSignalRecord* records)
    {
        xSignalRecord** end = &xKernel.xTimerPool;
        while (*end != nullptr)
            end = &(*end)->next;
        *end = records;
    }

    static void ResetQueue()
    {
        xSignalRecord* sentinel = &Scheduler().timerQueue->signal;
        while (sentinel->next != sentinel) {
            xSignalRecord* timer = sentinel->next;
            UnlinkSignal(timer);
            ReturnSignalToPool(&timer);
        }
    }
};

TEST_P(QuietTimerSet, PlacesTheTimerAsTheTracedSet)
{
    const Outcome loud = Run(0);
    const Outcome quiet = Run(1);
    EXPECT_EQ(quiet.position, loud.position);
    EXPECT_EQ(quiet.expiry.seconds, loud.expiry.seconds);
    EXPECT_EQ(quiet.expiry.nanoseconds, loud.expiry.nanoseconds);
    EXPECT_TRUE(loud.addressed);
    EXPECT_TRUE(quiet.addressed);
    EXPECT_TRUE(loud.restZero);
    EXPECT_TRUE(quiet.restZero);
    EXPECT_EQ(quiet.queued, GetParam().queuedSeconds.size() + 1);
    EXPECT_LT(quiet.position, quiet.queued);
    // The loud run comes first, on a fresh pool; the quiet one finds the records the loud one left.
    EXPECT_EQ(quiet.reused, !GetParam().emptyPool);
    Log expected = loud.calls;
    expected.erase(std::remove_if(expected.begin(), expected.end(), IsSilencedHook), expected.end());
    EXPECT_EQ(quiet.calls, expected);
    EXPECT_NE(quiet.calls, loud.calls) << "the loud SET did call its hooks";
    // A time before Now is replaced by Now.
    const SetCase& c = GetParam();
    const bool beforeNow =
        IsTimeLess(MakeTime(c.setSeconds, c.setNanoseconds), MakeTime(c.nowSeconds, c.nowNanoseconds));
    EXPECT_EQ(quiet.expiry.seconds, std::max(c.setSeconds, c.nowSeconds));
    EXPECT_EQ(quiet.expiry.nanoseconds, beforeNow ? c.nowNanoseconds : c.setNanoseconds);
}

INSTANTIATE_TEST_SUITE_P(Cases, QuietTimerSet,
                         ::testing::Values(SetCase{"alone", {}, 0, 5}, SetCase{"last", {2, 5}, 0, 7},
                                           SetCase{"between", {2, 5}, 0, 4}, SetCase{"first", {2, 5}, 0, 1},
                                           SetCase{"behind an equal expiry", {2, 4, 4, 5}, 0, 4},
                                           SetCase{"in the past", {3, 6}, 3, 1},
                                           SetCase{"nanoseconds before Now", {3, 6}, 3, 3, 500, 100},
                                           SetCase{"nanoseconds after Now", {3, 6}, 3, 3, 100, 500},
                                           SetCase{"with a new record", {2, 5}, 0, 4, 0, 0, true},
                                           SetCase{"alone with a new record", {}, 0, 5, 0, 0, true}),
                         [](const ::testing::TestParamInfo<SetCase>& info) {
                             std::string name = info.param.name;
                             std::replace(name.begin(), name.end(), ' ', '_');
                             return name;
                         });

}  // namespace
}  // namespace kernel_test
