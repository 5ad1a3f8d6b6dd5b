// The pools and free lists through which signal and timer records are recycled, inline for the kernel paths.
#pragma once

#include "runtime/instances.h"
#include "runtime/scheduler.h"
#include "runtime/symbols.h"

// The free list a signal record of this node returns to: the shared pools take plain signals and plain
// timers, everything else keeps its own list (null when the node has none). The length is tested first:
// most records with parameters are then settled by one comparison.
inline xSignalRecord** SignalPoolOf(const xSignalDefNode* node)
{
    const std::int32_t size = node->recordSize;
    const xSymbolKind kind = node->head.kind;
    if (size == xSignalRecordSize && (kind == xSignalEC || kind == xRPCSignalEC))
        return &xKernel.xSignalPool;
    if (size == xTimerRecordSize && kind == xTimerEC)
        return &xKernel.xTimerPool;
    return node->freeSignals;
}

// A record of a node without a free list of its own: nothing will take it again.
void DropSignalRecord(xSignalRecord* signal);

// Puts a record that nothing refers to any more on its pool, without freeing its parameters. Inline: every
// nextstate gives back the record it consumed.
inline void RecycleSignal(xSignalRecord* signal)
{
    xSignalRecord** pool = SignalPoolOf(signal->signalNode);
    if (pool == nullptr) {
        DropSignalRecord(signal);
        return;
    }
    signal->next = *pool;
    *pool = signal;
}

// As RecycleSignal, after the node's freeParameters has freed what the parameters own.
inline void FreeAndRecycleSignal(xSignalRecord* signal)
{
    xFreeParametersFunction freeParameters = signal->signalNode->freeParameters;
    if (freeParameters != nullptr)
        freeParameters(signal);
    RecycleSignal(signal);
}
