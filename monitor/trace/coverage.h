// Coverage and profiling: the counts of the symbol tree, their clearing and the coverage table.
#pragma once

#include "monitor/trace/coverage_links.h"
#include "runtime/kernel/symbols.h"

#include <cstdio>

void ResetCoverageState();

// True for a symbol type that coverage counts: not the second statement kinds of a task, the value-returning
// calls, the loop parts, the remote procedure call parts, labels and 36 (no symbol).
bool IsCountableSymbol(int symbolType);

// Writes one pass (1 the profile, 2 the details) for the node and its subtree, the node at the given depth,
// to xMonitor.coverage.file. The root writes nothing; the environment's process and the package "Predefined" are
// never visited.
void PrintCoverageTable(xSymbolNode* node, int depth, int pass);
// Both passes from SymbolTableRoot into the file ("stdout" is the console, through the output sink).
void WriteCoverageTable(std::FILE* file);

// Adds the start and state transition counts and the countable symbol counts of a subtree; a process that
// is an instance of a type adds nothing (its type does).
void CountTransitionsAndSymbols(xSymbolNode* node, long* transitions, long* symbols);
// Counts the countable symbols of the listed units of a subtree and those run at least once.
void CountCoveredSymbols(xSymbolNode* node, long* covered, long* countable);

// Zeroes the coverage counters of a subtree (called with the root); the largest input-port lengths and the
// symbol counters of operators stay.
void CmdClearCoverageTable(xSymbolNode* node);
