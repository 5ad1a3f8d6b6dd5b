// What coverage asks of the tool-bus link, as a table of calls.
#pragma once

// What coverage asks of the tool-bus link; the stand-alone default starts no viewer.
struct xCoverageLinks {
    // Hands a coverage file to the coverage viewer; the viewer's client id, or 0 when none could be used.
    int (*showCoverageInViewer)(const char* path);
};

extern xCoverageLinks CoverageLinks;

void ResetCoverageLinks();
