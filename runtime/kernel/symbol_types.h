// The kinds of diagram symbol that reference functions report, numbered as delay tables and files show them.
#pragma once

#include <cstdint>

// Numbers are fixed: delay files list one value per kind in this order.
enum xSymbolType : std::int32_t {
    xStartSymbol = 0,
    xInputSymbol = 1,
    xPriorityInputSymbol = 2,
    xContinuousSignalSymbol = 3,
    xTaskSymbol = 4,
    xAssignmentSymbol = 5,
    xAssignment2Symbol = 6,
    xOutputSymbol = 7,
    xCreateSymbol = 8,
    xDecisionSymbol = 9,
    xDecisionAnySymbol = 10,
    xDecisionInformalSymbol = 11,
    xTransitionOptionSymbol = 12,
    xSetSymbol = 13,
    xResetSymbol = 14,
    xExportSymbol = 15,
    xProcedureCallSymbol = 16,
    xValueReturningProcedureCallSymbol = 17,
    xRpcSymbol = 18,
    xValueReturningRpcSymbol = 19,
    xIfSymbol = 20,
    xLoopSymbol = 21,
    xLoopTestSymbol = 22,
    xLoopUpdateSymbol = 23,
    xBreakSymbol = 24,
    xContinueSymbol = 25,
    xNextstateSymbol = 26,
    xJoinSymbol = 27,
    xStopSymbol = 28,
    xReturnSymbol = 29,
    xCallInputSymbol = 30,
    xCallCallSymbol = 31,
    xReplyOutputSymbol = 32,
    xCallNextstateSymbol = 33,
    xReplyInputSymbol = 34,
    xLabelSymbol = 35,
    // What a reference function reports for a number that names no symbol of its unit.
    xNoSymbol = 36,
};

constexpr int xSymbolTypeCount = 36;

// The name delay commands and the delay trace use ("START", "AssignmentStatement" ...); "" for a number
// outside 0..35.
const char* SymbolTypeName(int type);
