// The simulated system's global state: the generator banner and the outward calls its generated code makes.
#pragma once

#include "runtime/host/text_buffer.h"
#include "runtime/kernel/instances.h"
#include "runtime/values/sort_descriptors.h"

// Trace event of the call lines of the system's own operators.
constexpr int xOperatorCallTraceEvent = 41;

// Besides the kernel's outward calls (xHooks), the generated code reaches the trace and the MSC log through these
// entries, which the monitor fills in; the defaults do nothing (and trace no event).
struct xSystemState {
    // Printed by the monitor's version command; set by InitSystemSymbolTable.
    const char* generatorBanner;
    // The generated source file that the transition functions name to the per-symbol hook.
    const char* generatedSourceFile;
    // Kept by WriteRandomControl across calls; created on first use.
    xTextBuffer randomControlText;

    // After each assignment in a task: the text is the variable's name followed by " := ".
    void (*TraceAssign)(const char* text, void* variable, const xSortDescriptor* sort);
    void (*MscLogTaskAssignment)(xProcessInstance* instance, const char* text, void* variable,
                                 const xSortDescriptor* sort);
    // True when trace event `event` is printed for the running instance.
    bool (*IsTraceEventOn)(int event);
};

extern xSystemState xSystem;

// Everything back to its start value: no banner, the generated source file, default outward calls, the kept text freed.
void ResetSystemState();
