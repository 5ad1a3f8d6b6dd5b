// Finding a typed name in the symbol tree: search by scope and kind mask, visibility, "<<" ">>" paths, candidate lists.
#include "monitor/lookup/name_lookup.h"

#include "monitor/lookup/qualified_names.h"
#include "runtime/host/output_sink.h"
#include "runtime/kernel/scheduler.h"
#include "runtime/notation/name_match.h"

#include <cstring>

namespace {

constexpr xLookupMask kConnectionMask = MaskOf(xChannelEC) | MaskOf(xSignalrouteEC);

bool IsConnection(const xSymbolNode* node)
{
    return node->kind == xChannelEC || node->kind == xSignalrouteEC || node->kind == xGateEC;
}

// Both directions of a connection are one name: the second node is passed over.
xSymbolNode* NextCandidate(xSymbolNode* node)
{
    xSymbolNode* next = node->nextSibling;
    if (next != nullptr && IsConnection(node) && HeadOf(NodeAs<xChannelNode>(node)->twin) == next)
        return next->nextSibling;
    return next;
}

bool IsImplicitState(xSymbolNode* node)
{
    return node->kind == xStateEC && NodeAs<xStateNode>(node)->stateNumber == xImplicitStateNumber;
}

bool IsFullMatch(const char* text, const xSymbolNode* node)
{
    return node != nullptr && MatchName(text, node->name) == xNameMatch::Full;
}

xProcessNode* EnvironmentNode() { return xKernel.xEnvProcessNode != nullptr ? xKernel.xEnvProcessNode : &xEnvNode; }

// The environment's connection that is the candidate or its twin, when one is; null otherwise.
xChannelNode* EnvConnectionOf(xSymbolNode* candidate)
{
    xSymbolNode** connections = EnvironmentNode()->connections;
    if (connections == nullptr) return nullptr;
    xSymbolNode* twin = HeadOf(NodeAs<xChannelNode>(candidate)->twin);
    for (; *connections != nullptr; ++connections)
        if (*connections == candidate || (twin != nullptr && *connections == twin))
            return NodeAs<xChannelNode>(*connections);
    return nullptr;
}

bool DoesEnvironmentConvey(xSignalDefNode* signal)
{
    xSymbolNode** connections = EnvironmentNode()->connections;
    if (connections == nullptr) return false;
    for (; *connections != nullptr; ++connections)
        if (IsConnection(*connections) && IsSignalInSet(signal, NodeAs<xChannelNode>(*connections)->signalSet))
            return true;
    return false;
}

// The type an instantiated process or service, or a type that inherits, builds on; null when none.
xSymbolNode* SuperTypeOf(xSymbolNode* node)
{
    const bool procedure = node->kind == xProcedureEC || node->kind == xOperatorEC;
    return procedure ? nullptr : SuperTypeOfUnit(node);
}

// States and timers of a process or service that is an instance of a type are declared in the type.
xSymbolNode* ScopeOfDeclarations(xSymbolNode* scope, xLookupMask mask)
{
    const bool instanceUnit = scope->kind == xProcessEC || scope->kind == xServiceEC;
    const bool asksStatesOrTimers = MaskHas(mask, xStateEC) || MaskHas(mask, xTimerEC);
    xSymbolNode* super = SuperTypeOf(scope);
    return instanceUnit && asksStatesOrTimers && super != nullptr ? super : scope;
}

bool IsInheritingType(xSymbolNode* scope)
{
    return (scope->kind == xProcessTypeEC || scope->kind == xServiceTypeEC) && SuperTypeOf(scope) != nullptr;
}

// Folds the result of one child's subtree into what the search holds.
void MergeSubtreeResult(const char* text, xLookupResult& held, const xLookupResult& found)
{
    if (found.status == xLookupStatus::NotFound) return;
    const bool heldFull = IsFullMatch(text, held.node);
    if (found.status == xLookupStatus::Ambiguous) {
        if (held.status == xLookupStatus::NotFound || !heldFull) {
            if (held.node == nullptr) held.node = found.node;
            held.status = xLookupStatus::Ambiguous;
        }
        return;
    }
    if (held.status == xLookupStatus::NotFound) {
        held = found;
        return;
    }
    const bool foundFull = IsFullMatch(text, found.node);
    if (heldFull) {
        const bool sameSignal =
            found.node == held.node && (found.node->kind == xSignalEC || found.node->kind == xTimerEC);
        if (foundFull && !sameSignal) held.status = xLookupStatus::Ambiguous;
        return;
    }
    if (foundFull)
        held = found;
    else
        held.status = xLookupStatus::Ambiguous;
}

void ReportLookupFailure(const char* text, xLookupStatus status)
{
    if (status == xLookupStatus::Ambiguous)
        PrintFormatted("Name was ambiguous: %s\n", text);
    else
        PrintFormatted("Name was not found: %s\n", text);
}

// A path keyword and the kinds of the level it names.
struct xPathLevel {
    xToken keyword;
    xLookupMask kinds;
    xLookupMask typeKinds;  // after the word "type"; 0 when the keyword has no type form
};

// A sort level ("Type X") is written for syntypes too, so it reads back for both.
constexpr xPathLevel kPathLevels[] = {
    {xTokenSystem, MaskOf(xSystemEC), MaskOf(xSystemTypeEC)},
    {xTokenBlock, MaskOf(xBlockEC), MaskOf(xBlockTypeEC)},
    {xTokenProcess, MaskOf(xProcessEC), MaskOf(xProcessTypeEC)},
    {xTokenService, MaskOf(xServiceEC), MaskOf(xServiceTypeEC)},
    {xTokenProcedure, MaskOf(xProcedureEC), 0},
    {xTokenOperator, MaskOf(xOperatorEC), 0},
    {xTokenSubstructure, MaskOf(xSubstructureEC), 0},
    {xTokenPackage, MaskOf(xPackageEC), 0},
    {xTokenType, MaskOf(xSortEC) | MaskOf(xSyntypeEC), 0},
};

const xPathLevel* FindPathLevel(xToken token)
{
    for (const xPathLevel& level : kPathLevels)
        if (level.keyword == token) return &level;
    return nullptr;
}

// Walks "block B / process P ..." from the root. Answers the scope reached and the token after the path,
// or null (with the failure printed).
xSymbolNode* ResolvePath(xToken& token, char* text)
{
    xSymbolNode* scope = &SymbolTableRoot.head;
    for (const xPathLevel* level = FindPathLevel(token); level != nullptr; level = FindPathLevel(token)) {
        xLookupMask kinds = level->kinds;
        token = ReadToken(text);
        if (token == xTokenType && level->typeKinds != 0) {
            kinds = level->typeKinds;
            token = ReadToken(text);
        }
        if (token != xTokenName) {
            PrintText("No name found\n");
            return nullptr;
        }
        const xLookupResult found = SearchScope(text, scope, kinds, nullptr);
        if (found.status != xLookupStatus::Found) {
            ReportLookupFailure(text, found.status);
            return nullptr;
        }
        scope = found.node;
        token = ReadToken(text);
        // Instances of a block are not told apart: its instance number is read and passed over.
        if ((scope->kind == xBlockEC || scope->kind == xBlockTypeEC) && token == xTokenColon) {
            ReadToken(text);
            token = ReadToken(text);
        }
        if (token == xTokenSlash) token = ReadToken(text);
    }
    return scope;
}

// The operators of a sort follow the sort node among its parent's children, up to the next sort.
xSymbolNode* FindOperatorOfSort(const char* text, xSymbolNode* sort)
{
    for (xSymbolNode* node = sort->nextSibling; node != nullptr; node = node->nextSibling) {
        if (node->kind == xSortEC || node->kind == xSyntypeEC) break;
        if (IsFullMatch(text, node)) return node;
    }
    return nullptr;
}

bool IsSort(const xSymbolNode* node) { return node->kind == xSortEC || node->kind == xSyntypeEC; }

bool IsListed(xSymbolNode* node, xLookupMask mask, xSymbolNode* context)
{
    return MaskHas(mask, node->kind) && !IsImplicitState(node) && IsNameVisible(node, mask, context);
}

}  // namespace

