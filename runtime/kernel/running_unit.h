// The unit whose code an instance runs, and the walks along super types and super procedures that find it.
#pragma once

#include <cstdint>

#include "runtime/kernel/instances.h"
#include "runtime/kernel/symbols.h"

// A plain process instance: no service, no procedure frame, no super type; it runs its own process's code.
// The service and the frame are tested in one go, as after every output and nextstate.
inline bool IsPlainProcessInstance(const xProcessInstance* instance)
{
    const std::uintptr_t unit = reinterpret_cast<std::uintptr_t>(instance->ActiveSrv) |
                                reinterpret_cast<std::uintptr_t>(instance->activeProcedure);
    return unit == 0 && instance->processNode->superType == nullptr;
}

// The unit whose code an instance runs: its active procedure (in the active service, or in the process),
// else its active service, else the process; a unit that inherits is followed to the type whose code runs.
struct xRunningUnit {
    xSymbolNode* node;
    xReferenceFunction referenceFunction;
    std::int32_t* symbolCounters;
    std::int32_t highestSymbol;
    // Where the unit resumes: the RestartAddress of the frame, the service or the instance.
    std::int32_t resumePoint;
};
// The search through services, procedure frames and super types; FindRunningUnit answers the common case
// of a plain process itself, as it is asked at every symbol.
xRunningUnit FindRunningUnitOfTypes(xProcessInstance* instance);
// The running unit of a plain process instance.
inline xRunningUnit PlainProcessUnit(xProcessInstance* instance)
{
    xProcessNode* process = instance->processNode;
    return xRunningUnit{&process->head, process->referenceFunction, process->symbolCounters, process->highestSymbol,
                        instance->RestartAddress};
}
inline xRunningUnit FindRunningUnit(xProcessInstance* instance)
{
    return IsPlainProcessInstance(instance) ? PlainProcessUnit(instance) : FindRunningUnitOfTypes(instance);
}
// The symbol type a reference function answers for a number that names no symbol.
constexpr int kNoSymbolType = 36;
// The reference text of symbol n of the unit (" " when it has none) and, through type, its symbol type.
inline const char* UnitReference(const xRunningUnit& unit, int symbolNumber, int* type = nullptr)
{
    int symbolType = kNoSymbolType;
    const char* reference = nullptr;
    if (unit.referenceFunction != nullptr && symbolNumber >= 0)
        reference = unit.referenceFunction(static_cast<std::uint32_t>(symbolNumber), &symbolType);
    if (type != nullptr) *type = symbolType;
    return reference != nullptr ? reference : " ";
}

// The type whose start transition a process or service runs: the node itself without a super type, else
// the first super type whose state table begins with the shared start state.
xProcessNode* StartTypeOf(xProcessNode* process);
xServiceNode* StartTypeOf(xServiceNode* service);
// The type along the super types, from the node itself, whose transition function is pad.
xProcessNode* TypeRunning(xProcessNode* process, xPADFunction pad);
xServiceNode* TypeRunning(xServiceNode* service, xPADFunction pad);
// From the super type on, the type whose transition function is pad, with *state following the super
// states from the second step on; the unit itself when no type matches.
xProcessNode* SuperTypeRunning(xProcessNode* process, xPADFunction pad, xStateNode** state);
xServiceNode* SuperTypeRunning(xServiceNode* service, xPADFunction pad, xStateNode** state);
// The procedure along the super procedures, from the frame's own, whose function is the frame's; a given
// state follows the super states at each step. The frame's own procedure when none matches.
xProcedureNode* ProcedureRunning(const xProcedureInstance* frame, xStateNode** state = nullptr);
// True when the process node's service list begins with a service node.
bool HasServiceNodes(const xProcessNode* process);

// The state node of state number s of a unit: the RPC-wait node while the unit waits for a reply, the
// decision error state for -2, the shared start state for 0, else entry s of the table. Null when the
// number names no node.
xStateNode* FindStateNode(xProcessInstance* instance, xProcedureInstance* frame, xStateNode** table, std::int32_t s);
// Asked at every transition start: a plain state of an instance that waits for no reply is read inline.
inline xStateNode* GetStateNode(xProcessInstance* instance, xProcedureInstance* frame, xStateNode** table,
                                std::int32_t s)
{
    if (s > 0 && table != nullptr && instance->ActiveSrv == nullptr && instance->pREPLY_Waited_For == nullptr)
        return table[s];
    return FindStateNode(instance, frame, table, s);
}
