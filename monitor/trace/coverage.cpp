// Coverage and profiling: the counts of the symbol tree, their clearing and the two passes of the coverage table.
#include "monitor/trace/coverage.h"

#include "monitor/lookup/diagram_reference.h"
#include "monitor/lookup/file_text.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/lookup/symbol_type_names.h"
#include "monitor/trace/trace_texts.h"
#include "runtime/kernel/symbol_types.h"
#include "runtime/values/predefined_sorts.h"

#include <cstdarg>

namespace {

// Stand-alone there is no coverage viewer.
int NoViewer(const char*) { return 0; }

// Pass 1 of PrintCoverageTable writes the profile lines; any other pass value writes the detail
// lines, and WriteCoverageTable runs pass 1 and then pass 2.
constexpr int kProfilePass = 1;

// ---- The units and their parts ----

bool IsEnvironment(const xSymbolNode* node) { return node == &xEnvNode.head; }

// Processes and services that are instances of a type keep their counts in the type.
bool IsListedUnit(xSymbolNode* node)
{
    switch (node->kind) {
    case xProcessEC:
        // The environment node has a process kind, but it is never listed.
        return NodeAs<xProcessNode>(node)->superType == nullptr && !IsEnvironment(node);
    case xServiceEC:
        return NodeAs<xServiceNode>(node)->superType == nullptr;
    case xProcessTypeEC:
    case xServiceTypeEC:
    case xProcedureEC:
    case xOperatorEC:
        return true;
    default:
        return false;
    }
}

bool IsProcessKind(const xSymbolNode* node) { return node->kind == xProcessEC || node->kind == xProcessTypeEC; }
bool IsServiceKind(const xSymbolNode* node) { return node->kind == xServiceEC || node->kind == xServiceTypeEC; }

// The scope kinds group units: both passes give them a heading through WriteScopeLine (the system
// itself has its own lines), and the counting descends through them.
bool IsScopeKind(const xSymbolNode* node)
{
    switch (node->kind) {
    case xSystemEC:
    case xSystemTypeEC:
    case xPackageEC:
    case xBlockEC:
    case xBlockTypeEC:
    case xSubstructureEC:
        return true;
    default:
        return false;
    }
}

// The valid input signals whose transitions the states of a unit count: one counter per input and one
// more, the last, for continuous signals.
struct xUnitInputs {
    xSignalDefNode** validInputs;  // null: the unit's states count nothing
    // Counters 0..inputCount-1 belong to the valid inputs and counter inputCount to continuous
    // signals; with inputCount 3, a state's counters are read at indices 0 to 3.
    std::int32_t inputCount;
};

// Only process and service kinds own valid inputs; procedures, operators, scopes and null give
// {nullptr, 0}, so their states count nothing unless a caller passes an enclosing process instead.
xUnitInputs InputsOf(xSymbolNode* unit)
{
    if (unit == nullptr) return {nullptr, 0};
    if (IsProcessKind(unit)) {
        auto* process = NodeAs<xProcessNode>(unit);
        return {process->validInputs, process->inputCount};
    }
    if (IsServiceKind(unit)) {
        auto* service = NodeAs<xServiceNode>(unit);
        return {service->validInputs, service->inputCount};
    }
    return {nullptr, 0};
}

// The nearest node, from the node itself outwards, that the test accepts; null when none.
template <typename Test>
xSymbolNode* NearestUnit(xSymbolNode* node, Test test)
{
    // The node itself is tested first, then each parent; for a procedure inside a service inside a
    // process, EnclosingProcessOrService returns the service.
    for (; node != nullptr; node = node->parent)
        if (test(node)) return node;
    return nullptr;
}

xSymbolNode* EnclosingProcess(xSymbolNode* node) { return NearestUnit(node, IsProcessKind); }

xSymbolNode* EnclosingProcessOrService(xSymbolNode* node)
{
    return NearestUnit(node, [](const xSymbolNode* n) { return IsProcessKind(n) || IsServiceKind(n); });
}

long TransitionCount(const xStateNode* state, std::int32_t index)
{
    // A state without a counter array reads as 0 for every transition.
    return state->transitionCounters != nullptr ? state->transitionCounters[index] : 0;
}

long SymbolCount(const xUnitSymbols& symbols, std::int32_t n)
{
    return symbols.symbolCounters != nullptr ? symbols.symbolCounters[n] : 0;
}

xStateNode** StateTableOf(xSymbolNode* unit)
{
    // Index 0 of a state table is the start state, which HasStartState tests; kinds without states
    // give null.
    if (IsProcessKind(unit)) return NodeAs<xProcessNode>(unit)->stateNodes;
    if (IsServiceKind(unit)) return NodeAs<xServiceNode>(unit)->stateNodes;
    if (unit->kind == xProcedureEC || unit->kind == xOperatorEC) return NodeAs<xProcedureNode>(unit)->stateNodes;
    return nullptr;
}

bool HasStartState(xSymbolNode* unit)
{
    xStateNode** states = StateTableOf(unit);
    return states != nullptr && states[0] != nullptr;
}

long StartCountOf(xSymbolNode* unit)
{
    // Processes and services keep a separate start count; other units count their start as symbol
    // 0.
    if (IsProcessKind(unit)) return NodeAs<xProcessNode>(unit)->startCount;
    if (IsServiceKind(unit)) return NodeAs<xServiceNode>(unit)->startCount;
    return SymbolCount(UnitSymbolsOf(unit), 0);
}

// Adds every counter of each state child of the unit: one per valid input and the continuous one.
template <typename Visit>
void ForEachStateCounter(xSymbolNode* unit, std::int32_t inputCount, Visit visit)
{
    for (xSymbolNode* child = unit->firstChild; child != nullptr; child = child->nextSibling) {
        auto* state = NodeAs<xStateNode>(child);
        // The kind test comes first, so transitionCounters is read only from a real state node.
        if (child->kind != xStateEC || state->transitionCounters == nullptr) continue;
        // The bound is inclusive, so the last counter visited is the continuous-signal one.
        for (std::int32_t i = 0; i <= inputCount; ++i)
            visit(state->transitionCounters[i]);
    }
}

long CountedSymbolRuns(xSymbolNode* unit)
{
    const xUnitSymbols symbols = UnitSymbolsOf(unit);
    long runs = 0;
    for (std::int32_t n = 0; n <= symbols.highestSymbol; ++n) {
        int type = xNoSymbol;
        // UnitSymbolReference fills in the symbol's type; only types that IsCountableSymbol
        // accepts add their runs.
        UnitSymbolReference(unit, n, &type);
        if (IsCountableSymbol(type)) runs += SymbolCount(symbols, n);
    }
    return runs;
}

// Children that the transition and symbol counting descends into.
bool IsCountedChild(xSymbolNode* child) { return IsScopeKind(child) || IsListedUnit(child); }

// ---- The table ----

__attribute__((format(printf, 1, 2))) void Write(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    // All output goes to xMonitor.coverage.file, which WriteCoverageTable sets only while its two
    // passes run.
    WriteFileFormattedV(xMonitor.coverage.file, format, args);
    va_end(args);
}

void WritePercentage(long count, long total)
{
    // Integer percentage, truncated: 7 of 30 gives 700 / 30 = 23, written " (23%)"; a total of 0
    // writes nothing, so there is no division by zero.
    if (total > 0) Write(" (%ld%%)", count * 100 / total);
}

// "Transitions = %ld" and "Symbols = %ld" of a unit's subtree, each with its share of the whole.
void WriteUnitFigures(xSymbolNode* unit)
{
    long transitions = 0;
    long symbols = 0;
    // The shares use the totals that WriteSystemProfile sets; the system is visited before its
    // units, so they are in place by then.
    CountTransitionsAndSymbols(unit, &transitions, &symbols);
    Write("Transitions = %ld", transitions);
    WritePercentage(transitions, xMonitor.coverage.totalTransitions);
    Write(", Symbols = %ld", symbols);
    WritePercentage(symbols, xMonitor.coverage.totalSymbols);
}

void WriteSystemProfile(xSymbolNode* system, int depth)
{
    Write("******************* PROFILING INFORMATION ******************\n");
    // CountTransitionsAndSymbols adds into the totals, so they are zeroed before the recount over
    // the whole tree below the root.
    xMonitor.coverage.totalTransitions = 0;
    xMonitor.coverage.totalSymbols = 0;
    CountTransitionsAndSymbols(&SymbolTableRoot.head, &xMonitor.coverage.totalTransitions,
                               &xMonitor.coverage.totalSymbols);
    Write("\n%d  System %s : Transitions = %ld", depth, system->name, xMonitor.coverage.totalTransitions);
    Write(", Symbols = %ld\n", xMonitor.coverage.totalSymbols);
}

void WriteProcessProfile(xSymbolNode* process, int depth)
{
    Write(process->kind == xProcessEC ? "\n%d  Process %s : " : "\n%d  Process type %s : ", depth, process->name);
    // A process made of services counts in its services' lines.
    if (!HasServiceNodes(NodeAs<xProcessNode>(process))) {
        // Figures are written only for a process without services; MaxQ is written for every
        // listed process.
        WriteUnitFigures(process);
        Write(", ");
    }
    Write("MaxQ = %ld\n", static_cast<long>(NodeAs<xProcessNode>(process)->maxPortLength));
}

void WriteServiceProfile(xSymbolNode* service, int depth)
{
    Write(service->kind == xServiceEC ? "\n%d  Service %s : " : "\n%d  Service type %s : ", depth, service->name);
    WriteUnitFigures(service);
    Write("\n");
}

// The lines that both passes write for the scopes; false for other nodes.
bool WriteScopeLine(xSymbolNode* node, int depth)
{
    switch (node->kind) {
    case xSystemTypeEC:
        Write("\n%d  System type %s\n", depth, node->name);
        return true;
    case xPackageEC:
        Write("\n%d  Package %s\n", depth, node->name);
        return true;
    case xBlockEC:
        // A block made from a block type writes nothing but still returns true, so no other line
        // is written for it.
        if (NodeAs<xBlockNode>(node)->blockType == nullptr) Write("\n%d  Block %s\n", depth, node->name);
        return true;
    case xBlockTypeEC:
        Write("\n%d  Block type %s\n", depth, node->name);
        return true;
    case xSubstructureEC:
        Write("\n%d  Substructure %s\n", depth, node->name);
        return true;
    default:
        return false;
    }
}

void WriteProfileLine(xSymbolNode* node, int depth)
{
    // The system is handled before WriteScopeLine, which knows only the system type; procedures,
    // operators, sorts and states write nothing in this pass.
    if (node->kind == xSystemEC)
        WriteSystemProfile(node, depth);
    else if (WriteScopeLine(node, depth))
        return;
    else if (IsListedUnit(node) && IsProcessKind(node))
        WriteProcessProfile(node, depth);
    else if (IsListedUnit(node) && IsServiceKind(node))
        WriteServiceProfile(node, depth);
}

// The rows of one state: each transition it takes by input, then its continuous signals.
void WriteStateRows(xSymbolNode* unit, xStateNode* state, const xUnitInputs& inputs)
{
    // A state without input actions writes no input rows, but may still write its
    // continuous-signal row.
    const bool takesInputs = state->inputActions != nullptr;
    // The rows stop at inputCount or at the first null valid input, whichever comes first.
    for (std::int32_t i = 0; takesInputs && i < inputs.inputCount && inputs.validInputs[i] != nullptr; ++i) {
        const int action = state->inputActions[i];
        // Only inputs, priority inputs and enabling conditions make a row; other actions are
        // skipped.
        if (action != xActionInput && action != xActionPriorityInput && action != xActionEnablingCondition) continue;
        // Without a restart table, -1 is passed as the symbol number to the reference lookup.
        const std::int32_t restart = state->restartAddresses != nullptr ? state->restartAddresses[i] : -1;
        Write("    %ld : ", TransitionCount(state, i));
        Write("%s  %s  %s\n", state->head.name, inputs.validInputs[i]->head.name, UnitSymbolReference(unit, restart));
    }
    if (state->continuousSignals == nullptr) return;
    // The continuous-signal row reads the counter at index inputCount, after the counters of the
    // inputs.
    Write("    %ld : ", TransitionCount(state, inputs.inputCount));
    Write("%s  Continuous signal\n", state->head.name);
}

// Start row, state rows, the rule and one row per countable symbol. Procedures and operators take the
// valid inputs of the process they lie in; outside a process they have no start and no state rows, but an
// operator always shows its start.
void WriteUnitBlock(xSymbolNode* unit)
{
    const bool isRoutine = unit->kind == xProcedureEC || unit->kind == xOperatorEC;
    // A routine searches from its parent outwards for a process, because its states count
    // transitions with that process's input list.
    const xUnitInputs inputs = InputsOf(isRoutine ? EnclosingProcess(unit->parent) : unit);
    // inUnit is false only for a routine with no enclosing process that has valid inputs, which
    // drops its start and state rows.
    const bool inUnit = !isRoutine || inputs.validInputs != nullptr;
    const bool hasStart = HasStartState(unit);
    if ((hasStart && inUnit) || unit->kind == xOperatorEC)
        Write("    %ld : Start  %s\n", StartCountOf(unit), UnitSymbolReference(unit, 0));
    if (inUnit && inputs.validInputs != nullptr)
        for (xSymbolNode* child = unit->firstChild; child != nullptr; child = child->nextSibling)
            if (child->kind == xStateEC) WriteStateRows(unit, NodeAs<xStateNode>(child), inputs);
    Write("    --------------------\n");
    const xUnitSymbols symbols = UnitSymbolsOf(unit);
    // Symbol 0 is the start symbol: a unit with a start state lists it among the symbol rows, and
    // one without starts at 1.
    for (std::int32_t n = hasStart ? 0 : 1; n <= symbols.highestSymbol; ++n) {
        int type = xNoSymbol;
        const char* reference = UnitSymbolReference(unit, n, &type);
        if (IsCountableSymbol(type))
            Write("    %ld %s : %s\n", SymbolCount(symbols, n), SymbolTypeDisplayName(type), reference);
    }
}

bool HasOperatorChild(const xSymbolNode* sort)
{
    // Only direct children are looked at, so a sort gets its heading just when it owns an
    // operator.
    for (const xSymbolNode* child = sort->firstChild; child != nullptr; child = child->nextSibling)
        if (child->kind == xOperatorEC) return true;
    return false;
}

void WriteDetailLine(xSymbolNode* node, int depth)
{
    if (node->kind == xSystemEC) {
        Write("\n\n****************** COVERAGE TABLE DETAILS ******************\n");
        Write("\n%d  System %s\n", depth, node->name);
    } else if (WriteScopeLine(node, depth)) {
        return;
    } else if (IsListedUnit(node) && IsProcessKind(node)) {
        Write(node->kind == xProcessEC ? "\n%d  Process %s\n" : "\n%d  Process type %s\n", depth, node->name);
        if (!HasServiceNodes(NodeAs<xProcessNode>(node))) WriteUnitBlock(node);
    } else if (IsListedUnit(node) && IsServiceKind(node)) {
        Write(node->kind == xServiceEC ? "\n%d  Service %s\n" : "\n%d  Service type %s\n", depth, node->name);
        WriteUnitBlock(node);
    } else if (node->kind == xProcedureEC || node->kind == xOperatorEC) {
        Write(node->kind == xProcedureEC ? "\n%d  Procedure %s\n" : "\n%d  Operator %s\n", depth, node->name);
        WriteUnitBlock(node);
    } else if (node->kind == xSortEC && HasOperatorChild(node)) {
        Write("\n%d  Sort %s\n", depth, node->name);
    }
}

void ClearUnitSymbols(xSymbolNode* unit)
{
    const xUnitSymbols symbols = UnitSymbolsOf(unit);
    if (symbols.highestSymbol <= 0 || symbols.symbolCounters == nullptr) return;
    // The range is inclusive: highestSymbol + 1 counters are zeroed.
    for (std::int32_t n = 0; n <= symbols.highestSymbol; ++n)
        symbols.symbolCounters[n] = 0;
}

void ClearStateCounters(xSymbolNode* unit, xSymbolNode* inputsOwner)
{
    // A procedure outside any process has no input count to size its state counters, so nothing is
    // cleared.
    if (inputsOwner == nullptr) return;
    ForEachStateCounter(unit, InputsOf(inputsOwner).inputCount, [](std::int32_t& counter) { counter = 0; });
}

}  // namespace

