// Symbol tree insertion, kind texts, signal sets, type scopes and the run-time's own static nodes.
#include "runtime/kernel/symbols.h"

#include "runtime/kernel/instances.h"

namespace {

// Indexed by xSymbolKind number, one entry for each of the 31 kinds. xSortEC and xSyntypeEC share
// "Type", and xCommandEC maps to "", the same text an out-of-range number gets.
constexpr const char* kKindTexts[xSymbolKindCount] = {
    "Remote variable",
    "Remote procedure",
    "Signalroute",
    "State",
    "Timer",
    "Formal parameter",
    "Literal",
    "Variable",
    "Substructure",
    "Package",
    "Procedure",
    "Operator",
    "Process",
    "Process type",
    "Gate",
    "Signal",
    "Signal parameter",
    "Startup signal",
    "RPC signal",
    "Type",
    "Type",
    "System",
    "System type",
    "Block",
    "Block type",
    "Channel",
    "Service",
    "Service type",
    "Compound stmt",
    "Synthesized variable",
    "",
};

// The last index is inclusive: last 4 clears counters[0..4], five entries. A negative last, such
// as the -1 from InputCountOfStateOwner, clears nothing, and a null array is skipped.
void ZeroCounters(std::int32_t* counters, std::int32_t last)
{
    if (counters == nullptr) return;
    for (std::int32_t i = 0; i <= last; ++i)
        counters[i] = 0;
}

// Walks to the end of the sibling list, so children keep their insertion order. The node's own
// nextSibling must already be null, which InsertSymbolNode sees to before calling.
void AppendChild(xSymbolNode* parent, xSymbolNode* node)
{
    if (parent->firstChild == nullptr) {
        parent->firstChild = node;
        return;
    }
    xSymbolNode* last = parent->firstChild;
    while (last->nextSibling != nullptr)
        last = last->nextSibling;
    last->nextSibling = node;
}

// The number of valid inputs of the unit a state belongs to.
std::int32_t InputCountOfStateOwner(const xSymbolNode* owner)
{
    // Null owners and kinds other than procedures, operators, services and processes give -1, so
    // ResetStateCounters clears nothing. Otherwise indices 0..inputCount are cleared, which is
    // inputCount + 1 entries.
    if (owner == nullptr) return -1;
    switch (owner->kind) {
    case xProcedureEC:
    case xOperatorEC:
        return reinterpret_cast<const xProcedureNode*>(owner)->inputCount;
    case xServiceEC:
    case xServiceTypeEC:
        return reinterpret_cast<const xServiceNode*>(owner)->inputCount;
    case xProcessEC:
    case xProcessTypeEC:
        return reinterpret_cast<const xProcessNode*>(owner)->inputCount;
    default:
        return -1;
    }
}

void ResetStateCounters(xStateNode* state)
{
    // The run-time's own states have a null parent, so their counters are left alone.
    ZeroCounters(state->transitionCounters, InputCountOfStateOwner(state->head.parent));
}

// A derived process or service keeps its statistics in its super type, so only the type's are cleared.
void ResetProcessCounters(xProcessNode* process)
{
    // Only kind xProcessEC with a super type is skipped. A process type (xProcessTypeEC) with a
    // super type is still cleared.
    if (process->head.kind == xProcessEC && process->superType != nullptr) return;
    ZeroCounters(process->symbolCounters, process->highestSymbol);
    process->startCount = 0;
    process->maxPortLength = 0;
}

void ResetServiceCounters(xServiceNode* service)
{
    // Same rule as for processes; a service node has no port length to clear.
    if (service->head.kind == xServiceEC && service->superType != nullptr) return;
    ZeroCounters(service->symbolCounters, service->highestSymbol);
    service->startCount = 0;
}

// Procedures and operators have only symbol counters. Every other kind has no run-time data here.
void ResetRunTimeData(xSymbolNode* node)
{
    switch (node->kind) {
    case xStateEC:
        ResetStateCounters(NodeAs<xStateNode>(node));
        break;
    case xProcedureEC:
    case xOperatorEC: {
        auto* procedure = NodeAs<xProcedureNode>(node);
        ZeroCounters(procedure->symbolCounters, procedure->highestSymbol);
        break;
    }
    case xProcessEC:
    case xProcessTypeEC:
        ResetProcessCounters(NodeAs<xProcessNode>(node));
        break;
    case xServiceEC:
    case xServiceTypeEC:
        ResetServiceCounters(NodeAs<xServiceNode>(node));
        break;
    default:
        break;
    }
}

// The unit a node of a scope kind is an instance of or inherits from; null for other kinds. An operator is
// not a scope of its own here.
xSymbolNode* InheritedUnit(xSymbolNode* node)
{
    // Systems follow superType and blocks follow blockType. Processes, services and procedures go
    // through SuperTypeOfUnit, which yields null for any remaining kind.
    switch (node->kind) {
    case xSystemEC:
    case xSystemTypeEC:
        return HeadOf(NodeAs<xSystemNode>(node)->superType);
    case xBlockEC:
    case xBlockTypeEC:
        return HeadOf(NodeAs<xBlockNode>(node)->blockType);
    case xOperatorEC:
        return nullptr;
    default:
        return SuperTypeOfUnit(node);
    }
}

// The unit itself counts, so InheritsFrom(x, x) is true. The walk stops only at a null link in the
// chain.
bool InheritsFrom(xSymbolNode* unit, const xSymbolNode* type)
{
    for (xSymbolNode* n = unit; n != nullptr; n = InheritedUnit(n))
        if (n == type) return true;
    return false;
}

xSymbolNode** BindingTable(xSymbolNode* unit)
{
    // Processes, services and procedures give their valid input set seen as node pointers.
    // Operators and all other kinds give null, so a lookup through them finds nothing.
    switch (unit->kind) {
    case xSystemEC:
    case xSystemTypeEC:
        return NodeAs<xSystemNode>(unit)->bindings;
    case xBlockEC:
    case xBlockTypeEC:
        return NodeAs<xBlockNode>(unit)->bindings;
    case xProcessEC:
    case xProcessTypeEC:
        return reinterpret_cast<xSymbolNode**>(NodeAs<xProcessNode>(unit)->validInputs);
    case xServiceEC:
    case xServiceTypeEC:
        return reinterpret_cast<xSymbolNode**>(NodeAs<xServiceNode>(unit)->validInputs);
    case xProcedureEC:
        return reinterpret_cast<xSymbolNode**>(NodeAs<xProcedureNode>(unit)->validInputs);
    default:
        return nullptr;
    }
}

xProcessInstance* envActiveInstances = nullptr;
xProcessInstance* envFreeInstances = nullptr;
xSignalRecord* startupFreeSignals = nullptr;
// One null entry: the environment's connection list is empty but still null-terminated.
xSymbolNode* envConnections[] = {nullptr};

}  // namespace

