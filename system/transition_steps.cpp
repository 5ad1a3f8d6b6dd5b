// The shared steps of the generated transition functions.
#include "system/transition_steps.h"

#include <cstdio>

#include "runtime/error_reports.h"
#include "runtime/scheduler.h"
#include "runtime/signal_output.h"

// Prints an error report naming the instance's process and its restart symbol, sets the kernel's
// error flag, unlinks the instance and returns 0.
int RefuseTransition(xProcessInstance* instance)
{
    char line[256];
    PrintReportText(xErrorBanner);
    // The name is cut at 180 characters, so it and the fixed text fit the 256-byte buffer.
    std::snprintf(line, sizeof line, "\nError in SDL Transition:\n  Process %.180s cannot run from symbol %d\n",
                  instance->processNode->head.name, static_cast<int>(instance->RestartAddress));
    PrintReportText(line);
    PrintTransitionTraceBack(instance);
    xKernel.xErrorFlag = 1;
    UnlinkFromList(instance);
    return 0;
}
