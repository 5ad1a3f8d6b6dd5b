// The timer queue's order whatever the order of setting: by expiry, first in first out among equal times,
// wherever in the queue a new timer belongs (the front, the middle, the end, before the sentinel).
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <vector>

#include "kernel_fixture.h"
#include "runtime/host/host.h"
#include "runtime/kernel/timer_queue_index.h"
#include "runtime/kernel/timers.h"

#include "support/case_name.h"
#include "support/case_print.h"

namespace kernel_test {
namespace {

using case_print::PrintTo;

struct OrderCase {
    const char* name;
    std::vector<xTime> expiries;  // in the order of setting
};

class TimerQueueOrder : public KernelTest, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(TimerQueueOrder, IsByExpiryAndThenByOrderOfSetting)
{
    TestSystem sys;
    std::vector<xTimerRecord*> set;
    for (const xTime& expiry : GetParam().expiries) {
        xTimerRecord* timer = AsTimer(AllocateSignal(&sys.timer, xNullPId, xNullPId));
        timer->expiry = expiry;
        InsertInTimerQueue(timer);
        set.push_back(timer);
    }
    std::vector<xTimerRecord*> expected = set;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const xTimerRecord* a, const xTimerRecord* b) { return IsTimeLess(a->expiry, b->expiry); });
    EXPECT_EQ(TimerQueue(), expected) << GetParam().name;
    // A long queue was placed through its index.
    if (set.size() > static_cast<std::size_t>(xLongTimerWalk)) {
        EXPECT_NE(TimerQueueIndex(), nullptr);
    }
    EXPECT_EQ(Scheduler().timerQueue->signal.prev, &expected.back()->signal);
    for (xTimerRecord* timer : set) {
        UnlinkFromTimerQueue(&timer->signal);
        FreeAndClear(timer);
    }
}

const xTime t1 = MakeTime(1, 0);
const xTime t1half = MakeTime(1, 500000000);
const xTime t2 = MakeTime(2, 0);
const xTime t3 = MakeTime(3, 0);
// Within the last second: beyond the largest time, which Now never reaches, yet still before the sentinel.
const xTime beyondMaxTime = MakeTime(2147483647, 500000000);

// A queue long enough to be indexed: rising times, then timers at and beyond the maximum time placed both at the
// end and, through the index, before a later one.
std::vector<xTime> IndexedAroundTheMaximumTime()
{
    std::vector<xTime> expiries;
    for (int second = 1; second <= 100; ++second)
        expiries.push_back(MakeTime(second, 0));
    for (const xTime& expiry : {beyondMaxTime, t1half, xMaxTime, beyondMaxTime, xMaxTime, t2, beyondMaxTime})
        expiries.push_back(expiry);
    return expiries;
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, TimerQueueOrder,
    ::testing::Values(OrderCase{"rising", {t1, t2, t3}}, OrderCase{"falling", {t3, t2, t1}},
                      OrderCase{"into the middle", {t1, t3, t2, t1half}},
                      OrderCase{"equal times among others", {t2, t1, t2, t3, t2, t1}},
                      OrderCase{"by nanoseconds", {t1half, t1, t1half, t2}},
                      OrderCase{"at the maximum time", {xMaxTime, t2, xMaxTime, t1}},
                      OrderCase{"beyond the maximum time", {beyondMaxTime, xMaxTime, t1, beyondMaxTime, xMaxTime}},
                      OrderCase{"indexed, at and beyond the maximum time", IndexedAroundTheMaximumTime()}),
    ByName());

}  // namespace
}  // namespace kernel_test