const char* SymbolKindText(xSymbolKind kind)
{
    // Same range check as SymbolTypeName, so a bad kind prints "" rather than reading outside the
    // table.
    if (kind < 0 || kind >= xSymbolKindCount) return "";
    return kKindTexts[kind];
}

void InsertSymbolNode(xSymbolNode* node)
{
    // Links are cleared before linking, so a node inserted again loses its children. A parent must
    // therefore be inserted before its children, or resetting its firstChild would cut them off.
    node->firstChild = nullptr;
    node->nextSibling = nullptr;
    if (node->parent != nullptr) AppendChild(node->parent, node);
    ResetRunTimeData(node);
    // Instance numbering of a process restarts at 1; process types are left as they are.
    if (node->kind == xProcessEC) NodeAs<xProcessNode>(node)->nextInstanceNumber = 1;
}

bool IsSignalInSet(const xSignalDefNode* signal, xSignalDefNode* const* set)
{
    if (set == nullptr) return false;
    // Entries are compared by pointer, one after another until the terminating null.
    for (; *set != nullptr; ++set)
        if (*set == signal) return true;
    return false;
}

void AddRemoteVariableExporter(xRemoteExporter* entry, xRemoteVariableNode* node)
{
    // Pushes at the front, so the exporter added last is found first. The entry must not already
    // be on the list.
    entry->next = node->exporters;
    node->exporters = entry;
}

void AddRemoteProcedureExporter(xRemoteExporter* entry, xRemoteProcedureNode* node)
{
    entry->next = node->exporters;
    node->exporters = entry;
}

xSymbolNode* FindScopeForType(xSymbolNode* scope, xSymbolNode* type)
{
    // Walks the scope chain outwards and tests each scope's whole inheritance chain. For example,
    // a procedure inside a process that inherits from type T, searched for T, fails at the
    // procedure and returns the process.
    for (xSymbolNode* start = scope; start != nullptr; start = start->parent)
        if (InheritsFrom(start, type)) return start;
    return nullptr;
}

xSymbolNode* LookupScopeBinding(xSymbolNode* scope, xSymbolNode* type, int index)
{
    xSymbolNode* unit = FindScopeForType(scope, type);
    if (unit == nullptr) return nullptr;
    xSymbolNode** table = BindingTable(unit);
    // index is not checked against the table's length; the caller must give a valid entry.
    return table == nullptr ? nullptr : table[index];
}

// The root carries a whole system record, so code that reads system fields through it stays inside it.
xSystemNode SymbolTableRoot = {
    .head = NodeHead(xSystemEC, nullptr, "SymbolTableRoot"),
    .bindings = nullptr,
    .superType = nullptr,
    .traceLevel = -1,
    .grTraceLevel = -1,
    .mscLevel = -1,
};

