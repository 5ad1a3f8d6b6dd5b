// The kernel's outward calls: every event it reports and every service it asks of the system, monitor and
// tool bus, as one record of function pointers with do-nothing defaults.
#pragma once

#include <cstdint>

#include "runtime/host/text_buffer.h"
#include "runtime/kernel/instances.h"
#include "runtime/kernel/time_values.h"

// The kernel calls outward only through xHooks. The generated system calls through xHooks too, and through one
// more table of its own, xSystem (system/support/system_state.h), for what only generated code reports: the
// trace and MSC entry of an assignment and the test of a trace event; the monitor fills both tables in. The
// system, the monitor and the tool bus install their functions at start-up; tests install recording fakes. A
// hook never needs a null test: ResetKernelHooks fills every entry with a default that does nothing (or answers
// the neutral value). Which hooks the hot path calls is said by the trap word (runtime/kernel/kernel_traps.h),
// never by comparing entries.
struct xKernelHooks {
    // Start-up and exit, in the order the simulator starts.
    void (*StartToolBus)(int argc, char** argv);
    // The monitor's settings back to their start-up values, before the system is built.
    void (*ResetMonitorAtStartUp)();
    void (*ResetValueNotationModes)();
    void (*InitPredefinedSymbols)();
    void (*InitMonitorSettings)();
    // The settings that the kernel and the monitor keep themselves (trace defaults, MSC log state, keyboard
    // polling, suppress counts ...) back to their start values; InitMonitorSettings asks it last.
    void (*ResetOwnedMonitorSettings)();
    void (*InitSystemSymbolTable)();
    void (*InitMonitor)();
    void (*CloseMonitorLogs)();
    void (*StopToolBus)();
    // Said once, last, as the program ends on a termination signal with its output and logs complete: a peer
    // that must learn of the end (the tool bus) is told there, without waiting for it.
    void (*SayFarewellAtTermination)();
    // Pushes what the monitor's logs hold to their files; asked before the program waits for input.
    void (*FlushMonitorLogs)();

    // The main loop's partners.
    void (*PollToolBus)();
    void (*RunMonitor)();
    xTime (*GetProceedUntilTime)();

    // Before symbol n, once the kernel has noted and counted it, while symbols are trapped or a poll is due: the
    // stop tests, delays and GR trace. 1 when the transition function must return at once (it resumes at n later).
    int (*EnterSymbol)(xProcessInstance* instance, const char* sourceFile, int sourceLine, int symbolNumber,
                       int newSymbol);

    // Textual trace events (the trace also tests output breakpoints).
    void (*TraceTransitionStart)(xProcessInstance* instance);
    void (*TraceTimerOutput)(xSignalRecord* timer);
    void (*TraceTimerNullTransition)(xSignalRecord* timer);
    void (*TraceStartService)(xServiceInstance* service);
    void (*TraceProcedureStart)(xProcedureInstance* frame);
    void (*TraceProcedureReturn)(xProcedureInstance* frame);
    void (*TraceOutput)(xSignalRecord* signal);
    void (*TraceImmediateNullTransition)(xSignalRecord* signal);
    void (*TraceCreate)(xSignalRecord* startupSignal);
    void (*TraceCreateFailed)(xProcessNode* node);
    void (*TraceSet)(xTime time, xSignalRecord* timer);
    void (*TraceReset)(xSignalRecord* timer);
    void (*TraceTimerRemoved)(int code, xSignalRecord* timer);
    void (*TraceNextstate)(xProcessInstance* instance, std::int32_t state);
    void (*TraceNullTransition)(xProcessInstance* instance, xSignalRecord* signal);
    void (*TraceStop)(xProcessInstance* instance);

    // MSC log events.
    // The input line of the transition the running instance starts.
    void (*MscLogInput)(xProcessInstance* instance);
    void (*MscLogOutput)(xSignalRecord* signal, int pathResult, xSymbolNode** path, int pathCount);
    void (*MscLogEnvInput)(xSignalRecord* signal);
    void (*MscLogLostInput)(xSignalRecord* signal);
    void (*MscLogTimerOutput)(xSignalRecord* timer);
    void (*MscLogLostTimeout)(xSignalRecord* timer);
    void (*MscLogSetTimer)(xTime time, xSignalRecord* timer);
    void (*MscLogResetTimer)(xSignalRecord* timer);
    // A RESET in the SDL sense (no implicit-reset status on the line).
    void (*MscLogExplicitResetTimer)(xSignalRecord* timer);
    void (*MscLogNextState)(xProcessInstance* instance, std::int32_t state);
    void (*MscLogDiscardedSignal)(xProcessInstance* instance, xSignalRecord* signal);
    void (*MscLogStop)(xProcessInstance* instance);
    void (*MscLogInstanceHead)(xPId pid, xSignalRecord* startupSignal);
    void (*MscLogCreateFailed)(xProcessNode* node, xPId creator, xSignalRecord* startupSignal);
    void (*MscLogProcedureStart)(xProcessInstance* instance, xProcedureInstance* frame);
    void (*MscLogProcedureReturn)(xProcessInstance* instance, xProcedureInstance* frame);
    // True when the MSC log names environment ends after channels: outputs then compute their path.
    bool (*IsMscTracingChannels)();

