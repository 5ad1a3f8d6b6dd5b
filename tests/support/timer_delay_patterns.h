// The delay patterns that SETs give a timer queue, and the steady state in which they are met: the queue holds a
// number of timers, the first one expires and a new one is set, over and over. Shared by the kernel's tests, which
// count the timers a SET walks past, and the benchmark, which times the SETs.
#pragma once

#include <cstdint>
#include <random>

#include "runtime/kernel/instances.h"
#include "runtime/kernel/kernel_state.h"
#include "runtime/kernel/time_values.h"
#include "runtime/kernel/timer_queue_index.h"
#include "runtime/kernel/timers.h"

enum class xDelayPattern {
    Random,             // any delay up to twice the common period
    CommonPeriod,       // every timer set for the same period
    OccasionalShorter,  // the common period, and now and then a shorter timer
    EqualExpiries,      // expiries on a coarse grid, so that many timers share each one
};

constexpr xDelayPattern kDelayPatterns[] = {xDelayPattern::Random, xDelayPattern::CommonPeriod,
                                            xDelayPattern::OccasionalShorter, xDelayPattern::EqualExpiries};

inline const char* DelayPatternName(xDelayPattern pattern)
{
    switch (pattern) {
    case xDelayPattern::Random:
        return "random";
    case xDelayPattern::CommonPeriod:
        return "common period";
    case xDelayPattern::OccasionalShorter:
        return "occasional shorter";
    case xDelayPattern::EqualExpiries:
        return "equal expiries";
    }
    return "?";
}

// The expiry of each next SET of one pattern, from a fixed seed so that every run sets the same timers.
class xDelaySource {
public:
    explicit xDelaySource(xDelayPattern pattern) : pattern_(pattern), random_(4127) {}

    xTime NextExpiry(xTime now)
    {
        switch (pattern_) {
        case xDelayPattern::Random:
            return AddDuration(now, Milliseconds(1 + Below(2 * kPeriodMs)));
        case xDelayPattern::CommonPeriod:
            return AddDuration(now, Milliseconds(kPeriodMs));
        case xDelayPattern::OccasionalShorter:
            return AddDuration(now, Milliseconds(++sets_ % kShorterEvery == 0 ? 1 + Below(kPeriodMs) : kPeriodMs));
        case xDelayPattern::EqualExpiries:
            return OnGrid(AddDuration(now, Milliseconds(Below(kPeriodMs))));
        }
        return now;
    }

    // Now as it passes while the queue fills: time moves on by the same step before each of the timers' SETs, so
    // that the common period does not set them all at one time.
    static xTime FillingNow(std::int64_t set, std::int64_t timers) { return Milliseconds(set * kPeriodMs / timers); }

private:
    static constexpr std::int64_t kPeriodMs = 1000000;
    static constexpr std::int64_t kShorterEvery = 50;
    static constexpr std::int64_t kGridSeconds = kPeriodMs / 1000 / 8;

    static xTime Milliseconds(std::int64_t ms)
    {
        return MakeTime(static_cast<std::int32_t>(ms / 1000), static_cast<std::int32_t>(ms % 1000 * 1000000));
    }
    // The next grid point at or after time: about eight expiries are in use at once.
    static xTime OnGrid(xTime time)
    {
        const std::int64_t up = (time.seconds + kGridSeconds) / kGridSeconds * kGridSeconds;
        return MakeTime(static_cast<std::int32_t>(up), 0);
    }
    std::int64_t Below(std::int64_t bound) { return static_cast<std::int64_t>(random_() % bound); }

    xDelayPattern pattern_;
    std::mt19937_64 random_;
    std::int64_t sets_ = 0;
};

// A SET of the plain timer node for owner at expiry, through the kernel's own SET; the record then lives in the
// queue alone, its timer word forgotten, as the steady state needs no word per timer.
inline xTimerRecord* SetPatternTimer(xTime expiry, xSignalDefNode* node, xProcessInstance* owner)
{
    xSignalRecord* word = nullptr;
    SetTimer(expiry, &word, node, owner);
    return AsTimer(word);
}

// The first timer expires: Now moves to it, and it leaves the queue as at its expiry; its record goes back to the
// pool for the next SET. Answers the expiry.
inline xTime ExpireFirstTimer()
{
    xTimerRecord* first = FirstTimer();
    const xTime expiry = first->expiry;
    Scheduler().Now = expiry;
    xSignalRecord* signal = &first->signal;
    UnlinkFromTimerQueue(signal);
    FreeSignal(&signal);
    return expiry;
}
