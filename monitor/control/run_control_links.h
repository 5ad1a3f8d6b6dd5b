// What run control's stop test asks of the breakpoints, as a table of calls.
#pragma once

#include "monitor/control/breakpoint_lists.h"
#include "runtime/kernel/instances.h"

// Breakpoint tests that the stop test asks; each entry may be null (no breakpoints of that kind exist).
struct xRunControlLinks {
    // 1 when a watched variable changed (or a stale variable breakpoint was removed with its message).
    int (*checkVariableBreakpoints)();
    // 1 when a symbol breakpoint matches the instance at symbol number symbol.
    int (*matchSymbolBreakpoint)(xProcessInstance* instance, int symbol);
    // The lists the two tests walk, when known: with no symbol and no variable breakpoint in them the
    // per-statement stop test asks neither. Null: both are always asked.
    const xBreakpointLists* lists;
};
extern xRunControlLinks RunControlLinks;
void ResetRunControlLinks();

// Known to be without symbol and variable breakpoints: neither breakpoint test of CheckSymbolStop can stop.
inline bool HasNoSymbolStopBreakpoints()
{
    const xBreakpointLists* lists = RunControlLinks.lists;
    return lists != nullptr && lists->SymbolBreakpoints == nullptr && lists->VariableBreakpoints == nullptr;
}
