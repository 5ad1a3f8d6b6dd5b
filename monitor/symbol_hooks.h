// The per-symbol hooks of the transition functions: where the simulation is, symbol coverage, delays, the stop test.
#pragma once

#include <cstdint>

#include "monitor/delays.h"
#include "runtime/instances.h"
#include "runtime/symbol_position.h"
#include "runtime/symbols.h"

// The text of the reference (" " for a symbol without one), worked out at the first call and kept.
const char* SymbolReferenceText(xSymbolRef& reference);

// The hook state SymbolHook back to its start-up value.
void ResetSymbolHookState();

// What the hooks ask of run control, performance simulation, the MSC log and the SDL editor; each entry
// has a default that answers "no" or does nothing, until its owner fills it in.
struct xSymbolHookLinks {
    // Run control: 1 when the transition is to stop before symbol n (newSymbol 0: a further statement of
    // the same symbol). Default: never stop.
    int (*CheckSymbolStop)(int symbolNumber, int newSymbol);
    // Shows the reference's symbol in the SDL editor.
    void (*ShowReference)(const char* reference);
    // 1 while the tool bus is connected, so that a reference is shown in the editor rather than printed.
    int (*IsEditorConnected)();
    // The MSC input line of the transition the running instance starts.
    void (*MscLogInput)(xProcessInstance* instance);
    int (*IsPerformanceSimulationOn)();
    // The at-delays of symbol n of unit, in list order: each call moves *cursor (null at first) to the
    // next matching entry and answers 1 with its reference text and delay, or answers 0 when none is left.
    int (*NextAtDelay)(const void** cursor, const xSymbolNode* unit, int symbolNumber, const char** reference,
                       std::int32_t* delay);
    // The per-kind delay of a symbol type (0..35), in whole seconds, and the type's name.
    std::int32_t (*SymbolTypeDelay)(int symbolType, const char** name);
};

extern xSymbolHookLinks SymbolHookLinks;

void ResetSymbolHookLinks();

// Before every symbol or statement n of a transition: 1 when the transition function must return at once
// (it resumes at n later, without calling the hook for n again), else 0.
int EnterSymbol(xProcessInstance* instance, const char* sourceFile, int sourceLine, int symbolNumber,
                int newSymbol);
// n >= 0: a transition starts at its START or INPUT symbol n; n = -1: the transition is about to end.
void MarkTransitionBoundary(int symbolNumber);
// Makes symbol n of the unit the instance runs the current one and counts it.
void UpdateCurrentSymbol(xProcessInstance* instance, int symbolNumber);
// Performance simulation: advances Now by the delays of symbol n of the running unit (n = -1: its resume
// point). Nothing while performance simulation is off.
void AddSymbolDelay(int symbolNumber, int newSymbol);
// Performance simulation is known to be off (the delay link is the monitor's own and reads "off"):
// AddSymbolDelay would add nothing.
inline bool IsSymbolDelayOff()
{
    return SymbolHookLinks.IsPerformanceSimulationOn == IsPerformanceSimulationOn &&
           xDelays.performanceSimulationOn == 0;
}
// Sets the current reference to the symbol at which the first instance of the ready queue will continue.
void ComputeNextSymbolReference();
// Works out xQuietSymbols.statementsQuiet from the settings it sums up. Their changes are made by monitor
// commands, so the monitor calls this as every stop ends; whatever sets a step request between stops, or
// puts another function into the stop or delay link once the monitor runs, calls it too (the resets of the
// links clear the word). A word left at 0 only costs the full hook, which calls this again.
void RefreshQuietStatements();
std::int32_t GetCurrentSymbolNumber();
