// The monitor's command table: the 118 commands as rows in registration order, their nodes and their lookup.
#pragma once

#include "monitor/commands/command_handler.h"
#include "runtime/kernel/symbols.h"
#include "runtime/notation/lexer.h"

#include <cstdint>

struct xCommandRow {
    const char* name;
    std::int32_t code;
    xCommandHandler handler;  // null while the command cannot be executed
    bool busOnly;             // registered only when the tool bus is connected
};

constexpr int kCommandCount = 118;

// The rows in registration order.
const xCommandRow* CommandRows();

// The head of the command nodes; not part of the tree below SymbolTableRoot.
extern xSymbolNode CommandTable;

// Registers every command in table order (the bus-only ones when the tool bus is connected
// now) and points the step state at CommandTable. A second build replaces the first.
void BuildCommandTable();

// Appends a command node with a copy of the name as the last child of CommandTable.
xCommandNode* AddCommand(const char* name, std::int32_t code);

// The command a typed word names: a full match at once, else a single abbreviation. Prints
// "Command was not found: %s\n" or the ambiguity with its candidates in table order; null
// then, and silently for a token that is neither a name nor "@".
xCommandNode* FindCommand(const char* text, xToken token, xSymbolNode* table);

// The handler of a command code; null when none is built.
xCommandHandler FindCommandHandler(std::int32_t code);

// Prints "%s " for the name of every registered command.
void ListCommandNames();
