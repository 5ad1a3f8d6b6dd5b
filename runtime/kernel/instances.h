// Run-time records of the simulation: PIds, process, service and procedure instances, signal and timer
// records, and the free lists and shared pools they are recycled through.
#pragma once

#include <cstdint>

#include "runtime/kernel/symbols.h"
#include "runtime/kernel/time_values.h"

struct xProcessInstance;
struct xPortIndex;

// How the kernel's usual paths are written, the rule the notes "inline" and "out of line" in the run-time, the
// generated code and the monitor's hooks serve: what every transition, output and nextstate does in its usual
// case is inline and calls nothing; the rare case (a search, a growth, a report, a hook's work) is a function of
// its own, out of line, so that the usual case pays only for itself.

// Identity record of an instance; never freed, so an old PId can always be followed safely. `serial` is a
// program-wide 32-bit number naming this identity, for texts that must be read back into a PId.
struct xLocalPId {
    xProcessInstance* instance;
    std::int32_t instanceNumber;
    std::int32_t mscSerial;
    std::int32_t serial;
};

struct xPId {
    std::int32_t globalNode;
    xLocalPId* local;
};

constexpr xPId xNullPId{0, nullptr};
// As the receiver of an output: find the receiver by path.
constexpr xPId xNotDefinedPId{-1, nullptr};

// Inline: both are asked several times on every output.
inline bool IsPIdEqual(xPId a, xPId b) { return a.globalNode == b.globalNode && a.local == b.local; }
inline bool IsNullPId(xPId pid) { return pid.globalNode == 0 && pid.local == nullptr; }
// True when the PId's identity is still the Self of the record it points to (the instance has not stopped).
bool IsPIdAlive(xPId pid);
// The serial of a PId's identity, 0 for a PId without one.
std::int32_t PIdSerial(xPId pid);
// The identity a serial names, or null when the serial is unknown or its instance has stopped since.
xLocalPId* LocalPIdFromSerial(std::int32_t serial);

// One signal or timer instance; the parameters follow at the offsets of the signal's parameter nodes.
struct xSignalRecord {
    xSignalRecord* prev;
    xSignalRecord* next;
    std::int32_t priority;
    xPId receiver;
    xPId sender;
    xSignalDefNode* signalNode;
    std::int32_t mscEvent;
    xChannelNode* channel;
};

// A timer record: the signal header, then expiry and the active-timer link; parameters follow.
struct xTimerRecord {
    xSignalRecord signal;
    xTime expiry;
    xTimerRecord* activeLink;
};

constexpr std::int32_t xSignalRecordSize = sizeof(xSignalRecord);
constexpr std::int32_t xTimerRecordSize = sizeof(xTimerRecord);

// The header is the first member, so a timer's signal record and the timer record share an address.
inline xTimerRecord* AsTimer(xSignalRecord* signal) { return reinterpret_cast<xTimerRecord*>(signal); }

// Header of a live process instance; the process variables follow at their variable nodes' offsets.
struct xProcessInstance {
    xProcessInstance* prev;
    xProcessInstance* next;
    std::int32_t RestartAddress;
    xProcedureInstance* activeProcedure;
    xPADFunction RestartPAD;
    std::int32_t callSymbol;
    xServiceInstance* ActiveSrv;
    xServiceInstance* Services;
    xProcessInstance* nextInstance;
    xPId Self;
    xProcessNode* processNode;
    std::int32_t state;
    xSignalRecord* signalToConsume;
    // Sentinel of the circular input port; only its prev (last) and next (first) links are used.
    xSignalRecord inputPort;
    xPId Parent;
    xPId Offspring;
    std::int32_t BlockInstNumber;
    xSignalDefNode* pREPLY_Waited_For;
    xSignalRecord* pREPLY_Signal;
    xPId Sender;
    std::int32_t traceLevel;
    std::int32_t grTraceLevel;
    std::int32_t mscLevel;
    std::int32_t InTransition;
    // The index of a long input port by signal kind (port_index.h); null while the port is searched by walking.
    xPortIndex* portIndex;
};

