// The shared steps of the generated transition functions.
#include "system/transition_steps.h"

#include <cstdio>

#include "runtime/error_reports.h"
#include "runtime/nextstate.h"
#include "runtime/scheduler.h"
#include "runtime/signal_output.h"
#include "runtime/timers.h"
#include "system/system_state.h"

void TraceAssignment(xProcessInstance* instance, const char* text, void* variable, const xSortDescriptor* sort)
{
    xSystem.TraceAssign(text, variable, sort);
    xSystem.MscLogTaskAssignment(instance, text, variable, sort);
}

xPId FirstActiveInstanceOf(const xProcessNode* node)
{
    if (node->activeInstances == nullptr || *node->activeInstances == nullptr)
        return xNullPId;
    return (*node->activeInstances)->Self;
}

void SetTimerAfter(xProcessInstance* instance, xDuration duration, xSignalRecord** timerWord,
                   xSignalDefNode* timer)
{
    SetTimer(AddDuration(GetNow(), duration), timerWord, timer, instance);
}

int EndTransition(xProcessInstance* instance, std::int32_t state)
{
    xHooks.MarkTransitionBoundary(-1);
    return NextState(instance, state);
}

xSignalRecord* ConsumedSignalOf(xProcessInstance* instance, const xSignalDefNode* node)
{
    xSignalRecord* signal = instance->signalToConsume;
    return signal != nullptr && signal->signalNode == node ? signal : nullptr;
}

int RefuseTransition(xProcessInstance* instance)
{
    char line[256];
    PrintReportText(xErrorBanner);
    std::snprintf(line, sizeof line, "\nError in SDL Transition:\n  Process %.180s cannot run from symbol %d\n",
                  instance->processNode->head.name, static_cast<int>(instance->RestartAddress));
    PrintReportText(line);
    PrintTransitionTraceBack(instance);
    xKernel.xErrorFlag = 1;
    UnlinkFromList(instance);
    return 0;
}
