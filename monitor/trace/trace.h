// The textual trace: one printer per SDL event, each printing only when its event is on, installed into the kernel's hooks.
#pragma once

#include <cstdint>

#include "monitor/trace/trace_links.h"
#include "runtime/kernel/instances.h"
#include "runtime/values/sort_descriptors.h"

// Kernel events.
void TraceOutput(xSignalRecord* signal);
void TraceImmediateNullTransition(xSignalRecord* signal);
void TraceTimerOutput(xSignalRecord* timer);
void TraceTimerNullTransition(xSignalRecord* timer);
void TraceCreate(xSignalRecord* startupSignal);
void TraceCreateFailed(xProcessNode* node);
void TraceSet(xTime time, xSignalRecord* timer);
void TraceReset(xSignalRecord* timer);
// code 3: a SET removed the active timer; 0: a RESET removed it; 2: a RESET found none.
void TraceTimerRemoved(int code, xSignalRecord* timer);
void TraceNextstate(xProcessInstance* instance, std::int32_t state);
void TraceNullTransition(xProcessInstance* instance, xSignalRecord* signal);
void TraceStop(xProcessInstance* instance);
// Counts the transition's coverage, then traces its start.
void TraceTransitionStart(xProcessInstance* instance);
void TraceStartService(xServiceInstance* service);
void TraceProcedureStart(xProcedureInstance* frame);
void TraceProcedureReturn(xProcedureInstance* frame);

// Events of the generated code; text is the generated text ("myID := " for an assignment).
void TraceAssign(const char* text, void* value, const xSortDescriptor* sort);
void TraceTask(const char* text);
void TraceTaskText(const char* text);
void TraceTaskValue(const char* text, void* value, const xSortDescriptor* sort);
void TraceDecision(void* value, const xSortDescriptor* sort);
void TraceCreateUnimplemented(const char* text);
void TraceProcedureCallUnimplemented(const char* text);
void TraceExport(const char* text);

// Parameter lines: "*      Parameter(s) : " and the values, inherited ones first; *first is cleared by
// the first value printed.
void TraceFormalParameters(xProcessNode* process, xSignalRecord* startupSignal, int* first);
void TraceProcedureParameters(xProcedureNode* procedure, xProcedureInstance* frame, int* first);
// " : " and the result value of a value-returning procedure or operator.
void TraceReturnValue(xProcedureNode* procedure, xProcedureInstance* frame);

// The start values of everything the trace keeps: hook state, trace levels, the name index (the symbol
// tree is about to be rebuilt). Start-up calls it first.
void ResetTraceAtStartUp();

// Installs the printers and the per-symbol hooks into the kernel's hooks, the assignment trace and event
// test into the system's entries, and the process qualifier into the value writer.
void InstallTrace();
