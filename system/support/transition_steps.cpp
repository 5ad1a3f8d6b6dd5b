// The shared steps of the generated transition functions.
#include "system/support/transition_steps.h"

#include <cstdio>

#include "runtime/kernel/error_reports.h"
#include "runtime/kernel/scheduler.h"
#include "runtime/kernel/signal_output.h"

[[gnu::noinline]] void TraceAssignmentThroughHooks(xProcessInstance* instance, const char* text, void* variable,
                                                   const xSortDescriptor* sort)
{
    // Called without a null check. ResetSystemState installs do-nothing defaults, so an entry
    // replaced by the monitor must never be set to null.
    xSystem.TraceAssign(text, variable, sort);
    xSystem.MscLogTaskAssignment(instance, text, variable, sort);
}

int RefuseTransition(xProcessInstance* instance)
{
    char line[256];
    PrintReportText(xErrorBanner);
    // %.180s caps the node name, so the message, with a symbol number of up to 11 characters,
    // still fits the 256-byte line.
    std::snprintf(line, sizeof line, "\nError in SDL Transition:\n  Process %.180s cannot run from symbol %d\n",
                  instance->processNode->head.name, static_cast<int>(instance->RestartAddress));
    PrintReportText(line);
    PrintTransitionTraceBack(instance);
    RaiseErrorFlag();
    UnlinkFromList(instance);
    return 0;
}
