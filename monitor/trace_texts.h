// Texts and lookups shared by the trace and the monitor: PIds, times, parameters, state nodes, the running unit, the instance status block.
#pragma once

#include <cstdint>

// FindSystemNode, the system node of a unit, is shared from here.
#include "monitor/trace_line.h"
#include "monitor/trace_text.h"
#include "runtime/instances.h"
#include "runtime/sort_descriptors.h"
#include "runtime/symbol_position.h"
#include "runtime/symbols.h"

// Each of these three answers a text that its next call overwrites: print it (or copy it) before calling
// the same function again; never hold two of them.
// The PId in value notation ("Io:1", "Io:1+" once stopped, "null").
const char* PIdToText(xPId pid);
// A Time in value notation ("1000.0000").
const char* TimeToText(xTime time);
// The short PId form of queue listings: "Io:1", "Io:1+", "null", or "node 0x..." for another node.
// Bounded to 255 characters; a longer process name is cut.
const char* PIdToQueueText(xPId pid);

constexpr int kQueueTextSize = 256;

// One value in the current notation, straight to the output sink.
void PrintTraceValue(void* value, const xSortDescriptor* sort);

// 1 when the record's signal or timer node has parameter children (the continuous-signal pseudo signal
// has none).
int HasSignalParameters(const xSignalRecord* record);
// "<prefix>Parameter(s) : 1, 42\n"; nothing for a record without parameters.
void PrintSignalParameters(xSignalRecord* record, const char* prefix);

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
    if (type != nullptr)
        *type = symbolType;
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
// 1 when the process node's service list begins with a service node.
int HasServiceNodes(const xProcessNode* process);

// The status block of an instance: PId, type, service, procedure, state, input and sender, Now; every
// line begins with the prefix.
void PrintInstanceStatus(xProcessInstance* instance, const char* prefix);
// The same block added to a line being assembled.
void AppendInstanceStatus(xTraceLine& line, xProcessInstance* instance, const char* prefix);
// The block as the trace shows it at a transition start, every line beginning with "*      ".
void AppendTraceInstanceStatus(xTraceLine& line, xProcessInstance* instance);

// Shows symbol n of the unit the running instance runs: in the SDL editor when the tool bus is connected,
// else as "ZYT reference: %s\n".
void ShowSymbolReference(int symbolNumber);

// Frees the reused text buffers.
void ResetTraceTexts();
