// The breakpoint lists and the tests run at symbols, transitions, outputs and variable changes.
#pragma once

#include "runtime/host/text_buffer.h"
#include "runtime/kernel/instances.h"
#include "runtime/kernel/symbols.h"

#include <cstdint>

// The size a variable breakpoint's value text starts with; it grows as the value needs.
constexpr std::uint32_t kBreakpointValueTextSize = 12;

// Every record is owned by its list and every text in it is an owned copy (char*, freed with the
// record). A node field that is null and a number that is 0 mean "any".

// Stops before one diagram symbol of a process (type), service (type) or procedure.
struct xSymbolBreakpoint {
    char* reference;            // the diagram reference as the user gave it
    xSymbolNode* unitNode;      // the unit that owns the symbol
    std::int32_t symbolNumber;  // the symbol's number in that unit
    char* command;              // null: no command
    xSymbolBreakpoint* next;
};

// Stops when the value text of one variable of one instance (service, procedure frame) changes.
struct xVariableBreakpoint {
    xProcessInstance* process;
    xProcedureInstance* frame;             // null unless the scope was a procedure
    xServiceInstance* service;             // null unless the scope was a service
    xProcedureNode* procedureNode;         // the frame's procedure
    std::int32_t procedureInstanceNumber;  // 0 without a frame; the outermost call of a procedure is 1
    xPId owner;                            // the Self of process when defined
    xVariableNode* variableNode;
    xTextBuffer oldValue;  // the value text last seen
    char* command;
    xVariableBreakpoint* next;
};

// Stops before a transition whose process, instance, service, state, input and sender match.
struct xTransitionBreakpoint {
    xProcessNode* processNode;
    std::int32_t instanceNumber;
    xServiceNode* serviceNode;
    xStateNode* stateNode;
    xSignalDefNode* inputNode;
    xProcessNode* senderNode;
    std::int32_t senderInstance;
    std::int32_t remaining;  // countdown to the next stop
    std::int32_t stopAt;     // stop at every stopAt-th match; 0 when not given
    char* command;
    xTransitionBreakpoint* next;
};

// Stops when a signal or timer whose signal, receiver and sender match is output.
struct xOutputBreakpoint {
    xSignalDefNode* signalNode;
    xProcessNode* receiverNode;
    std::int32_t receiverInstance;
    xProcessNode* senderNode;
    std::int32_t senderInstance;
    std::int32_t remaining;
    std::int32_t stopAt;
    char* command;
    xOutputBreakpoint* next;
};

// The four lists, each in definition order. One numbering runs across them, from 1: the symbol
// breakpoints, then the variable, transition and output breakpoints.
struct xBreakpointLists {
    xSymbolBreakpoint* SymbolBreakpoints;
    xVariableBreakpoint* VariableBreakpoints;
    xTransitionBreakpoint* TransitionBreakpoints;
    xOutputBreakpoint* OutputBreakpoints;
};

extern xBreakpointLists xBreakpoints;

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

// What the breakpoints tell the tool-bus link; the stand-alone default does nothing.
struct xBreakpointLinks {
    // The symbol breakpoints changed: the SDL editor gets the new list.
    void (*sendBreakpointList)();
};

extern xBreakpointLinks BreakpointLinks;

void ResetBreakpointLinks();

// Fills run control's and the trace's breakpoint questions. InstallMonitor calls it.
void InstallBreakpoints();
