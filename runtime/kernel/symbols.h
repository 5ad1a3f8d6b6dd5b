// Static symbol nodes of the simulated system: kinds, node records, tree insertion and the run-time's own nodes.
#pragma once

#include <cstdint>

struct xSortDescriptor;
struct xProcessInstance;
struct xServiceInstance;
struct xProcedureInstance;
struct xSignalRecord;

// Numbers are fixed: they are printed, kept in state files and used as bit positions of lookup masks.
enum xSymbolKind : std::int32_t {
    xRemoteVariableEC = 0,
    xRemoteProcedureEC = 1,
    xSignalrouteEC = 2,
    xStateEC = 3,
    xTimerEC = 4,
    xFormalParameterEC = 5,
    xLiteralEC = 6,
    xVariableEC = 7,
    xSubstructureEC = 8,
    xPackageEC = 9,
    xProcedureEC = 10,
    xOperatorEC = 11,
    xProcessEC = 12,
    xProcessTypeEC = 13,
    xGateEC = 14,
    xSignalEC = 15,
    xSignalParameterEC = 16,
    xStartupSignalEC = 17,
    xRPCSignalEC = 18,
    xSortEC = 19,
    xSyntypeEC = 20,
    xSystemEC = 21,
    xSystemTypeEC = 22,
    xBlockEC = 23,
    xBlockTypeEC = 24,
    xChannelEC = 25,
    xServiceEC = 26,
    xServiceTypeEC = 27,
    xCompoundStmtEC = 28,
    xSyntVariableEC = 29,
    xCommandEC = 30,
};
constexpr int xSymbolKindCount = 31;

// The text listings and lookup messages show for a kind; "" for an unknown number.
const char* SymbolKindText(xSymbolKind kind);

// Head of every node; the kind says which record follows it.
struct xSymbolNode {
    xSymbolKind kind;
    xSymbolNode* firstChild;
    xSymbolNode* nextSibling;
    xSymbolNode* parent;
    const char* name;
};

// A node's head as written in a static table: children and siblings are linked by InsertSymbolNode.
constexpr xSymbolNode NodeHead(xSymbolKind kind, xSymbolNode* parent, const char* name)
{
    return xSymbolNode{.kind = kind, .firstChild = nullptr, .nextSibling = nullptr, .parent = parent, .name = name};
}

// Generated function types.
using xPADFunction = int (*)(xProcessInstance* instance);
using xPRDFunction = int (*)(xProcedureInstance* frame);
using xFreeInstanceFunction = void (*)(xProcessInstance* instance);
using xFreeServiceFunction = void (*)(xServiceInstance* service);
using xFreeFrameFunction = void (*)(xProcedureInstance* frame);
using xReferenceFunction = const char* (*)(std::uint32_t symbolNumber, int* symbolKind);
using xEnablingConditionFunction = int (*)(struct xSignalDefNode* signal, xProcessInstance* instance);
using xContinuousSignalFunction = void (*)(xProcessInstance* instance, std::int32_t* priority, xSymbolNode** unit,
                                           std::int32_t* restartAddress);
using xParameterEqualFunction = int (*)(xSignalRecord* a, xSignalRecord* b);
using xFreeParametersFunction = void (*)(xSignalRecord* signal);
using xRangeTestFunction = int (*)(void* value);

struct xSignalDefNode;
struct xStateNode;
struct xServiceNode;
struct xSortNode;

// Kinds xSystemEC, xSystemTypeEC.
struct xSystemNode {
    xSymbolNode head;
    xSymbolNode** bindings;
    xSystemNode* superType;
    std::int32_t traceLevel;
    std::int32_t grTraceLevel;
    std::int32_t mscLevel;
};

struct xNamedValue {
    const char* name;
    std::int32_t value;
};

// Kinds xBlockEC, xBlockTypeEC.
struct xBlockNode {
    xSymbolNode head;
    xBlockNode* blockType;
    xSymbolNode** bindings;
    const xNamedValue* namedValues;
    std::int32_t blockInstances;
    std::int32_t traceLevel;
    std::int32_t grTraceLevel;
    std::int32_t mscLevel;
    std::int32_t mscSerial;
};

