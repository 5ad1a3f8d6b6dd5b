// A named pipe that a thread fills with one line over and over for as long as a reader has it open: a command or
// state file without end, or, given a size, one that ends with a last line once it has passed that size.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

// The writing end of the named pipe, once a reader has opened it (non-blocking); -1 when stop comes first. A
// write to a pipe whose reader has gone then fails with EPIPE: the signal it raises is blocked in the calling
// thread, the pipe's writer.
inline int OpenPipeForWriting(const std::string& path, const std::atomic<bool>& stop)
{
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, nullptr);
    int fd = -1;
    while (!stop && (fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return fd;
}

class PipedLines {
public:
    // Endless unless size is given: then the line comes until size bytes have passed, and lastLine ends it.
    PipedLines(const std::string& path, std::string line, long size = 0, std::string lastLine = {})
        : path_(path), line_(std::move(line)), size_(size), lastLine_(std::move(lastLine))
    {
        if (mkfifo(path.c_str(), 0600) == 0) writer_ = std::thread([this] { Fill(); });
    }
    ~PipedLines()
    {
        stop_ = true;
        if (writer_.joinable()) writer_.join();
        unlink(path_.c_str());
    }
    PipedLines(const PipedLines&) = delete;
    PipedLines& operator=(const PipedLines&) = delete;

    // Bytes the reader has taken so far.
    long Written() const { return written_; }

private:
    void Fill()
    {
        const int fd = OpenPipeForWriting(path_, stop_);
        std::string lines;
        for (int i = 0; i < 1000; ++i)
            lines += line_;
        // A piece goes whole, however the pipe takes it, so that no line is cut.
        std::string piece;
        std::size_t at = 0;
        bool last = false;
        while (!stop_ && fd >= 0) {
            if (at == piece.size()) {
                if (last) break;
                last = size_ > 0 && written_ > size_;
                piece = last ? lastLine_ : lines;
                at = 0;
            }
            pollfd room{fd, POLLOUT, 0};
            if (poll(&room, 1, 50) <= 0) continue;
            const ssize_t count = write(fd, piece.data() + at, piece.size() - at);
            if (count > 0) {
                written_ += count;
                at += static_cast<std::size_t>(count);
            }
            if (count < 0 && errno != EAGAIN) break;
        }
        if (fd >= 0) close(fd);
    }

    std::string path_;
    std::string line_;
    long size_;
    std::string lastLine_;
    std::atomic<bool> stop_{false};
    std::atomic<long> written_{0};
    std::thread writer_;
};
