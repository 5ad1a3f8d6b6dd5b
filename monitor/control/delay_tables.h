// The delay tables of performance simulation: the delay per symbol kind and the at-delays of single symbols.
#pragma once

#include "runtime/kernel/symbol_types.h"
#include "runtime/kernel/symbols.h"

#include <cstdint>

// The value that marks a missing delay; never stored in an entry.
constexpr std::int32_t kMissingDelay = -99;

// One delay attached to one diagram symbol; each entry adds its delay, also when several name one symbol.
struct xAtDelay {
    char* reference;      // the reference as the user typed it (owned), for listing and saving
    xSymbolNode* owner;   // the process, process type, service, service type or procedure holding the symbol
    std::int32_t symbol;  // the symbol number within the owner
    std::int32_t delay;   // whole seconds of simulated time
    xAtDelay* next;
};

struct xDelayTables {
    // Whole seconds of simulated time per xSymbolType; changed only by "Define-Delay".
    std::int32_t symbolDelays[xSymbolTypeCount];
    xAtDelay* atDelays;  // in creation order
    // Every executed symbol advances Now by its delays ("Performance-Simulation").
    int performanceSimulationOn;
};

// Kinds that only mark a point of the transition take no time; a create takes twice a statement.
constexpr std::int32_t kDefaultDelays[xSymbolTypeCount] = {
    0,  0,  0,  0,  10, 10, 10, 10, 20, 10, 10, 10, 0, 10, 10, 10, 10, 10,
    10, 10, 10, 10, 10, 10, 10, 10, 0,  0,  10, 10, 0, 10, 10, 0,  0,  0,
};

// The default delays, no at-delays, performance simulation off: the tables at program start.
constexpr xDelayTables StartDelayTables()
{
    xDelayTables tables{};
    for (int type = 0; type < xSymbolTypeCount; ++type)
        tables.symbolDelays[type] = kDefaultDelays[type];
    return tables;
}
