// What the interactive MSC command asks of the tool-bus link, as a table of calls.
#pragma once

// What the command asks of the tool-bus link; the stand-alone default starts no editor.
struct xInteractiveMscLinks {
    // Finds or starts the MSC editor and its diagram (only raises it while a log runs): 1 success, 0 failure.
    int (*startMscEditorTrace)();
};

extern xInteractiveMscLinks InteractiveMscLinks;

void ResetInteractiveMscLinks();
