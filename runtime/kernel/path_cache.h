// Paths found between two units, remembered: the routes and channels are fixed once the system runs, and the search is the dearest part of an output.
#pragma once

#include <cstdint>

#include "runtime/kernel/symbols.h"

// A power of two, several times the number of (signal, sender unit, receiver unit) triples a system uses, so
// that neighbouring keys do not push each other out.
constexpr int kPathCacheSize = 256;
// A key is looked for in a few slots from its home slot on, so that keys whose hashes meet do not push each
// other out. The last home slots' probes run on into slots of their own instead of wrapping round.
constexpr int kPathCacheProbes = 8;
// Longer paths are searched every time; the generated systems' paths are far shorter.
constexpr int kCachedPathLength = 8;

// Aligned to a power of two, so that a slot's place is found by a shift.
struct alignas(128) xCachedPath {
    xSignalDefNode* signal;  // null: the entry is free
    xSymbolNode* from;
    xSymbolNode* to;
    int depth;
    xSymbolNode* path[kCachedPathLength];
};

// Kept with the kernel's globals, so that resetting them forgets every path. The environment's connection
// array tells whether the environment's routes have been replaced since; AddEnvConnection, which may change
// them in place, forgets every path itself.
struct xPathCache {
    xSymbolNode** envConnections;
    xCachedPath entries[kPathCacheSize + kPathCacheProbes - 1];
};

// A path found before from `from` to `to` for the signal: *depth is set, entries 0..depth of path hold the
// path and the answer is true. As for the search, path holds xMaxPathLength nodes; the first
// kCachedPathLength are written. Only successful searches of a plain signal without a via list between two
// different units are remembered.
bool FindRememberedPath(xSignalDefNode* signal, xSymbolNode* from, xSymbolNode* to, xSymbolNode** path, int* depth);
// Forgets every remembered path; the environment's current routes are noted as those of the paths to come.
void ForgetEveryPath();
void RememberPath(xSignalDefNode* signal, xSymbolNode* from, xSymbolNode* to, xSymbolNode* const* path, int depth);
