// The breakpoint lists: symbol, variable, transition and output breakpoints, each in definition order.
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
