// One measurement in a forked child; the figures come back through a pipe.
#include "child_run.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

bool ReadAll(int fd, void* data, std::size_t size)
{
    auto* bytes = static_cast<char*>(data);
    // read may return less than asked, so it loops. End of file or an error answers false, so a
    // child that ended early shows as a failed run.
    while (size > 0) {
        const ssize_t got = read(fd, bytes, size);
        if (got <= 0) return false;
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

void WriteAll(int fd, const void* data, std::size_t size)
{
    const auto* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t put = write(fd, bytes, size);
        if (put <= 0) return;
        bytes += put;
        size -= static_cast<std::size_t>(put);
    }
}

}  // namespace

std::int64_t PeakMemoryKiB()
{
    std::FILE* status = std::fopen("/proc/self/status", "r");
    if (status == nullptr) return 0;
    char line[256];
    long long kib = 0;
    while (std::fgets(line, sizeof line, status) != nullptr)
        if (std::sscanf(line, "VmHWM: %lld kB", &kib) == 1) break;
    std::fclose(status);
    return kib;
}

bool RunInChild(const std::function<xRunFigures()>& run, xRunFigures* figures, void (*end)())
{
    int fds[2];
    if (pipe(fds) != 0) return false;
    // Buffered stdio output is flushed before the fork, else both processes would print it.
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child < 0) {
        close(fds[0]);
        close(fds[1]);
        return false;
    }
    if (child == 0) {
        close(fds[0]);
        const xRunFigures result = run();
        WriteAll(fds[1], &result, sizeof result);
        if (end != nullptr) end();
        _exit(0);
    }
    // The parent closes its write end so that a child that dies makes read see end of file instead
    // of waiting.
    close(fds[1]);
    const bool complete = ReadAll(fds[0], figures, sizeof *figures);
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // Success needs the complete figures and an exit status of 0.
    return complete && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
