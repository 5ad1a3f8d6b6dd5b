// The kernel's outward calls: every event it reports and every service it asks of the system, monitor and
// tool bus, as one record of function pointers with do-nothing defaults.
#pragma once

#include <cstdint>

#include "runtime/instances.h"
#include "runtime/time_values.h"

// The kernel and the generated system call only through xHooks. The system, the monitor and the tool bus
// install their functions at start-up; tests install recording fakes. A hook never needs a null test:
// ResetKernelHooks fills every entry with a default that does nothing (or answers the neutral value). Which
// hooks the hot path calls is said by the trap word (runtime/kernel_traps.h), never by comparing entries.
struct xKernelHooks {
    // Start-up and exit, in the order the simulator starts.
    void (*StartToolBus)(int argc, char** argv);
    // The monitor's settings back to their start-up values, before the system is built.
    void (*ResetMonitorAtStartUp)();
    void (*ResetValueNotationModes)();
    void (*InitPredefinedSymbols)();
    void (*InitMonitorSettings)();
    void (*InitSystemSymbolTable)();
    void (*InitMonitor)();
    void (*CloseMonitorLogs)();
    void (*StopToolBus)();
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
    // 1 when the MSC log names environment ends after channels: outputs then compute their path.
    int (*IsMscTracingChannels)();

    // Signal logs.
    void (*LogSignalOutput)(xSignalRecord* signal, int pathResult, xSymbolNode** path, int pathCount);

    // The environment over the tool bus: while the bus is trapped and IsEnvironmentOnBus answers 1, signals to
    // the environment are handed to SendSignalToEnvironment, which takes the record over.
    int (*IsEnvironmentOnBus)();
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
};

extern xKernelHooks xHooks;

// Every entry back to its default, and every trap set (ResetKernelTraps), so that each is called.
void ResetKernelHooks();
