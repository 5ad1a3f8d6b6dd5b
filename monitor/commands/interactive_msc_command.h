// "Start-Interactive-MSC-Log": the MSC log drawn in an MSC editor over the tool bus.
#pragma once

#include "monitor/commands/command_handler.h"
#include "monitor/commands/interactive_msc_links.h"

// A running log is only shown again; else the symbol level is asked and the log starts once the editor
// has its diagram.
xCommandOutcome CmdStartInteractiveMscLog(const xCommandNode* command, const char* word);
