// A stand-in broker window for tests: answers the handshake over datagrams, echoes and records frames.
#include "toolbus/fake_broker_window.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "toolbus/transport/local_windows.h"

namespace testbus {

namespace {

// Five 32-bit words: message id, sender, receiver, stamp and data length.
constexpr std::size_t kHeaderSize = 20;

// Appends the word in the host's byte order; WordAt reads it back the same way.
void PutWord(std::string& bytes, std::int32_t word) { bytes.append(reinterpret_cast<const char*>(&word), 4); }

std::int32_t WordAt(const std::string& bytes, std::size_t offset)
{
    std::int32_t word = 0;
    std::memcpy(&word, bytes.data() + offset, sizeof word);
    return word;
}

// A block shorter than the header keeps its default fields. The data is taken only when the length
// word is non-negative and fits in the bytes after the header. The raw bytes are always kept, so
// the tests can inspect malformed blocks.
WindowBlock DecodeBlock(std::string raw)
{
    WindowBlock block;
    if (raw.size() >= kHeaderSize) {
        block.messageId = WordAt(raw, 0);
        block.sender = WordAt(raw, 4);
        block.receiver = WordAt(raw, 8);
        block.stamp = WordAt(raw, 12);
        block.length = WordAt(raw, 16);
        if (block.length >= 0 && static_cast<std::size_t>(block.length) <= raw.size() - kHeaderSize)
            block.data = raw.substr(kHeaderSize, static_cast<std::size_t>(block.length));
    }
    block.raw = std::move(raw);
    return block;
}

// A path that does not fit sun_path together with its terminating NUL is refused rather than cut
// short.
bool BindEntry(int fd, const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
}

}  // namespace

// The stamp word is always zero. lengthWord may differ from data.size(), so tests can send a
// length that disagrees with the data. Short blocks are padded with zeros to 24 bytes: empty data
// gives the 20-byte header plus four zero bytes.
std::string EncodeWindowBlock(std::int32_t messageId, std::int32_t sender, std::int32_t receiver, std::string_view data,
                              std::int32_t lengthWord)
{
    std::string bytes;
    for (std::int32_t word : {messageId, sender, receiver, std::int32_t{0}, lengthWord})
        PutWord(bytes, word);
    bytes.append(data);
    if (bytes.size() < 24) bytes.resize(24, '\0');
    return bytes;
}

std::string EncodeWindowBlock(std::int32_t messageId, std::int32_t sender, std::int32_t receiver, std::string_view data)
{
    return EncodeWindowBlock(messageId, sender, receiver, data, static_cast<std::int32_t>(data.size()));
}

// The parent's pid, which names a live process other than this one.
pid_t OtherLiveProcess() { return ::getppid(); }

// The child exits at once and is reaped, so the returned pid belongs to a process that has already
// ended.
pid_t EndedProcess()
{
    const pid_t child = ::fork();
    if (child == 0) ::_exit(0);
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// Each window takes the next serial, starting at 1001. Without a window directory it returns
// before any socket is made, and a bind failure closes the socket, so IsOpen tells the caller
// whether the entry exists.
ForeignWindow::ForeignWindow(std::string className, std::string title, pid_t owner)
{
    static std::uint32_t serial = 1000;
    const std::string directory = WindowDirectory();
    if (directory.empty()) return;
    path_ = WindowEntryPath(directory, xWindowEntry{owner, ++serial, std::move(className), std::move(title)});
    fd_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd_ != -1 && !BindEntry(fd_, path_)) {
        ::close(fd_);
        fd_ = -1;
    }
}

// Only an open window removes its entry, and it does so after closing the socket.
ForeignWindow::~ForeignWindow()
{
    if (fd_ == -1) return;
    ::close(fd_);
    ::unlink(path_.c_str());
}

// Because fd_ becomes -1, the destructor later skips the unlink and the entry stays in the
// directory with no socket behind it.
void ForeignWindow::CloseLeavingEntry()
{
    if (fd_ != -1) ::close(fd_);
    fd_ = -1;
}

// The mutex guards plan, received, client and clientSize, which the worker thread and the test
// thread share. Writing to wake ends the worker.
struct FakeBrokerWindow::Impl {
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::unique_ptr<ForeignWindow> window;
    std::thread worker;
    int wake[2] = {-1, -1};
    bool stopping = false;
    WindowConnectPlan plan;
    std::vector<WindowBlock> received;
    sockaddr_un client{};
    socklen_t clientSize = 0;

    // The caller must hold the mutex. Nothing can be sent until a 1111 block has recorded a client
    // address. The send never blocks, and it counts as success only when the whole datagram goes
    // out.
    bool SendLocked(const std::string& bytes)
    {
        if (clientSize == 0) return false;
        return ::sendto(window->Fd(), bytes.data(), bytes.size(), MSG_NOSIGNAL | MSG_DONTWAIT,
                        reinterpret_cast<const sockaddr*>(&client), clientSize) == static_cast<ssize_t>(bytes.size());
    }

