// Waits of a test peer for frames it has received, under the peer's own lock.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "toolbus/test_broker.h"

namespace testbus {

using FrameMatch = std::function<bool(const BusFrame&)>;

inline FrameMatch IsMessage(std::int32_t messageId)
{
    return [messageId](const BusFrame& frame) { return frame.messageId == messageId; };
}

// Until `count` received frames match (or the time runs out); `last` gets the count-th match.
inline bool WaitForMatches(std::unique_lock<std::mutex>& lock, std::condition_variable& changed,
                           const std::vector<BusFrame>& received, const FrameMatch& match, std::size_t count,
                           int timeoutMs, BusFrame* last)
{
    return changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        std::size_t seen = 0;
        for (const auto& frame : received) {
            if (!match(frame)) continue;
            if (++seen < count) continue;
            if (last != nullptr) *last = frame;
            return true;
        }
        return count == 0;
    });
}

}  // namespace testbus
