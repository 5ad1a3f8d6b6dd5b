// Program end on a termination signal, or on standard output becoming a closed pipe, with output and logs complete.
#include "runtime/host/termination.h"

#include "runtime/kernel/kernel_hooks.h"
#include "runtime/kernel/kernel_state.h"
#include "runtime/kernel/kernel_traps.h"

#include "runtime/host/host.h"
#include "runtime/host/output_sink.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>

volatile std::sig_atomic_t PendingTerminationSignal = 0;

namespace {

// The interrupt key, terminate, hang-up, quit, and a write to a closed pipe (standard output piped into a program
// that has ended; the tool bus sends without this signal).
constexpr int kTerminationSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE};

// The whole handler: a store of a lock-free word, and one atomic bit set in the kernel's trap word, so that the
// running passes and symbols leave the kernel at once. The first signal names the cause of the end.
extern "C" void NoteTerminationSignal(int signal)
{
    if (PendingTerminationSignal == 0) PendingTerminationSignal = signal;
    SetTraps(xTrapTermination);
}

sigset_t TerminationSignalSet()
{
    sigset_t set;
    sigemptyset(&set);
    for (int signal : kTerminationSignals)
        sigaddset(&set, signal);
    return set;
}

void SetDisposition(int signal, void (*handler)(int), int flags)
{
    struct sigaction action = {};
    action.sa_handler = handler;
    action.sa_flags = flags;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

// Ends the process by the signal itself, so that its parent sees the usual status (a shell prints 128 + n).
[[noreturn]] void DieBy(int signal)
{
    SetDisposition(signal, SIG_DFL, 0);
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, signal);
    sigprocmask(SIG_UNBLOCK, &set, nullptr);
    std::raise(signal);
    std::_Exit(128 + signal);
}

}  // namespace

void InstallTerminationSignals()
{
    // A write past the file-size limit fails as one to a full disk does ("Error writing ..."), and the run goes
    // on, instead of the signal ending the program with its logs cut.
    SetDisposition(SIGXFSZ, SIG_IGN, 0);
    for (int signal : kTerminationSignals) {
        // A signal that the program was started ignoring ("nohup", a background job) stays ignored; a closed
        // output pipe is the program's own concern.
        struct sigaction current = {};
        sigaction(signal, nullptr, &current);
        if (current.sa_handler == SIG_IGN && signal != SIGPIPE) continue;
        SetDisposition(signal, NoteTerminationSignal, SA_RESTART);
    }
}

bool IsEndingOnTermination() { return xKernel.endingOnTermination; }

void EndOnTermination()
{
    xKernel.endingOnTermination = true;
    const int signal = PendingTerminationSignal;
    // A second interrupt, terminate, hang-up or quit while the output is written ends the program at once; a
    // closed pipe keeps failing writes quietly, so that the logs are still completed.
    for (int other : kTerminationSignals)
        if (other != SIGPIPE) SetDisposition(other, SIG_DFL, 0);
    SetDisposition(SIGPIPE, SIG_IGN, 0);
    EndOpenConsoleLine();
    RunExitFlushers();
    std::fflush(nullptr);
    xHooks.SayFarewellAtTermination();
    DieBy(signal);
}

void EndByPendingSignal()
{
    if (IsTerminationPending()) DieBy(PendingTerminationSignal);
}

int PollTakingTermination(pollfd* fds, unsigned long count, int timeoutMs)
{
    return PollUntilRaised(fds, count, timeoutMs, nullptr);
}

int PollUntilRaised(pollfd* fds, unsigned long count, int timeoutMs, bool (*raised)())
{
    using Clock = std::chrono::steady_clock;
    sigset_t held = TerminationSignalSet();
    if (raised != nullptr) sigfillset(&held);
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
    for (;;) {
        // The signals are let in only inside the wait: one that arrives just before it cannot be missed.
        sigset_t previous;
        sigprocmask(SIG_BLOCK, &held, &previous);
        if (IsTerminationPending() && !IsEndingOnTermination()) {
            sigprocmask(SIG_SETMASK, &previous, nullptr);
            EndOnTermination();
        }
        if (raised != nullptr && raised()) {
            sigprocmask(SIG_SETMASK, &previous, nullptr);
            return 0;
        }
        timespec left = {};
        if (timeoutMs >= 0) {
            const auto rest = std::chrono::duration_cast<std::chrono::nanoseconds>(end - Clock::now()).count();
            left.tv_sec = rest > 0 ? static_cast<time_t>(rest / 1000000000) : 0;
            left.tv_nsec = rest > 0 ? static_cast<long>(rest % 1000000000) : 0;
        }
        const int ready = ppoll(fds, static_cast<nfds_t>(count), timeoutMs >= 0 ? &left : nullptr, &previous);
        const int error = errno;
        sigprocmask(SIG_SETMASK, &previous, nullptr);
        if (ready >= 0 || error != EINTR) {
            errno = error;
            return ready;
        }
    }
}

void PauseTakingTermination(int ms) { PollTakingTermination(nullptr, 0, ms > 0 ? ms : 0); }

void WaitUntilReadable(int fd)
{
    if (fd < 0) return;
    pollfd input{fd, POLLIN, 0};
    PollTakingTermination(&input, 1, -1);
}
