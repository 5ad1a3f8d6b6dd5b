// Commands of the command loop itself: "Exit", "Quit" and "@".
#pragma once

#include "monitor/commands/command_handler.h"

// "Exit" and "Quit": the word typed in full ends the program at once; an abbreviation asks first.
xCommandOutcome CmdExit(const xCommandNode* command, const char* word);

// "@": keyboard polling on or off.
xCommandOutcome CmdToggleKeyboardPolling(const xCommandNode* command, const char* word);
