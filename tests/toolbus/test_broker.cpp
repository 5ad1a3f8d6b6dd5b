// A stand-in broker for tests: accepts clients, routes frames, answers broker requests, misbehaves on demand.
#include "toolbus/test_broker.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <list>
#include <map>
#include <mutex>
#include <optional>
#include <thread>

#include "toolbus/fake_broker_window.h"
#include "toolbus/frame_waits.h"
#include "toolbus/transport/socket_frame.h"
#include "toolbus/transport/socket_handle.h"

namespace testbus {

namespace {

using Clock = std::chrono::steady_clock;

// One item of a client's outbox: bytes to send, or a close (Close) or abortive close (Reset) of
// the connection, done no earlier than due.
struct Outgoing {
    enum class Kind { Bytes, Close, Reset };
    Kind kind = Kind::Bytes;
    // Items leave strictly in order, so a later item with an earlier due time still waits behind
    // the head.
    Clock::time_point due;
    std::string bytes;
};

// A window client has no stream: it is known by the address of its window, and gets whole blocks.
struct WindowAddress {
    sockaddr_un address{};
    socklen_t size = 0;
    // Only the first size bytes are compared, the part recvfrom filled in, so leftover bytes
    // beyond it never make two windows differ.
    bool operator==(const WindowAddress& other) const
    {
        return size == other.size && std::memcmp(&address, &other.address, size) == 0;
    }
};

// One client as the broker sees it: a socket stream, or a window address when window is set, in
// which case socket stays empty.
struct Session {
    xSocket socket;
    std::optional<WindowAddress> window;
    std::int32_t id = 0;
    std::int32_t toolType = 0;
    // Socket bytes received that do not yet make a whole frame; TakeFrames consumes them from the
    // front.
    std::string inbound;
    std::deque<Outgoing> outbox;
    // How much of the outbox head has gone out; a partial send resumes from here on the next
    // Flush.
    std::size_t headSent = 0;
    // Closed sessions stay in the list, so pointers held elsewhere stay valid; every lookup skips
    // them.
    bool closed = false;
};

// The number at the start of a frame's data, e.g. "26000 sim" gives 26000; data without one gives
// 0.
std::int32_t LeadingNumber(const std::string& data)
{
    return static_cast<std::int32_t>(std::strtol(data.c_str(), nullptr, 10));
}

std::int32_t HostWordAt(const char* bytes)
{
    std::int32_t word = 0;
    std::memcpy(&word, bytes, sizeof word);
    return word;
}

// A block as the window transport sends it: five words in host order, then the data.
std::optional<BusFrame> DecodeWindowFrame(const char* bytes, std::size_t size)
{
    // Five four-byte words: message id, sender, receiver and stamp at offsets 0, 4, 8 and 12, and
    // the data length at 16.
    constexpr std::size_t kHeader = 20;
    if (size < kHeader) return std::nullopt;
    const std::int32_t length = HostWordAt(bytes + 16);
    // A negative length, or one larger than the bytes after the header, rejects the block; bytes
    // past the length are ignored, so a 30-byte block declaring 5 yields 5 bytes of data.
    if (length < 0 || static_cast<std::size_t>(length) > size - kHeader) return std::nullopt;
    return BusFrame{HostWordAt(bytes), HostWordAt(bytes + 4), HostWordAt(bytes + 8), HostWordAt(bytes + 12),
                    std::string(bytes + kHeader, static_cast<std::size_t>(length))};
}

}  // namespace

// Bus texts travel with their terminating zero, so "0 1" goes out as 4 bytes.
std::string BusText(std::string_view text)
{
    std::string bytes(text);
    bytes.push_back('\0');
    return bytes;
}

std::string EncodeHeader(std::int32_t messageId, std::int32_t length, std::int32_t sender, std::int32_t receiver,
                         std::int32_t stamp)
{
    unsigned char header[kSocketHeaderSize];
    PackSocketHeader(header, messageId, length, sender, receiver, stamp);
    return std::string(reinterpret_cast<const char*>(header), sizeof header);
}

// The header's length word is the data size, e.g. 4 for the data of BusText("0 1").
std::string EncodeFrame(const BusFrame& frame)
{
    return EncodeHeader(frame.messageId, static_cast<std::int32_t>(frame.data.size()), frame.sender, frame.receiver,
                        frame.stamp) +
           frame.data;
}

// All broker state. The worker in Run and the test's calls share it under mutex, and changed is
// notified on each new frame, client or close.
struct TestBroker::Impl {
    mutable std::mutex mutex;
    std::condition_variable changed;
    std::thread worker;
    xSocket listener;
    std::unique_ptr<ForeignWindow> window;
    // A self-pipe: Wake writes a byte so the worker's poll returns at once and picks up changes
    // made by the test thread.
    int wake[2] = {-1, -1};
    bool stopping = false;
    // When off, neither client sockets nor the window are read, so whatever clients send piles up
    // in the kernel.
    bool reading = true;
    // When off, frames are still counted but no longer stored in received.
    bool keeping = true;
    // Microseconds the worker sleeps after each window read; while above 0, each read takes one
    // block only.
    int windowPaceUs = 0;
    xSocket filler;  // the sender of the blocks that fill the window's queue; they stay there while it lives
    std::map<std::int32_t, std::size_t> counts;           // frames taken in, per message
    std::vector<char> area = std::vector<char>(1 << 20);  // one block read from the window
    bool accepting = true;
    // Held here because closing one would free its place in the listen queue.
    std::vector<xSocket> queued;  // connections left in the accept queue
    std::uint16_t port = 0;
    // Sessions and virtual clients take their ids from this one counter, so the two never share an
    // id.
    std::int32_t nextId = 2;
    std::list<Session> sessions;
    // Clients that exist only for lookups; frames addressed to them are dropped, since Find never
    // finds them.
    std::map<std::int32_t, std::int32_t> virtualClients;  // id -> tool type
    std::vector<BusFrame> received;
    ConnectPlan plan;
    std::string installDirectory = "/opt/quorvex/";

