// PIds, instance, signal and frame records: allocation from free lists and pools, release, calls and returns.
#include "runtime/kernel/instances.h"

#include <cstddef>
#include <cstring>

#include "runtime/host/host.h"
#include "runtime/kernel/kernel_hooks.h"
#include "runtime/kernel/kernel_state.h"
#include "runtime/kernel/kernel_traps.h"
#include "runtime/kernel/port_index.h"
#include "runtime/kernel/signal_pools.h"
#include "runtime/kernel/symbol_position.h"

namespace {

// A negative size is clamped to 0; new records start zeroed, like reused ones after ZeroRecord.
void* AllocRecord(std::int32_t size) { return AllocZeroed(static_cast<std::size_t>(size > 0 ? size : 0)); }

void ZeroRecord(void* record, std::int32_t size)
{
    // A size of 0 or below leaves the record untouched.
    if (size > 0) std::memset(record, 0, static_cast<std::size_t>(size));
}

void RememberIdentity(xLocalPId* local)
{
    xPIdTable& table = xKernel.pids;
    // The table doubles when full, from 64 to 128 to 256 and on; identities are only added, never
    // removed.
    if (table.count == table.capacity) {
        std::int32_t capacity = table.capacity == 0 ? 64 : table.capacity * 2;
        table.entries = static_cast<xLocalPId**>(
            Reallocate(table.entries, static_cast<std::size_t>(capacity) * sizeof(xLocalPId*)));
        table.capacity = capacity;
    }
    table.entries[table.count++] = local;
    // The serial is the 1-based position, so the first identity gets serial 1 at entries[0];
    // LocalPIdFromSerial reads entries[serial - 1].
    local->serial = table.count;
}

xLocalPId* NewIdentity(xProcessInstance* instance)
{
    auto* local = static_cast<xLocalPId*>(AllocZeroed(sizeof(xLocalPId)));
    local->instance = instance;
    RememberIdentity(local);
    return local;
}

// Walking link pointers lets the head and an inner instance be removed alike; an instance not in
// the list leaves it unchanged.
void UnlinkFromActiveList(xProcessInstance* instance)
{
    xProcessInstance** link = instance->processNode->activeInstances;
    if (link == nullptr) return;
    while (*link != nullptr && *link != instance)
        link = &(*link)->nextInstance;
    if (*link == instance) *link = instance->nextInstance;
    instance->nextInstance = nullptr;
}

void FreeProcessVariables(xProcessInstance* instance)
{
    const xProcessNode* node = instance->processNode;
    xFreeInstanceFunction freeVariables = node->freeVariables;
    // A node without its own free function uses its super type's; with neither, nothing is freed.
    if (freeVariables == nullptr && node->superType != nullptr) freeVariables = node->superType->freeVariables;
    if (freeVariables != nullptr) freeVariables(instance);
}

// Procedure frames and their return addresses belong to the active service when there is one.
struct xFrameOwner {
    xProcedureInstance** activeProcedure;
    std::int32_t* restartAddress;
    std::int32_t* callSymbol;
};

xFrameOwner FrameOwnerOf(xProcessInstance* instance)
{
    if (instance->ActiveSrv != nullptr) {
        xServiceInstance* s = instance->ActiveSrv;
        // While a service is active, frames and return addresses are kept in the service, not the
        // process.
        return {&s->activeProcedure, &s->RestartAddress, &s->callSymbol};
    }
    return {&instance->activeProcedure, &instance->RestartAddress, &instance->callSymbol};
}

// levels 0 answers the caller itself; 2 answers caller->StaticFather->StaticFather; a null father
// stops the walk early.
xProcedureInstance* StaticFatherAt(xProcedureInstance* caller, int levels)
{
    xProcedureInstance* father = caller;
    for (int i = 0; i < levels && father != nullptr; ++i)
        father = father->StaticFather;
    return father;
}

}  // namespace

bool IsPIdAlive(xPId pid)
{
    const xLocalPId* local = pid.local;
    // Release gives the record a new identity, so a PId holding the old identity no longer equals
    // Self.local.
    return local != nullptr && local->instance != nullptr && local->instance->Self.local == local;
}

std::int32_t PIdSerial(xPId pid) { return pid.local == nullptr ? 0 : pid.local->serial; }

xLocalPId* LocalPIdFromSerial(std::int32_t serial)
{
    const xPIdTable& table = xKernel.pids;
    // Serials run from 1 to count; anything else is unknown.
    if (serial <= 0 || serial > table.count) return nullptr;
    xLocalPId* local = table.entries[serial - 1];
    // A released record already carries the identity of its next instance, numbered only when reused.
    const bool handedOut = local->instanceNumber > 0;
    return handedOut && IsPIdAlive(xPId{GetGlobalNodeNumber(), local}) ? local : nullptr;
}

