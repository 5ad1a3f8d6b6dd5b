// A stand-in broker window for tests that answers the handshake and echoes frames, with foreign windows.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "support/private_window_directory.h"

namespace testbus {

// A block laid out as the window transport sends it; the length word may lie about the data that follows.
std::string EncodeWindowBlock(std::int32_t messageId, std::int32_t sender, std::int32_t receiver, std::string_view data,
                              std::int32_t lengthWord);
std::string EncodeWindowBlock(std::int32_t messageId, std::int32_t sender, std::int32_t receiver,
                              std::string_view data);

// One block as the broker got it.
struct WindowBlock {
    std::string raw;  // the whole datagram
    std::int32_t messageId = 0;
    std::int32_t sender = 0;
    std::int32_t receiver = 0;
    std::int32_t stamp = 0;
    std::int32_t length = 0;
    std::string data;  // the length bytes after the header
};

// The window folder of a test's own, shared with every suite.
using ::PrivateWindowDirectory;

// A live process other than ours (our parent), to own the windows the tests put up.
pid_t OtherLiveProcess();
// A process id that no process has any more.
pid_t EndedProcess();

// A top-level window of another process: bound in the window directory, it takes blocks and never answers.
class ForeignWindow {
public:
    ForeignWindow(std::string className, std::string title, pid_t owner = OtherLiveProcess());
    ~ForeignWindow();
    ForeignWindow(const ForeignWindow&) = delete;
    ForeignWindow& operator=(const ForeignWindow&) = delete;

    bool IsOpen() const { return fd_ != -1; }
    // The socket closed, the entry left in the directory: as an owner that ended, or destroyed the window, leaves it.
    void CloseLeavingEntry();
    int Fd() const { return fd_; }

private:
    int fd_ = -1;
    std::string path_;
};

// How the broker answers the connect request (1111).
struct WindowConnectPlan {
    bool answer = true;
    std::optional<std::string> replyData;   // replaces "0 77 connected" and its NUL
    std::vector<std::string> blocksBefore;  // sent ahead of the reply
};

// The broker: class "ZYT3-ZYT3", its process id as title. It assigns kClientId, echoes every frame but
// 1111, 1005 and 1003 back to the sender (from kOwnClientId) and records every block. Its work runs on
// its own thread; every method may be called from the test.
class FakeBrokerWindow {
public:
    static constexpr std::int32_t kClientId = 77;
    static constexpr std::int32_t kOwnClientId = 1;

    FakeBrokerWindow();
    ~FakeBrokerWindow();
    FakeBrokerWindow(const FakeBrokerWindow&) = delete;
    FakeBrokerWindow& operator=(const FakeBrokerWindow&) = delete;

    bool Start();
    void Stop();
    pid_t Pid() const;

    void SetConnectPlan(WindowConnectPlan plan);
    std::vector<WindowBlock> Received() const;
    bool WaitForMessage(std::int32_t messageId, int timeoutMs, WindowBlock* found = nullptr);
    // To the client that connected last; true once the block lies in the client's queue.
    bool SendRaw(const std::string& block);
    bool Send(std::int32_t messageId, std::string_view data);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace testbus
