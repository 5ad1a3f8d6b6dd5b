// The monitor's command table: the 118 commands as rows in registration order, and the nodes built from them.
#pragma once

#include "monitor/commands/command_handler.h"
#include "monitor/loop/command_nodes.h"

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

// Registers every command in table order (the bus-only ones when the tool bus is connected
// now) and points the step state at CommandTable. A second build replaces the first.
void BuildCommandTable();

// The handler of a command code; null when none is built.
xCommandHandler FindCommandHandler(std::int32_t code);
