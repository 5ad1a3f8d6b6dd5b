// What the textual trace asks of the output breakpoints, as a table of calls.
#pragma once

#include "runtime/kernel/instances.h"

// What the trace asks of the breakpoints; the default never matches.
struct xTraceLinks {
    // 1 when an output breakpoint matches the signal.
    int (*MatchOutputBreakpoint)(xSignalRecord* signal);
};

extern xTraceLinks TraceLinks;

void ResetTraceLinks();
