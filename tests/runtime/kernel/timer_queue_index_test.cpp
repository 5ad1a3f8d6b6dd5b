// A long timer queue, indexed by expiry, keeps the order of the plain walk: sorted by expiry, first in first out
// among equal times, over random SETs, expiries, resets and stops of many instances' timers.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "kernel_fixture_system.h"
#include "runtime/kernel/timer_queue_index.h"

namespace kernel_test {
namespace {

std::vector<xSignalRecord*> QueueRecords()
{
    std::vector<xSignalRecord*> records;
    xSignalRecord* sentinel = &Scheduler().timerQueue->signal;
    for (xSignalRecord* t = sentinel->next; t != sentinel; t = t->next)
        records.push_back(t);
    return records;
}

// One set timer as the plain walk orders it.
struct Queued {
    std::int64_t expiry;
    std::uint64_t order;
    xSignalRecord* timer;
};

TEST_F(SignalKernelTest, IndexedTimerQueueKeepsTheWalksOrder)
{
    std::mt19937 random(1215);
    // Few distinct times, so that many timers share an expiry and their order among equals is tested.
    const auto someTime = [&random] { return static_cast<std::int64_t>(1 + random() % 300); };
    std::vector<xProcessInstance*> owners;
    for (int i = 0; i < 400; ++i)
        owners.push_back(SignalSystem::InState(&sys->ping, 1));
    std::vector<Queued> expected;
    std::uint64_t order = 0;
    bool indexed = false;
    for (int step = 0; step < 6000; ++step) {
        xProcessInstance* owner = owners[random() % owners.size()];
        xSignalRecord** word = &SignalSystem::Data(owner)->tickWord;
        const int what = static_cast<int>(random() % 10);
        if (what < 6) {
            // SET: an active timer moves to its new place.
            const std::int64_t expiry = someTime();
            if (*word != nullptr)
                expected.erase(
                    std::find_if(expected.begin(), expected.end(), [&](const Queued& q) { return q.timer == *word; }));
            SetTimer(MakeTime(static_cast<std::int32_t>(expiry), 0), word, &sys->tick, owner);
            expected.push_back({expiry, order++, *word});
        } else if (what < 8) {
            if (*word == nullptr) continue;
            expected.erase(
                std::find_if(expected.begin(), expected.end(), [&](const Queued& q) { return q.timer == *word; }));
            ResetTimer(word, &sys->tick);
        } else if (what == 8 && !expected.empty()) {
            // The first timer expires: out of the queue, into its owner's port (Idle takes tick).
            xTimerRecord* first = FirstTimer();
            xProcessInstance* to = first->signal.receiver.local->instance;
            OutputExpiredTimer(first);
            expected.erase(std::min_element(expected.begin(), expected.end(), [](const Queued& a, const Queued& b) {
                return a.expiry != b.expiry ? a.expiry < b.expiry : a.order < b.order;
            }));
            // Consumed at once: the word lets go of it, as the timer's input does.
            RemoveFromInputPort(to, to->signalToConsume);
            SignalSystem::Data(to)->tickWord = nullptr;
            NextState(to, 1);
        } else if (what == 9 && random() % 20 == 0) {
            // A stop takes the instance's timers with it; a new instance takes its place.
            if (*word != nullptr)
                expected.erase(
                    std::find_if(expected.begin(), expected.end(), [&](const Queued& q) { return q.timer == *word; }));
            StopProcessInstance(owner);
            *std::find(owners.begin(), owners.end(), owner) = SignalSystem::InState(&sys->ping, 1);
        }
        indexed = indexed || TimerQueueIndex() != nullptr;
        std::vector<Queued> sorted = expected;
        std::stable_sort(sorted.begin(), sorted.end(), [](const Queued& a, const Queued& b) {
            return a.expiry != b.expiry ? a.expiry < b.expiry : a.order < b.order;
        });
        std::vector<xSignalRecord*> want;
        for (const Queued& q : sorted)
            want.push_back(q.timer);
        ASSERT_EQ(QueueRecords(), want) << "step " << step;
    }
    EXPECT_TRUE(indexed);
}

}  // namespace
}  // namespace kernel_test