// Kinds xProcessEC, xProcessTypeEC.
struct xProcessNode {
    xSymbolNode head;
    xStateNode** stateNodes;
    xSignalDefNode** validInputs;
    xServiceNode** serviceNodes;
    xSymbolNode** connections;
    std::int32_t maxInstances;
    std::int32_t nextInstanceNumber;
    std::int32_t initialInstances;
    xProcessInstance** activeInstances;
    std::int32_t instanceSize;
    std::int32_t priority;
    xProcessInstance** freeInstances;
    std::int32_t traceLevel;
    std::int32_t grTraceLevel;
    xReferenceFunction referenceFunction;
    std::int32_t highestSymbol;
    std::int32_t inputCount;
    std::int32_t mscLevel;
    std::int32_t* symbolCounters;
    std::int32_t startCount;
    std::int32_t maxPortLength;
    xPADFunction PAD;
    xFreeInstanceFunction freeVariables;
    xProcessNode* superType;
    std::int32_t blockInstanceGroup;
    const char* diagramReference;
    // One transition function shared by a family of processes whose PADs differ only in their member's
    // constants: it runs what PAD runs for any instance of this node, finding the member from the node. The main
    // loop calls it in place of the PAD it stands for, so that the whole family runs one function. Null when the
    // node has none. Never printed or saved.
    xPADFunction sharedPAD;
};

// Kinds xProcedureEC, xOperatorEC.
struct xProcedureNode {
    xSymbolNode head;
    xStateNode** stateNodes;
    xSignalDefNode** validInputs;
    xPRDFunction PRD;
    xFreeFrameFunction freeFunction;
    std::int32_t instanceSize;
    xProcedureInstance** freeFrames;
    xReferenceFunction referenceFunction;
    std::int32_t highestSymbol;
    std::int32_t inputCount;
    std::int32_t* symbolCounters;
    xProcedureNode* superProcedure;
};

// Kinds xServiceEC, xServiceTypeEC.
struct xServiceNode {
    xSymbolNode head;
    xStateNode** stateNodes;
    xSignalDefNode** validInputs;
    xSymbolNode** connections;
    std::int32_t instanceSize;
    xReferenceFunction referenceFunction;
    std::int32_t highestSymbol;
    std::int32_t inputCount;
    std::int32_t* symbolCounters;
    std::int32_t startCount;
    xServiceInstance** freeServices;
    xPADFunction PAD;
    xFreeServiceFunction freeVariables;
    xServiceNode* superType;
};

// Input actions of a state, one byte per valid input plus one for signals outside the set.
enum xInputAction : unsigned char {
    xActionDiscard = 0,
    xActionInput = 1,
    xActionSave = 2,
    xActionEnablingCondition = 3,
    xActionPriorityInput = 4,
};

// Flag bits of xStateNode::flags.
constexpr std::int32_t xStateHasConditions = 1;
constexpr std::int32_t xStateHasSpontaneous = 2 | 4;
constexpr std::int32_t xStateHasPriorityInputs = 8;

// Special state numbers.
constexpr std::int32_t xStartStateNumber = 0;
constexpr std::int32_t xImplicitStateNumber = -1;
constexpr std::int32_t xDecisionErrorStateNumber = -2;
constexpr std::int32_t xRpcWaitStateNumber = -3;

// Kind xStateEC.
struct xStateNode {
    xSymbolNode head;
    std::int32_t stateNumber;
    const unsigned char* inputActions;
    const std::int32_t* restartAddresses;
    xEnablingConditionFunction enablingCondition;
    xContinuousSignalFunction continuousSignals;
    std::int32_t flags;
    std::int32_t* transitionCounters;
    xStateNode* superState;
    const char* diagramReference;
    // The process node in whose own state table this state judges every signal by its input actions alone
    // (PlainStateOfProcess): found on first use, as a state node never changes after start-up; null until
    // then. Kept by the kernel, never printed.
    mutable const xProcessNode* plainInProcess = nullptr;
};

// Kinds xSignalEC, xTimerEC, xStartupSignalEC, xRPCSignalEC.
struct xSignalDefNode {
    xSymbolNode head;
    std::int32_t recordSize;
    xSignalRecord** freeSignals;
    xParameterEqualFunction parameterEqual;
    xFreeParametersFunction freeParameters;
    const char* diagramReference;
    std::int32_t timerOffset;
    // The column among a unit's valid inputs where the kernel found the signal last: a signal is usually a
    // valid input of one unit only, so this is tried before the search. Kept by the kernel, never printed.
    mutable std::int32_t lastInputColumn = 0;
};

