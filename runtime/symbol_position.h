// Where the running transition is (the per-symbol hooks' state) and the words that let a quiet symbol be noted inline.
#pragma once

#include <cstdint>

#include "runtime/instances.h"
#include "runtime/kernel_hooks.h"
#include "runtime/scheduler.h"
#include "runtime/symbols.h"

// A symbol reference as the hooks keep it: at every symbol only the unit's reference function and the
// symbol number are noted, and the text is asked of the function when a reader wants it. The texts are the
// generated code's static texts: kept, never copied.
// Sixteen bytes, so that the note made at every symbol moves the reference in one piece.
struct xSymbolRef {
    union {
        // The text once known (pending 0); null is kept as it was set.
        const char* text;
        // While pending: the unit's reference function, which answers the text of symbolNumber.
        xReferenceFunction function;
    };
    std::int32_t symbolNumber;
    // 1 while the text is still to be asked of function.
    std::int32_t pending;
};
static_assert(sizeof(xSymbolRef) == 16, "a reference moves in one piece");

// A reference with a known text.
inline xSymbolRef FixedSymbolReference(const char* text)
{
    xSymbolRef reference;
    reference.text = text;
    reference.symbolNumber = 0;
    reference.pending = 0;
    return reference;
}
// The reference of symbol n of a unit, its text asked later.
inline xSymbolRef PendingSymbolReference(xReferenceFunction function, std::int32_t symbolNumber)
{
    xSymbolRef reference;
    reference.function = function;
    reference.symbolNumber = symbolNumber;
    reference.pending = 1;
    return reference;
}
// The reference of no symbol.
constexpr const char* kNoSymbolReferenceText = " ";

// Where the simulation is. The monitor owns it; it lives here so that the generated code can note a quiet
// symbol without a call.
struct xSymbolHookState {
    // Reference of the symbol running or about to run; " " when there is none.
    xSymbolRef CurrentSymbolRef;
    // Reference of the symbol before it; "" at start-up.
    xSymbolRef PreviousSymbolRef;
    std::int32_t CurrentSymbolNumber;
    // Generated source position given to the last EnterSymbol; null and 0 before the first.
    const char* CurrentSourceFile;
    int CurrentSourceLine;
    // 1 after the nextstate or stop that ended a transition (and at start-up), 0 inside a transition.
    int BetweenTransitions;
};

extern xSymbolHookState SymbolHook;

// The monitor's words that the per-symbol hook reads at every symbol, kept beside the hook state for the
// same reason. The monitor resets them with its own globals.
struct xQuietSymbolWords {
    // 1 while no breakpoint, step request, performance simulation or trace asks anything of a statement;
    // 0 when not known.
    std::int32_t statementsQuiet;
    // 1 when the per-symbol hooks in xHooks (EnterSymbol, MarkTransitionBoundary, ComputeNextSymbolReference)
    // were last found to be the monitor's own: only then may the generated code and the kernel do their quiet
    // work themselves. Worked out with statementsQuiet; ResetKernelHooks clears it.
    std::int32_t monitorHooksInstalled;
    // Calls of the per-symbol stop test since the tool bus and the keyboard were last polled.
    std::int32_t symbolPollCounter;
    // A user interrupt waits to be taken by the monitor.
    std::int32_t interruptRequested;
    // 1 while the monitor's pass hook would only return on a pass with something to run, no error and no
    // interrupt waiting: no stop asked for, no run mode to watch, no transition or symbol breakpoint, no
    // execution delay, and the hook is the monitor's own. The monitor clears it wherever it asks for a stop
    // during a run, and works it out again as every stop ends. 0 when not known.
    std::int32_t passesQuiet;
    // 1 while a Return typed during the run interrupts it: the quiet pass still tests the keyboard.
    std::int32_t keyboardPolled;
};

extern xQuietSymbolWords xQuietSymbols;

// The tool bus is polled, and the keyboard asked for an interrupt, on every this many calls of the stop test:
// often enough to notice a Return at once, rarely enough to keep system calls off the per-statement path.
constexpr int kSymbolPollInterval = 101;

