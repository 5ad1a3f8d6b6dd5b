// Paths found between two units, remembered in a small table kept with the kernel's globals.
#include "runtime/kernel/path_cache.h"

#include <algorithm>
#include <cstring>

#include "runtime/kernel/path_lookup.h"

// Rare: out of line, apart from the lookups that may call it.
[[gnu::noinline]] void ForgetEveryPath()
{
    xPathCache& cache = xKernel.pathCache;
    // Whole entries, so that a forgotten entry keeps no node a lookup could still match.
    for (xCachedPath& entry : cache.entries)
        entry = xCachedPath{};
    cache.envConnections = xEnvNode.connections;
}

bool FindRememberedPath(xSignalDefNode* signal, xSymbolNode* from, xSymbolNode* to, xSymbolNode** path, int* depth)
{
    const xCachedPath* entry = RememberedPathEntry(signal, from, to);
    if (entry == nullptr) return false;
    // The whole entry in one go of fixed length, cheaper than a copy of depth + 1 nodes; the caller's path
    // holds xMaxPathLength nodes and reads only 0..depth.
    std::memcpy(path, entry->path, sizeof entry->path);
    *depth = entry->depth;
    return true;
}

void RememberPath(xSignalDefNode* signal, xSymbolNode* from, xSymbolNode* to, xSymbolNode* const* path, int depth)
{
    // Between one unit and itself the search has nothing to find; an output's quiet route relies on finding no
    // such entry, nor one without its nodes, nor one of a timer, start-up or RPC signal (whose outputs take no
    // path: only the monitor's searches ask for theirs, and search them again).
    if (depth < 0 || depth >= kCachedPathLength || signal == nullptr || signal->head.kind != xSignalEC ||
        from == nullptr || to == nullptr || from == to)
        return;
    ForgetPathsIfEnvChanged();
    const std::size_t home = PathCacheHomeSlot(signal, from, to);
    // The first free slot of the probe range, else the home slot is taken over.
    xCachedPath* target = &PathCacheSlot(home, 0);
    for (int probe = 0; probe < kPathCacheProbes; ++probe) {
        xCachedPath& entry = PathCacheSlot(home, probe);
        if (entry.signal == nullptr || IsCachedPathOf(entry, signal, from, to)) {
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