// Kind xLiteralEC.
struct xLiteralNode {
    xSymbolNode head;
    std::int32_t value;
};

// Kind xSignalParameterEC.
struct xSignalParameterNode {
    xSymbolNode head;
    xSortNode* sortNode;
    xSortDescriptor* sortDescriptor;
    std::int32_t offset;
};

// Kinds xChannelEC, xSignalrouteEC, xGateEC; one node per direction.
struct xChannelNode {
    xSymbolNode head;
    xSignalDefNode** signalSet;
    xSymbolNode** connections;
    xChannelNode* twin;
};

// Bits of xVariableNode::parameterFlags.
constexpr std::int32_t xInOutParameter = 1;
constexpr std::int32_t xOwnParameter = 2;
constexpr std::int32_t xResultParameter = 4;

// Kinds xVariableEC, xFormalParameterEC.
struct xVariableNode {
    xSymbolNode head;
    xSortNode* sortNode;
    xSortDescriptor* sortDescriptor;
    std::int32_t offset;
    std::int32_t exportOffset;
    std::int32_t parameterFlags;
};

struct xRemoteExporter {
    xRemoteExporter* next;
    xProcessNode* processNode;
    xServiceNode* serviceNode;
    std::int32_t offset;
};

// Kind xRemoteVariableEC.
struct xRemoteVariableNode {
    xSymbolNode head;
    std::int32_t valueSize;
    xRemoteExporter* exporters;
};

// Kind xRemoteProcedureEC.
struct xRemoteProcedureNode {
    xSymbolNode head;
    xRemoteExporter* exporters;
};

// Values of xSortNode::definitionCode.
constexpr std::int32_t xPredefinedSortDefinition = 0;
constexpr std::int32_t xNewtypeDefinition = 1;
constexpr std::int32_t xStringGeneratorDefinition = 10;
constexpr std::int32_t xSyntypeDefinition = 16;

// Kinds xSortEC, xSyntypeEC.
struct xSortNode {
    xSymbolNode head;
    xRangeTestFunction rangeTest;
    std::int32_t valueSize;
    std::int32_t definitionCode;
    xSortNode* parentSort;
    xSortNode* baseSort;
    std::int32_t lowValue;
    std::int32_t highValue;
    xSortDescriptor* sortDescriptor;
};

// A node record seen through its head, and back. Every record above starts with its head, so the
// conversion is exact; the caller vouches for the kind.
template <typename Node>
inline Node* NodeAs(xSymbolNode* head)
{
    return reinterpret_cast<Node*>(head);
}
template <typename Node>
inline xSymbolNode* HeadOf(Node* node)
{
    return node == nullptr ? nullptr : &node->head;
}

// Links a node below its parent (after the last child) and resets its run-time counters.
void InsertSymbolNode(xSymbolNode* node);

// True when signal is an entry of the null-terminated set; false for a null set.
bool IsSignalInSet(const xSignalDefNode* signal, xSignalDefNode* const* set);

void AddRemoteVariableExporter(xRemoteExporter* entry, xRemoteVariableNode* node);
void AddRemoteProcedureExporter(xRemoteExporter* entry, xRemoteProcedureNode* node);

// The process, service or procedure (operator too) that a node of those kinds inherits from or is an
// instance of; null at the top and for other kinds.
xSymbolNode* SuperTypeOfUnit(xSymbolNode* node);

// The innermost unit, from scope outwards, that is type or inherits from it; null when none.
xSymbolNode* FindScopeForType(xSymbolNode* scope, xSymbolNode* type);
// Entry index of the found unit's binding table (systems, blocks) or valid input set (other units).
xSymbolNode* LookupScopeBinding(xSymbolNode* scope, xSymbolNode* type, int index);

// The run-time's own nodes.
extern xSystemNode SymbolTableRoot;
extern xProcessNode xEnvNode;
extern xSignalDefNode xStartupSignalNode;
extern xStateNode xStartStateNode;
extern xStateNode xRpcWaitStateNode;
extern xStateNode xDecisionErrorStateNode;
extern xSignalDefNode xContSignalNode;
extern xSignalDefNode xNoneSignalNode;
extern xProcessNode xNullProcessNode;
