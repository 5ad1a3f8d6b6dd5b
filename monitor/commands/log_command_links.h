// What the log commands ask of the signal logs and the state restore, as a table of calls.
#pragma once

#include "monitor/commands/command_handler.h"

// What the log commands ask of other parts of the monitor; each entry may be null (not built yet).
struct xLogCommandLinks {
    // Closes every signal log, printing "Error closing SignalLog file\n" for each close that fails.
    void (*CloseSignalLogs)();
    // Pushes what every signal log holds to its file.
    void (*FlushSignalLogs)();
    // "xSet" while a state file is restored.
    xCommandHandler CmdXSet;
};
extern xLogCommandLinks LogCommandLinks;