    // A failed write is ignored: a full pipe already holds a wake-up.
    void Wake() const
    {
        const char byte = 1;
        [[maybe_unused]] ssize_t n = ::write(wake[1], &byte, 1);
    }

    // Only open sessions are found, so frames and drops aimed at a closed or unknown id are
    // discarded.
    Session* Find(std::int32_t id)
    {
        for (auto& session : sessions)
            if (session.id == id && !session.closed) return &session;
        return nullptr;
    }

    // Items are only queued here; the worker sends them in Flush once due, so callers outside Run
    // must Wake it.
    void Queue(Session& session, Outgoing::Kind kind, std::string bytes, int delayMs)
    {
        session.outbox.push_back(Outgoing{kind, Clock::now() + std::chrono::milliseconds(delayMs), std::move(bytes)});
    }

    // Window clients get whole blocks in the window format; socket clients get a header followed
    // by the data.
    static std::string Encode(const Session& session, const BusFrame& frame)
    {
        return session.window ? EncodeWindowBlock(frame.messageId, frame.sender, frame.receiver, frame.data)
                              : EncodeFrame(frame);
    }

    void QueueFrame(Session& session, const BusFrame& frame, int delayMs = 0)
    {
        Queue(session, Outgoing::Kind::Bytes, Encode(session, frame), delayMs);
    }

    // An answer carries the request id plus 100 (1101 is answered by 1201) and the text with its
    // terminating zero.
    void Reply(Session& session, std::int32_t requestId, std::int32_t sender, const std::string& text)
    {
        QueueFrame(session, BusFrame{requestId + 100, sender, session.id, 0, BusText(text)});
    }

    void Broadcast(const BusFrame& frame, std::int32_t except)
    {
        for (auto& session : sessions)
            if (!session.closed && session.id != except) QueueFrame(session, frame);
    }

    // Tool type 1000 is answered with kOwnClientId; otherwise the oldest open session of that type
    // wins, then the virtual client with the lowest id, and 0 when there is none.
    std::int32_t ClientOfType(std::int32_t toolType)
    {
        if (toolType == 1000) return kOwnClientId;
        for (auto& session : sessions)
            if (!session.closed && session.toolType == toolType) return session.id;
        for (auto& [id, type] : virtualClients)
            if (type == toolType) return id;
        return 0;
    }

    bool IsClient(std::int32_t id) { return Find(id) != nullptr || virtualClients.count(id) != 0; }

