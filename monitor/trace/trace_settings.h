// Trace levels: the defaults, their inheritance from system to instance, the event thresholds and the level-1 rule.
#pragma once

#include <cstdint>

#include "monitor/lookup/monitor_globals.h"
#include "runtime/kernel/instances.h"
#include "runtime/kernel/scheduler.h"

// The start-up values: defaults 4, 0, 1, NoTraceAnywhere 0, NoGrTraceAnywhere 0, levelOneSomewhere 1.
void ResetTraceSettings();

// Every textual trace event is off: nothing is traced anywhere, or the kernel suppresses its trace. Inline,
// so that the event tests made at every output and transition cost a load when all is off.
inline bool IsTraceSilenced() { return xMonitor.trace.NoTraceAnywhere == 1 || xKernel.TraceSuppressCount > 0; }

// Trace events: event k is printed when the effective textual level reaches TraceEventThreshold[k].
enum xTraceEvent : int {
    xEventOutput = 0,
    xEventOutputNullTransition = 1,
    xEventOutputParameters = 2,
    xEventTask = 3,
    xEventTaskValue = 4,
    xEventDecision = 5,
    xEventProcedureStart = 6,
    xEventProcedureReturn = 7,
    xEventProcedureParameters = 8,
    xEventCreate = 9,
    xEventCreateParameters = 10,
    xEventSet = 11,
    xEventSetBeforeNow = 12,
    xEventSetParameters = 13,
    xEventSetRemovedTimer = 14,
    xEventReset = 15,
    xEventResetRemovedTimer = 16,
    xEventResetParameters = 17,
    xEventTimerOutput = 18,
    xEventTimerNullTransition = 19,
    xEventTimerParameters = 20,
    xEventNextstate = 21,
    xEventNullTransition = 22,
    xEventNullTransitionParameters = 23,
    xEventStop = 24,
    xEventStopDiscardedSignals = 25,
    xEventStopSignalParameters = 26,
    xEventStopRemovedTimers = 27,
    xEventStopTimerParameters = 28,
    xEventTransitionStart = 29,
    xEventTransitionParameters = 30,
    xEventExport = 31,
    xEventVisibleTransition = 32,
    xEventOperatorCall = 41,
    xEventOwnDataAndDelays = 42,
};
constexpr int xTraceEventCount = 43;

inline constexpr std::int32_t TraceEventThreshold[xTraceEventCount] = {
    3, 5, 6, 4, 6, 4, 3, 3, 6, 3, 6, 3, 5, 6, 5, 3, 5, 6, 2, 5, 6,  3,
    5, 6, 3, 5, 6, 5, 6, 2, 6, 3, 1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10,
};

// The textual level that applies to the instance: its own, its process's, its innermost block's that is
// set, its system's, else the default. The instance's own value wins even when it is 0.
std::int32_t EffectiveTraceLevel(const xProcessInstance* instance);

// The textual level that the events of the instance are measured against: the running one's when null,
// the default when none runs, and xLevelNotSet while NoTraceAnywhere is 1 or TraceSuppressCount is above
// 0 (below every threshold). Worked out once for events asked together. Inline: every event asks it.
inline std::int32_t TraceLevelOf(const xProcessInstance* instance)
{
    if (IsTraceSilenced()) return xLevelNotSet;
    if (instance == nullptr) instance = FirstReadyInstance();
    return instance != nullptr ? EffectiveTraceLevel(instance) : xMonitor.trace.defaults.traceLevel;
}
// Event k (a number of the table) at that level.
inline bool IsEventAtLevel(int k, std::int32_t level) { return level >= TraceEventThreshold[k]; }

// True when event k is printed for the instance; a null instance means the running one (the first of the
// ready queue), or the default level when none runs. 0 while NoTraceAnywhere is 1 or TraceSuppressCount
// is above 0, and for an event number outside the table. Allocates nothing and prints nothing.
bool IsTraceEventOn(int k, const xProcessInstance* instance);
// The same for the running instance: the form the generated code asks through.
bool IsRunningTraceEventOn(int k);

// The effective GR level (0 to 2) of the instance, or of the running one when null.
std::int32_t GetGrTraceLevel(const xProcessInstance* instance);

// The level-1 rule: 1 when a signal from end a to end b is shown because it enters or leaves a unit at
// level 1, or touches the environment under a default or system level of 1. Ask in both directions.
bool IsEnvironmentTraceOn(xPId a, xPId b);
// The level-1 rule asked in both directions, as every caller asks it: 1 when a signal between a and b is
// shown by it.
bool IsShownByLevelOne(xPId a, xPId b);
