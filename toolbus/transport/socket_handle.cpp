// Ownership of a POSIX socket and bounded waits on it.
#include "toolbus/transport/socket_handle.h"

#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "runtime/host/termination.h"

// Closes the currently owned descriptor before taking the other's; the self-check keeps a
// self-move from closing the descriptor it would then keep.
xSocket& xSocket::operator=(xSocket&& other) noexcept
{
    if (this != &other) {
        Close();
        fd_ = other.Release();
    }
    return *this;
}

void xSocket::Close()
{
    if (IsValid()) ::close(fd_);
    fd_ = -1;
}

// SO_LINGER switched on with a zero timeout makes the close discard unsent data; a failed
// setsockopt is not checked, and the close still happens.
void xSocket::CloseAbruptly()
{
    if (IsValid()) {
        linger drop{1, 0};
        setsockopt(fd_, SOL_SOCKET, SO_LINGER, &drop, sizeof drop);
    }
    Close();
}

// The caller then owns the descriptor and must close it; this object's destructor closes nothing.
int xSocket::Release()
{
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

xWaitResult WaitSocket(int fd, short events, int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    // The deadline is fixed once, so after an interrupt only the remaining time is polled: 500 ms
    // asked with 120 ms spent leaves 380. A negative timeout polls with -1 instead.
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
    for (;;) {
        int left = -1;
        if (timeoutMs >= 0) {
            auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            left = ms < 0 ? 0 : static_cast<int>(ms);
        }
        pollfd one{fd, events, 0};
        const int ready = PollTakingTermination(&one, 1, left);
        // POLLNVAL means the descriptor is not open, so it counts as a failure rather than as
        // ready.
        if (ready > 0) return (one.revents & POLLNVAL) != 0 ? xWaitResult::Failed : xWaitResult::Ready;
        if (ready == 0) return xWaitResult::TimedOut;
        if (errno != EINTR) return xWaitResult::Failed;
    }
}

bool SetNonBlocking(int fd)
{
    const int flags = fcntl(fd, F_GETFL, 0);
    return flags != -1 && fcntl(fd, F_SETFL, flags | O_NONBLOCK) == 0;
}

void SetNoDelay(int fd)
{
    int on = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}
