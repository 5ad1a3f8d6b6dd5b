// The bus's readable flag, raised by the signal that the channel's readiness notice sends.
#include "toolbus/link/bus_readiness.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include "runtime/kernel/kernel_traps.h"

namespace {

// The whole handler: one atomic bit set in the kernel's trap word.
extern "C" void NoteBusReadable(int) { SetTraps(xTrapBusReadable); }

// Once per process, before any descriptor asks for the signal (left to its default, it would end the program).
// Reads and writes that it interrupts are restarted, so that no text is cut short.
bool InstallReadableHandler()
{
    static bool installed = false;
    if (installed) return true;
    struct sigaction action = {};
    action.sa_handler = NoteBusReadable;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    installed = sigaction(SIGIO, &action, nullptr) == 0;
    return installed;
}

// The simulator's own thread takes the signal, never another thread of the process that waits in a call it does
// not expect to be interrupted; a mask inherited from the parent must not hold it back.
bool SendNoticeToThisThread(int fd)
{
    sigset_t readable;
    sigemptyset(&readable);
    sigaddset(&readable, SIGIO);
    if (pthread_sigmask(SIG_UNBLOCK, &readable, nullptr) != 0) return false;
    f_owner_ex owner{F_OWNER_TID, ::gettid()};
    if (fcntl(fd, F_SETOWN_EX, &owner) != 0) return false;
    const int flags = fcntl(fd, F_GETFL);
    return flags != -1 && fcntl(fd, F_SETFL, flags | O_ASYNC) == 0;
}

}  // namespace

bool WatchBusReadable(int fd) { return fd >= 0 && InstallReadableHandler() && SendNoticeToThisThread(fd); }

void LowerBusReadable() { ClearTraps(xTrapBusReadable); }

void RaiseBusReadable() { SetTraps(xTrapBusReadable); }
