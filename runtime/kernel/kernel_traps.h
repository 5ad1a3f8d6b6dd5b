// The kernel's one switch: which of its events go to the hooks, and when the passes and symbols call them.
#pragma once

#include <cstdint>

#include "runtime/kernel/kernel_state.h"

// Each bit hands one kind of event to its hooks in xHooks; a clear bit lets the kernel and the generated code do
// their own work only (note the symbol, count it, move the signal) and call nothing. ResetKernelTraps sets every
// bit, so that hooks put in by anyone are called until their owner says otherwise.
enum xTrapBits : std::uint32_t {
    // EnterSymbol before every symbol (stop tests, delays, the GR trace).
    xTrapSymbols = 1u << 0,
    // The trace, MSC-log and signal-log events, transition starts and assignments among them.
    xTrapEvents = 1u << 1,
    // RunMonitor at every main-loop pass.
    xTrapPasses = 1u << 2,
    // A broker is connected: IsEnvironmentOnBus at every output to the environment, and PollToolBus at the passes
    // and symbol polls that find the bus readable.
    xTrapBus = 1u << 3,
    // Something waits for the monitor: an interrupt, a run-time error, a remote command, a termination
    // signal. Each stops quiet passes until it is taken; an interrupt and an error stop quiet symbols too.
    xTrapInterrupt = 1u << 4,
    xTrapError = 1u << 5,
    xTrapRemoteCommand = 1u << 6,
    xTrapTermination = 1u << 7,
    // The bus has something to read, or its link asks to be polled at every pass. Set by the link, also from the
    // signal handler that the operating system's readiness notification runs; the poll clears it before it reads
    // the bus, so that a message arriving meanwhile sets it again.
    xTrapBusReadable = 1u << 8,
};

// The bits owned by the monitor, which writes the word only through SetMonitorTraps; the others are set where their
// cause arises.
constexpr std::uint32_t kMonitorTraps = xTrapSymbols | xTrapEvents | xTrapPasses | xTrapInterrupt;
// What sends a symbol to EnterSymbol, and a pass to RunMonitor.
constexpr std::uint32_t kSymbolTraps = xTrapSymbols | xTrapInterrupt | xTrapError;
constexpr std::uint32_t kPassTraps = xTrapPasses | xTrapInterrupt | xTrapError | xTrapRemoteCommand | xTrapTermination;
// What sends a pass, or a symbol whose poll is due, to PollToolBus.
constexpr std::uint32_t kBusPollTraps = xTrapBus | xTrapBusReadable;

// The trap word and the two countdowns, as an interpreter's hook count: the poll hook is called on every
// symbolInterval-th symbol left to the kernel, and RunMonitor on every passInterval-th quiet pass.
struct xKernelTraps {
    std::uint32_t word;
    std::int32_t symbolCountdown;
    std::int32_t symbolInterval;
    std::int32_t passCountdown;
    std::int32_t passInterval;
};

extern xKernelTraps xTraps;

// The word is written also by a signal handler (the termination bit): every change is one atomic operation, and
// a read is a plain load.
inline std::uint32_t TrapWord() { return __atomic_load_n(&xTraps.word, __ATOMIC_RELAXED); }
inline bool IsTrapped(std::uint32_t bits) { return (TrapWord() & bits) != 0; }
inline void SetTraps(std::uint32_t bits) { __atomic_fetch_or(&xTraps.word, bits, __ATOMIC_RELAXED); }
inline void ClearTraps(std::uint32_t bits) { __atomic_fetch_and(&xTraps.word, ~bits, __ATOMIC_RELAXED); }
inline void SetTrap(std::uint32_t bits, bool on)
{
    if (on)
        SetTraps(bits);
    else
        ClearTraps(bits);
}
// The one test of each kind of event. The trace, MSC-log and signal-log events go to their hooks:
inline bool AreEventsTrapped() { return IsTrapped(xTrapEvents); }
// An MSC-log event goes to its hook: events are trapped and the kernel does no work of its own that the log
// leaves out (the MSC suppress count).
inline bool IsMscOn() { return AreEventsTrapped() && xKernel.MscSuppressCount <= 0; }

// The monitor's one writer of the word. Of its bits in which (all of kMonitorTraps unless narrowed), those in
// bits are set and the rest cleared; no other bit changes.
void SetMonitorTraps(std::uint32_t bits, std::uint32_t which = kMonitorTraps);

// The symbol is left to the kernel: nothing traps it and no poll is due at it. The countdown moves.
[[gnu::always_inline]] inline bool TakeQuietSymbol()
{
    if ((TrapWord() & kSymbolTraps) != 0 || xTraps.symbolCountdown <= 1) return false;
    --xTraps.symbolCountdown;
    return true;
}
// Nothing waits for the monitor at a symbol and no poll is due: what the monitor's stop test asks first.
inline bool IsNothingDueAtSymbol()
{
    return (TrapWord() & (xTrapInterrupt | xTrapError)) == 0 && xTraps.symbolCountdown > 1;
}
// The symbol poll: true on every symbolInterval-th call (the countdown then starts again).
bool IsSymbolPollDue();
// A connected bus has something to read: a word is read instead of the bus.
inline bool IsBusPollDue() { return (TrapWord() & kBusPollTraps) == kBusPollTraps; }

// The pass is left to the kernel: nothing traps it and RunMonitor is not due by the countdown.
inline bool TakeQuietPass()
{
    if ((TrapWord() & kPassTraps) != 0 || --xTraps.passCountdown <= 0) {
        xTraps.passCountdown = xTraps.passInterval;
        return false;
    }
    return true;
}

// Every hook trapped (symbols, events, passes, bus, the bus readable) and both countdowns at their longest, so that no poll is due
// by count; nothing waits but a termination signal already caught.
void ResetKernelTraps();
// Sets the intervals of the two countdowns (each at least 1) and starts them again.
void SetSymbolPollInterval(std::int32_t symbols);
void SetPassPollInterval(std::int32_t passes);
