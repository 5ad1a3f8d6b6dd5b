// Files that may keep the program waiting, opened and read so that a termination signal is taken in the wait.
#include "runtime/host/file_waits.h"

#include "runtime/host/termination.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

namespace {

// How often a named pipe without a reader is tried again.
constexpr int kReaderLookMs = 50;

// The open flags of the stream modes that the commands use; -1 for any other.
int OpenFlags(const char* mode)
{
    if (std::strcmp(mode, "r") == 0) return O_RDONLY;
    if (std::strcmp(mode, "w") == 0) return O_WRONLY | O_CREAT | O_TRUNC;
    if (std::strcmp(mode, "a") == 0) return O_WRONLY | O_CREAT | O_APPEND;
    return -1;
}

bool IsNamedPipe(const char* name)
{
    struct stat status = {};
    return ::stat(name, &status) == 0 && S_ISFIFO(status.st_mode);
}

// Opened without blocking, then made blocking again, as the stream expects. A named pipe refuses a writer
// while it has no reader: it is tried again until one comes.
int OpenWithoutBlocking(const char* name, int flags)
{
    for (;;) {
        const int fd = ::open(name, flags | O_NONBLOCK | O_CLOEXEC, 0666);
        if (fd >= 0) {
            const int status = ::fcntl(fd, F_GETFL);
            if (status != -1) ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK);
            return fd;
        }
        if (errno == EINTR) continue;
        if (errno != ENXIO || (flags & O_ACCMODE) == O_RDONLY || !IsNamedPipe(name)) return -1;
        PauseTakingTermination(kReaderLookMs);
    }
}

int DescriptorOf(void* cookie) { return static_cast<int>(reinterpret_cast<std::intptr_t>(cookie)); }

// A pipe without a writer reads as ended at once: its reads wait first, for a writer's text or its leaving.
ssize_t ReadWhenReadable(void* cookie, char* buffer, std::size_t size)
{
    const int fd = DescriptorOf(cookie);
    for (;;) {
        WaitUntilReadable(fd);
        const ssize_t count = ::read(fd, buffer, size);
        if (count >= 0 || (errno != EINTR && errno != EAGAIN)) return count;
    }
}

int SeekDescriptor(void* cookie, off64_t* offset, int whence)
{
    const off64_t at = ::lseek64(DescriptorOf(cookie), *offset, whence);
    if (at < 0) return -1;
    *offset = at;
    return 0;
}

int CloseDescriptor(void* cookie) { return ::close(DescriptorOf(cookie)); }

// What fits is written at once; the rest waits for the reader to make room, taking a signal meanwhile. While the
// program ends on a signal nothing more is waited for.
ssize_t WriteWhenWritable(void* cookie, const char* buffer, std::size_t size)
{
    const int fd = DescriptorOf(cookie);
    std::size_t written = 0;
    while (written < size) {
        const ssize_t count = ::write(fd, buffer + written, size - written);
        if (count > 0) {
            written += static_cast<std::size_t>(count);
            continue;
        }
        if (count < 0 && errno == EINTR) continue;
        if (count == 0 || errno != EAGAIN || IsEndingOnTermination()) break;
        pollfd room{fd, POLLOUT, 0};
        PollTakingTermination(&room, 1, -1);
    }
    // A short count marks the stream failed.
    return static_cast<ssize_t>(written);
}

std::FILE* OpenWaitingReader(int fd)
{
    const cookie_io_functions_t functions = {ReadWhenReadable, nullptr, SeekDescriptor, CloseDescriptor};
    return fopencookie(reinterpret_cast<void*>(static_cast<std::intptr_t>(fd)), "r", functions);
}

std::FILE* OpenWaitingWriter(int fd)
{
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
    const cookie_io_functions_t functions = {nullptr, WriteWhenWritable, nullptr, CloseDescriptor};
    return fopencookie(reinterpret_cast<void*>(static_cast<std::intptr_t>(fd)), "w", functions);
}

// Opened without blocking; a file that is not a regular one gets the waiting stream when one is given, every other
// file the descriptor's own stream.
std::FILE* OpenStream(const char* name, const char* mode, std::FILE* (*waiting)(int fd))
{
    const int fd = OpenWithoutBlocking(name, OpenFlags(mode));
    if (fd < 0) return nullptr;
    struct stat status = {};
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    std::FILE* file = !regular && waiting != nullptr ? waiting(fd) : ::fdopen(fd, mode);
    if (file == nullptr) ::close(fd);
    return file;
}

}  // namespace

std::FILE* OpenFileTakingTermination(const char* name, const char* mode)
{
    if (name == nullptr || mode == nullptr) return nullptr;
    const int flags = OpenFlags(mode);
    if (flags < 0) return std::fopen(name, mode);
    return OpenStream(name, mode, flags == O_RDONLY ? OpenWaitingReader : nullptr);
}

std::FILE* OpenWriterTakingTermination(const char* name)
{
    return name == nullptr ? nullptr : OpenStream(name, "w", OpenWaitingWriter);
}
