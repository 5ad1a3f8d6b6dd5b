// Steps shared by the generated transition functions: hooks, traced assignments, receivers, timers, refusals.
#pragma once

#include <cstdint>

#include "runtime/kernel/instances.h"
#include "runtime/kernel/kernel_hooks.h"
#include "runtime/kernel/nextstate.h"
#include "runtime/kernel/scheduler.h"
#include "runtime/kernel/symbol_position.h"
#include "runtime/kernel/symbols.h"
#include "runtime/kernel/time_values.h"
#include "runtime/kernel/timers.h"
#include "runtime/values/sort_descriptors.h"
#include "system/support/system_state.h"

// The generated source file that every hook call names.
constexpr const char* xGeneratedSourceFile = "C:\\temp\\TRIALBOXKELMOR7\\FinalQuorvex";

// The same file as the transition functions name it, read from the system's state where it is named.
inline const char* GeneratedSourceFile() { return xSystem.generatedSourceFile; }

// Before symbol n (newSymbol 0 for a further line of the same task symbol): the symbol is noted and counted,
// then handed to the EnterSymbol hook unless it is left to the kernel. True when the transition function must
// return at once; it resumes at n later. Quorvex's processes have no services, procedures or super types, so
// every instance that runs this code is a plain process instance, and its symbol numbers lie within the
// counters its node always has.
inline bool StopsBefore(xProcessInstance* instance, int sourceLine, int n, int newSymbol)
{
    const xProcessNode* process = instance->processNode;
    NoteSymbolPosition(process, GeneratedSourceFile(), sourceLine, n);
    ++process->symbolCounters[n];
    if (TakeQuietSymbol()) return false;
    return xHooks.EnterSymbol(instance, GeneratedSourceFile(), sourceLine, n, newSymbol) != 0;
}

// The steps below run in every transition: inline, the usual case.

// The two hook calls of TraceAssignment: the rare case, out of line.
void TraceAssignmentThroughHooks(xProcessInstance* instance, const char* text, void* variable,
                                 const xSortDescriptor* sort);

// The trace and MSC entries after a task assignment; text is the variable's name followed by " := ".
// Both are events: while events are not trapped, nothing is asked.
inline void TraceAssignment(xProcessInstance* instance, const char* text, void* variable, const xSortDescriptor* sort)
{
    if (!AreEventsTrapped()) return;
    TraceAssignmentThroughHooks(instance, text, variable, sort);
}

// Self of the most recently created live instance of node, or the NULL PId when none lives.
inline xPId FirstActiveInstanceOf(const xProcessNode* node)
{
    if (node->activeInstances == nullptr || *node->activeInstances == nullptr) return xNullPId;
    return (*node->activeInstances)->Self;
}

// SET of a timer without parameters at Now + duration; a sum past the largest time is reported and the timer is
// set at the largest time, where it never expires.
inline void SetTimerAfter(xProcessInstance* instance, xDuration duration, xSignalRecord** timerWord,
                          xSignalDefNode* timer)
{
    SetTimer(AddDurationToTime(GetNow(), duration), timerWord, timer, instance);
}

// The START or INPUT symbol n with which the running instance begins a transition, noted here: the usual case,
// in which the head of the ready queue runs this code, without a call.
inline void NoteTransitionStart(xProcessInstance* instance, int n)
{
    // The head of the ready queue read past its sentinel: an empty queue is not this instance either.
    if (Scheduler().ReadyQ->next != instance) {
        NoteTransitionStartOfPlainProcess(FirstReadyInstance(), n);
        return;
    }
    RunPosition.PreviousSymbolRef = RunPosition.CurrentSymbolRef;
    const xProcessNode* process = instance->processNode;
    NoteCurrentSymbol(process->referenceFunction, n);
    ++process->symbolCounters[n];
}

// The START or INPUT symbol n with which instance begins a transition.
inline void BeginTransitionAt(xProcessInstance* instance, int n)
{
    if (AreEventsTrapped())
        MarkTransitionBoundary(n);
    else
        NoteTransitionStart(instance, n);
}

// The nextstate that ends a transition; answers NextState's result.
inline int EndTransition(xProcessInstance* instance, std::int32_t state)
{
    NoteTransitionEnd();
    return NextState(instance, state);
}

// The START or INPUT symbol n, then between (what the transition does before its first symbol: the parameters
// taken over), then symbol m: BeginTransitionAt, between and StopsBefore. In the usual case, the running instance
// starts and m is left to the kernel, both symbols are noted in one go, the reference of n going straight to the
// previous one. True when the transition function must return at once, as StopsBefore answers.
template <typename Between>
[[gnu::always_inline]] inline bool BeginsAndStopsBefore(xProcessInstance* instance, int n, int sourceLine, int m,
                                                        int newSymbol, Between between)
{
    if (!AreEventsTrapped() && Scheduler().ReadyQ->next == instance && TakeQuietSymbol()) {
        const xProcessNode* process = instance->processNode;
        NoteStartAndSymbolPosition(process, n, GeneratedSourceFile(), sourceLine, m);
        ++process->symbolCounters[n];
        ++process->symbolCounters[m];
        between();
        return false;
    }
    BeginTransitionAt(instance, n);
    between();
    return StopsBefore(instance, sourceLine, m, newSymbol);
}
// The same with nothing between.
inline bool BeginsAndStopsBefore(xProcessInstance* instance, int n, int sourceLine, int m, int newSymbol)
{
    return BeginsAndStopsBefore(instance, n, sourceLine, m, newSymbol, [] {});
}

// Symbol n followed at once by the nextstate into state (symbol n is that nextstate): while the symbol is left
// to the kernel, both are noted in one go. Answers 1 when the hook stops the transition before n, else
// NextState's result.
inline int StopsBeforeOrEnds(xProcessInstance* instance, int sourceLine, int n, int newSymbol, std::int32_t state)
{
    const xProcessNode* process = instance->processNode;
    if (TakeQuietSymbol()) {
        NoteSymbolPositionAndEnd(process, GeneratedSourceFile(), sourceLine, n);
        ++process->symbolCounters[n];
        return NextState(instance, state);
    }
    if (StopsBefore(instance, sourceLine, n, newSymbol)) return 1;
    return EndTransition(instance, state);
}

// The signal being consumed when it is a signal of node, else null: a transition that reads the
// parameters of node must not read another record.
inline xSignalRecord* ConsumedSignalOf(xProcessInstance* instance, const xSignalDefNode* node)
{
    xSignalRecord* signal = instance->signalToConsume;
    return signal != nullptr && signal->signalNode == node ? signal : nullptr;
}

// A transition function asked to run from a symbol it cannot run from (an unknown restart symbol, or an
// input whose signal is not the one being consumed): reported as a run-time error, so that the monitor
// stops the run, and the instance leaves the ready queue, which it would otherwise head for ever. Its
// signal to consume stays with it. Answers 0.
int RefuseTransition(xProcessInstance* instance);
