// Program end on a termination signal, or on standard output becoming a closed pipe, with output and logs complete.
#pragma once

#include <csignal>

// The signal that asks the program to end, 0 while none did. The handler only stores it here: the main loop and
// every wait for input take it, outside the handler, where any code may run.
extern volatile std::sig_atomic_t PendingTerminationSignal;

// Catches the interrupt key, terminate, hang-up and quit (unless started ignoring them), and a write to a closed
// pipe (SIGPIPE). A write or read that the signal interrupts is restarted, so no buffered text is dropped
// half-way; waits for input are not.
void InstallTerminationSignals();

inline bool IsTerminationPending() { return PendingTerminationSignal != 0; }
// The program is ending on the signal: the waits of its last output (a log closed, a text to the user interface)
// are not the place to end it again.
bool IsEndingOnTermination();

// Ends the program as the pending signal would (the parent sees that signal as the cause), after ending a line
// left open on the console and in the interaction log and running the exit flushers, which flush the console and
// complete every log; then says the farewell of the hooks (xHooks.SayFarewellAtTermination).
[[noreturn]] void EndOnTermination();

// Ends the program when a termination signal is pending; else returns at once.
inline void TakeTermination()
{
    if (IsTerminationPending() && !IsEndingOnTermination()) EndOnTermination();
}

// Ends the process by a pending termination signal at once, the output being complete already; else returns.
void EndByPendingSignal();

// Waits as poll does, at most timeoutMs (-1: without limit), ending the program when a termination signal is
// pending or arrives meanwhile, unless the program is ending already. Other signals (the bus's readable notice) do
// not shorten the wait. The answer is poll's: the number of descriptors ready, 0 at the time-out, -1 on an error.
struct pollfd;
int PollTakingTermination(pollfd* fds, unsigned long count, int timeoutMs);
// As PollTakingTermination, and ended early (answering 0, as at the time-out) once raised() answers true: a flag
// that a signal handler raises (the bus's readable notice) is asked with every signal held back, and the signals are
// let in only inside the wait, so that a flag raised just before it cannot be missed.
int PollUntilRaised(pollfd* fds, unsigned long count, int timeoutMs, bool (*raised)());
// A pause that a termination signal ends the program in.
void PauseTakingTermination(int ms);

// Waits until the descriptor can be read (or has ended or failed), ending the program when a termination signal
// arrives first. A negative descriptor (a stream without one) is not waited for.
void WaitUntilReadable(int fd);
