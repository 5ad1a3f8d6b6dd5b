// What a monitor command is to its handler: the command's node, the loop's outcome and the handler's signature.
#pragma once

#include "runtime/kernel/symbols.h"

#include <cstdint>

// One registered command, a child of CommandTable.
struct xCommandNode {
    xSymbolNode head;   // kind xCommandEC, parent CommandTable, name a private copy
    std::int32_t code;  // 1..138; the key of the handler and of the help file's section
};

// Whether the command loop goes on reading commands or the simulation resumes.
enum class xCommandOutcome {
    Stay,
    Resume,
};

// A handler gets its command node and the word as typed (Exit and Quit tell a full word
// from an abbreviation). It reads its own arguments from the command line.
using xCommandHandler = xCommandOutcome (*)(const xCommandNode* command, const char* word);
