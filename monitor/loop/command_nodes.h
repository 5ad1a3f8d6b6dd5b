// The command nodes: a node per registered command under CommandTable, and the lookup of a typed command word.
#pragma once

#include "monitor/commands/command_handler.h"
#include "runtime/kernel/symbols.h"
#include "runtime/notation/lexer.h"

#include <cstdint>

// The head of the command nodes; not part of the tree below SymbolTableRoot.
extern xSymbolNode CommandTable;

// Releases the nodes of an earlier build, so that building again never registers a command twice.
void ReleaseCommandNodes();

// Appends a command node with a copy of the name as the last child of CommandTable.
xCommandNode* AddCommand(const char* name, std::int32_t code);

// The command a typed word names: a full match at once, else a single abbreviation. Prints
// "Command was not found: %s\n" or the ambiguity with its candidates in table order; null
// then, and silently for a token that is neither a name nor "@".
xCommandNode* FindCommand(const char* text, xToken token, xSymbolNode* table);

// Prints "%s " for the name of every registered command.
void ListCommandNames();
