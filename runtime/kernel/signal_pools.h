// The pools and free lists through which signal and timer records are recycled, inline for the kernel paths.
#pragma once

#include <cstddef>
#include <cstring>

#include "runtime/kernel/instances.h"
#include "runtime/kernel/kernel_state.h"
#include "runtime/kernel/symbols.h"

// The free list a signal record of this node, of the node's record length size, returns to: the shared pools take
// plain signals and plain timers, everything else keeps its own list (null when the node has none). The length is
// tested first: most records with parameters are then settled by one comparison.
inline xSignalRecord** SignalPoolOfLength(const xSignalDefNode* node, std::int32_t size)
{
    const xSymbolKind kind = node->head.kind;
    if (size == xSignalRecordSize && (kind == xSignalEC || kind == xRPCSignalEC)) return &xKernel.xSignalPool;
    if (size == xTimerRecordSize && kind == xTimerEC) return &xKernel.xTimerPool;
    return node->freeSignals;
}
inline xSignalRecord** SignalPoolOf(const xSignalDefNode* node) { return SignalPoolOfLength(node, node->recordSize); }

// A record of a node without a free list of its own: nothing will take it again.
void DropSignalRecord(xSignalRecord* signal);

// Puts a record on a pool that it belongs to.
inline void PushOnPool(xSignalRecord* signal, xSignalRecord** pool)
{
    signal->next = *pool;
    *pool = signal;
}

// Puts a record that nothing refers to any more on its pool, without freeing its parameters. Inline: every
// nextstate gives back the record it consumed.
inline void RecycleSignal(xSignalRecord* signal)
{
    xSignalRecord** pool = SignalPoolOf(signal->signalNode);
    if (pool == nullptr) {
        DropSignalRecord(signal);
        return;
    }
    PushOnPool(signal, pool);
}

// As RecycleSignal, after the node's freeParameters has freed what the parameters own.
inline void FreeAndRecycleSignal(xSignalRecord* signal)
{
    xFreeParametersFunction freeParameters = signal->signalNode->freeParameters;
    if (freeParameters != nullptr) freeParameters(signal);
    RecycleSignal(signal);
}

constexpr std::int32_t xSignalWordSize = 8;

// A record of a usual length: the header and up to three words of parameters or timer fields.
inline bool HasUsualLength(std::int32_t size)
{
    const std::int32_t tail = size - xSignalRecordSize;
    return tail >= 0 && tail <= 3 * xSignalWordSize && tail % xSignalWordSize == 0;
}

// The last three words of a record of a usual length are cleared in one go, with plain stores that cost less
// than a call of memset or a choice by length: those that fall into the header are written again by
// AddressSignal.
inline void ClearLastThreeWords(xSignalRecord* signal, std::int32_t size)
{
    char* end = reinterpret_cast<char*>(signal) + size;
    std::memset(end - 3 * xSignalWordSize, 0, 3 * xSignalWordSize);
}

// The header of a new record: what AllocateSignal is asked to fill in, zero around it (padding too).
inline xSignalRecord* AddressSignal(xSignalRecord* signal, xSignalDefNode* node, xPId receiver, xPId sender)
{
    std::memset(signal, 0, offsetof(xSignalRecord, receiver));
    signal->receiver = receiver;
    signal->sender = sender;
    signal->signalNode = node;
    std::memset(&signal->mscEvent, 0, xSignalRecordSize - offsetof(xSignalRecord, mscEvent));
    return signal;
}

// A new record, or one of an unusual length taken from the pool and cleared through a call: the rare case,
// out of line.
xSignalRecord* AllocateSignalThroughCalls(xSignalRecord** pool, xSignalDefNode* node, xPId receiver, xPId sender);

// AllocateSignal, inline for the kernel's own allocations on its usual paths (the SET of a timer).
inline xSignalRecord* AllocateSignalInPlace(xSignalDefNode* node, xPId receiver, xPId sender)
{
    xSignalRecord** pool = SignalPoolOf(node);
    xSignalRecord* signal = pool != nullptr ? *pool : nullptr;
    if (signal == nullptr) return AllocateSignalThroughCalls(pool, node, receiver, sender);
    const std::int32_t size = node->recordSize;
    if (!HasUsualLength(size)) return AllocateSignalThroughCalls(pool, node, receiver, sender);
    *pool = signal->next;
    ClearLastThreeWords(signal, size);
    return AddressSignal(signal, node, receiver, sender);
}

// AllocateSignal for a record type that the caller knows when compiled (the generated code's own signals): the
// same record from the same pool, zero apart from receiver, sender and node, without working out the pool and the
// length at run time. A node whose records are not of that length takes the general way.
template <typename Record>
inline Record* AllocateSignalOfType(xSignalDefNode* node, xPId receiver, xPId sender)
{
    constexpr std::int32_t size = sizeof(Record);
    static_assert(size >= xSignalRecordSize, "a signal record begins with the header");
    xSignalRecord* signal = nullptr;
    if (node->recordSize == size) {
        xSignalRecord** pool = SignalPoolOfLength(node, size);
        signal = pool != nullptr ? *pool : nullptr;
        if (signal == nullptr) {
            signal = AllocateSignalThroughCalls(pool, node, receiver, sender);
        } else {
            *pool = signal->next;
            std::memset(reinterpret_cast<char*>(signal) + xSignalRecordSize, 0, size - xSignalRecordSize);
            AddressSignal(signal, node, receiver, sender);
        }
    } else {
        signal = AllocateSignal(node, receiver, sender);
    }
    return reinterpret_cast<Record*>(signal);
}
