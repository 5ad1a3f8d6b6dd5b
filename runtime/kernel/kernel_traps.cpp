// The kernel's trap word and its countdowns.
#include "runtime/kernel/kernel_traps.h"

#include <limits>

xKernelTraps xTraps;

namespace {
constexpr std::int32_t kNeverByCount = std::numeric_limits<std::int32_t>::max();
}  // namespace

void SetMonitorTraps(std::uint32_t bits, std::uint32_t which)
{
    const std::uint32_t owned = which & kMonitorTraps;
    SetTraps(bits & owned);
    ClearTraps(~bits & owned);
}

bool IsSymbolPollDue()
{
    if (--xTraps.symbolCountdown > 0) return false;
    xTraps.symbolCountdown = xTraps.symbolInterval;
    return true;
}

void ResetKernelTraps()
{
    // A termination signal that came in stays pending (each change is atomic, so one arriving meanwhile is kept
    // too); what waits for the monitor is set again where it arises.
    ClearTraps(~std::uint32_t{xTrapTermination});
    SetTraps(xTrapSymbols | xTrapEvents | xTrapPasses | xTrapBus | xTrapBusReadable);
    SetSymbolPollInterval(kNeverByCount);
    SetPassPollInterval(kNeverByCount);
}

void SetSymbolPollInterval(std::int32_t symbols)
{
    xTraps.symbolInterval = symbols < 1 ? 1 : symbols;
    xTraps.symbolCountdown = xTraps.symbolInterval;
}

void SetPassPollInterval(std::int32_t passes)
{
    xTraps.passInterval = passes < 1 ? 1 : passes;
    xTraps.passCountdown = xTraps.passInterval;
}
