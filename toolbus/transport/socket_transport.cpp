// The TCP transport to the broker.
#include "toolbus/transport/socket_transport.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>

#include "runtime/host/termination.h"
#include "toolbus/transport/socket_frame.h"
#include "toolbus/transport/velo_connection.h"

// Aggregate initialisation is positional, so these functions must stay in the member order of
// xVeloTransport.
const xVeloTransport socketTransport = {OpenSocketChannel, CloseSocketChannel, SendBySocket, ReceiveBySocket,
                                        SocketChannelDescriptor};

namespace {

// Takes the first IPv4 address getaddrinfo returns; no service is passed, so the port is set
// afterwards from broker->port in network byte order.
bool ResolveBroker(const xBrokerAddress* broker, sockaddr_in* address)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(broker->host.c_str(), nullptr, &hints, &found) != 0 || found == nullptr) return false;
    *address = *reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    address->sin_port = htons(broker->port);
    freeaddrinfo(found);
    return true;
}

// One bounded connect: a refused or silent address must not hold the client longer.
bool ConnectOnce(const xSocket& socket, const sockaddr_in& address, int timeoutMs)
{
    // The socket is non-blocking, so connect normally answers EINPROGRESS; an immediate 0 is
    // already a connection.
    if (::connect(socket.Fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return true;
    if (errno != EINPROGRESS) return false;
    // Writability only says the attempt has ended; SO_ERROR tells whether it ended connected or
    // with an error such as a refusal.
    if (WaitSocket(socket.Fd(), POLLOUT, timeoutMs) != xWaitResult::Ready) return false;
    int error = 0;
    socklen_t size = sizeof error;
    return getsockopt(socket.Fd(), SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
}

// Writes to the connection's socket until every byte is out. MSG_NOSIGNAL turns a closed peer into
// an EPIPE error instead of a SIGPIPE. Any error other than an interrupt or a full buffer drops
// the channel.
int WriteAll(const char* bytes, std::size_t count, int flags)
{
    const int fd = veloConnection.socket.Fd();
    while (count > 0) {
        const ssize_t sent = ::send(fd, bytes, count, flags | MSG_NOSIGNAL);
        if (sent > 0) {
            bytes += sent;
            count -= static_cast<std::size_t>(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A peer that stops reading must not hold the client for ever.
            if (WaitSocket(fd, POLLOUT, veloConnection.limits.sendStallMs) != xWaitResult::Ready)
                return DropVeloChannel();
            continue;
        }
        // Also reached when send returns 0 with bytes still left.
        return DropVeloChannel();
    }
    return 0;
}

using Clock = std::chrono::steady_clock;

// One frame being read: its first byte is awaited firstWaitMs; from that byte on the whole frame must be
// there within frameMs, so that a peer trickling it cannot hold the client, however it spaces the bytes.
struct xFrameRead {
    int firstWaitMs;
    int frameMs;
    bool begun;
    Clock::time_point end;
};

// Rounds up, so 0.4 ms left still waits 1 ms instead of polling with 0; a deadline already passed
// gives 0.
int MillisecondsLeft(Clock::time_point end)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Header and data are read with the same xFrameRead, so one deadline covers the whole frame. A
// time-out before any byte has come returns -1 without dropping the channel, so the caller may
// simply try again.
int ReadAll(char* area, std::size_t count, xFrameRead& frame)
{
    std::size_t got = 0;
    while (got < count) {
        if (WaitSocketReadable(frame.begun ? MillisecondsLeft(frame.end) : frame.firstWaitMs) != 0) {
            // Half a frame read: what follows would be taken for a header.
            if (frame.begun && veloConnection.connected) return DropVeloChannel();
            return -1;
        }
        const ssize_t read = ::recv(veloConnection.socket.Fd(), area + got, count - got, 0);
        if (read > 0) {
            // The frame deadline starts at the first byte actually received, not when the read was
            // asked for.
            if (!frame.begun) frame.end = Clock::now() + std::chrono::milliseconds(frame.frameMs);
            frame.begun = true;
            got += static_cast<std::size_t>(read);
            continue;
        }
        if (read < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        // recv returning 0 is the peer's orderly close; both that and any other error end the
        // stream.
        return DropVeloChannel();
    }
    return 0;
}

}  // namespace

int OpenSocketChannel(const xBrokerAddress* broker)
{
    sockaddr_in address{};
    if (!ResolveBroker(broker, &address)) return FailWithVeloError(xVeloNoBroker);
    const xVeloLimits& limits = veloConnection.limits;
    // Up to connectAttempts tries, pausing connectPauseMs between them but not before the first.
    // Each try takes a fresh socket, since one whose connect failed cannot portably be connected
    // again.
    for (int attempt = 0; attempt < limits.connectAttempts; ++attempt) {
        if (attempt > 0) PauseTakingTermination(limits.connectPauseMs);
        // Non-blocking from the start so ConnectOnce can bound the connect; close-on-exec keeps
        // the socket out of programs this process starts.
        xSocket socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        if (!socket.IsValid()) return FailWithVeloError(xVeloNoBroker);
        if (ConnectOnce(socket, address, limits.connectAttemptMs)) {
            SetNoDelay(socket.Fd());
            // Only a connected socket replaces the connection's; a failed try's socket is closed
            // when it goes out of scope.
            veloConnection.socket = std::move(socket);
            return 0;
        }
    }
    return FailWithVeloError(xVeloConnectTimedOut);
}

void CloseSocketChannel() { veloConnection.socket.Close(); }

int SocketChannelDescriptor() { return veloConnection.socket.Fd(); }

// The sender field is always the connection's own client id. With data to follow, MSG_MORE on the
// header asks the kernel to hold it, so header and data can leave together despite SetNoDelay.
int SendBySocket(std::int32_t messageId, const char* data, std::int32_t length, std::int32_t stamp,
                 std::int32_t receiver)
{
    if (!veloConnection.connected) return FailWithVeloError(xVeloNotConnected);
    unsigned char header[kSocketHeaderSize];
    PackSocketHeader(header, messageId, length, veloConnection.ownClientId, receiver, stamp);
    // A failing WriteAll has already dropped the channel, so only -1 is returned here.
    if (WriteAll(reinterpret_cast<const char*>(header), sizeof header, length > 0 ? MSG_MORE : 0) != 0) return -1;
    if (length > 0) return WriteAll(data, static_cast<std::size_t>(length), 0);
    return 0;
}

int WaitSocketReadable(int timeoutMs)
{
    switch (WaitSocket(veloConnection.socket.Fd(), POLLIN, timeoutMs)) {
    case xWaitResult::Ready:
        return 0;
    case xWaitResult::TimedOut:
        return FailWithVeloError(xVeloNoMessage);
    case xWaitResult::Failed:
        break;
    }
    // Reached only for a failed wait, which ends the channel.
    return DropVeloChannel();
}

int ReceiveBySocket(xVelomuxMessage* message, int timeoutMs)
{
    // Frees what the message held from an earlier receive first, so even a failed receive leaves
    // it without data.
    FreeMessageData(message);
    const int midFrameMs = veloConnection.limits.midFrameMs;
    // The caller's time-out governs only the wait for the first byte; the rest of the frame gets
    // midFrameMs or the time-out when longer: 50 ms against a midFrameMs of 2000 gives 2000, 5000
    // ms gives 5000. A negative time-out gives midFrameMs.
    const int laterWaitMs = timeoutMs > midFrameMs ? timeoutMs : midFrameMs;
    if (!veloConnection.connected) return FailWithVeloError(xVeloNotConnected);

    unsigned char header[kSocketHeaderSize];
    xFrameRead frame{timeoutMs, laterWaitMs, false, {}};
    if (ReadAll(reinterpret_cast<char*>(header), sizeof header, frame) != 0) return -1;
    const xSocketHeader fields = UnpackSocketHeader(header);
    // Checked before any allocation, so an absurd announced length never reaches NewSizedBuffer.
    if (!IsFrameLengthAcceptable(fields.length)) return DropVeloChannel();

    message->messageId = fields.messageId;
    message->sender = fields.sender;
    message->stamp = fields.stamp;
    // The receiver word from the wire is not kept; the message always shows 0.
    message->receiver = 0;
    if (fields.length > 0) {
        // Allocated one byte longer than the data.
        xSizedBuffer* data = NewSizedBuffer(static_cast<std::uint32_t>(fields.length) + 1);
        if (ReadAll(data->data, static_cast<std::size_t>(fields.length), frame) != 0) {
            // On failure the buffer is freed here and message->data stays as FreeMessageData left
            // it.
            FreeSizedBuffer(data);
            return -1;
        }
        message->data = data;
    }
    // A frame without data allocates nothing, and the message keeps no buffer.
    message->length = fields.length;
    return 0;
}