// What changes during a run and can stop at any symbol: no error and no interrupt wait, and no poll is due.
inline bool IsNothingDueAtSymbol()
{
    return xKernel.xErrorFlag == 0 && xQuietSymbols.interruptRequested == 0 &&
           xQuietSymbols.symbolPollCounter + 1 < kSymbolPollInterval;
}
// The usual symbol: the settings ask nothing of it (read from the word that sums them up) and nothing is due.
inline bool IsQuietSymbol() { return xQuietSymbols.statementsQuiet == 1 && IsNothingDueAtSymbol(); }
// The usual symbol, and the hook that would take it is the monitor's: the caller may note it itself.
inline bool IsQuietSymbolOfMonitor() { return xQuietSymbols.monitorHooksInstalled == 1 && IsQuietSymbol(); }

// A plain process instance: no service, no procedure frame, no super type; it runs its own process's code.
// The service and the frame are tested in one go, as after every output and nextstate.
inline bool IsPlainProcessInstance(const xProcessInstance* instance)
{
    const std::uintptr_t unit = reinterpret_cast<std::uintptr_t>(instance->ActiveSrv) |
                                reinterpret_cast<std::uintptr_t>(instance->activeProcedure);
    return unit == 0 && instance->processNode->superType == nullptr;
}

// Symbol n of a unit becomes the current one (its reference asked of the unit's reference function later).
[[gnu::always_inline]] inline void NoteCurrentSymbol(xReferenceFunction function, int symbolNumber)
{
    SymbolHook.CurrentSymbolNumber = symbolNumber;
    SymbolHook.CurrentSymbolRef = PendingSymbolReference(function, symbolNumber);
}
// A number outside the unit's symbols has no counter.
[[gnu::always_inline]] inline void CountSymbol(std::int32_t* counters, std::int32_t highestSymbol, int symbolNumber)
{
    if (counters != nullptr && symbolNumber >= 0 && symbolNumber <= highestSymbol)
        ++counters[symbolNumber];
}
// Symbol n of a unit (its reference function, symbol counters and highest symbol number) becomes the
// current one and is counted.
[[gnu::always_inline]] inline void NoteSymbolOfUnit(xReferenceFunction function, std::int32_t* counters,
                                                    std::int32_t highestSymbol, int symbolNumber)
{
    NoteCurrentSymbol(function, symbolNumber);
    CountSymbol(counters, highestSymbol, symbolNumber);
}
[[gnu::always_inline]] inline void NoteSymbolOfProcess(const xProcessNode* process, int symbolNumber)
{
    NoteSymbolOfUnit(process->referenceFunction, process->symbolCounters, process->highestSymbol, symbolNumber);
}

// What the per-symbol hook notes of a quiet symbol of a plain process besides its count: the previous and
// current symbol, the source position, and the poll counter moved as the full stop test would move it.
[[gnu::always_inline]] inline void NoteQuietSymbolPosition(const xProcessNode* process, const char* sourceFile,
                                                           int sourceLine, int symbolNumber)
{
    SymbolHook.PreviousSymbolRef = SymbolHook.CurrentSymbolRef;
    NoteCurrentSymbol(process->referenceFunction, symbolNumber);
    SymbolHook.CurrentSourceFile = sourceFile;
    SymbolHook.CurrentSourceLine = sourceLine;
    SymbolHook.BetweenTransitions = 0;
    ++xQuietSymbols.symbolPollCounter;
}
// A quiet START or INPUT symbol of the running plain process followed at once by its quiet symbol n, noted in
// one go: the start symbol's reference becomes the previous one without passing through the current one.
[[gnu::always_inline]] inline void NoteQuietStartAndSymbolPosition(const xProcessNode* process, int startSymbol,
                                                                   const char* sourceFile, int sourceLine,
                                                                   int symbolNumber)
{
    const xReferenceFunction function = process->referenceFunction;
    SymbolHook.PreviousSymbolRef = PendingSymbolReference(function, startSymbol);
    NoteCurrentSymbol(function, symbolNumber);
    SymbolHook.CurrentSourceFile = sourceFile;
    SymbolHook.CurrentSourceLine = sourceLine;
    SymbolHook.BetweenTransitions = 0;
    ++xQuietSymbols.symbolPollCounter;
}
// A quiet symbol n of a plain process followed at once by the end of its transition, noted in one go: the
// symbol's reference becomes the previous one, and no symbol is current, between transitions.
[[gnu::always_inline]] inline void NoteQuietSymbolPositionAndEnd(const xProcessNode* process, const char* sourceFile,
                                                                 int sourceLine, int symbolNumber)
{
    SymbolHook.PreviousSymbolRef = PendingSymbolReference(process->referenceFunction, symbolNumber);
    SymbolHook.CurrentSymbolNumber = symbolNumber;
    SymbolHook.CurrentSymbolRef = FixedSymbolReference(kNoSymbolReferenceText);
    SymbolHook.CurrentSourceFile = sourceFile;
    SymbolHook.CurrentSourceLine = sourceLine;
    SymbolHook.BetweenTransitions = 1;
    ++xQuietSymbols.symbolPollCounter;
}
// What the per-symbol hook does with a quiet symbol of a plain process: its position and its count.
[[gnu::always_inline]] inline void NoteQuietSymbolOfProcess(const xProcessInstance* instance,
                                                            const char* sourceFile, int sourceLine,
                                                            int symbolNumber)
{
    const xProcessNode* process = instance->processNode;
    NoteQuietSymbolPosition(process, sourceFile, sourceLine, symbolNumber);
    CountSymbol(process->symbolCounters, process->highestSymbol, symbolNumber);
}

