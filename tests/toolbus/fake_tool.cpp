// A small tool for tests: a raw socket client of the test broker that records its frames and answers on demand.
#include "toolbus/fake_tool.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

#include "toolbus/frame_waits.h"
#include "toolbus/transport/socket_frame.h"

namespace testbus {

// Holds the socket, the id the broker assigned, the frames received, the answer table and the
// bytes not yet parsed. The reader thread and the test thread share it, so `received`, `answers`,
// writes and the final close go through `mutex`.
struct FakeTool::Impl {
    int fd = -1;
    std::int32_t id = 0;
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::vector<BusFrame> received;
    // Request message id mapped to the text sent back. A later AnswerRequest for the same id
    // replaces the earlier text.
    std::map<std::int32_t, std::string> answers;
    // Bytes received but not yet a whole frame. Connect uses it before the reader thread starts,
    // and only that thread uses it afterwards, so it needs no lock.
    std::string inbound;
    std::thread reader;
    // Run checks this after each poll, which waits at most 50 ms, so Close's join returns within
    // about that time.
    std::atomic<bool> stopping{false};

    // Holding the mutex keeps a reply sent by the reader thread from interleaving with a frame
    // sent by the test. MSG_NOSIGNAL turns a closed peer into an error instead of SIGPIPE. On an
    // error or a closed fd, the rest of the bytes are dropped silently.
    void Write(const std::string& bytes)
    {
        std::lock_guard<std::mutex> lock(mutex);
        std::size_t sent = 0;
        while (fd >= 0 && sent < bytes.size()) {
            const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return;
            sent += static_cast<std::size_t>(n);
        }
    }

    // One whole frame from the inbound bytes, when there is one.
    bool TakeFrame(BusFrame* frame)
    {
        // The length is only known once the whole header is there.
        if (inbound.size() < kSocketHeaderSize) return false;
        const xSocketHeader header = UnpackSocketHeader(reinterpret_cast<const unsigned char*>(inbound.data()));
        // A header with length 5 needs kSocketHeaderSize + 5 bytes. With fewer, inbound is left
        // untouched until more arrive.
        const std::size_t total = kSocketHeaderSize + static_cast<std::size_t>(header.length);
        if (inbound.size() < total) return false;
        *frame = BusFrame{header.messageId, header.sender, header.receiver, header.stamp,
                          inbound.substr(kSocketHeaderSize, static_cast<std::size_t>(header.length))};
        // Removing the consumed bytes lets the next call start at the following frame.
        inbound.erase(0, total);
        return true;
    }

    // The answer is copied out under the lock and written only after the lock is released, because
    // Write takes the same non-recursive mutex.
    void Take(const BusFrame& frame)
    {
        std::string answer;
        bool answering = false;
        {
            std::lock_guard<std::mutex> lock(mutex);
            received.push_back(frame);
            const auto found = answers.find(frame.messageId);
            answering = found != answers.end();
            if (answering) answer = found->second;
        }
        changed.notify_all();
        // The reply id is the request id plus 100 (18102 is answered with 18202). It goes back to
        // the sender, marked with this tool's id.
        if (answering) Write(EncodeFrame(BusFrame{frame.messageId + 100, id, frame.sender, 0, BusText(answer)}));
    }

    void Run()
    {
        char chunk[65536];
        while (!stopping) {
            pollfd p{fd, POLLIN, 0};
            // A timeout and a poll error alike loop back to check `stopping`.
            if (::poll(&p, 1, 50) <= 0) continue;
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            // Once the peer closes or recv fails, the thread ends; frames recorded so far stay in
            // `received`.
            if (n <= 0) return;
            inbound.append(chunk, static_cast<std::size_t>(n));
            BusFrame frame;
            while (TakeFrame(&frame))
                Take(frame);
        }
    }