    // The plan decides the answer: frames sent first, then no answer, a close, or a plan.replyId
    // frame whose default data is "0 <id> connected", e.g. "0 2 connected" for the first client.
    void AnswerConnect(Session& session, const BusFrame& request)
    {
        session.toolType = LeadingNumber(request.data);
        for (const auto& frame : plan.framesBefore)
            QueueFrame(session, frame);
        if (plan.answer == ConnectPlan::Answer::Never) return;
        if (plan.answer == ConnectPlan::Answer::Close) {
            Queue(session, Outgoing::Kind::Close, {}, plan.delayMs);
            return;
        }
        const std::string data = plan.replyData
                                     ? *plan.replyData
                                     : BusText(std::to_string(0) + " " + std::to_string(session.id) + " connected");
        const std::string bytes = Encode(session, BusFrame{plan.replyId, 0, session.id, 0, data});
        // A socket reply may go out in two writes, the second splitPauseMs after the first; window
        // blocks always go whole, and a split point outside the bytes sends them in one.
        if (plan.splitAt == 0 || plan.splitAt >= bytes.size() || session.window) {
            Queue(session, Outgoing::Kind::Bytes, bytes, plan.delayMs);
            return;
        }
        Queue(session, Outgoing::Kind::Bytes, bytes.substr(0, plan.splitAt), plan.delayMs);
        Queue(session, Outgoing::Kind::Bytes, bytes.substr(plan.splitAt), plan.delayMs + plan.splitPauseMs);
    }

    // Requests to the broker itself (receiver 0): the argument is the data's leading number, and
    // any other message is passed on to every other client.
    void AnswerBrokerRequest(Session& session, const BusFrame& frame)
    {
        const std::int32_t argument = LeadingNumber(frame.data);
        switch (frame.messageId) {
        case 1101: {
            const std::int32_t started = ClientOfType(argument);
            // "0 <id>" for a client of that type, "1 0" when there is none.
            Reply(session, 1101, 0, started != 0 ? "0 " + std::to_string(started) : "1 0");
            break;
        }
        case 1103:
            // Virtual clients count as clients here.
            Reply(session, 1103, 0, IsClient(argument) ? "0 1" : "0 0");
            break;
        case 1104: {
            const std::int32_t found = ClientOfType(argument);
            Reply(session, 1104, 0, found != 0 ? "0 0 " + std::to_string(found) : "1 0 0");
            break;
        }
        case 1003:  // the client announces its leave; 3003 follows when its connection ends
            break;
        default:
            Broadcast(frame, session.id);
        }
    }

    // Every routed frame, and every block from a window that is no client, passes here, so counts
    // include them all.
    void Record(const BusFrame& frame)
    {
        ++counts[frame.messageId];
        if (keeping) received.push_back(frame);
        changed.notify_all();
    }

    void Route(Session& session, BusFrame frame)
    {
        frame.sender = session.id;  // never trust the sender word of a client
        Record(frame);
        // Connect requests, and leaves of window clients, are taken by the broker; a window has no
        // stream end, so its leave is its close.
        if (frame.messageId == 1111) return AnswerConnect(session, frame);
        if (frame.messageId == 1003 && session.window) return Close(session, false);
        if (frame.receiver == 0) return AnswerBrokerRequest(session, frame);
        // Frames to kOwnClientId are taken by the broker, and only 1112 gets an answer.
        if (frame.receiver == kOwnClientId) {
            if (frame.messageId == 1112) Reply(session, 1112, kOwnClientId, "0 " + installDirectory);
            return;
        }
        // Anything else goes to its receiver if that client is open; frames to closed, unknown or
        // virtual ids are dropped.
        if (Session* target = Find(frame.receiver)) QueueFrame(*target, frame);
    }

    // Closing twice does nothing; the first close sends every other client a 3003 frame that names
    // the closed id as its sender.
    void Close(Session& session, bool abrupt)
    {
        if (session.closed) return;
        if (abrupt)
            session.socket.CloseAbruptly();
        else
            session.socket.Close();
        session.closed = true;
        // Forgetting the window address lets a later connect request from the same window make a
        // new client.
        session.window.reset();
        session.outbox.clear();
        Broadcast(BusFrame{3003, session.id, 0, 0, {}}, session.id);
        changed.notify_all();
    }