// The START or INPUT symbol n of the transition that the running instance (the head of the ready queue, or
// none) starts, as the boundary hook notes it for a plain process, or for none: the MSC input line is the
// caller's, while the MSC log is not idle.
[[gnu::always_inline]] inline void NoteTransitionStartOfPlainProcess(const xProcessInstance* running,
                                                                     int symbolNumber)
{
    SymbolHook.PreviousSymbolRef = SymbolHook.CurrentSymbolRef;
    if (running != nullptr)
        NoteSymbolOfProcess(running->processNode, symbolNumber);
}

// The first ready instance is a plain process that resumes at a symbol: an input already chosen, or a stop
// inside a transition. Its next symbol is that symbol of its own process.
inline bool IsResumingPlainProcess(const xProcessInstance* first)
{
    return first != nullptr && first->RestartAddress != 0 && IsPlainProcessInstance(first);
}
inline void NoteResumeOfPlainProcess(const xProcessInstance* first)
{
    SymbolHook.CurrentSymbolRef = PendingSymbolReference(first->processNode->referenceFunction, first->RestartAddress);
}
// The next symbol of a ready queue's head (an instance, not the sentinel) in the usual case, a plain process
// resuming at a symbol, noted here when the hook is the monitor's: false, nothing noted, when the hook must
// answer.
inline bool NoteResumeOfHead(const xProcessInstance* first)
{
    if (xQuietSymbols.monitorHooksInstalled != 1 || first->RestartAddress == 0 || !IsPlainProcessInstance(first))
        return false;
    NoteResumeOfPlainProcess(first);
    return true;
}
// The reference of the symbol where the first ready instance goes on, in the usual cases: a plain process
// resuming at a symbol and an empty ready queue (no symbol), while the hook is the monitor's. False, nothing
// noted, when the hook must answer.
[[gnu::always_inline]] inline bool NoteUsualNextSymbolReference()
{
    // The head of the ready queue as FirstReadyInstance finds it, without first making an empty queue null.
    const xProcessInstance* sentinel = Scheduler().ReadyQ;
    const xProcessInstance* first = sentinel->next;
    if (first != sentinel)
        return NoteResumeOfHead(first);
    if (xQuietSymbols.monitorHooksInstalled != 1)
        return false;
    SymbolHook.CurrentSymbolRef = FixedSymbolReference(kNoSymbolReferenceText);
    return true;
}
// After every output that chose a signal and every nextstate: the reference of the symbol where the first
// ready instance goes on; the hook answers the cases NoteUsualNextSymbolReference leaves.
inline void NoteNextSymbolReference()
{
    if (!NoteUsualNextSymbolReference())
        xHooks.ComputeNextSymbolReference();
}

// The end of a transition as the boundary hook notes it: no current symbol, between transitions.
inline void NoteTransitionEnd()
{
    SymbolHook.PreviousSymbolRef = SymbolHook.CurrentSymbolRef;
    SymbolHook.CurrentSymbolRef = FixedSymbolReference(kNoSymbolReferenceText);
    SymbolHook.BetweenTransitions = 1;
}
