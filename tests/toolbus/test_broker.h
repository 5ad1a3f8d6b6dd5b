// A stand-in broker for tests: a loopback TCP server that speaks the bus frames and misbehaves on demand.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace testbus {

struct BusFrame {
    std::int32_t messageId = 0;
    std::int32_t sender = 0;
    std::int32_t receiver = 0;
    std::int32_t stamp = 0;
    std::string data;  // the bytes as on the wire; texts include their NUL
};

// The text with its terminating NUL, as the tools send texts.
std::string BusText(std::string_view text);
// A header whose length word may lie about the data that follows.
std::string EncodeHeader(std::int32_t messageId, std::int32_t length, std::int32_t sender, std::int32_t receiver,
                         std::int32_t stamp = 0);
std::string EncodeFrame(const BusFrame& frame);

// How the broker answers a connect request (1111).
struct ConnectPlan {
    enum class Answer { Reply, Never, Close };
    Answer answer = Answer::Reply;
    std::int32_t replyId = 1211;
    std::optional<std::string> replyData;  // replaces "0 <client id> connected" and its NUL
    int delayMs = 0;
    std::vector<BusFrame> framesBefore;  // sent ahead of the reply
    std::size_t splitAt = 0;             // nonzero: the reply goes in two pieces ...
    int splitPauseMs = 0;                // ... with this pause between them
};

// Assigns client ids from 2 upward (socket and window clients alike), stamps the true sender on every frame it takes
// in, answers the broker requests (1101, 1103, 1104, and 1112 to its own client),
// forwards frames and broadcasts, and broadcasts 3003 from a client that drops.
// All its socket work runs on its own thread; every method may be called from the test.
class TestBroker {
public:
    static constexpr std::int32_t kOwnClientId = 1;  // the broker's own client, tool type 1000

    TestBroker();
    ~TestBroker();
    TestBroker(const TestBroker&) = delete;
    TestBroker& operator=(const TestBroker&) = delete;

    // Listens on 127.0.0.1 on a free port.
    bool Start();
    // After Start: also puts up a broker window (titled with the owner's process id, ours by default) in the
    // window directory, so that clients in window mode join the same bus. A window client leaves with its leave
    // message (1003).
    bool StartWindow(pid_t owner = 0);
    // Until the broker window's queue is full (reading off): a client's next block there is not taken.
    bool WaitUntilWindowFull(int timeoutMs);
    // Nonzero: the broker window takes one block in this many microseconds, as a broker that forwards each to a
    // tool does; a client that sends faster finds the window's queue full most of the time.
    void SetWindowPace(int microseconds);
    // Reading off: fills the broker window's queue with blocks that are no frame, dropped once the broker reads.
    bool FillWindowQueue();
    // Reading off: takes in the block that has waited longest at the broker window, so that one more finds room
    // there; false when none waits.
    bool TakeWindowBlock();
    // Bytes the client sent that lie unread in the broker's socket (reading off).
    std::size_t UnreadBytes(std::int32_t clientId);
    // Closes the broker window's socket and leaves its entry, as a broker that ended (reaped or not) or that
    // destroyed its window leaves it; the clients' frames are refused from then on.
    void CloseWindow();
    void Stop();
    std::uint16_t Port() const;

    void SetConnectPlan(ConnectPlan plan);
    // Off: frames from clients pile up unread in the socket.
    void SetReading(bool on);
    // Off: frames taken in are only counted, not kept for Received (a long run sends millions).
    void SetKeeping(bool on);
    // Stops accepting and fills the queue of connections waiting to be accepted: a connect then goes unanswered,
    // as at a broker that hangs.
    bool FillAcceptQueue();
    void SetInstallDirectory(std::string directory);

    // A client that lives inside the broker: found by its tool type, its frames only recorded.
    std::int32_t AddVirtualClient(std::int32_t toolType);

    // Ids of the connected socket clients in order of arrival.
    std::vector<std::int32_t> Clients() const;
    bool WaitForClients(std::size_t count, int timeoutMs);
    // Every frame taken in from clients, with the true sender; a window's blocks after its leave with the sender
    // they name.
    std::vector<BusFrame> Received() const;
    bool WaitForFrame(const std::function<bool(const BusFrame&)>& match, int timeoutMs, BusFrame* found = nullptr);
    bool WaitForMessage(std::int32_t messageId, int timeoutMs, BusFrame* found = nullptr);
    // Frames of the message taken in so far, kept or not.
    std::size_t Count(std::int32_t messageId) const;
    bool WaitForCount(std::int32_t messageId, std::size_t count, int timeoutMs);

    // Sends after delayMs, behind whatever is already queued for that client.
    void Send(std::int32_t clientId, const BusFrame& frame, int delayMs = 0);
    // Bytes as they are: to a socket client, a piece of its stream; to a window client, one block.
    void SendRaw(std::int32_t clientId, std::string bytes, int delayMs = 0);
    // Closes the client's connection; abrupt resets it instead of ending it in order.
    void Drop(std::int32_t clientId, bool abrupt, int delayMs = 0);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace testbus