    // Takes every complete frame out of the inbound bytes; a lying length drops the client.
    void TakeFrames(Session& session)
    {
        // Loops so that one read holding several frames routes them all; it stops at a partial
        // frame, e.g. a header announcing 10 data bytes with only 3 present waits for more.
        while (!session.closed && session.inbound.size() >= kSocketHeaderSize) {
            const xSocketHeader header =
                UnpackSocketHeader(reinterpret_cast<const unsigned char*>(session.inbound.data()));
            if (!IsFrameLengthAcceptable(header.length)) return Close(session, false);
            const std::size_t total = kSocketHeaderSize + static_cast<std::size_t>(header.length);
            if (session.inbound.size() < total) return;
            BusFrame frame{header.messageId, header.sender, header.receiver, header.stamp,
                           session.inbound.substr(kSocketHeaderSize, static_cast<std::size_t>(header.length))};
            // Erasing before Route leaves inbound consistent even if routing closes the session.
            session.inbound.erase(0, total);
            Route(session, std::move(frame));
        }
    }

    void ReadFrom(Session& session)
    {
        char chunk[65536];
        const ssize_t n = ::recv(session.socket.Fd(), chunk, sizeof chunk, MSG_DONTWAIT);
        // A zero read is the client's end, and a real error closes it too; a would-block or an
        // interrupt only means there is nothing to read now.
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
            return Close(session, false);
        if (n > 0) session.inbound.append(chunk, static_cast<std::size_t>(n));
        TakeFrames(session);
    }

    // A block goes whole or not at all; a full queue at the client is tried again later.
    bool SendBlock(Session& session, const std::string& block)
    {
        const WindowAddress& to = *session.window;
        const ssize_t n = ::sendto(window->Fd(), block.data(), block.size(), MSG_NOSIGNAL | MSG_DONTWAIT,
                                   reinterpret_cast<const sockaddr*>(&to.address), to.size);
        // True only when sent; a full queue or an interrupt keeps the block at the head for a
        // retry.
        if (n >= 0 || errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS || errno == EINTR) return n >= 0;
        Close(session, false);  // the client's window is gone
        return false;
    }

    void Flush(Session& session)
    {
        while (!session.closed && !session.outbox.empty() && session.outbox.front().due <= Clock::now()) {
            Outgoing& head = session.outbox.front();
            // A Close or Reset item ends the session only after every item before it has gone, so
            // frames queued first still arrive.
            if (head.kind != Outgoing::Kind::Bytes) return Close(session, head.kind == Outgoing::Kind::Reset);
            if (session.window) {
                if (!SendBlock(session, head.bytes)) return;
                session.outbox.pop_front();
                continue;
            }
            const ssize_t n = ::send(session.socket.Fd(), head.bytes.data() + session.headSent,
                                     head.bytes.size() - session.headSent, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
                return Close(session, false);
            }
            session.headSent += static_cast<std::size_t>(n);
            // A partial send leaves the head in place; headSent marks where to go on.
            if (session.headSent < head.bytes.size()) return;
            session.headSent = 0;
            session.outbox.pop_front();
        }
    }