bool IsNameVisible(xSymbolNode* candidate, xLookupMask mask, xSymbolNode* context)
{
    if (context == nullptr) return true;
    xSymbolNode* environment = &EnvironmentNode()->head;
    if (IsConnection(candidate) && (mask & kConnectionMask) != 0) {
        xChannelNode* connection = EnvConnectionOf(candidate);
        if (connection == nullptr) return false;
        if (context == environment) return true;
        return IsSignalInSet(NodeAs<xSignalDefNode>(context), connection->signalSet);
    }
    if (context == environment && candidate->kind == xSignalEC)
        return DoesEnvironmentConvey(NodeAs<xSignalDefNode>(candidate));
    if (candidate->kind == xProcessEC)
        return IsSignalInSet(NodeAs<xSignalDefNode>(context), NodeAs<xProcessNode>(candidate)->validInputs);
    return true;
}

xLookupResult SearchScopeLevel(const char* text, xSymbolNode* scope, xLookupMask mask, xSymbolNode* context)
{
    xLookupResult result;
    for (xSymbolNode* child = scope->firstChild; child != nullptr; child = NextCandidate(child)) {
        if (!MaskHas(mask, child->kind) || IsImplicitState(child) || !IsNameVisible(child, mask, context)) continue;
        const xNameMatch match = MatchName(text, child->name);
        if (match == xNameMatch::Full) return {child, xLookupStatus::Found};
        if (match != xNameMatch::Abbreviation) continue;
        if (result.status == xLookupStatus::NotFound)
            result = {child, xLookupStatus::Found};
        else
            result.status = xLookupStatus::Ambiguous;
    }
    return result;
}

