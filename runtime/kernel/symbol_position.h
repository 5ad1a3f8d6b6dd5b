// Where the simulation is: the symbol running or next to run and the one before, as the generated code and the kernel note them.
#pragma once

#include <cstdint>

#include "runtime/kernel/instances.h"
#include "runtime/kernel/kernel_hooks.h"
#include "runtime/kernel/kernel_state.h"
#include "runtime/kernel/kernel_traps.h"
#include "runtime/kernel/running_unit.h"
#include "runtime/kernel/symbols.h"

// A symbol reference as the position keeps it: at every symbol only the unit's reference function and the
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

// Where the simulation is: the generated code notes it at every symbol, the kernel at every transition start and
// end and wherever the ready queue's head changes; the monitor reads it (traces, breakpoints, symbol commands).
struct xRunPosition {
    // Reference of the symbol running or about to run; " " when there is none.
    xSymbolRef CurrentSymbolRef;
    // Reference of the symbol before it; "" at start-up.
    xSymbolRef PreviousSymbolRef;
    std::int32_t CurrentSymbolNumber;
    // Generated source position of the last symbol entered; null and 0 before the first.
    const char* CurrentSourceFile;
    int CurrentSourceLine;
    // 1 after the nextstate or stop that ended a transition (and at start-up), 0 inside a transition.
    int BetweenTransitions;
};

extern xRunPosition RunPosition;

// Back to the start-up position: no current symbol, an empty previous one, between transitions.
void ResetRunPosition();
// The text of the reference (" " for a symbol without one), worked out at the first call and kept.
const char* SymbolReferenceText(xSymbolRef& reference);

