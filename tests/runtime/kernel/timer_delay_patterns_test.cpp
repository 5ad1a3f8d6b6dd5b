// Whatever the pattern of delays, a SET walks past a bounded number of timers to find its place, however long the
// timer queue, and the queue keeps its order: by expiry, first in first out among equal times.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <unordered_map>

#include "kernel_fixture.h"
#include "support/timer_delay_patterns.h"

namespace kernel_test {
namespace {

struct PatternCase {
    xDelayPattern pattern;
    int timers;
};

void PrintTo(const PatternCase& c, std::ostream* os) { *os << DelayPatternName(c.pattern) << ", " << c.timers; }

std::string CaseName(const ::testing::TestParamInfo<PatternCase>& info)
{
    std::string name = DelayPatternName(info.param.pattern);
    for (char& ch : name)
        if (ch == ' ') ch = '_';
    return name + "_" + std::to_string(info.param.timers);
}

class TimerDelayPatterns : public KernelTest, public ::testing::WithParamInterface<PatternCase> {
protected:
    // The order in which each record now in the queue was set.
    std::unordered_map<const xTimerRecord*, std::uint64_t> setOrder;
    std::uint64_t sets = 0;

    void Set(xDelaySource& source, TestSystem& sys, xProcessInstance* owner)
    {
        setOrder[SetPatternTimer(source.NextExpiry(GetNow()), &sys.timer, owner)] = sets++;
    }

    // Each timer after the one before: a later expiry, or the same one set later.
    bool IsInOrder(const xTimerRecord* before, const xTimerRecord* after)
    {
        if (IsTimeLess(before->expiry, after->expiry)) return true;
        return IsTimeEqual(before->expiry, after->expiry) && setOrder[before] < setOrder[after];
    }
};

// The queue is filled with the pattern's timers, then as many expire, each followed by a new SET.
TEST_P(TimerDelayPatterns, SetWalksABoundedWayAndTheOrderHolds)
{
    const PatternCase& c = GetParam();
    TestSystem sys;
    xProcessInstance* owner = sys.NewWaitingInstance();
    xDelaySource source(c.pattern);
    xKernel.longestTimerWalk = 0;
    for (int i = 0; i < c.timers; ++i) {
        Scheduler().Now = xDelaySource::FillingNow(i, c.timers);
        Set(source, sys, owner);
    }
    xTimerRecord expired{};
    for (int i = 0; i < c.timers; ++i) {
        const xTimerRecord* first = FirstTimer();
        if (i > 0) {
            ASSERT_TRUE(IsInOrder(&expired, first)) << "expiry " << i;
        }
        expired.expiry = first->expiry;
        setOrder[&expired] = setOrder[first];
        ExpireFirstTimer();
        Set(source, sys, owner);
    }
    EXPECT_LE(xKernel.longestTimerWalk, xLongTimerWalk);
    const std::vector<xTimerRecord*> queue = TimerQueue();
    ASSERT_EQ(static_cast<int>(queue.size()), c.timers);
    for (std::size_t i = 1; i < queue.size(); ++i)
        ASSERT_TRUE(IsInOrder(queue[i - 1], queue[i])) << "queue entry " << i;
}

// Once a SET has had to walk far, the queue is indexed and no later SET walks past a single timer, wherever it
// falls; a walk that does not reach the bound is counted as it goes.
TEST_F(KernelTest, IndexedTimerQueueIsWalkedPastByNoSet)
{
    TestSystem sys;
    xProcessInstance* owner = sys.NewWaitingInstance();
    constexpr int kTimers = 10000;
    for (int i = 1; i <= kTimers; ++i)
        SetPatternTimer(MakeTime(i, 0), &sys.timer, owner);
    xKernel.longestTimerWalk = 0;
    SetPatternTimer(MakeTime(kTimers - 10, 500), &sys.timer, owner);
    EXPECT_EQ(xKernel.longestTimerWalk, 10);
    ASSERT_EQ(TimerQueueIndex(), nullptr);
    SetPatternTimer(MakeTime(1, 500), &sys.timer, owner);
    ASSERT_NE(TimerQueueIndex(), nullptr);
    xKernel.longestTimerWalk = 0;
    for (int i = 0; i < 1000; ++i)
        SetPatternTimer(MakeTime(1 + i * 7919 % kTimers, 250), &sys.timer, owner);
    EXPECT_EQ(xKernel.longestTimerWalk, 0);
    const std::vector<xTimerRecord*> queue = TimerQueue();
    ASSERT_EQ(static_cast<int>(queue.size()), kTimers + 1002);
    for (std::size_t i = 1; i < queue.size(); ++i)
        ASSERT_FALSE(IsTimeLess(queue[i]->expiry, queue[i - 1]->expiry)) << "queue entry " << i;
}

std::vector<PatternCase> AllCases()
{
    std::vector<PatternCase> cases;
    for (const int timers : {10000, 100000})
        for (const xDelayPattern pattern : kDelayPatterns)
            cases.push_back({pattern, timers});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Patterns, TimerDelayPatterns, ::testing::ValuesIn(AllCases()), CaseName);

}  // namespace
}  // namespace kernel_test
