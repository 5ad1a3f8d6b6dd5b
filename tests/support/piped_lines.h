// Named pipes that a thread feeds: with one line over and over (a command or state file without end, or one that
// ends once it has passed a size), or with any pieces a test chooses.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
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

// A named pipe that a thread feeds, once a reader has opened it, with the pieces nextPiece gives, each written
// whole however the pipe takes it, so that no line is cut; a pause between pieces makes a slow writer. The feed
// ends after the piece nextPiece marks last, when the reader goes, or with the feeder.
class PipeFeeder {
public:
    // The next piece to write, given the bytes the reader has taken so far; last is set for the final one.
    using xNextPiece = std::function<std::string(long written, bool& last)>;

    PipeFeeder(const std::string& path, xNextPiece nextPiece, std::chrono::milliseconds pause = {})
        : path_(path), nextPiece_(std::move(nextPiece)), pause_(pause)
    {
        if (mkfifo(path.c_str(), 0600) == 0) writer_ = std::thread([this] { Feed(); });
    }
    ~PipeFeeder()
    {
        stop_ = true;
        if (writer_.joinable()) writer_.join();
        unlink(path_.c_str());
    }
    PipeFeeder(const PipeFeeder&) = delete;
    PipeFeeder& operator=(const PipeFeeder&) = delete;

    // Bytes the reader has taken so far.
    long Written() const { return written_; }

private:
    void Feed()
    {
        const int fd = OpenPipeForWriting(path_, stop_);
        std::string piece;
        std::size_t at = 0;
        bool last = false;
        bool first = true;
        while (!stop_ && fd >= 0) {
            if (at == piece.size()) {
                if (last) break;
                if (!first && pause_.count() > 0) std::this_thread::sleep_for(pause_);
                piece = nextPiece_(written_, last);
                at = 0;
                first = false;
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
    xNextPiece nextPiece_;
    std::chrono::milliseconds pause_;
    std::atomic<bool> stop_{false};
    std::atomic<long> written_{0};
    std::thread writer_;
};

// One line over and over for as long as a reader has the pipe open: a command or state file without end, or,
// given a size, one that ends with a last line once it has passed that size.
class PipedLines : public PipeFeeder {
public:
    PipedLines(const std::string& path, const std::string& line, long size = 0, std::string lastLine = {})
        : PipeFeeder(path, [lines = Repeated(line), size, lastLine = std::move(lastLine)](long written, bool& last) {
              last = size > 0 && written > size;
              return last ? lastLine : lines;
          })
    {}

private:
    static std::string Repeated(const std::string& line)
    {
        std::string lines;
        for (int i = 0; i < 1000; ++i)
            lines += line;
        return lines;
    }
};