// Until a viewer is linked in, the coverage link answers 0.
xCoverageLinks CoverageLinks = {NoViewer};

void ResetCoverageState() { xMonitor.coverage = {nullptr, 0, 0}; }

void ResetCoverageLinks() { CoverageLinks = {NoViewer}; }

bool IsCountableSymbol(int symbolType)
{
    // These symbol types are never counted; any other type counts only when it lies in
    // 0..xSymbolTypeCount-1, so a negative or too large type is rejected.
    switch (symbolType) {
    case xAssignment2Symbol:
    case xValueReturningProcedureCallSymbol:
    case xValueReturningRpcSymbol:
    case xLoopTestSymbol:
    case xLoopUpdateSymbol:
    case xCallInputSymbol:
    case xCallCallSymbol:
    case xReplyOutputSymbol:
    case xCallNextstateSymbol:
    case xReplyInputSymbol:
    case xLabelSymbol:
        return false;
    default:
        return symbolType >= 0 && symbolType < xSymbolTypeCount;
    }
}

void PrintCoverageTable(xSymbolNode* node, int depth, int pass)
{
    // The root writes no line of its own; its children start at depth 2, because the tables are
    // begun at depth 1.
    if (node != &SymbolTableRoot.head) {
        if (pass == kProfilePass)
            WriteProfileLine(node, depth);
        else
            WriteDetailLine(node, depth);
    }
    for (xSymbolNode* child = node->firstChild; child != nullptr; child = child->nextSibling)
        if (!IsEnvironment(child) && child != &xPredefinedPackage) PrintCoverageTable(child, depth + 1, pass);
}

