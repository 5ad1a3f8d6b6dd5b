// The kernel's outward calls and their defaults: the run-time's own services where they exist, else nothing.
#include "runtime/kernel/kernel_hooks.h"

#include "runtime/kernel/kernel_state.h"
#include "runtime/kernel/kernel_traps.h"

#include "runtime/host/monitor_settings.h"
#include "runtime/host/output_sink.h"
#include "runtime/notation/stand_alone_reads.h"
#include "runtime/notation/value_writer.h"
#include "runtime/values/own_data.h"
#include "runtime/values/predefined_sorts.h"

// Puts the kernel's outward calls in xHooks and gives each a default. DefaultHooks builds a whole
// record: it points at the run-time's own services where they exist, and elsewhere at capture-less
// lambdas that do nothing or answer a neutral value. ResetKernelHooks swaps the whole table and
// sets the traps again. The three section resets build a fresh default record and copy only their
// own entries, so hooks installed by other owners stay in place. A namespace-scope initializer
// fills the table during static initialization, so no entry is null once start-up code runs.
xKernelHooks xHooks;

namespace {

// Until the error reports cover it, the condition still reaches the user.
void PrintNothingToConsume(xProcessInstance* instance)
{
    // A missing process node prints "?", and a missing local identity prints instance number 0, so
    // the report never dereferences null.
    const xProcessNode* node = instance->processNode;
    // PrintFormatted is used whether or not a monitor is attached, so the report is printed even
    // with a bare run-time.
    PrintFormatted("Process %s:%d was scheduled without a signal to consume; removed from the ready queue\n",
                   node != nullptr ? node->head.name : "?",
                   instance->Self.local != nullptr ? instance->Self.local->instanceNumber : 0);
}

// Every entry's default: the run-time's own services where they exist, else the answer of a bare run-time.
xKernelHooks DefaultHooks()
{
    // The unary + turns each capture-less lambda into a plain function pointer of the entry's
    // type. GetProceedUntilTime answers xMaxTime, the time Now never reaches, so the main loop has
    // no limit. EnterSymbol answers 0, so a transition never returns early at a symbol.
    return xKernelHooks{
        .StartToolBus = +[](int, char**) {},
        .ResetMonitorAtStartUp = +[] {},
        .ResetValueNotationModes = ResetValueNotationModes,
        .InitPredefinedSymbols = InitPredefinedSymbols,
        .InitMonitorSettings = InitMonitorSettings,
        .ResetOwnedMonitorSettings = +[] {},
        .InitSystemSymbolTable = +[] {},
        .InitMonitor = +[] {},
        .CloseMonitorLogs = +[] {},
        .StopToolBus = +[] {},
        .SayFarewellAtTermination = +[] {},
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
        .IsMscTracingChannels = +[] { return false; },

        .LogSignalOutput = +[](xSignalRecord*, int, xSymbolNode**, int) {},

        .IsEnvironmentOnBus = +[] { return false; },
        // Nobody takes the record over when no bus is there: it goes back to its pool.
        .SendSignalToEnvironment = +[](xSignalRecord* signal, xSymbolNode*) { FreeSignal(&signal); },

        .ReportNothingToConsume = PrintNothingToConsume,

        .TraceInformalDecision = +[](const char*) {},
        .ListDecisionAnswer = +[](int index, const char*, int, int*, const char**) { return index; },
        .TraceDecisionWithAny = +[] {},
        .ListDecisionAnyPath = +[](int, int, int*) {},
        .AskDecisionPath =
            +[](int* chosen, int, const int*, const char* const*, int) {
                *chosen = 1;
                // Setting *chosen to 1 and answering 1 takes the first path without asking.
                // ListDecisionAnswer's default hands back the index it was given and notes nothing
                // in symbols or texts.
                return 1;
            },

        .IsBusConnected = +[] { return false; },
        .IsUserInterfaceAttached = +[] { return false; },
        .IsUserInterfaceClient = +[](int) { return false; },
        .SendOutputToUI = +[](const char*) {},
        .WaitForRemoteCommand = +[] {},

        .ReadProcessInstance = ReadProcessInstanceAlone,
        .ReadProcedureInstance = +[]() -> xProcedureInstance* { return nullptr; },
        .ReadRpcSignal = +[](const char*) -> xSignalDefNode* { return nullptr; },
        .ScopeProcess = +[]() -> xProcessInstance* { return nullptr; },
        .ScopeService = +[]() -> xServiceInstance* { return nullptr; },
        .StackedEntryName = +[](xProcedureInstance*) -> const char* { return nullptr; },
        .ForeignIdentity = +[](std::int32_t, std::uint32_t) -> xLocalPId* { return nullptr; },
        .EntryNow = GetNow,

        .AppendProcessQualifier = +[](xTextBuffer, xProcessInstance*) {},
        .WriteRefAddress = +[](xTextBuffer, void*) { return 0; },
        .IsMscLogStarted = +[] { return false; },
    };
}

}  // namespace

// Replaces every entry, including those other owners installed, so afterwards only the defaults
// are called.
void ResetKernelHooks()
{
    xHooks = DefaultHooks();
    // The hooks are no longer their owners': none may be skipped.
    ResetKernelTraps();
}

// Leaves the trap word as it is. If the bus bits stay set, the main loop still calls PollToolBus,
// which now reaches the empty default.
void ResetTerminalHooks()
{
    // Each section reset builds a complete default record and copies only a few pointers from it.
    // The section then matches ResetKernelHooks entry for entry.
    const xKernelHooks defaults = DefaultHooks();
    xHooks.PollToolBus = defaults.PollToolBus;
    xHooks.IsBusConnected = defaults.IsBusConnected;
    xHooks.IsUserInterfaceAttached = defaults.IsUserInterfaceAttached;
    xHooks.IsUserInterfaceClient = defaults.IsUserInterfaceClient;
    xHooks.SendOutputToUI = defaults.SendOutputToUI;
    xHooks.WaitForRemoteCommand = defaults.WaitForRemoteCommand;
}

// With these defaults, ReadProcessInstance only knows "null" and "env", and the other lookups
// answer null. EntryNow goes back to GetNow, so typed "+" and "-" times count from the kernel's
// current Now.
void ResetReaderHooks()
{
    const xKernelHooks defaults = DefaultHooks();
    xHooks.ReadProcessInstance = defaults.ReadProcessInstance;
    xHooks.ReadProcedureInstance = defaults.ReadProcedureInstance;
    xHooks.ReadRpcSignal = defaults.ReadRpcSignal;
    xHooks.ScopeProcess = defaults.ScopeProcess;
    xHooks.ScopeService = defaults.ScopeService;
    xHooks.StackedEntryName = defaults.StackedEntryName;
    xHooks.ForeignIdentity = defaults.ForeignIdentity;
    // EntryNow is copied together with the reader's lookups because typed times are read through
    // the same value reader.
    xHooks.EntryNow = defaults.EntryNow;
}

// Texts the writer has already remembered with an earlier qualifier stay until
// ForgetRememberedPIdTexts, which this does not call.
void ResetWriterHooks()
{
    const xKernelHooks defaults = DefaultHooks();
    xHooks.AppendProcessQualifier = defaults.AppendProcessQualifier;
    xHooks.WriteRefAddress = defaults.WriteRefAddress;
    // The default answers false, so communication buffers are written in full.
    xHooks.IsMscLogStarted = defaults.IsMscLogStarted;
}

namespace {
// The defaults are in place before any start-up code runs; the trap word is reset by the start-up itself.
const bool hooksReady = (xHooks = DefaultHooks(), true);
}  // namespace
