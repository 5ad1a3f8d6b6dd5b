// The "Cd" command: changes the simulator's working directory and shows it.
#pragma once

#include "monitor/commands/command_handler.h"

// "Cd" [directory]: "-" keeps the directory; "[" abandons. The directory is shown in every other case,
// whether the change succeeded or not.
xCommandOutcome CmdCd(const xCommandNode* command, const char* word);
