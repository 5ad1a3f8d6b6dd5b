// What the breakpoints tell the tool-bus link, as a table of calls.
#pragma once

// What the breakpoints tell the tool-bus link; the stand-alone default does nothing.
struct xBreakpointLinks {
    // The symbol breakpoints changed: the SDL editor gets the new list.
    void (*sendBreakpointList)();
};

extern xBreakpointLinks BreakpointLinks;

void ResetBreakpointLinks();
