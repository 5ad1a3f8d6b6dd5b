// Texts and lookups shared by the trace and the monitor: PIds, times, parameters, state nodes, the running unit, the instance status block.
#pragma once

#include <cstdint>

// FindSystemNode, the system node of a unit, is shared from here.
#include "monitor/trace/trace_line.h"
#include "monitor/trace/trace_text.h"
#include "runtime/kernel/instances.h"
#include "runtime/kernel/running_unit.h"
#include "runtime/kernel/symbol_position.h"
#include "runtime/kernel/symbols.h"
#include "runtime/values/sort_descriptors.h"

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

// The first parameter child from node on, or null.
inline xSignalParameterNode* NextSignalParameter(xSymbolNode* node)
{
    for (; node != nullptr; node = node->nextSibling)
        if (node->kind == xSignalParameterEC) return NodeAs<xSignalParameterNode>(node);
    return nullptr;
}
// The first parameter of the record's signal or timer node; null for a record without a node and for the
// continuous-signal pseudo signal, which has none.
inline xSignalParameterNode* FirstSignalParameter(const xSignalRecord* record)
{
    const xSignalDefNode* node = record->signalNode;
    if (node == nullptr || node == &xContSignalNode) return nullptr;
    return NextSignalParameter(node->head.firstChild);
}
inline bool HasSignalParameters(const xSignalRecord* record) { return FirstSignalParameter(record) != nullptr; }
// "<prefix>Parameter(s) : 1, 42\n"; nothing for a record without parameters.
void PrintSignalParameters(xSignalRecord* record, const char* prefix);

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