    // Sends 1111 with the tool type as text, then waits up to 5 s for the 1211 reply. Frames taken
    // before that reply are dropped, not recorded.
    bool Connect(std::uint16_t port, std::int32_t toolType)
    {
        fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);  // never inherited by a simulator started later
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(port);
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return false;
        const std::string hello = BusText(std::to_string(toolType));
        Write(EncodeFrame(BusFrame{1111, 0, 0, 0, hello}));
        // The connect reply "0 <id> connected"; broadcasts of other tools may come before it.
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        BusFrame reply;
        char chunk[4096];
        while (!TakeFrame(&reply) || reply.messageId != 1211) {
            pollfd p{fd, POLLIN, 0};
            if (std::chrono::steady_clock::now() > end) return false;
            // The simulator's link in this thread may take its readiness signal here: an interrupted poll is
            // asked again.
            if (::poll(&p, 1, 100) < 0) {
                if (errno == EINTR) continue;
                return false;
            }
            if ((p.revents & POLLIN) == 0) continue;
            const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
            if (n <= 0) return false;
            inbound.append(chunk, static_cast<std::size_t>(n));
        }
        // The reply text is "0 <id> connected": skipping "0 " lets atoi stop at the space, so "0
        // 77 connected" gives 77.
        id = std::atoi(FrameText(reply).c_str() + 2);
        // 1005 follows once the id is known and carries the same hello text.
        Write(EncodeFrame(BusFrame{1005, 0, 0, 0, hello}));
        // An id of 0 or less counts as a failed connect.
        return id > 0;
    }
};

// Removes at most one trailing NUL; an empty text stays empty.
std::string FrameText(const BusFrame& frame)
{
    std::string text = frame.data;
    if (!text.empty() && text.back() == '\0') text.pop_back();
    return text;
}

FakeTool::FakeTool(std::uint16_t port, std::int32_t toolType) : impl_(std::make_unique<Impl>())
{
    // On failure the id is forced to 0 and no reader thread starts, so Id() tells the test that
    // the connect failed.
    if (!impl_->Connect(port, toolType)) {
        impl_->id = 0;
        return;
    }
    // The thread starts only after Connect, so the two never use `inbound` at the same time.
    impl_->reader = std::thread([this] { impl_->Run(); });
}

FakeTool::~FakeTool() { Close(); }

std::int32_t FakeTool::Id() const { return impl_->id; }

void FakeTool::AnswerRequests(const std::set<std::int32_t>& requestIds)
{
    for (std::int32_t requestId : requestIds)
        AnswerRequest(requestId, "0");
}

void FakeTool::AnswerRequest(std::int32_t requestId, std::string text)
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->answers[requestId] = std::move(text);
}

void FakeTool::Send(std::int32_t receiver, std::int32_t messageId, std::string_view text, bool withData)
{
    // With withData false the frame's data field is empty, a length of 0.
    impl_->Write(EncodeFrame(BusFrame{messageId, impl_->id, receiver, 0, withData ? BusText(text) : std::string()}));
}

// The bytes go out as given, so a test can send partial or malformed frames.
void FakeTool::SendRaw(std::string bytes) { impl_->Write(bytes); }

std::vector<BusFrame> FakeTool::Received() const
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // Returns a copy taken under the lock, so the test can read it while frames keep arriving.
    return impl_->received;
}

bool FakeTool::WaitForFrame(const std::function<bool(const BusFrame&)>& match, int timeoutMs, BusFrame* found)
{
    std::unique_lock<std::mutex> lock(impl_->mutex);
    // Counts every frame received since the connect, including those that came before this call.
    return WaitForMatches(lock, impl_->changed, impl_->received, match, 1, timeoutMs, found);
}

bool FakeTool::WaitForMessage(std::int32_t messageId, int timeoutMs, BusFrame* found)
{
    return WaitForFrame(IsMessage(messageId), timeoutMs, found);
}

bool FakeTool::WaitForMessages(std::int32_t messageId, std::size_t count, int timeoutMs, BusFrame* last)
{
    std::unique_lock<std::mutex> lock(impl_->mutex);
    return WaitForMatches(lock, impl_->changed, impl_->received, IsMessage(messageId), count, timeoutMs, last);
}

std::string FakeTool::OutputText() const
{
    std::string text;
    for (const auto& frame : Received())
        if (frame.messageId == 18103) text += FrameText(frame);
    return text;
}

// `stopping` is set and the reader joined before the fd is closed, so the reader never polls a
// closed descriptor. A second call, including the one from the destructor, finds no thread to join
// and fd at -1.
void FakeTool::Close()
{
    impl_->stopping = true;
    if (impl_->reader.joinable()) impl_->reader.join();
    std::lock_guard<std::mutex> lock(impl_->mutex);
    if (impl_->fd >= 0) ::close(impl_->fd);
    impl_->fd = -1;
}

}  // namespace testbus
