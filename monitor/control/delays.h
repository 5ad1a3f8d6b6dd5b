// Performance-simulation delays: the per-kind delay table, the at-delays of single symbols and the delay file.
#pragma once

#include "monitor/control/delay_tables.h"
#include "runtime/kernel/symbol_types.h"
#include "runtime/kernel/symbols.h"

#include <cstdint>
#include <cstdio>

// The default delays, no at-delays, performance simulation off.
void ResetDelays();

// Appends a new entry with a copy of the reference text; the delay must not be kMissingDelay.
xAtDelay* AppendAtDelay(const char* reference, xSymbolNode* owner, std::int32_t symbol, std::int32_t delay);
// Removes (and frees) every entry of the owner's symbol; answers how many.
int RemoveAtDelays(const xSymbolNode* owner, std::int32_t symbol);
int CountAtDelays();

// The xSymbolType of an entry's symbol, from its owner's reference function.
int AtDelaySymbolType(const xAtDelay* entry);

// The per-symbol hook's questions. NextAtDelay moves *cursor (null at first) to the next entry of symbol n
// of unit, in list order, and answers 1 with its reference and delay; 0 when none is left.
bool IsPerformanceSimulationOn();
int NextAtDelay(const void** cursor, const xSymbolNode* unit, int symbolNumber, const char** reference,
                std::int32_t* delay);
// The per-kind delay of a type (0..35) and the type's name; 0 and "" for any other number.
std::int32_t SymbolTypeDelay(int symbolType, const char** name);

// "List-Delay": every kind with its delay, then the at-delays.
void ListSymbolDelays();
void ListAtDelays();

// The delay file: a "Define-Delay" line with the 36 values, then one "Define-At-Delay" line per entry. A
// file that is the console is written through the output sink.
void WriteDelayFile(std::FILE* file);
void WriteAtDelayCommands(std::FILE* file);

// Fills the per-symbol hook's delay questions. InstallMonitor calls it.
void InstallDelays();