xLookupResult SearchScope(const char* text, xSymbolNode* scope, xLookupMask mask, xSymbolNode* context)
{
    scope = ScopeOfDeclarations(scope, mask);
    xLookupResult result = SearchScopeLevel(text, scope, mask, context);
    if (context != nullptr && MaskHas(mask, xStateEC)) return result;
    for (xSymbolNode* child = scope->firstChild; child != nullptr; child = child->nextSibling) {
        if (result.status == xLookupStatus::Ambiguous && IsFullMatch(text, result.node)) break;
        MergeSubtreeResult(text, result, SearchScope(text, child, mask, context));
    }
    // A timer inherited from the parent type counts only when the type declares none of that name.
    if (IsInheritingType(scope) && MaskHas(mask, xTimerEC) && result.status == xLookupStatus::NotFound)
        result = SearchScope(text, SuperTypeOf(scope), mask, context);
    return result;
}

xSymbolNode* ResolveQualifiedName(xToken token, char* text, xLookupMask mask, xSymbolNode* scope, xSymbolNode* context)
{
    if (token == xTokenNull) {
        if (MaskHas(mask, xProcessEC)) return &xNullProcessNode.head;
        std::strcpy(text, "null");
        token = xTokenName;
    }
    if (token == xTokenPathOpen) token = ReadToken(text);
    if (FindPathLevel(token) != nullptr) {
        scope = ResolvePath(token, text);
        if (scope == nullptr) return nullptr;
    }
    if (token == xTokenPathClose) token = ReadToken(text);
    if (token == xTokenEnv && MaskHas(mask, xProcessEC)) return &EnvironmentNode()->head;
    if (token == xTokenPlus && MaskHas(mask, xOperatorEC)) {
        std::strcpy(text, "+");
    } else if (token != xTokenName) {
        PrintText("No name found\n");
        return nullptr;
    }
    const xLookupResult found = SearchScope(text, scope, mask, context);
    if (found.status == xLookupStatus::Found) return found.node;
    if (MaskHas(mask, xOperatorEC) && IsSort(scope))
        if (xSymbolNode* op = FindOperatorOfSort(text, scope)) return op;
    ReportLookupFailure(text, found.status);
    return nullptr;
}

void PrintNameCandidate(xSymbolNode* node, int withKind)
{
    if (withKind)
        PrintFormatted("%s %s ", SymbolKindText(node->kind), QualifiedSymbolName(node));
    else
        PrintFormatted("%s ", QualifiedSymbolName(node));
}

void ListNameCandidates(xLookupMask mask, xSymbolNode* scope, xSymbolNode* context, int withKind)
{
    scope = ScopeOfDeclarations(scope, mask);
    for (xSymbolNode* child = scope->firstChild; child != nullptr; child = NextCandidate(child))
        if (IsListed(child, mask, context)) PrintNameCandidate(child, withKind);
    if (context != nullptr && MaskHas(mask, xStateEC)) return;
    // Sorts hold only literals and operators: no variable is declared in them.
    const bool variablesOnly = mask == (MaskOf(xFormalParameterEC) | MaskOf(xVariableEC));
    for (xSymbolNode* child = scope->firstChild; child != nullptr; child = child->nextSibling)
        if (!(variablesOnly && IsSort(child))) ListNameCandidates(mask, child, context, withKind);
    const xLookupMask inherited = MaskOf(xFormalParameterEC) | MaskOf(xVariableEC) | MaskOf(xTimerEC);
    if (IsInheritingType(scope) && (mask & inherited) != 0)
        ListNameCandidates(mask, SuperTypeOf(scope), context, withKind);
}