    void Accept()
    {
        xSocket client(::accept4(listener.Fd(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
        if (!client.IsValid()) return;
        SetNoDelay(client.Fd());
        Session session;
        session.socket = std::move(client);
        // A client gets its id as soon as it is accepted, before it sends any connect request.
        session.id = nextId++;
        // std::list keeps the addresses of existing sessions, which Run holds in polled while
        // Accept adds one.
        sessions.push_back(std::move(session));
        changed.notify_all();
    }

    Session* FindWindowClient(const WindowAddress& from)
    {
        for (auto& session : sessions)
            if (!session.closed && session.window && *session.window == from) return &session;
        return nullptr;
    }

    // The block that has waited longest at the broker window; a connect request from a new window makes a new
    // client. False when none waits.
    bool TakeWindowBlock()
    {
        // True whenever a block was taken, even an unreadable one, so ReadWindow keeps draining;
        // false only when nothing waits or no window is open.
        if (window == nullptr || !window->IsOpen()) return false;
        WindowAddress from;
        from.size = sizeof from.address;
        const ssize_t n = ::recvfrom(window->Fd(), area.data(), area.size(), MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr*>(&from.address), &from.size);
        if (n < 0) return false;
        const std::optional<BusFrame> frame = DecodeWindowFrame(area.data(), static_cast<std::size_t>(n));
        // A block too short for its header, or with a bad length, is dropped unrecorded; the
        // one-byte blocks of FillWindowQueue end here.
        if (!frame) return true;
        Session* session = FindWindowClient(from);
        // An unknown window becomes a client only through a connect request.
        if (session == nullptr && frame->messageId == 1111) {
            Session added;
            added.window = from;
            added.id = nextId++;
            sessions.push_back(std::move(added));
            session = &sessions.back();
        }
        if (session != nullptr) {
            Route(*session, *frame);
            return true;
        }
        // A window that is no client (any more): what it sends after its leave is seen, never routed.
        Record(*frame);
        return true;
    }

    // Every block waiting at the broker window, or only the first one when the window is paced.
    void ReadWindow()
    {
        if (windowPaceUs > 0) {
            TakeWindowBlock();
            return;
        }
        while (TakeWindowBlock()) {}
    }

    // A socket connected to the broker window: writable while the window's queue has room.
    xSocket ConnectedToWindow() const
    {
        // The probe connects to the address the window is bound to, read back with getsockname.
        sockaddr_un address{};
        socklen_t size = sizeof address;
        if (window == nullptr || !window->IsOpen() ||
            ::getsockname(window->Fd(), reinterpret_cast<sockaddr*>(&address), &size) != 0)
            return xSocket();
        xSocket probe(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
        if (!probe.IsValid() || ::connect(probe.Fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            return xSocket();
        return probe;
    }

    // Poll wakes for the earliest due outbox item, and at least every 200 ms.
    int NextTimeoutMs()
    {
        int timeout = 200;
        const auto now = Clock::now();
        for (auto& session : sessions) {
            if (session.closed || session.outbox.empty()) continue;
            // A window client's queue gives no sign when it has room again.
            if (session.window) timeout = std::min(timeout, 5);
            // The +1 makes poll return after the due time, not just before it: an item due in 30.4
            // ms gives 30 + 1 = 31 ms, so Flush then finds it due.
            const auto ms =
                std::chrono::duration_cast<std::chrono::milliseconds>(session.outbox.front().due - now).count() + 1;
            if (ms < timeout) timeout = ms < 0 ? 0 : static_cast<int>(ms);
        }
        return timeout;
    }

    // The worker loop holds the mutex except while polling and pacing, so test calls get in only
    // then.
    void Run()
    {
        std::unique_lock<std::mutex> lock(mutex);
        while (!stopping) {
            // The first three entries are the wake pipe, the listener (no events while not
            // accepting, so connections wait in its queue) and the window (fd -1 without one,
            // which poll ignores).
            std::vector<pollfd> fds{{wake[0], POLLIN, 0},
                                    {listener.Fd(), static_cast<short>(accepting ? POLLIN : 0), 0},
                                    {window != nullptr ? window->Fd() : -1, static_cast<short>(reading ? POLLIN : 0),
                                     0}};
            std::vector<Session*> polled;
            // Window clients have no descriptor of their own, so they are flushed every round
            // rather than on POLLOUT.
            std::vector<Session*> windowClients;
            for (auto& session : sessions) {
                if (session.closed) continue;
                if (session.window) {
                    windowClients.push_back(&session);
                    continue;
                }
                short events = reading ? POLLIN : 0;
                // POLLOUT is asked for only when the head is due; otherwise an idle, writable
                // socket would wake poll at once, over and over.
                if (!session.outbox.empty() && session.outbox.front().due <= Clock::now()) events |= POLLOUT;
                fds.push_back({session.socket.Fd(), events, 0});
                polled.push_back(&session);
            }
            const int timeout = NextTimeoutMs();
            lock.unlock();
            ::poll(fds.data(), fds.size(), timeout);
            lock.lock();
            if ((fds[0].revents & POLLIN) != 0) {
                char drain[64];
                // Drains every wake-up byte; the pipe is non-blocking, so read stops once it is
                // empty.
                while (::read(wake[0], drain, sizeof drain) > 0) {}
            }
            if (accepting && (fds[1].revents & POLLIN) != 0) Accept();
            const bool windowRead = reading && (fds[2].revents & POLLIN) != 0;
            if (windowRead) ReadWindow();
            for (std::size_t i = 0; i < polled.size(); ++i) {
                Session& session = *polled[i];
                // Sessions start at index 3, after the three fixed entries; pointers are used
                // because Accept and ReadWindow may have added sessions since.
                const short revents = fds[i + 3].revents;
                // Hang-ups and errors are read too, so that the zero read or error closes the
                // session.
                if (reading && (revents & (POLLIN | POLLHUP | POLLERR)) != 0) ReadFrom(session);
                Flush(session);
            }
            for (Session* session : windowClients)
                Flush(*session);
            // Pacing sleeps without the lock, so the test keeps access while the window's queue
            // fills.
            if (windowRead && windowPaceUs > 0) {
                const int pace = windowPaceUs;
                lock.unlock();
                ::usleep(static_cast<useconds_t>(pace));
                lock.lock();
            }
        }
    }
};

TestBroker::TestBroker() : impl_(std::make_unique<Impl>()) {}

TestBroker::~TestBroker() { Stop(); }

// The listener binds loopback with port 0, so the kernel picks a free port, read back with
// getsockname; the worker starts last, once the pipe and listener exist.
bool TestBroker::Start()
{
    if (::pipe2(impl_->wake, O_NONBLOCK | O_CLOEXEC) != 0) return false;
    impl_->listener = xSocket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!impl_->listener.IsValid()) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t size = sizeof address;
    if (::bind(impl_->listener.Fd(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(impl_->listener.Fd(), 16) != 0 ||
        ::getsockname(impl_->listener.Fd(), reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return false;
    impl_->port = ntohs(address.sin_port);
    impl_->worker = std::thread([this] { impl_->Run(); });
    return true;
}

void TestBroker::Stop()
{
    // Returns at once unless the worker runs, so the destructor can follow a failed Start.
    if (!impl_->worker.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->Wake();
    impl_->worker.join();
    // Cleared only after join, when no other thread uses the state.
    impl_->sessions.clear();
    impl_->queued.clear();
    impl_->window.reset();
    impl_->listener.Close();
    for (int& fd : impl_->wake) {
        ::close(fd);
        fd = -1;
    }
}

// Owner 0 means this process, and the window is named after the owner's id; Wake adds the window
// to the worker's poll set.
bool TestBroker::StartWindow(pid_t owner)
{
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        if (owner == 0) owner = ::getpid();
        impl_->window = std::make_unique<ForeignWindow>("ZYT3-ZYT3", std::to_string(owner), owner);
        if (!impl_->window->IsOpen()) return false;
    }
    impl_->Wake();
    return true;
}

// A connected probe is not writable while the window's queue has no room; the first look that
// finds it so answers true, and otherwise it looks every millisecond until the time is up.
bool TestBroker::WaitUntilWindowFull(int timeoutMs)
{
    xSocket probe;
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        probe = impl_->ConnectedToWindow();  // it sends nothing
    }
    if (!probe.IsValid()) return false;
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (Clock::now() < end) {
        pollfd writable{probe.Fd(), POLLOUT, 0};
        if (::poll(&writable, 1, 0) == 0) return true;
        ::usleep(1000);
    }
    return false;
}

void TestBroker::SetWindowPace(int microseconds)
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->windowPaceUs = microseconds;
}

// Sends one-byte blocks until the window refuses one as would-block, at most 100000; true only if
// the queue filled.
bool TestBroker::FillWindowQueue()
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->filler = impl_->ConnectedToWindow();
    if (!impl_->filler.IsValid()) return false;
    // One byte is no block of the window transport.
    const char byte = 0;
    for (int sent = 0; sent < 100000; ++sent)
        if (::send(impl_->filler.Fd(), &byte, 1, MSG_DONTWAIT | MSG_NOSIGNAL) != 1)
            return errno == EAGAIN || errno == EWOULDBLOCK;
    return false;
}

// Takes one block by hand, which helps with reading off or a pace set.
bool TestBroker::TakeWindowBlock()
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->TakeWindowBlock();
}

// Bytes the client sent that wait unread in the broker's socket buffer, read with FIONREAD; 0 for
// window clients and unknown ids.
std::size_t TestBroker::UnreadBytes(std::int32_t clientId)
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    const Session* session = impl_->Find(clientId);
    int bytes = 0;
    if (session == nullptr || session->window || ::ioctl(session->socket.Fd(), FIONREAD, &bytes) != 0) return 0;
    return static_cast<std::size_t>(bytes);
}

// Each window client is closed gently, so the others see 3003 for it.
void TestBroker::CloseWindow()
{
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        if (impl_->window == nullptr) return;
        impl_->window->CloseLeavingEntry();
        for (auto& session : impl_->sessions)
            if (session.window) impl_->Close(session, false);
    }
    impl_->Wake();
}

std::uint16_t TestBroker::Port() const { return impl_->port; }

void TestBroker::SetKeeping(bool on)
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->keeping = on;
}

std::size_t TestBroker::Count(std::int32_t messageId) const
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    const auto found = impl_->counts.find(messageId);
    return found != impl_->counts.end() ? found->second : 0;
}

// Checked again each time changed is notified, which happens after every recorded frame.
bool TestBroker::WaitForCount(std::int32_t messageId, std::size_t count, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(impl_->mutex);
    return impl_->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        const auto found = impl_->counts.find(messageId);
        return found != impl_->counts.end() && found->second >= count;
    });
}

