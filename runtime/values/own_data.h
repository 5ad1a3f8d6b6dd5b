// The OwnList of live Own data blocks with their owners: registration, Ref target checks, loop checks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/kernel/instances.h"
#include "runtime/kernel/symbols.h"

struct xSortDescriptor;

// Loop-check states of an entry.
constexpr std::int32_t xOwnUnvisited = 0;
constexpr std::int32_t xOwnOnWalk = 1;
constexpr std::int32_t xOwnNoLoop = 2;
constexpr std::int32_t xOwnLoopReported = 3;

struct xOwnListEntry {
    void* data;
    // The Own sort whose values point at data.
    const xSortDescriptor* sort;
    // Null while the data travels in a signal.
    xProcessInstance* owner;
    xOwnListEntry* next;
    std::int32_t mark;
    // The last walk over Own data that met this entry, so that a cycle of Own pointers ends a walk.
    std::uint32_t walk;
    // The list is also doubly linked and hashed by data address: freeing a long Own chain removes its
    // entries one by one, and a linear search per removal would make that quadratic.
    xOwnListEntry* prev;
    xOwnListEntry* bucketNext;
};

// All of the Own data bookkeeping.
struct xOwnDataState {
    // Newest first.
    xOwnListEntry* list;
    // Hash index of the entries by data address; bucketCount is a power of two (or 0 before the first).
    xOwnListEntry** buckets;
    std::size_t bucketCount;
    std::size_t entryCount;
    std::uint32_t lastWalk;
    // Whether own-data ALLOC and FREE lines are traced for the running instance; the trace fills it in.
    bool (*isOwnDataTraceOn)();
};

extern xOwnDataState xOwnData;

// Frees every entry (not the data) and restores the defaults.
void ResetOwnData();

// Registers new Own data with the running instance as owner.
void AddOwnList(void* data, const xSortDescriptor* sort);
// Unlinks and frees the entry of data; an internal-error line when there is none.
void RemoveOwnList(void* data);
xOwnListEntry* FindOwnListEntry(const void* address);
bool IsOwnData(const void* address);

// A fresh walk number, and whether a walk meets an entry for the first time (marking it met).
std::uint32_t NewOwnDataWalk();
bool FirstVisitInWalk(xOwnListEntry* entry, std::uint32_t walk);

// Passes ownership of the data reached from an Own value to a signal (toSignal 1) or to the running
// instance; SetOwnDataOwner does it only when the value's data is registered.
void SetOwnDataOwner(void* location, int toSignal);
void SetOwnerRecursively(void* location, const xSortDescriptor* sort, int toSignal);

// 1 when a Ref dereference of address is allowed; else reports the Ref error and answers 0.
int CheckRefTarget(const void* address);
bool IsInCurrentProcessData(const void* address);
// Largest offset + size of the unit's variables and formal parameters, through its super types.
std::int32_t GetDataAreaSize(const xSymbolNode* node);

// The walk of CheckOwnDataLoops over the listed own data.
void CheckListedOwnData();
// After each transition: a cycle of Own pointers is reported once. Inline: the usual transition leaves no
// own data, and then this is one test.
inline void CheckOwnDataLoops()
{
    if (xOwnData.list != nullptr) CheckListedOwnData();
}
void MarkOwnData(void* location, const xSortDescriptor* sort);

// New zero-filled data of the Own sort's element size, traced and registered.
void* AllocateOwnData(const xSortDescriptor* ownSort);
// Traces, unregisters and frees the block itself (its contents are the caller's business).
void ReleaseOwnData(void* data, const xSortDescriptor* ownSort);

// "*     ALLOC of own data %s at address %p\n" (what "ALLOC") or the FREE line, when traced.
void TraceOwnData(const char* what, const xSortDescriptor* ownSort, const void* address);
