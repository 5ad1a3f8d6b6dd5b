// Names of the diagram-symbol kinds.
#include "runtime/kernel/symbol_types.h"

namespace {

// Indexed by xSymbolType number, so the entries must stay in enum order. There are 36 entries, one
// per kind from START to LABEL; xNoSymbol (36) has none.
constexpr const char* kSymbolTypeNames[xSymbolTypeCount] = {
    "START",
    "INPUT",
    "PRIORITYINPUT",
    "CONTINUOUSSIGNAL",
    "TASK",
    "AssignmentStatement",
    "Assignment2Statement",
    "OUTPUT",
    "CREATE",
    "DECISION",
    "DecisionAny",
    "DecisionInformal",
    "TRANSITIONOPTION",
    "SET",
    "RESET",
    "EXPORT",
    "PROCEDURECALL",
    "ValueReturningProcedureCall",
    "RPC",
    "ValueReturningRPC",
    "IF",
    "LOOP",
    "LOOPTEST",
    "LOOPUPDATE",
    "BREAK",
    "CONTINUE",
    "NEXTSTATE",
    "JOIN",
    "STOP",
    "RETURN",
    "pCALL INPUT",
    "pCALL CALL",
    "pREPLY OUTPUT",
    "pCALL NEXTSTATE",
    "pREPLY INPUT",
    "LABEL",
};

}  // namespace

const char* SymbolTypeName(int type)
{
    // Negative numbers, xNoSymbol (36) and anything above fall outside the table and get "".
    if (type < 0 || type >= xSymbolTypeCount) return "";
    return kSymbolTypeNames[type];
}