void TestBroker::SetConnectPlan(ConnectPlan plan)
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->plan = std::move(plan);
}

// The wake-up makes the changed poll events apply at once.
void TestBroker::SetReading(bool on)
{
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->reading = on;
    }
    impl_->Wake();
}

// Stops accepting, shrinks the backlog to its minimum and connects until one connection does not
// complete within 300 ms: that one waits in a full queue. True then; false after 16 tries or on a
// socket failure.
bool TestBroker::FillAcceptQueue()
{
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->accepting = false;
    }
    impl_->Wake();
    // The smallest queue, then connections until one is left waiting: the queue is full.
    if (::listen(impl_->listener.Fd(), 0) != 0) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(impl_->port);
    for (int tries = 0; tries < 16; ++tries) {
        xSocket client(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        if (!client.IsValid()) return false;
        const bool done = ::connect(client.Fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ||
                          (errno == EINPROGRESS && WaitSocket(client.Fd(), POLLOUT, 300) == xWaitResult::Ready);
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->queued.push_back(std::move(client));
        // Every connection, completed or not, is kept in queued, so the queue stays full.
        if (!done) return true;
    }
    return false;
}

void TestBroker::SetInstallDirectory(std::string directory)
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->installDirectory = std::move(directory);
}

// The client exists only for the broker's lookups; it has no session, so Clients and
// WaitForClients leave it out.
std::int32_t TestBroker::AddVirtualClient(std::int32_t toolType)
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    const std::int32_t id = impl_->nextId++;
    impl_->virtualClients[id] = toolType;
    return id;
}