xPId AllocateProcessInstance(xProcessNode* node, xPId parent)
{
    xProcessInstance* instance = nullptr;
    xLocalPId* local = nullptr;
    xProcessInstance** freeList = node->freeInstances;
    // The free list is linked through nextInstance.
    if (freeList != nullptr && *freeList != nullptr) {
        instance = *freeList;
        // Self.local must be read before ZeroRecord clears it; this is the identity
        // ReleaseProcessInstance created.
        local = instance->Self.local;
        *freeList = instance->nextInstance;
        ZeroRecord(instance, node->instanceSize);
    } else {
        instance = static_cast<xProcessInstance*>(AllocRecord(node->instanceSize));
        local = NewIdentity(instance);
    }
    // Zeroing erased Self, so it is set again for both paths.
    instance->Self = xPId{GetGlobalNodeNumber(), local};
    instance->processNode = node;
    MakeEmptySignalList(InputPortOf(instance));
    // The released record's fresh identity is zeroed by NewIdentity and stays at instanceNumber 0
    // until this line, which LocalPIdFromSerial relies on.
    local->instanceNumber = node->nextInstanceNumber++;
    instance->state = xStartStateNumber;
    // An instance of a typed node restarts through the super type's PAD.
    instance->RestartPAD = node->superType != nullptr ? node->superType->PAD : node->PAD;
    instance->Offspring = xNullPId;
    instance->Parent = parent;
    // The parent's Offspring always names its newest child.
    if (parent.local != nullptr && parent.local->instance != nullptr)
        parent.local->instance->Offspring = instance->Self;
    instance->Sender = xNullPId;
    instance->traceLevel = -1;
    instance->grTraceLevel = -1;
    instance->mscLevel = -1;
    // New instances go at the head of the node's active list when the node keeps one.
    if (node->activeInstances != nullptr) {
        instance->nextInstance = *node->activeInstances;
        *node->activeInstances = instance;
    }
    return instance->Self;
}

std::int32_t ReleaseProcessInstance(xPId pid)
{
    xProcessInstance* instance = pid.local->instance;
    xProcessNode* node = instance->processNode;
    // The instance leaves the active list and port index before it goes on the free list, which
    // reuses nextInstance as its link.
    UnlinkFromActiveList(instance);
    DropPortIndex(instance);
    if (node->freeInstances != nullptr) {
        instance->nextInstance = *node->freeInstances;
        *node->freeInstances = instance;
    }
    FreeProcessVariables(instance);
    // A kept reply goes with the instance: the record is cleared when it is used again.
    FreeSignal(&instance->pREPLY_Signal);
    // A new identity, not a cleared one, keeps every old PId pointing at a record that fails
    // IsPIdAlive.
    instance->Self = xPId{GetGlobalNodeNumber(), NewIdentity(instance)};
    return instance->Self.globalNode;
}

xServiceInstance* AllocateServiceInstance(xServiceNode* node, xProcessInstance* instance)
{
    xServiceInstance* service = nullptr;
    xServiceInstance** freeList = node->freeServices;
    if (freeList != nullptr && *freeList != nullptr) {
        service = *freeList;
        *freeList = service->next;
        ZeroRecord(service, node->instanceSize);
    } else {
        service = static_cast<xServiceInstance*>(AllocRecord(node->instanceSize));
    }
    // The new service goes at the head of Services and becomes ActiveSrv, so it is tried first by
    // SelectService.
    service->next = instance->Services;
    instance->Services = service;
    instance->ActiveSrv = service;
    service->process = instance;
    service->RestartPAD = node->superType != nullptr ? node->superType->PAD : node->PAD;
    service->serviceNode = node;
    service->state = xStartStateNumber;
    return service;
}

void ReleaseServiceInstance(xServiceInstance** reference)
{
    xServiceInstance* service = *reference;
    if (service == nullptr) return;
    // A service not found in its process's list is left unlinked but still goes on the free list.
    xServiceInstance** link = &service->process->Services;
    while (*link != nullptr && *link != service)
        link = &(*link)->next;
    if (*link == service) *link = service->next;
    xServiceNode* node = service->serviceNode;
    if (node->freeServices != nullptr) {
        service->next = *node->freeServices;
        *node->freeServices = service;
    }
    xFreeServiceFunction freeVariables = node->freeVariables;
    if (freeVariables == nullptr && node->superType != nullptr) freeVariables = node->superType->freeVariables;
    // As for processes, the super type's free function is used when the node has none.
    if (freeVariables != nullptr) freeVariables(service);
    FreeSignal(&service->pREPLY_Signal);
    // The reference may be the list head itself, which now names the next service.
    if (*reference == service) *reference = nullptr;
}

