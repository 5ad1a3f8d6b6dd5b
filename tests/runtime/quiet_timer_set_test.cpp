// The SET of an inactive timer while the event hooks are idle: the new record takes the place in the timer
// queue, the expiry and the contents that the SET with its hooks called gives it.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

#include "kernel_fixture_system.h"

namespace kernel_test {
namespace {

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
};

void PrintTo(const SetCase& c, std::ostream* os) { *os << c.name; }

// What a SET leaves behind.
struct Outcome {
    std::size_t position = 0;  // of the new record in the timer queue
    std::size_t queued = 0;    // records in the queue
    xTime expiry{};
    bool addressed = false;    // receiver and sender the owner, the node the timer's
    bool restZero = false;     // every other header word and the active link clear
    Log calls;
};

class QuietTimerSet : public SignalKernelTest, public ::testing::WithParamInterface<SetCase> {
protected:
    // Each run starts from an empty queue with owners of its own.
    Outcome Run(std::int32_t quiet)
    {
        const SetCase& c = GetParam();
        ResetQueue();
        Scheduler().Now = MakeTime(c.nowSeconds, 0);
        for (std::int32_t seconds : c.queuedSeconds) {
            xProcessInstance* other = SignalSystem::InState(&sys->ping, 1);
            SetTimer(MakeTime(seconds, 0), &SignalSystem::Data(other)->tickWord, &sys->tick, other);
        }
        xProcessInstance* owner = SignalSystem::InState(&sys->ping, 1);
        xSignalRecord** word = &SignalSystem::Data(owner)->tickWord;
        CallLog().clear();
        xKernel.eventHooksQuiet = quiet;
        SetTimer(MakeTime(c.setSeconds, 0), word, &sys->tick, owner);
        xKernel.eventHooksQuiet = 0;

        Outcome outcome;
        xTimerRecord* timer = AsTimer(*word);
        const std::vector<xTimerRecord*> queue = TimerQueue();
        outcome.position = static_cast<std::size_t>(std::find(queue.begin(), queue.end(), timer) - queue.begin());
        outcome.expiry = timer->expiry;
        const xSignalRecord& s = timer->signal;
        outcome.addressed = IsPIdEqual(s.receiver, owner->Self) && IsPIdEqual(s.sender, owner->Self) &&
                            s.signalNode == &sys->tick;
        outcome.restZero = s.priority == 0 && s.mscEvent == 0 && s.channel == nullptr && timer->activeLink == nullptr;
        outcome.queued = queue.size();
        outcome.calls = CallLog();
        return outcome;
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
    Log expected = loud.calls;
    expected.erase(std::remove_if(expected.begin(), expected.end(), IsSilencedHook), expected.end());
    EXPECT_EQ(quiet.calls, expected);
    EXPECT_NE(quiet.calls, loud.calls) << "the loud SET did call its hooks";
    // A time before Now is replaced by Now.
    EXPECT_EQ(quiet.expiry.seconds, std::max(GetParam().setSeconds, GetParam().nowSeconds));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuietTimerSet,
    ::testing::Values(SetCase{"alone", {}, 0, 5}, SetCase{"last", {2, 5}, 0, 7}, SetCase{"between", {2, 5}, 0, 4},
                      SetCase{"first", {2, 5}, 0, 1}, SetCase{"behind an equal expiry", {2, 4, 4, 5}, 0, 4},
                      SetCase{"in the past", {3, 6}, 3, 1}),
    [](const ::testing::TestParamInfo<SetCase>& info) {
        std::string name = info.param.name;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

} // namespace
} // namespace kernel_test
