// What the per-symbol hooks ask of run control, performance simulation and the SDL editor, as a table of calls.
#pragma once

#include "runtime/kernel/symbols.h"

#include <cstdint>

// What the hooks ask of run control, performance simulation, the MSC log and the SDL editor; each entry
// has a default that answers "no" or does nothing, until its owner fills it in.
struct xSymbolHookLinks {
    // Run control: 1 when the transition is to stop before symbol n (newSymbol 0: a further statement of
    // the same symbol). Default: never stop.
    int (*CheckSymbolStop)(int symbolNumber, int newSymbol);
    // Shows the reference's symbol in the SDL editor.
    void (*ShowReference)(const char* reference);
    // 1 while the tool bus is connected, so that a reference is shown in the editor rather than printed.
    bool (*IsEditorConnected)();
    bool (*IsPerformanceSimulationOn)();
    // The at-delays of symbol n of unit, in list order: each call moves *cursor (null at first) to the
    // next matching entry and answers 1 with its reference text and delay, or answers 0 when none is left.
    int (*NextAtDelay)(const void** cursor, const xSymbolNode* unit, int symbolNumber, const char** reference,
                       std::int32_t* delay);
    // The per-kind delay of a symbol type (0..35), in whole seconds, and the type's name.
    std::int32_t (*SymbolTypeDelay)(int symbolType, const char** name);
};

extern xSymbolHookLinks SymbolHookLinks;

void ResetSymbolHookLinks();