    // Signal logs.
    void (*LogSignalOutput)(xSignalRecord* signal, int pathResult, xSymbolNode** path, int pathCount);

    // The environment over the tool bus: while the bus is trapped and IsEnvironmentOnBus answers true, signals to
    // the environment are handed to SendSignalToEnvironment, which takes the record over.
    bool (*IsEnvironmentOnBus)();
    void (*SendSignalToEnvironment)(xSignalRecord* signal, xSymbolNode* channel);

    // Kernel conditions that are reported, not fatal: an instance at the head of the ready queue without a
    // signal to consume (it has been taken off the queue when this is called).
    void (*ReportNothingToConsume)(xProcessInstance* instance);

    // Decisions whose path the user chooses, called by generated code of an informal decision or a decision
    // with ANY: the question is shown, each path listed and noted at index - 1 (its first symbol in symbols
    // and, for an informal decision, its answer's characters in texts), then AskDecisionPath asks for a path.
    // The question and the answers are Charstring values, their marker character first. AskDecisionPath
    // answers 1 with *chosen in 1..pathCount, or 0 when the input ended before a path was chosen: the
    // decision is then left open, and the transition stops before it, to ask again when it resumes. Without
    // a monitor the first path is taken.
    void (*TraceInformalDecision)(const char* question);
    int (*ListDecisionAnswer)(int index, const char* answer, int symbol, int* symbols, const char** texts);
    void (*TraceDecisionWithAny)();
    void (*ListDecisionAnyPath)(int index, int symbol, int* symbols);
    int (*AskDecisionPath)(int* chosen, int pathCount, const int* symbols, const char* const* texts, int withTexts);

    // The terminal interface's calls to the tool bus, answered by the bus link; the waiting bus messages are
    // handled through PollToolBus. Stand-alone there is no bus and no user interface: every question answers
    // 0 and the text shown goes nowhere, so the sink and the command reader work (and are tested) with no bus.
    bool (*IsBusConnected)();
    bool (*IsUserInterfaceAttached)();
    // Whether this bus client is the user interface.
    bool (*IsUserInterfaceClient)(int source);
    // Shows the text in the user interface, waiting for its reply.
    void (*SendOutputToUI)(const char* text);
    // Handles bus messages until a command line is queued.
    void (*WaitForRemoteCommand)();

    // The value reader's questions to the monitor: instance and signal lookups, the scope's units. Each has a
    // stand-alone default, so values can be read (and are tested) with no monitor. Its prompted reads need no
    // hook: the one rule of prompted_token.h serves the monitor and a bare run-time alike.
    // A process instance named by process name and instance number, "null" or "env": 1 with *pid set, or
    // 0 after the lookup's message. Default: only "null" and "env" are known.
    int (*ReadProcessInstance)(const char* prompt, xPId* pid);
    // A procedure frame of the scope instance, named by procedure name, ":" and call number; null after the
    // lookup's message. Default: null.
    xProcedureInstance* (*ReadProcedureInstance)();
    // A signal of the remote-procedure kind read with the prompt; null after the lookup's message.
    // Default: null.
    xSignalDefNode* (*ReadRpcSignal)(const char* prompt);
    // The process instance and the service instance of the monitor's scope; null when there is none.
    // Default: null.
    xProcessInstance* (*ScopeProcess)();
    xServiceInstance* (*ScopeService)();
    // The frame's procedure as "name:depth" for REF address texts; null when it cannot be named, and the
    // frame's data is then written by value. Default: null.
    const char* (*StackedEntryName)(xProcedureInstance* frame);
    // The identity standing for another simulator's PId in the bus form "node serial"; null when such PIds
    // cannot be represented here. Default: null.
    xLocalPId* (*ForeignIdentity)(std::int32_t node, std::uint32_t serial);
    // Now as it was when the monitor last stopped: typed "+" and "-" times count from it. Default: the
    // kernel's Now, as for a bare run-time.
    xTime (*EntryNow)();

    // The value writer's questions to the monitor; the defaults give a bare run-time's texts.
    // Appends the qualified path of the instance's process and one blank when the process name alone is
    // not unique; appends nothing otherwise. Its text may depend only on the process node, the instance's
    // BlockInstNumber and the symbol tree: the writer remembers it with the PId's text until
    // ForgetRememberedPIdTexts. Default: appends nothing.
    void (*AppendProcessQualifier)(xTextBuffer buffer, xProcessInstance* instance);
    // During "Save-State": appends the "Ref ..." text of an address inside instance data and answers 1,
    // or answers 0 for any other address. Default: 0.
    int (*WriteRefAddress)(xTextBuffer buffer, void* address);
    // True while an MSC log is started: communication buffers then show only their first elements. Default: false.
    bool (*IsMscLogStarted)();
};

extern xKernelHooks xHooks;

// Every entry back to its default, and every trap set (ResetKernelTraps), so that each is called.
void ResetKernelHooks();
// One section's entries back to their defaults, for callers that keep the other hooks: the terminal
// interface's (with PollToolBus, which it shares with the main loop), the value reader's (with EntryNow) and
// the value writer's.
void ResetTerminalHooks();
void ResetReaderHooks();
void ResetWriterHooks();
