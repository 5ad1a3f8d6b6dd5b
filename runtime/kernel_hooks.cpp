// Default outward calls of the kernel: the run-time's own services where they exist, else nothing.
#include "runtime/kernel_hooks.h"

#include "runtime/kernel_traps.h"

#include "runtime/monitor_settings.h"
#include "runtime/output_sink.h"
#include "runtime/own_data.h"
#include "runtime/predefined_sorts.h"
#include "runtime/scheduler.h"
#include "runtime/value_writer.h"


// A global, so every entry is null until the initialiser of hooksReady at the end of this file
// runs ResetKernelHooks; code of other files that runs earlier during static initialisation may
// find the entries unset.
xKernelHooks xHooks;

namespace {

// Until the error reports cover it, the condition still reaches the user.
void PrintNothingToConsume(xProcessInstance* instance)
{
    const xProcessNode* node = instance->processNode;
    // Without a process node the name prints as ? and without a local part the instance number as
    // 0.
    PrintFormatted("Process %s:%d was scheduled without a signal to consume; removed from the ready queue\n",
                 node != nullptr ? node->head.name : "?",
                 instance->Self.local != nullptr ? instance->Self.local->instanceNumber : 0);
}

} // namespace

// The whole record is replaced at once, so hooks that the system, the monitor or tests installed
// earlier are dropped and must be installed again.
void ResetKernelHooks()
{
    // Designated initialisers must follow the declaration order of xKernelHooks, and a member left
    // out would be null, so each new hook needs its default here. The unary plus turns each
    // captureless lambda into a plain function pointer. GetProceedUntilTime answers xMaxTime as
    // the neutral value, EnterSymbol answers 0 so a transition never returns early, and
    // ListDecisionAnswer hands back the index it was given.
    xHooks = xKernelHooks{
        .StartToolBus = +[](int, char**) {},
        .ResetMonitorAtStartUp = +[] {},
        .ResetValueNotationModes = ResetValueNotationModes,
        .InitPredefinedSymbols = InitPredefinedSymbols,
        .InitMonitorSettings = InitMonitorSettings,
        .InitSystemSymbolTable = +[] {},
        .InitMonitor = +[] {},
        .CloseMonitorLogs = +[] {},
        .StopToolBus = +[] {},
        .FlushMonitorLogs = +[] {},

        .PollToolBus = +[] {},
        .RunMonitor = +[] {},
        .GetProceedUntilTime = +[] { return xMaxTime; },

        .EnterSymbol = +[](xProcessInstance*, const char*, int, int, int) { return 0; },

        .TraceTransitionStart = +[](xProcessInstance*) {},
        .TraceTimerOutput = +[](xSignalRecord*) {},
        .TraceTimerNullTransition = +[](xSignalRecord*) {},
        .TraceStartService = +[](xServiceInstance*) {},
        .TraceProcedureStart = +[](xProcedureInstance*) {},
        .TraceProcedureReturn = +[](xProcedureInstance*) {},
        .TraceOutput = +[](xSignalRecord*) {},
        .TraceImmediateNullTransition = +[](xSignalRecord*) {},
        .TraceCreate = +[](xSignalRecord*) {},
        .TraceCreateFailed = +[](xProcessNode*) {},
        .TraceSet = +[](xTime, xSignalRecord*) {},
        .TraceReset = +[](xSignalRecord*) {},
        .TraceTimerRemoved = +[](int, xSignalRecord*) {},
        .TraceNextstate = +[](xProcessInstance*, std::int32_t) {},
        .TraceNullTransition = +[](xProcessInstance*, xSignalRecord*) {},
        .TraceStop = +[](xProcessInstance*) {},

        .MscLogInput = +[](xProcessInstance*) {},
        .MscLogOutput = +[](xSignalRecord*, int, xSymbolNode**, int) {},
        .MscLogEnvInput = +[](xSignalRecord*) {},
        .MscLogLostInput = +[](xSignalRecord*) {},
        .MscLogTimerOutput = +[](xSignalRecord*) {},
        .MscLogLostTimeout = +[](xSignalRecord*) {},
        .MscLogSetTimer = +[](xTime, xSignalRecord*) {},
        .MscLogResetTimer = +[](xSignalRecord*) {},
        .MscLogExplicitResetTimer = +[](xSignalRecord*) {},
        .MscLogNextState = +[](xProcessInstance*, std::int32_t) {},
        .MscLogDiscardedSignal = +[](xProcessInstance*, xSignalRecord*) {},
        .MscLogStop = +[](xProcessInstance*) {},
        .MscLogInstanceHead = +[](xPId, xSignalRecord*) {},
        .MscLogCreateFailed = +[](xProcessNode*, xPId, xSignalRecord*) {},
        .MscLogProcedureStart = +[](xProcessInstance*, xProcedureInstance*) {},
        .MscLogProcedureReturn = +[](xProcessInstance*, xProcedureInstance*) {},
        .IsMscTracingChannels = +[] { return 0; },

        .LogSignalOutput = +[](xSignalRecord*, int, xSymbolNode**, int) {},

        .IsEnvironmentOnBus = +[] { return 0; },
        // Nobody takes the record over when no bus is there: it goes back to its pool.
        .SendSignalToEnvironment = +[](xSignalRecord* signal, xSymbolNode*) { FreeSignal(&signal); },

        .ReportNothingToConsume = PrintNothingToConsume,

        .TraceInformalDecision = +[](const char*) {},
        .ListDecisionAnswer = +[](int index, const char*, int, int*, const char**) { return index; },
        .TraceDecisionWithAny = +[] {},
        .ListDecisionAnyPath = +[](int, int, int*) {},
        .AskDecisionPath = +[](int* chosen, int, const int*, const char* const*, int) {
            *chosen = 1;
            // Answering 1 reports a chosen path, so without a monitor the first path is taken at
            // once and the decision is never left open.
            return 1;
        },
    };
    // The hooks are no longer their owners': none may be skipped.
    ResetKernelTraps();
}

namespace {
// The defaults are in place before any start-up code runs.
const bool hooksReady = (ResetKernelHooks(), true);
} // namespace