void WriteCoverageTable(std::FILE* file)
{
    xMonitor.coverage.file = file;
    // Pass 1 writes the profile and pass 2 the details; the file is released once both have run.
    PrintCoverageTable(&SymbolTableRoot.head, 1, 1);
    PrintCoverageTable(&SymbolTableRoot.head, 1, 2);
    xMonitor.coverage.file = nullptr;
}

void CountTransitionsAndSymbols(xSymbolNode* node, long* transitions, long* symbols)
{
    // The nearest process or service, the node itself included, sets the input count used for this
    // node's states; above any process it is null, and no state counters are added.
    xSymbolNode* unit = EnclosingProcessOrService(node);
    // Procedure symbols are added here but operator symbols are not; each node adds only its own
    // runs, and its children add theirs through the recursion.
    if (IsProcessKind(node) || IsServiceKind(node) || node->kind == xProcedureEC) *symbols += CountedSymbolRuns(node);
    if (IsProcessKind(node) || IsServiceKind(node)) *transitions += StartCountOf(node);
    if (unit != nullptr)
        ForEachStateCounter(node, InputsOf(unit).inputCount,
                            [transitions](std::int32_t counter) { *transitions += counter; });
    for (xSymbolNode* child = node->firstChild; child != nullptr; child = child->nextSibling)
        if (IsCountedChild(child)) CountTransitionsAndSymbols(child, transitions, symbols);
}