    // A 1111 block gets the plan's extra blocks first, then a 1211 reply if plan.answer is set.
    // The reply text is either replyData or "0 <kClientId> connected", and it is sent with its
    // NUL. Blocks 1005 and 1003 get no answer, and every other block is echoed back under its own
    // id.
    void Answer(const WindowBlock& block)
    {
        switch (block.messageId) {
        case 1111:
            for (const auto& before : plan.blocksBefore)
                SendLocked(before);
            if (plan.answer) {
                const std::string reply =
                    plan.replyData ? *plan.replyData : std::string("0 ") + std::to_string(kClientId) + " connected";
                SendLocked(EncodeWindowBlock(1211, 0, kClientId, std::string_view(reply.c_str(), reply.size() + 1)));
            }
            break;
        case 1005:
        case 1003:
            break;
        default:
            SendLocked(EncodeWindowBlock(block.messageId, kOwnClientId, kClientId, block.data));
        }
    }

    // 1 MiB is the largest datagram accepted here. The client address is taken before Answer runs,
    // so the handshake reply can reach it. Each block is recorded after it is answered, and then
    // waiters are woken.
    void TakeBlock()
    {
        std::vector<char> area(1 << 20);
        sockaddr_un from{};
        socklen_t fromSize = sizeof from;
        const ssize_t n = ::recvfrom(window->Fd(), area.data(), area.size(), MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr*>(&from), &fromSize);
        if (n < 0) return;
        std::lock_guard<std::mutex> lock(mutex);
        WindowBlock block = DecodeBlock(std::string(area.data(), static_cast<std::size_t>(n)));
        if (block.messageId == 1111) {
            client = from;
            clientSize = fromSize;
        }
        Answer(block);
        received.push_back(std::move(block));
        changed.notify_all();
    }

    // Waits without a timeout. The wake pipe is checked first, so Stop ends the loop even while
    // blocks are still waiting to be read.
    void Run()
    {
        for (;;) {
            pollfd fds[] = {{wake[0], POLLIN, 0}, {window->Fd(), POLLIN, 0}};
            ::poll(fds, 2, -1);
            if ((fds[0].revents & POLLIN) != 0) return;
            if ((fds[1].revents & POLLIN) != 0) TakeBlock();
        }
    }
};

FakeBrokerWindow::FakeBrokerWindow() : impl_(std::make_unique<Impl>()) {}

FakeBrokerWindow::~FakeBrokerWindow() { Stop(); }

// The window is titled with Pid(). The worker starts only once both the window and the wake pipe
// exist; otherwise Start returns false with no thread running.
bool FakeBrokerWindow::Start()
{
    impl_->window = std::make_unique<ForeignWindow>("ZYT3-ZYT3", std::to_string(Pid()));
    if (!impl_->window->IsOpen() || ::pipe2(impl_->wake, O_CLOEXEC) != 0) return false;
    impl_->worker = std::thread([this] { impl_->Run(); });
    return true;
}

// Can be called more than once, and from the destructor: the byte wakes the worker so join
// returns. The pipe ends are then closed, and resetting the window removes its entry.
void FakeBrokerWindow::Stop()
{
    if (impl_->worker.joinable()) {
        const char byte = 1;
        [[maybe_unused]] ssize_t n = ::write(impl_->wake[1], &byte, 1);
        impl_->worker.join();
    }
    for (int& fd : impl_->wake) {
        if (fd != -1) ::close(fd);
        fd = -1;
    }
    impl_->window.reset();
}

// The window is advertised as owned by the parent process, not by the test process itself.
pid_t FakeBrokerWindow::Pid() const { return OtherLiveProcess(); }

// The plan is read by the worker on the next 1111 block, so it must be set before the client
// connects.
void FakeBrokerWindow::SetConnectPlan(WindowConnectPlan plan)
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->plan = std::move(plan);
}

// Returns a copy made under the lock, so the caller can use it while the worker keeps appending.
std::vector<WindowBlock> FakeBrokerWindow::Received() const
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->received;
}

// The predicate scans the whole record, so a block received before the call counts too. The first
// match is copied into found. The result is false when the timeout passes with no match.
bool FakeBrokerWindow::WaitForMessage(std::int32_t messageId, int timeoutMs, WindowBlock* found)
{
    std::unique_lock<std::mutex> lock(impl_->mutex);
    return impl_->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        for (const auto& block : impl_->received) {
            if (block.messageId != messageId) continue;
            if (found != nullptr) *found = block;
            return true;
        }
        return false;
    });
}

// Fails before Start, after Stop, and before any handshake has given a client address.
bool FakeBrokerWindow::SendRaw(const std::string& block)
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->window != nullptr && impl_->SendLocked(block);
}

// Sent as from kOwnClientId to kClientId, with the length word equal to the data size.
bool FakeBrokerWindow::Send(std::int32_t messageId, std::string_view data)
{
    return SendRaw(EncodeWindowBlock(messageId, kOwnClientId, kClientId, data));
}

}  // namespace testbus
