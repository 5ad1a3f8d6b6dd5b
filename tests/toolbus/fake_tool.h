// A small tool for tests: a raw socket client of the test broker that records its frames and answers on demand.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "toolbus/test_broker.h"

namespace testbus {

class FakeTool {
public:
    // Connects to the broker at the port as a tool of the type; Id() is 0 when that failed.
    FakeTool(std::uint16_t port, std::int32_t toolType);
    ~FakeTool();
    FakeTool(const FakeTool&) = delete;
    FakeTool& operator=(const FakeTool&) = delete;

    std::int32_t Id() const;
    // Requests with these ids are answered at once with their reply id and "0" ...
    void AnswerRequests(const std::set<std::int32_t>& requestIds);
    // ... or with this text.
    void AnswerRequest(std::int32_t requestId, std::string text);
    // The text is sent with its NUL; nullopt-like: an empty view with withData false sends no data.
    void Send(std::int32_t receiver, std::int32_t messageId, std::string_view text, bool withData = true);
    void SendRaw(std::string bytes);

    std::vector<BusFrame> Received() const;
    bool WaitForFrame(const std::function<bool(const BusFrame&)>& match, int timeoutMs, BusFrame* found = nullptr);
    bool WaitForMessage(std::int32_t messageId, int timeoutMs, BusFrame* found = nullptr);
    // Waits until count frames of the id have arrived; the last of them in *last.
    bool WaitForMessages(std::int32_t messageId, std::size_t count, int timeoutMs, BusFrame* last = nullptr);
    // Every 18103 output text received so far, joined.
    std::string OutputText() const;
    void Close();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The frame's text without its terminating NUL.
std::string FrameText(const BusFrame& frame);

}  // namespace testbus