void CountCoveredSymbols(xSymbolNode* node, long* covered, long* countable)
{
    if (IsEnvironment(node)) return;
    // Each listed unit adds its countable symbols to countable and those run at least once to
    // covered; unlike the counting above, every child is visited, with only the environment cut
    // off.
    if (IsListedUnit(node)) {
        const xUnitSymbols symbols = UnitSymbolsOf(node);
        for (std::int32_t n = 0; n <= symbols.highestSymbol; ++n) {
            int type = xNoSymbol;
            UnitSymbolReference(node, n, &type);
            if (!IsCountableSymbol(type)) continue;
            ++*countable;
            if (SymbolCount(symbols, n) > 0) ++*covered;
        }
    }
    for (xSymbolNode* child = node->firstChild; child != nullptr; child = child->nextSibling)
        CountCoveredSymbols(child, covered, countable);
}

void CmdClearCoverageTable(xSymbolNode* node)
{
    // Clearing at a system also zeroes the profile totals, which WriteSystemProfile recomputes
    // anyway.
    if (node->kind == xSystemEC) xMonitor.coverage.totalTransitions = xMonitor.coverage.totalSymbols = 0;
    if (IsProcessKind(node)) NodeAs<xProcessNode>(node)->startCount = 0;
    if (IsServiceKind(node)) NodeAs<xServiceNode>(node)->startCount = 0;
    if (IsProcessKind(node) || IsServiceKind(node)) {
        ClearUnitSymbols(node);
        ClearStateCounters(node, node);
    } else if (node->kind == xProcedureEC) {
        ClearUnitSymbols(node);
        // A procedure's state counters are sized by the input count of its enclosing process;
        // operators keep their counters.
        ClearStateCounters(node, EnclosingProcess(node->parent));
    }
    for (xSymbolNode* child = node->firstChild; child != nullptr; child = child->nextSibling)
        CmdClearCoverageTable(child);
}