// Symbol n of a unit becomes the current one (its reference asked of the unit's reference function later).
[[gnu::always_inline]] inline void NoteCurrentSymbol(xReferenceFunction function, int symbolNumber)
{
    RunPosition.CurrentSymbolNumber = symbolNumber;
    RunPosition.CurrentSymbolRef = PendingSymbolReference(function, symbolNumber);
}
// A number outside the unit's symbols has no counter.
[[gnu::always_inline]] inline void CountSymbol(std::int32_t* counters, std::int32_t highestSymbol, int symbolNumber)
{
    if (counters != nullptr && symbolNumber >= 0 && symbolNumber <= highestSymbol) ++counters[symbolNumber];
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

// Symbol n of a plain process is entered: the previous and current symbol and the source position.
[[gnu::always_inline]] inline void NoteSymbolPosition(const xProcessNode* process, const char* sourceFile,
                                                      int sourceLine, int symbolNumber)
{
    RunPosition.PreviousSymbolRef = RunPosition.CurrentSymbolRef;
    NoteCurrentSymbol(process->referenceFunction, symbolNumber);
    RunPosition.CurrentSourceFile = sourceFile;
    RunPosition.CurrentSourceLine = sourceLine;
    RunPosition.BetweenTransitions = 0;
}
// The START or INPUT symbol of the running plain process followed at once by its symbol n, noted in one go: the
// start symbol's reference becomes the previous one without passing through the current one.
[[gnu::always_inline]] inline void NoteStartAndSymbolPosition(const xProcessNode* process, int startSymbol,
                                                              const char* sourceFile, int sourceLine, int symbolNumber)
{
    const xReferenceFunction function = process->referenceFunction;
    RunPosition.PreviousSymbolRef = PendingSymbolReference(function, startSymbol);
    NoteCurrentSymbol(function, symbolNumber);
    RunPosition.CurrentSourceFile = sourceFile;
    RunPosition.CurrentSourceLine = sourceLine;
    RunPosition.BetweenTransitions = 0;
}
// Symbol n of a plain process followed at once by the end of its transition, noted in one go: the symbol's
// reference becomes the previous one, and no symbol is current, between transitions.
[[gnu::always_inline]] inline void NoteSymbolPositionAndEnd(const xProcessNode* process, const char* sourceFile,
                                                            int sourceLine, int symbolNumber)
{
    RunPosition.PreviousSymbolRef = PendingSymbolReference(process->referenceFunction, symbolNumber);
    RunPosition.CurrentSymbolNumber = symbolNumber;
    RunPosition.CurrentSymbolRef = FixedSymbolReference(kNoSymbolReferenceText);
    RunPosition.CurrentSourceFile = sourceFile;
    RunPosition.CurrentSourceLine = sourceLine;
    RunPosition.BetweenTransitions = 1;
}
// Symbol n of any unit the instance runs is entered: its position, and its count in the unit's counters.
void NoteEnteredSymbol(xProcessInstance* instance, const char* sourceFile, int sourceLine, int symbolNumber);
// Makes symbol n of the unit the instance runs the current one and counts it.
void UpdateCurrentSymbol(xProcessInstance* instance, int symbolNumber);

// Before symbol n of any unit (newSymbol 0 for a further statement of the same symbol): noted and counted, then
// handed to the EnterSymbol hook unless the symbol is left to the kernel. 1 when the transition function must
// return at once (it resumes at n later, without entering n again), else 0.
int EnterSymbolOf(xProcessInstance* instance, const char* sourceFile, int sourceLine, int symbolNumber, int newSymbol);

// n >= 0: the running instance (the head of the ready queue) starts a transition at its START or INPUT symbol n;
// n = -1: the transition is about to end. Noted, and the MSC input line drawn while events are trapped.
void MarkTransitionBoundary(int symbolNumber);

// The START or INPUT symbol n of the transition that the running instance (the head of the ready queue, or
// none) starts, noted for a plain process, or for none: the MSC input line is the caller's.
[[gnu::always_inline]] inline void NoteTransitionStartOfPlainProcess(const xProcessInstance* running, int symbolNumber)
{
    RunPosition.PreviousSymbolRef = RunPosition.CurrentSymbolRef;
    if (running != nullptr) NoteSymbolOfProcess(running->processNode, symbolNumber);
}

// The first ready instance is a plain process that resumes at a symbol: an input already chosen, or a stop
// inside a transition. Its next symbol is that symbol of its own process.
inline bool IsResumingPlainProcess(const xProcessInstance* first)
{
    return first != nullptr && first->RestartAddress != 0 && IsPlainProcessInstance(first);
}
inline void NoteResumeOfPlainProcess(const xProcessInstance* first)
{
    RunPosition.CurrentSymbolRef = PendingSymbolReference(first->processNode->referenceFunction, first->RestartAddress);
}
// The next symbol of a ready queue's head (an instance, not the sentinel) in the usual case, a plain process
// resuming at a symbol, noted inline: false, nothing noted, when the search must answer.
inline bool NoteResumeOfHead(const xProcessInstance* first)
{
    if (first->RestartAddress == 0 || !IsPlainProcessInstance(first)) return false;
    NoteResumeOfPlainProcess(first);
    return true;
}
// The reference of the symbol where the first ready instance goes on, in the usual cases: a plain process
// resuming at a symbol and an empty ready queue (no symbol). False, nothing noted, when the search must answer.
[[gnu::always_inline]] inline bool NoteUsualNextSymbolReference()
{
    // The head of the ready queue as FirstReadyInstance finds it, without first making an empty queue null.
    const xProcessInstance* sentinel = Scheduler().ReadyQ;
    const xProcessInstance* first = sentinel->next;
    if (first != sentinel) return NoteResumeOfHead(first);
    RunPosition.CurrentSymbolRef = FixedSymbolReference(kNoSymbolReferenceText);
    return true;
}
// Sets the current reference to the symbol at which the first instance of the ready queue will continue.
void ComputeNextSymbolReference();
// After every output that chose a signal and every nextstate: the reference of the symbol where the first
// ready instance goes on; the search answers the cases NoteUsualNextSymbolReference leaves.
inline void NoteNextSymbolReference()
{
    if (!NoteUsualNextSymbolReference()) ComputeNextSymbolReference();
}

// The end of a transition: no current symbol, between transitions.
inline void NoteTransitionEnd()
{
    RunPosition.PreviousSymbolRef = RunPosition.CurrentSymbolRef;
    RunPosition.CurrentSymbolRef = FixedSymbolReference(kNoSymbolReferenceText);
    RunPosition.BetweenTransitions = 1;
}