[[gnu::noinline]] xSignalRecord* AllocateSignalThroughCalls(xSignalRecord** pool, xSignalDefNode* node, xPId receiver,
                                                            xPId sender)
{
    xSignalRecord* signal = nullptr;
    // The pool is linked through next; both paths give AddressSignal a zeroed record.
    if (pool != nullptr && *pool != nullptr) {
        signal = *pool;
        *pool = signal->next;
        ZeroRecord(signal, node->recordSize);
    } else {
        signal = static_cast<xSignalRecord*>(AllocRecord(node->recordSize));
    }
    return AddressSignal(signal, node, receiver, sender);
}

xSignalRecord* AllocateSignal(xSignalDefNode* node, xPId receiver, xPId sender)
{
    return AllocateSignalInPlace(node, receiver, sender);
}

// Apart, so that returning a record to a pool calls nothing.
[[gnu::noinline]] void DropSignalRecord(xSignalRecord* signal) { FreeAndClear(signal); }

// A null reference does nothing; the caller's reference is cleared before recycling so it can't
// reach the pooled record.
void ReturnSignalToPool(xSignalRecord** reference)
{
    xSignalRecord* signal = *reference;
    if (signal == nullptr) return;
    *reference = nullptr;
    RecycleSignal(signal);
}

void FreeSignal(xSignalRecord** reference)
{
    if (*reference == nullptr) return;
    // Parameters are freed through the signal node's function before the record goes back to the
    // pool.
    xFreeParametersFunction freeParameters = (*reference)->signalNode->freeParameters;
    if (freeParameters != nullptr) freeParameters(*reference);
    ReturnSignalToPool(reference);
}

xProcedureInstance* AllocateProcedureInstance(xProcedureNode* node)
{
    xProcedureInstance* frame = nullptr;
    xProcedureInstance** freeList = node->freeFrames;
    // Free frames are linked through callerFrame.
    if (freeList != nullptr && *freeList != nullptr) {
        frame = *freeList;
        *freeList = frame->callerFrame;
        ZeroRecord(frame, node->instanceSize);
    } else {
        frame = static_cast<xProcedureInstance*>(AllocRecord(node->instanceSize));
    }
    frame->procedureNode = node;
    frame->state = xStartStateNumber;
    frame->RestartPRD = node->PRD;
    return frame;
}

xProcedureInstance* CallProcedure(xProcedureInstance* frame, xProcessInstance* instance, int levels,
                                  std::int32_t restartAddress)
{
    // The start hooks run before the frame is linked, while the caller is still the active frame.
    if (AreEventsTrapped()) {
        xHooks.TraceProcedureStart(frame);
        xHooks.MscLogProcedureStart(instance, frame);
    }
    xFrameOwner owner = FrameOwnerOf(instance);
    xProcedureInstance* caller = *owner.activeProcedure;
    *owner.activeProcedure = frame;
    // The first frame's return address and call symbol go to the owning service or process; a
    // nested call stores them in the caller frame.
    if (caller == nullptr) {
        frame->callerFrame = nullptr;
        frame->StaticFather = nullptr;
        *owner.restartAddress = restartAddress;
        *owner.callSymbol = RunPosition.CurrentSymbolNumber;
        return frame;
    }
    frame->callerFrame = caller;
    // levels below 0 leaves StaticFather as the frame had it.
    if (levels >= 0) frame->StaticFather = StaticFatherAt(caller, levels);
    caller->RestartAddress = restartAddress;
    caller->callSymbol = RunPosition.CurrentSymbolNumber;
    return frame;
}

xProcedureInstance* ReturnFromProcedure(xProcessInstance* instance)
{
    xFrameOwner owner = FrameOwnerOf(instance);
    xProcedureInstance* frame = *owner.activeProcedure;
    // Null when no frame is active.
    if (frame == nullptr) return nullptr;
    *owner.activeProcedure = frame->callerFrame;
    // The return hooks run before the frame's data are freed, so they can still read it.
    if (AreEventsTrapped()) {
        xHooks.TraceProcedureReturn(frame);
        xHooks.MscLogProcedureReturn(instance, frame);
    }
    xProcedureNode* node = frame->procedureNode;
    if (node->freeFunction != nullptr) node->freeFunction(frame);
    FreeSignal(&frame->pREPLY_Signal);
    // The frame answered is already back on the node's free list when the node keeps one.
    if (node->freeFrames != nullptr) {
        frame->callerFrame = *node->freeFrames;
        *node->freeFrames = frame;
    }
    return frame;
}
