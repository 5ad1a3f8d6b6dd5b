// Import and view of remote variables, the exporters of remote procedures, and the named values of blocks.
#pragma once

#include <cstdint>

#include "runtime/kernel/instances.h"
#include "runtime/kernel/symbols.h"

// One entry of the table the generated code gives to a view: a process (or one of its services) that reveals the
// variable at offset in its instance (or service) record. The table ends with an entry whose processNode is null.
struct xRevealerEntry {
    xProcessNode* processNode;
    xServiceNode* serviceNode;
    std::int32_t offset;
};

// The address of the exported variable inside the exporting instance or its service, read in place by the
// caller. explicitPId is 1 when the import names pid; else the exporter is the first live instance, in the order
// of the node's exporters, that an output from importer would reach. A failure is reported (ReportImportError)
// and answered with a zero-filled area of the node's valueSize. Never null.
void* ImportRemoteVariable(xRemoteVariableNode* node, xPId pid, int explicitPId, xProcessInstance* importer);

// The same for a revealed variable: the revealers come from the table, the failure report names variableName,
// and the zero-filled answer has valueSize bytes.
void* ViewRevealedVariable(const xRevealerEntry* revealers, xPId pid, int explicitPId, xProcessInstance* viewer,
                           const char* variableName, std::int32_t valueSize);

// The Self of the first live instance, in the order of the node's exporters, that a call from caller reaches;
// NULL when none.
xPId FindExporter(xRemoteProcedureNode* node, xProcessInstance* caller);

// Whether processes a and b belong to the same instance of the type scope: in a process type they must be the
// same node; in a block type both must lie in the same block that is (or inherits) the type, or both in none.
// No restriction (1) in any other scope.
bool IsSameTypeInstance(xSymbolNode* scope, xProcessNode* a, xProcessNode* b);

// The value named name in the block that encloses the instance's process; 0 when the block has no such value
// (or the process does not lie in a block).
std::int32_t LookupNamedValue(xProcessInstance* instance, const char* name);
