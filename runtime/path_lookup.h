// The lookup of remembered paths, inline because every output of a plain signal asks it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/path_cache.h"
#include "runtime/scheduler.h"
#include "runtime/signal_routing.h"

// A key is looked for in a few slots from its home slot on, so that keys whose hashes meet do not push each
// other out.
constexpr int kPathCacheProbes = 8;
static_assert(kCachedPathLength <= xMaxPathLength, "a remembered path is copied whole");
static_assert((kPathCacheSize & (kPathCacheSize - 1)) == 0, "slots are chosen by masking");

inline std::size_t PathCacheHomeSlot(const xSignalDefNode* signal, const xSymbolNode* from,
                                     const xSymbolNode* to)
{
    std::uint64_t key = reinterpret_cast<std::uintptr_t>(signal);
    key += reinterpret_cast<std::uintptr_t>(from) * 0x9E3779B97F4A7C15ull;
    key += reinterpret_cast<std::uintptr_t>(to) * 0xC2B2AE3D27D4EB4Full;
    key *= 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(key >> 40);
}

inline xCachedPath& PathCacheSlot(std::size_t home, int probe)
{
    return xKernel.pathCache.entries[(home + probe) & (kPathCacheSize - 1)];
}

inline bool IsCachedPathOf(const xCachedPath& entry, const xSignalDefNode* signal, const xSymbolNode* from,
                      const xSymbolNode* to)
{
    return entry.signal == signal && entry.from == from && entry.to == to;
}

// A change of the environment's routes makes every remembered path doubtful.
inline bool HaveEnvRoutesChanged()
{
    const xPathCache& cache = xKernel.pathCache;
    return cache.envConnections != xEnvNode.connections || cache.envConnectionsSpare != xKernel.envConnectionsSpare;
}
inline void ForgetPathsIfEnvChanged()
{
    if (HaveEnvRoutesChanged())
        ForgetEveryPath();
}

// The entry remembered for the key, null when there is none, asked once the environment's routes are known
// unchanged. The entry's path stays valid until the next path is remembered, so an output may read it in place
// instead of copying it.
inline xCachedPath* RememberedPathEntryUnchecked(const xSignalDefNode* signal, const xSymbolNode* from,
                                                 const xSymbolNode* to)
{
    const std::size_t home = PathCacheHomeSlot(signal, from, to);
    for (int probe = 0; probe < kPathCacheProbes; ++probe) {
        xCachedPath& entry = PathCacheSlot(home, probe);
        if (entry.signal == nullptr)
            return nullptr;
        if (IsCachedPathOf(entry, signal, from, to))
            return &entry;
    }
    return nullptr;
}

// As RememberedPathEntryUnchecked, forgetting every path first when the environment's routes have changed.
inline xCachedPath* RememberedPathEntry(const xSignalDefNode* signal, const xSymbolNode* from,
                                        const xSymbolNode* to)
{
    ForgetPathsIfEnvChanged();
    return RememberedPathEntryUnchecked(signal, from, to);
}