// Parent is the root. The environment starts one instance, and its instance lists are this file's
// own. With null symbol counters, ZeroCounters skips it.
xProcessNode xEnvNode = {
    .head = NodeHead(xProcessEC, &SymbolTableRoot.head, "env"),
    .stateNodes = nullptr,
    .validInputs = nullptr,
    .serviceNodes = nullptr,
    .connections = envConnections,
    .maxInstances = 1,
    .nextInstanceNumber = 1,
    .initialInstances = 1,
    .activeInstances = &envActiveInstances,
    .instanceSize = xProcessInstanceSize,
    .priority = 100,
    .freeInstances = &envFreeInstances,
    .traceLevel = -1,
    .grTraceLevel = -1,
    .referenceFunction = nullptr,
    .highestSymbol = 0,
    .inputCount = 0,
    .mscLevel = -1,
    .symbolCounters = nullptr,
    .startCount = 0,
    .maxPortLength = 0,
    .PAD = nullptr,
    .freeVariables = nullptr,
    .superType = nullptr,
    .blockInstanceGroup = 0,
    .diagramReference = "",
    .sharedPAD = nullptr,
};

// The only run-time signal node linked below the root, with its own free-record list.
xSignalDefNode xStartupSignalNode = {
    .head = NodeHead(xStartupSignalEC, &SymbolTableRoot.head, "-"),
    .recordSize = xSignalRecordSize,
    .freeSignals = &startupFreeSignals,
    .parameterEqual = nullptr,
    .freeParameters = nullptr,
    .diagramReference = "",
    .timerOffset = 0,
};

// No parent, so insertion does not put it in the tree. Its null counters are never cleared.
xStateNode xStartStateNode = {
    .head = NodeHead(xStateEC, nullptr, "start state"),
    .stateNumber = xStartStateNumber,
    .inputActions = nullptr,
    .restartAddresses = nullptr,
    .enablingCondition = nullptr,
    .continuousSignals = nullptr,
    .flags = 0,
    .transitionCounters = nullptr,
    .superState = nullptr,
    .diagramReference = "",
};

// Built like the start state, with number xRpcWaitStateNumber.
xStateNode xRpcWaitStateNode = {
    .head = NodeHead(xStateEC, nullptr, "pWAIT_rpc"),
    .stateNumber = xRpcWaitStateNumber,
    .inputActions = nullptr,
    .restartAddresses = nullptr,
    .enablingCondition = nullptr,
    .continuousSignals = nullptr,
    .flags = 0,
    .transitionCounters = nullptr,
    .superState = nullptr,
    .diagramReference = "",
};

// Built like the start state, with number xDecisionErrorStateNumber.
xStateNode xDecisionErrorStateNode = {
    .head = NodeHead(xStateEC, nullptr, "decision error state"),
    .stateNumber = xDecisionErrorStateNumber,
    .inputActions = nullptr,
    .restartAddresses = nullptr,
    .enablingCondition = nullptr,
    .continuousSignals = nullptr,
    .flags = 0,
    .transitionCounters = nullptr,
    .superState = nullptr,
    .diagramReference = "",
};

// Kind xSignalEC but with no free-record list and no parent.
xSignalDefNode xContSignalNode = {
    .head = NodeHead(xSignalEC, nullptr, "cont signal"),
    .recordSize = xSignalRecordSize,
    .freeSignals = nullptr,
    .parameterEqual = nullptr,
    .freeParameters = nullptr,
    .diagramReference = "",
    .timerOffset = 0,
};

// Same shape as the continuous-signal node, under the name "NONE".
xSignalDefNode xNoneSignalNode = {
    .head = NodeHead(xSignalEC, nullptr, "NONE"),
    .recordSize = xSignalRecordSize,
    .freeSignals = nullptr,
    .parameterEqual = nullptr,
    .freeParameters = nullptr,
    .diagramReference = "",
    .timerOffset = 0,
};

// No parent and no instance lists, and initialInstances 0, so no instance is started for it.
xProcessNode xNullProcessNode = {
    .head = NodeHead(xProcessEC, nullptr, "null"),
    .stateNodes = nullptr,
    .validInputs = nullptr,
    .serviceNodes = nullptr,
    .connections = nullptr,
    .maxInstances = 1,
    .nextInstanceNumber = 1,
    .initialInstances = 0,
    .activeInstances = nullptr,
    .instanceSize = xProcessInstanceSize,
    .priority = 100,
    .freeInstances = nullptr,
    .traceLevel = -1,
    .grTraceLevel = -1,
    .referenceFunction = nullptr,
    .highestSymbol = 0,
    .inputCount = 0,
    .mscLevel = -1,
    .symbolCounters = nullptr,
    .startCount = 0,
    .maxPortLength = 0,
    .PAD = nullptr,
    .freeVariables = nullptr,
    .superType = nullptr,
    .blockInstanceGroup = 0,
    .diagramReference = "",
    .sharedPAD = nullptr,
};

// HeadOf turns a null super type into null, so the top of a chain gives null. Operators are
// handled like procedures here, unlike in InheritedUnit.
xSymbolNode* SuperTypeOfUnit(xSymbolNode* node)
{
    switch (node->kind) {
    case xProcessEC:
    case xProcessTypeEC:
        return HeadOf(NodeAs<xProcessNode>(node)->superType);
    case xServiceEC:
    case xServiceTypeEC:
        return HeadOf(NodeAs<xServiceNode>(node)->superType);
    case xProcedureEC:
    case xOperatorEC:
        return HeadOf(NodeAs<xProcedureNode>(node)->superProcedure);
    default:
        return nullptr;
    }
}
