// The simulated system's global state and its defaults.
#include "system/support/system_state.h"

#include "system/support/transition_steps.h"

xSystemState xSystem;

void ResetSystemState()
{
    if (xSystem.randomControlText != nullptr) FreeTextBuffer(&xSystem.randomControlText);
    xSystem = xSystemState{
        .generatorBanner = nullptr,
        .generatedSourceFile = xGeneratedSourceFile,
        .randomControlText = nullptr,
        .TraceAssign = +[](const char*, void*, const xSortDescriptor*) {},
        .MscLogTaskAssignment = +[](xProcessInstance*, const char*, void*, const xSortDescriptor*) {},
        .IsTraceEventOn = +[](int) { return false; },
    };
}

namespace {
// The defaults are in place before any start-up code runs.
const bool systemStateReady = (ResetSystemState(), true);
}  // namespace
