// The display names of the diagram-symbol kinds.
#include "monitor/lookup/symbol_type_names.h"

#include "runtime/kernel/symbol_types.h"

const char* SymbolTypeDisplayName(int type)
{
    // Variant kinds show under the kind users know: assignments as a task, the extra decisions as
    // a decision, and value-returning calls as plain calls.
    switch (type) {
    case xAssignmentSymbol:
    case xAssignment2Symbol:
        return SymbolTypeName(xTaskSymbol);
    case xDecisionAnySymbol:
    case xDecisionInformalSymbol:
        return SymbolTypeName(xDecisionSymbol);
    case xValueReturningProcedureCallSymbol:
        return SymbolTypeName(xProcedureCallSymbol);
    case xValueReturningRpcSymbol:
        return SymbolTypeName(xRpcSymbol);
    default:
        return SymbolTypeName(type);
    }
}