// Header of a service instance; the service's data follow.
struct xServiceInstance {
    xServiceInstance* next;
    xProcessInstance* process;
    std::int32_t RestartAddress;
    xProcedureInstance* activeProcedure;
    xPADFunction RestartPAD;
    std::int32_t callSymbol;
    xServiceNode* serviceNode;
    std::int32_t state;
    xSignalDefNode* pREPLY_Waited_For;
    xSignalRecord* pREPLY_Signal;
    std::int32_t InTransition;
};

// Header of a procedure frame; parameters and locals follow. callerFrame also links free frames.
struct xProcedureInstance {
    xProcedureNode* procedureNode;
    xProcedureInstance* StaticFather;
    xProcedureInstance* callerFrame;
    std::int32_t RestartAddress;
    std::int32_t callSymbol;
    xPRDFunction RestartPRD;
    xSignalRecord* pREPLY_Signal;
    std::int32_t state;
};

constexpr std::int32_t xProcessInstanceSize = sizeof(xProcessInstance);
constexpr std::int32_t xServiceInstanceSize = sizeof(xServiceInstance);
constexpr std::int32_t xProcedureInstanceSize = sizeof(xProcedureInstance);

// Circular signal lists (input ports, the timer queue): a sentinel linked to itself is an empty list. The
// links are inline: every output, expiry and nextstate links and unlinks records several times.
inline xSignalRecord* InputPortOf(xProcessInstance* instance) { return &instance->inputPort; }
inline void MakeEmptySignalList(xSignalRecord* sentinel)
{
    sentinel->prev = sentinel;
    sentinel->next = sentinel;
}
inline bool IsSignalListEmpty(const xSignalRecord* sentinel) { return sentinel->next == sentinel; }
// Links signal just before position (before the sentinel: at the end).
inline void LinkSignalBefore(xSignalRecord* signal, xSignalRecord* position)
{
    signal->next = position;
    signal->prev = position->prev;
    position->prev->next = signal;
    position->prev = signal;
}
// Unlinks a signal from whatever list holds it and clears its links; nothing when it is in none.
inline void UnlinkSignal(xSignalRecord* signal)
{
    if (signal->next == nullptr) return;
    signal->prev->next = signal->next;
    signal->next->prev = signal->prev;
    signal->prev = nullptr;
    signal->next = nullptr;
}
inline bool IsSignalLinked(const xSignalRecord* signal) { return signal->next != nullptr; }

// Circular instance lists (ready queue, check list), with an instance header as sentinel; inline as above.
inline void MakeEmptyInstanceList(xProcessInstance* sentinel)
{
    sentinel->prev = sentinel;
    sentinel->next = sentinel;
}
inline bool IsInstanceListEmpty(const xProcessInstance* sentinel) { return sentinel->next == sentinel; }
inline void LinkInstanceBefore(xProcessInstance* instance, xProcessInstance* position)
{
    instance->next = position;
    instance->prev = position->prev;
    position->prev->next = instance;
    position->prev = instance;
}
// Unlinks an instance from the ready queue or check list and clears its links; nothing when it is in none.
inline void UnlinkInstance(xProcessInstance* instance)
{
    if (instance->next == nullptr) return;
    instance->prev->next = instance->next;
    instance->next->prev = instance->prev;
    instance->prev = nullptr;
    instance->next = nullptr;
}

xPId AllocateProcessInstance(xProcessNode* node, xPId parent);
// Recycles the instance and gives its record a fresh identity; answers the new Self's global node number.
std::int32_t ReleaseProcessInstance(xPId pid);

xServiceInstance* AllocateServiceInstance(xServiceNode* node, xProcessInstance* instance);
void ReleaseServiceInstance(xServiceInstance** service);

xSignalRecord* AllocateSignal(xSignalDefNode* node, xPId receiver, xPId sender);
void ReturnSignalToPool(xSignalRecord** signal);
void FreeSignal(xSignalRecord** signal);

xProcedureInstance* AllocateProcedureInstance(xProcedureNode* node);
// levels < 0: no static father; 0: the caller frame; n: n steps along the caller's static fathers.
xProcedureInstance* CallProcedure(xProcedureInstance* frame, xProcessInstance* instance, int levels,
                                  std::int32_t restartAddress);
xProcedureInstance* ReturnFromProcedure(xProcessInstance* instance);
