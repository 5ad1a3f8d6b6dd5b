// "Start-Interactive-MSC-Log": the MSC log drawn in an MSC editor over the tool bus.
#pragma once

#include "monitor/commands/command_handler.h"

// What the command asks of the tool-bus link; the stand-alone default starts no editor.
struct xInteractiveMscLinks {
    // Finds or starts the MSC editor and its diagram (only raises it while a log runs): 1 success, 0 failure.
    int (*startMscEditorTrace)();
};

extern xInteractiveMscLinks InteractiveMscLinks;

void ResetInteractiveMscLinks();

// A running log is only shown again; else the symbol level is asked and the log starts once the editor
// has its diagram.
xCommandOutcome CmdStartInteractiveMscLog(const xCommandNode* command, const char* word);
