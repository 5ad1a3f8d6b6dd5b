// The breakpoint lists and the tests run at symbols, transitions, outputs and variable changes.
#pragma once

#include "monitor/control/breakpoint_links.h"
#include "monitor/control/breakpoint_lists.h"
#include "runtime/host/text_buffer.h"
#include "runtime/kernel/instances.h"
#include "runtime/kernel/symbols.h"

#include <cstdint>

// Frees every entry of the four lists: no breakpoints, as at start-up.
void ResetBreakpoints();

// Appending at the tail. The entry must come from AllocZeroed; the list owns it from now on.
void AppendSymbolBreakpoint(xSymbolBreakpoint* entry);
void AppendVariableBreakpoint(xVariableBreakpoint* entry);
void AppendTransitionBreakpoint(xTransitionBreakpoint* entry);
void AppendOutputBreakpoint(xOutputBreakpoint* entry);

// Frees an entry that is in no list (a definition abandoned half way) with its texts; clears the pointer.
void FreeSymbolBreakpoint(xSymbolBreakpoint** entry);
void FreeVariableBreakpoint(xVariableBreakpoint** entry);
void FreeTransitionBreakpoint(xTransitionBreakpoint** entry);
void FreeOutputBreakpoint(xOutputBreakpoint** entry);

int CountSymbolBreakpoints();
// All four lists together: the highest entry number.
int CountBreakpoints();

// The kind of the entry with a number in the common numbering.
enum class xBreakpointKind {
    None,
    Symbol,
    Variable,
    Transition,
    Output,
};
// Unlinks and frees entry n (1..CountBreakpoints()); None for a number that names no entry.
xBreakpointKind RemoveBreakpointEntry(int n);
// Removes every symbol breakpoint of the unit's symbol; answers how many.
int RemoveSymbolBreakpointsAt(const xSymbolNode* unit, std::int32_t symbolNumber);

// The node whose code the instance executes: its innermost frame that is no compound statement (in the
// active service, else in the process), else its active service, else the process; a unit that inherits
// is followed to the type whose transition function runs.
xSymbolNode* RunningUnitNode(xProcessInstance* instance);

// The symbol at which the instance resumes: the RestartAddress of the active service's frame, else of the
// active service, else of the instance's frame, else of the instance.
std::int32_t InnermostRestartAddress(const xProcessInstance* instance);

// The tests. Each answers 1 when the simulation is to stop; the caller then asks for the stop. A test
// that fires prints why and queues the breakpoint's command. Tests only read kernel records.
int MatchSymbolBreakpoint(xProcessInstance* instance, int symbolNumber);
int MatchTransitionBreakpoint(xProcessInstance* instance);
int MatchOutputBreakpoint(xSignalRecord* signal);
// Walks every variable breakpoint: a changed value prints the change, a vanished variable removes its
// breakpoint with a message. 1 when either happened at least once.
int CheckVariableBreakpoints();

// The watched variable's examine line: in its procedure frame, else in its service or process record.
void PrintWatchedVariable(const xVariableBreakpoint* entry);

// Makes the command the next line the monitor reads, in place of what was left of the current line; of
// several queued before the monitor reads, the last one stays.
void QueueBreakpointCommand(const char* command);

// Fills run control's and the trace's breakpoint questions. InstallMonitor calls it.
void InstallBreakpoints();
