// Paths found between two units, remembered in a small table kept with the kernel's globals.
#include "runtime/path_cache.h"

#include <algorithm>

#include "runtime/scheduler.h"

namespace {

// A key is looked for in a few slots from its home slot on, so that keys whose hashes meet do not
// push each other out.
constexpr int kProbes = 4;

std::size_t HomeSlotOf(const xSignalDefNode* signal, const xSymbolNode* from, const xSymbolNode* to)
{
    std::uint64_t key = reinterpret_cast<std::uintptr_t>(signal);
    key = key * 0x9E3779B97F4A7C15ull ^ reinterpret_cast<std::uintptr_t>(from);
    key = key * 0x9E3779B97F4A7C15ull ^ reinterpret_cast<std::uintptr_t>(to);
    key *= 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(key >> 40) % kPathCacheSize;
}

xCachedPath& Slot(std::size_t home, int probe) { return xKernel.pathCache.entries[(home + probe) % kPathCacheSize]; }

bool IsEntryOf(const xCachedPath& entry, const xSignalDefNode* signal, const xSymbolNode* from,
               const xSymbolNode* to)
{
    return entry.signal == signal && entry.from == from && entry.to == to;
}

// A change of the environment's routes makes every remembered path doubtful.
void ForgetPathsIfEnvChanged()
{
    xPathCache& cache = xKernel.pathCache;
    if (cache.envConnections == xEnvNode.connections && cache.envConnectionsSpare == xKernel.envConnectionsSpare)
        return;
    for (xCachedPath& entry : cache.entries) entry.signal = nullptr;
    cache.envConnections = xEnvNode.connections;
    cache.envConnectionsSpare = xKernel.envConnectionsSpare;
}

}  // namespace

bool FindRememberedPath(xSignalDefNode* signal, xSymbolNode* from, xSymbolNode* to, xSymbolNode** path,
                        int* depth)
{
    ForgetPathsIfEnvChanged();
    const std::size_t home = HomeSlotOf(signal, from, to);
    for (int probe = 0; probe < kProbes; ++probe) {
        const xCachedPath& entry = Slot(home, probe);
        if (entry.signal == nullptr) return false;
        if (!IsEntryOf(entry, signal, from, to)) continue;
        std::copy(entry.path, entry.path + entry.depth + 1, path);
        *depth = entry.depth;
        return true;
    }
    return false;
}

void RememberPath(xSignalDefNode* signal, xSymbolNode* from, xSymbolNode* to, xSymbolNode* const* path,
                  int depth)
{
    if (depth < 0 || depth >= kCachedPathLength) return;
    ForgetPathsIfEnvChanged();
    const std::size_t home = HomeSlotOf(signal, from, to);
    // The first free slot of the probe range, else the home slot is taken over.
    xCachedPath* target = &Slot(home, 0);
    for (int probe = 0; probe < kProbes; ++probe) {
        xCachedPath& entry = Slot(home, probe);
        if (entry.signal == nullptr || IsEntryOf(entry, signal, from, to)) {
            target = &entry;
            break;
        }
    }
    target->signal = signal;
    target->from = from;
    target->to = to;
    target->depth = depth;
    std::copy(path, path + depth + 1, target->path);
}