std::vector<std::int32_t> TestBroker::Clients() const
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    std::vector<std::int32_t> ids;
    for (const auto& session : impl_->sessions)
        if (!session.closed) ids.push_back(session.id);
    return ids;
}

// Counts only open sessions and wants exactly count, not at least that many.
bool TestBroker::WaitForClients(std::size_t count, int timeoutMs)
{
    std::unique_lock<std::mutex> lock(impl_->mutex);
    return impl_->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
        std::size_t open = 0;
        for (const auto& session : impl_->sessions)
            open += session.closed ? 0 : 1;
        return open == count;
    });
}

std::vector<BusFrame> TestBroker::Received() const
{
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->received;
}

// Matches frames in received, so with keeping off only frames kept earlier can match.
bool TestBroker::WaitForFrame(const std::function<bool(const BusFrame&)>& match, int timeoutMs, BusFrame* found)
{
    std::unique_lock<std::mutex> lock(impl_->mutex);
    return WaitForMatches(lock, impl_->changed, impl_->received, match, 1, timeoutMs, found);
}

bool TestBroker::WaitForMessage(std::int32_t messageId, int timeoutMs, BusFrame* found)
{
    return WaitForFrame(IsMessage(messageId), timeoutMs, found);
}

// An unknown or closed id sends nothing; the frame is encoded for the client's transport.
void TestBroker::Send(std::int32_t clientId, const BusFrame& frame, int delayMs)
{
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        if (Session* session = impl_->Find(clientId)) impl_->QueueFrame(*session, frame, delayMs);
    }
    impl_->Wake();
}

// The bytes go out as given; to a window client they are one block.
void TestBroker::SendRaw(std::int32_t clientId, std::string bytes, int delayMs)
{
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        if (Session* session = impl_->Find(clientId))
            impl_->Queue(*session, Outgoing::Kind::Bytes, std::move(bytes), delayMs);
    }
    impl_->Wake();
}

// Queued behind everything already queued for the client, so earlier frames are sent before the
// close.
void TestBroker::Drop(std::int32_t clientId, bool abrupt, int delayMs)
{
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        if (Session* session = impl_->Find(clientId))
            impl_->Queue(*session, abrupt ? Outgoing::Kind::Reset : Outgoing::Kind::Close, {}, delayMs);
    }
    impl_->Wake();
}

}  // namespace testbus
