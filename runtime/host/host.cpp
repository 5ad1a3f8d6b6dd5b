// Host services on a POSIX system.
#include "runtime/host/host.h"

#include "runtime/host/standard_input.h"
#include "runtime/host/termination.h"

#include "runtime/kernel/kernel_traps.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#ifdef QUORVEX_FUZZ
#include <sanitizer/lsan_interface.h>
#endif

namespace {

// The logs are completed as at any other end; a failure while they are written ends the program at once.
[[noreturn]] void EndOutOfMemory()
{
    RunExitFlushersOnce();
    std::fflush(nullptr);
    std::_Exit(2);
}

void FailAllocation(std::size_t size)
{
    std::fprintf(stderr, "Fatal error: could not allocate %zu bytes of memory, terminating\n", size);
    EndOutOfMemory();
}

void FailLibraryAllocation()
{
    std::fputs("Fatal error: could not allocate memory, terminating\n", stderr);
    EndOutOfMemory();
}

constexpr int kMaxExitFlushers = 8;
void (*exitFlushers[kMaxExitFlushers])() = {};
int exitFlusherCount = 0;

// The bus is looked at this often at an idle prompt, whatever else wakes it.
constexpr int kIdleBusLookMs = 250;

bool IsReadable(const pollfd& fd, int ready) { return ready > 0 && (fd.revents & (POLLIN | POLLHUP | POLLERR)) != 0; }

bool IsInputReadable(int timeoutMs)
{
    if (HasStandardInputWaiting()) return true;
    pollfd fd{0, POLLIN, 0};
    const int ready = poll(&fd, 1, timeoutMs);
    return IsReadable(fd, ready);
}

bool IsBusReadableRaised() { return IsTrapped(xTrapBusReadable); }

// A key press waits on a terminal: input is readable, and standard input is a terminal (asked after the poll, so
// that a pipe in a terminal's place never counts as a key).
bool IsKeyPressWaiting() { return IsInputReadable(0) && isatty(0); }

}  // namespace

void* AllocZeroed(std::size_t size)
{
    if (size == 0) return nullptr;
    void* block = std::calloc(1, size);
    if (block == nullptr) FailAllocation(size);
    return block;
}

void EndProgramOnFailedAllocation() { std::set_new_handler(FailLibraryAllocation); }

void* Reallocate(void* block, std::size_t size)
{
    if (size == 0) size = 1;
    void* moved = std::realloc(block, size);
    if (moved == nullptr) FailAllocation(size);
    return moved;
}

void FreeAndClear(void** block)
{
    std::free(*block);
    *block = nullptr;
}

void RegisterExitFlusher(void (*flusher)())
{
    for (int i = 0; i < exitFlusherCount; ++i)
        if (exitFlushers[i] == flusher) return;
    if (exitFlusherCount < kMaxExitFlushers) exitFlushers[exitFlusherCount++] = flusher;
}

#ifdef QUORVEX_FUZZ
void (*FuzzExitInterceptor)() = nullptr;
#endif

void RunExitFlushers()
{
    for (int i = 0; i < exitFlusherCount; ++i)
        exitFlushers[i]();
}

void RunExitFlushersOnce()
{
    static bool running = false;
    if (running) return;
    running = true;
    RunExitFlushers();
}

void ExitImmediately()
{
    RunExitFlushers();
    std::fflush(nullptr);
    // A signal that came while the program ended in order (with the end of its input, say) is still its cause.
    EndByPendingSignal();
#ifdef QUORVEX_FUZZ
    if (FuzzExitInterceptor != nullptr) FuzzExitInterceptor();
    // _Exit skips the sanitizer's own leak check at exit.
    __lsan_do_leak_check();
#endif
    std::_Exit(0);
}

xGlobalNode GlobalNode = {0, false};

std::int32_t FindGlobalNodeNumber()
{
    if (!GlobalNode.known) {
        long pid = static_cast<long>(getpid());
        GlobalNode = xGlobalNode{static_cast<std::int32_t>(pid < 0 ? -pid : pid), true};
    }
    return GlobalNode.number;
}

void SetGlobalNodeNumberForTesting(std::int32_t number) { GlobalNode = xGlobalNode{number, true}; }

namespace {

int WaitForInput(long t)
{
    if (std::getenv("SIMULATOR_BATCH_MODE") != nullptr) return 1;

    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(t / 10000);
    for (;;) {
        // Rounded up: a wait cut to whole milliseconds below the time left would end early and spin
        // through the rest.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (IsInputReadable(left > 0 ? static_cast<int>(left) : 0)) return 1;
        if (Clock::now() >= deadline) return 0;
    }
}

}  // namespace

int WaitForKey(long t)
{
    if (t <= 0) return IsKeyPressWaiting() ? 1 : 0;
    return WaitForInput(t);
}

int WaitForKeyOrBus(long t)
{
    if (std::getenv("SIMULATOR_BATCH_MODE") != nullptr || HasStandardInputWaiting()) return 1;
    if (IsBusReadableRaised()) return WaitForKey(t);
    // The bus's readiness notice is a signal that raises the flag: the wait ends at it, and sleeps until then.
    pollfd fd{0, POLLIN, 0};
    return IsReadable(fd, PollUntilRaised(&fd, 1, kIdleBusLookMs, IsBusReadableRaised)) ? 1 : 0;
}

const char* GetSystemErrorText(int code)
{
    static char text[1024];
    const char* known = nullptr;
    char scratch[1024];
#if defined(__GLIBC__) && defined(_GNU_SOURCE)
    known = strerror_r(code, scratch, sizeof scratch);
#else
    if (strerror_r(code, scratch, sizeof scratch) == 0) known = scratch;
#endif
    if (known == nullptr || std::strncmp(known, "Unknown error", 13) == 0)
        std::snprintf(text, sizeof text, "Error %d", code);
    else
        std::snprintf(text, sizeof text, "%s", known);
    return text;
}

const char* GetWorkingDirectory(char** directory)
{
    constexpr std::size_t kSize = 1024;
    *directory = static_cast<char*>(AllocZeroed(kSize));
    if (getcwd(*directory, kSize) == nullptr) return GetSystemErrorText(errno);
    return nullptr;
}

const char* SetWorkingDirectory(const char* path)
{
    if (chdir(path) != 0) return GetSystemErrorText(errno);
    return nullptr;
}

std::string ProgramDirectory()
{
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path) return {};
    const std::string file(path, static_cast<std::size_t>(length));
    const std::size_t slash = file.rfind('/');
    return slash == std::string::npos ? std::string() : file.substr(0, slash);
}
