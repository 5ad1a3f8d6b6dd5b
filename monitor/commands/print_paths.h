// The "Print-Paths" command: the system's structure with the connections and signals of each unit.
#pragma once

#include "monitor/commands/command_handler.h"
#include "runtime/kernel/symbols.h"

// The head of one entry: "\n" and the depth, the indentation, the name ("'" for the second direction
// of a pair) and the kind's word.
void PrintPathEntry(xSymbolNode* node, int depth);

// The entry of a system, block, process, service, channel, signal route or gate with its connections
// and signals, then the node's children at depth + 1; other nodes write no entry.
void CmdPrintPaths(xSymbolNode* node, int depth);

// "Print-Paths": every entry from the root, then a line end.
xCommandOutcome CmdPrintAllPaths(const xCommandNode* command, const char* word);
