// What the help commands ask of the tool-bus link, as a table of calls.
#pragma once

// What the help commands ask of the tool-bus link; the stand-alone default knows no directory.
struct xHelpLinks {
    // The tool installation's directory in a block of AllocZeroed (the caller frees it), or null.
    char* (*getInstallationDirectory)();
};

extern xHelpLinks HelpLinks;

void ResetHelpLinks();
