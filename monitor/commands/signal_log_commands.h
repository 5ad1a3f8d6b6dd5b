// The signal-log commands: "Signal-Log" defines a log, "Close-Signal-Log" ends one, "List-Signal-Log" shows them.
#pragma once

#include "monitor/commands/command_handler.h"

// A unit (system, block, process, channel or signal route, "-" for the whole system) with an optional
// ":" and instance number, then the file; the file gets a header line and every passing output.
xCommandOutcome CmdSignalLog(const xCommandNode* command, const char* word);
// Asks for the number of the log to close.
xCommandOutcome CmdCloseSignalLog(const xCommandNode* command, const char* word);
xCommandOutcome CmdListSignalLog(const xCommandNode* command, const char* word);
