// Ownership of a POSIX socket and bounded waits on it.
#pragma once

#include <cstdint>

inline bool IsValidSocket(int fd) { return fd != -1; }

// Closes the socket it owns when it goes; moves, never copies.
class xSocket {
public:
    xSocket() = default;
    explicit xSocket(int fd) : fd_(fd) {}
    ~xSocket() { Close(); }
    xSocket(xSocket&& other) noexcept : fd_(other.Release()) {}
    xSocket& operator=(xSocket&& other) noexcept;
    xSocket(const xSocket&) = delete;
    xSocket& operator=(const xSocket&) = delete;

    int Fd() const { return fd_; }
    bool IsValid() const { return IsValidSocket(fd_); }
    void Close();
    // Drops pending data on close, so the peer sees a reset rather than an orderly end.
    void CloseAbruptly();
    int Release();

private:
    int fd_ = -1;
};

enum class xWaitResult { Ready, TimedOut, Failed };

// Waits until the socket is ready for the events (POLLIN, POLLOUT); -1 waits without
// limit. A hang-up or error on the socket counts as ready, so the next read or write
// reports it. A termination signal ends the program in the wait; other interrupted
// waits continue with the time that is left.
xWaitResult WaitSocket(int fd, short events, int timeoutMs);

bool SetNonBlocking(int fd);
// Sends small frames at once instead of waiting to fill a segment.
void SetNoDelay(int fd);
