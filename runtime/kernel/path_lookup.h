// The lookup of remembered paths, inline because every output of a plain signal asks it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/kernel/kernel_state.h"
#include "runtime/kernel/path_cache.h"
#include "runtime/kernel/signal_routing.h"

static_assert(kCachedPathLength <= xMaxPathLength, "a remembered path is copied whole");
static_assert((kPathCacheSize & (kPathCacheSize - 1)) == 0, "home slots are chosen by the top bits of a hash");
static_assert(sizeof(xCachedPath) == 128, "a slot's place is its number shifted");

// The three nodes summed with different weights and spread over the top bits by one multiplication: cheap,
// and keys whose slots meet still find their own entry a few slots on.
inline std::size_t PathCacheHomeSlot(const xSignalDefNode* signal, const xSymbolNode* from, const xSymbolNode* to)
{
    std::uint64_t key = reinterpret_cast<std::uintptr_t>(from);
    key += reinterpret_cast<std::uintptr_t>(to) * 2;
    key += reinterpret_cast<std::uintptr_t>(signal) * 4;
    key *= 0x9E3779B97F4A7C15ull;
    return static_cast<std::size_t>(key >> (64 - 8));
}
static_assert(kPathCacheSize == 256, "the home slot takes the hash's top 8 bits");

inline xCachedPath& PathCacheSlot(std::size_t home, int probe) { return xKernel.pathCache.entries[home + probe]; }

inline bool IsCachedPathOf(const xCachedPath& entry, const xSignalDefNode* signal, const xSymbolNode* from,
                           const xSymbolNode* to)
{
    return entry.signal == signal && entry.from == from && entry.to == to;
}

// A change of the environment's routes makes every remembered path doubtful. A connection added in place has
// made the paths forgotten already.
inline bool HaveEnvRoutesChanged() { return xKernel.pathCache.envConnections != xEnvNode.connections; }
inline void ForgetPathsIfEnvChanged()
{
    if (HaveEnvRoutesChanged()) ForgetEveryPath();
}

// The entry remembered for the key, null when there is none, asked once the environment's routes are known
// unchanged. The entry's path stays valid until the next path is remembered, so an output may read it in place
// instead of copying it. A free entry has no signal, so it never matches: the probes need not stop at one.
inline xCachedPath* RememberedPathEntryUnchecked(const xSignalDefNode* signal, const xSymbolNode* from,
                                                 const xSymbolNode* to)
{
    xCachedPath* entry = &PathCacheSlot(PathCacheHomeSlot(signal, from, to), 0);
    for (const xCachedPath* const end = entry + kPathCacheProbes; entry != end; ++entry)
        if (IsCachedPathOf(*entry, signal, from, to)) return entry;
    return nullptr;
}

// As RememberedPathEntryUnchecked, forgetting every path first when the environment's routes have changed.
inline xCachedPath* RememberedPathEntry(const xSignalDefNode* signal, const xSymbolNode* from, const xSymbolNode* to)
{
    ForgetPathsIfEnvChanged();
    return RememberedPathEntryUnchecked(signal, from, to);
}
