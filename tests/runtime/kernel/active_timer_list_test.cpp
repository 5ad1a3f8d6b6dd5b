// An active timer is taken out of the list that holds it, the timer queue or (once expired) its owner's input
// port, without a walk through the rest of a long timer queue: a SET or RESET of the first of 10,000 timers
// passes as few records as one of the last.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "kernel_fixture_system.h"
#include "runtime/kernel/scheduler.h"
#include "runtime/kernel/timer_queue_index.h"
#include "support/case_name.h"
#include "support/case_print.h"

namespace kernel_test {
namespace {

using case_print::PrintTo;

struct ActiveTimerCase {
    const char* title;
    bool randomDelays;  // the queue indexed (random delays) or only ever appended to (one common period)
    bool expired;       // the timer has expired into its owner's port
    bool reset;         // RESET in place of a new SET
};

const ActiveTimerCase kCases[] = {
    {"common period, queued, SET again", false, false, false}, {"common period, queued, RESET", false, false, true},
    {"common period, expired, SET again", false, true, false}, {"common period, expired, RESET", false, true, true},
    {"random delays, queued, SET again", true, false, false},  {"random delays, queued, RESET", true, false, true},
    {"random delays, expired, SET again", true, true, false},  {"random delays, expired, RESET", true, true, true},
};

constexpr int kTimers = 10000;

class ActiveTimerList : public SignalKernelTest, public ::testing::WithParamInterface<ActiveTimerCase> {
protected:
    static int PortLength(xProcessInstance* instance)
    {
        int length = 0;
        xSignalRecord* port = InputPortOf(instance);
        for (xSignalRecord* at = port->next; at != port; at = at->next)
            ++length;
        return length;
    }

    // Each queued timer's expiry is not earlier than the one before it; answers the number queued.
    static int CheckedQueueLength()
    {
        int length = 0;
        xSignalRecord* sentinel = &Scheduler().timerQueue->signal;
        for (xSignalRecord* at = sentinel->next; at != sentinel; at = at->next, ++length)
            if (at->prev != sentinel && IsTimeLess(AsTimer(at)->expiry, AsTimer(at->prev)->expiry)) return -1;
        return length;
    }
};

TEST_P(ActiveTimerList, IsFoundWithoutWalkingTheQueue)
{
    const ActiveTimerCase& c = GetParam();
    std::mt19937 random(1215);
    std::vector<xProcessInstance*> owners;
    for (int i = 0; i < kTimers; ++i) {
        xProcessInstance* owner = SignalSystem::InState(&sys->ping, 1);
        const std::int32_t seconds = c.randomDelays ? 1000 + static_cast<std::int32_t>(random() % 1000000) : 1000 + i;
        SetTimer(MakeTime(seconds, 0), &SignalSystem::Data(owner)->tickWord, &sys->tick, owner);
        owners.push_back(owner);
    }
    ASSERT_EQ(TimerQueueIndex() != nullptr, c.randomDelays);
    xTimerRecord* first = FirstTimer();
    xProcessInstance* owner = first->signal.receiver.local->instance;
    xSignalRecord** word = &SignalSystem::Data(owner)->tickWord;
    ASSERT_EQ(*word, &first->signal);
    int queued = kTimers;
    if (c.expired) {
        OutputExpiredTimer(first);
        --queued;
        ASSERT_EQ(PortLength(owner), 1);
    }

    xKernel.longestListSearch = 0;
    if (c.reset)
        ResetTimer(word, &sys->tick);
    else
        SetTimer(MakeTime(2000000, 0), word, &sys->tick, owner);
    EXPECT_LE(xKernel.longestListSearch, 1);

    EXPECT_EQ(PortLength(owner), 0);
    if (c.reset) {
        EXPECT_EQ(*word, nullptr);
        EXPECT_EQ(CheckedQueueLength(), queued - (c.expired ? 0 : 1));
    } else {
        ASSERT_NE(*word, nullptr);
        EXPECT_EQ(*word, Scheduler().timerQueue->signal.prev);
        EXPECT_EQ(CheckedQueueLength(), c.expired ? queued + 1 : queued);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ActiveTimerList, ::testing::ValuesIn(kCases), ByTitle());

}  // namespace
}  // namespace kernel_test
