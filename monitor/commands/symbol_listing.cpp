// The "SymbolTable" command: the static symbol tree written as an indented list, one line per node.
#include "monitor/commands/symbol_listing.h"

#include "monitor/lookup/name_prompts.h"
#include "runtime/host/output_sink.h"
#include "runtime/notation/lexer.h"
#include "runtime/values/sort_descriptors.h"

#include <cstdarg>
#include <initializer_list>

namespace {

// A missing descriptor or name prints as an empty name rather than reaching the formatter as null.
const char* SortName(const xSortDescriptor* sort) { return sort != nullptr && sort->name != nullptr ? sort->name : ""; }
// Like SortName but for symbol nodes. A missing node, such as a unit without a type, prints as an
// empty name.
const char* NameOf(const xSymbolNode* node) { return node != nullptr && node->name != nullptr ? node->name : ""; }

// One listing line, indented by two blanks per level below the top.
void PrintLine(int depth, const char* format, ...) __attribute__((format(printf, 2, 3)));
void PrintLine(int depth, const char* format, ...)
{
    // The root listing passes depth -1. Without this guard that would become a width of -2, which
    // printf reads as a left-justified field of 2 and would still print two blanks. Depth 2 gives
    // a width of 4, so four blanks are printed.
    if (depth > 0) PrintFormatted("%*c", 2 * depth, ' ');
    va_list args;
    va_start(args, format);
    PrintFormattedV(format, args);
    va_end(args);
}

bool IsSortNode(const xSymbolNode* node)
{
    // Syntype nodes count as sort nodes too, so variables under them print as components rather
    // than as DCL lines.
    return node != nullptr && (node->kind == xSortEC || node->kind == xSyntypeEC);
}

const xSortDescriptor* DescriptorOfSortNode(const xSymbolNode* node)
{
    // Gives null for any node that is not a sort node, and IsKindOf answers false for null. A
    // component under a non-sort parent therefore never tests as a bitfield.
    return IsSortNode(node) ? NodeAs<xSortNode>(const_cast<xSymbolNode*>(node))->sortDescriptor : nullptr;
}

bool IsKindOf(const xSortDescriptor* sort, std::initializer_list<xSortKind> kinds)
{
    // A missing descriptor belongs to no kind at all.
    if (sort == nullptr) return false;
    for (xSortKind kind : kinds)
        if (sort->kind == kind) return true;
    return false;
}

// The kinds whose sort line is the kind's own name and nothing more.
const char* PlainKindName(xSortKind kind)
{
    switch (kind) {
    case xUserdef:
        return "xUserdef";
    case xEnum:
        return "xEnum";
    case xEmptyType:
        return "xEmptyType";
    case xChoicePresent:
        return "xChoicePresent";
    case xStruct:
        return "xStruct";
    case xChoice:
        return "xChoice";
    case xUnion:
        return "xUnion";
    case xUnionC:
        return "xUnionC";
    default:
        return nullptr;
    }
}

void WriteSortLine(const xSortNode* node, int depth)
{
    // With no descriptor only the node's name is printed. Otherwise the kind picks one line: the
    // predefined range, then the plain kinds, then the switch for kinds whose line needs fields of
    // a derived descriptor.
    const xSortDescriptor* d = node->sortDescriptor;
    if (d == nullptr) {
        PrintLine(depth, "Sort %s\n", NameOf(&node->head));
        return;
    }
    const char* name = SortName(d);
    // This test relies on the predefined kinds lying in one contiguous enum range, from
    // xPredefInteger to xPredefObjectIdentifier. A kind outside that range falls through to the
    // later cases.
    if (d->kind >= xPredefInteger && d->kind <= xPredefObjectIdentifier) {
        PrintLine(depth, "Sort %s xPredef\n", name);
        return;
    }
    // Checked before the switch, so these eight kinds never reach it and the switch does not list
    // them.
    if (const char* kindName = PlainKindName(d->kind)) {
        PrintLine(depth, "Sort %s %s\n", name, kindName);
        return;
    }
    switch (d->kind) {
    case xArray: {
        // Each case label is what makes its DescriptorAs cast fit the descriptor. Pairing a kind
        // with the wrong descriptor type would read the wrong fields.
        const auto* array = DescriptorAs<xArrayDescriptor>(d);
        PrintLine(depth, "Sort %s Array (%s, %s)\n", name, SortName(array->indexSort), SortName(array->elementSort));
        return;
    }
    case xCarray: {
        const auto* array = DescriptorAs<xArrayDescriptor>(d);
        // A C array prints its element count in place of an index sort, so a count of 8 with
        // element sort E gives "Sort T Carray (8, E)".
        PrintLine(depth, "Sort %s Carray (%d, %s)\n", name, array->count, SortName(array->elementSort));
        return;
    }
    case xComBuf:
        PrintLine(depth, "Sort %s ComBuf (%d)\n", name, DescriptorAs<xArrayDescriptor>(d)->count);
        return;
    case xGeneralArray: {
        const auto* array = DescriptorAs<xGeneralArrayDescriptor>(d);
        // General arrays keep their component sort in a different field but print with the same
        // "Array" wording as xArray.
        PrintLine(depth, "Sort %s Array (%s, %s)\n", name, SortName(array->indexSort), SortName(array->componentSort));
        return;
    }
    case xString:
        PrintLine(depth, "Sort %s String (%s, ...)\n", name,
                  SortName(DescriptorAs<xListSortDescriptor>(d)->elementSort));
        return;
    case xLString: {
        const auto* string = DescriptorAs<xLStringDescriptor>(d);
        PrintLine(depth, "Sort %s LString (%s, ...) size=%d\n", name, SortName(string->elementSort), string->maxLength);
        return;
    }
    case xPowerSet:
        PrintLine(depth, "Sort %s PowerSet (%s)\n", name, SortName(DescriptorAs<xPowerSetDescriptor>(d)->elementSort));
        return;
    case xListPowerSet:
        // List-based power sets print exactly like xPowerSet even though their descriptor layout
        // differs.
        PrintLine(depth, "Sort %s PowerSet (%s)\n", name, SortName(DescriptorAs<xListSortDescriptor>(d)->elementSort));
        return;
    case xBag:
        PrintLine(depth, "Sort %s Bag (%s)\n", name, SortName(DescriptorAs<xListSortDescriptor>(d)->elementSort));
        return;
    case xRef:
    case xOwn:
    case xOref: {
        // The three reference kinds share one descriptor layout, and only the word in the line
        // changes.
        const char* word = d->kind == xRef ? "Ref" : d->kind == xOwn ? "Own" : "Oref";
        PrintLine(depth, "Sort %s %s (%s)\n", name, word, SortName(DescriptorAs<xRefSortDescriptor>(d)->elementSort));
        return;
    }
    case xInherits:
        // Inherits and Syntype both read the component field of a syntype descriptor, and only the
        // wording differs.
        PrintLine(depth, "Sort %s Inherits %s\n", name, SortName(DescriptorAs<xSyntypeDescriptor>(d)->component));
        return;
    case xSyntype:
        PrintLine(depth, "Sort %s Syntype = %s\n", name, SortName(DescriptorAs<xSyntypeDescriptor>(d)->component));
        return;
    default:
        // Any other sort kind prints its name alone, whereas an unhandled node kind prints "QUE?".
        PrintLine(depth, "Sort %s\n", name);
        return;
    }
}

// A component of a struct, choice or union sort, or a variable of a unit.
void WriteVariableLine(const xVariableNode* variable, int depth)
{
    const xSymbolNode* parent = variable->head.parent;
    const char* name = NameOf(&variable->head);
    const char* sort = SortName(variable->sortDescriptor);
    // The parent decides the wording: under a sort node the variable is a component, and under any
    // other node it is a DCL.
    if (!IsSortNode(parent)) {
        PrintLine(depth, "DCL %s %s\n", name, sort);
        return;
    }
    // "Bitfield" appears only under struct, choice and union sorts, and only when the offset
    // equals the xBitFieldComponentOffset marker.
    const bool bitField = IsKindOf(DescriptorOfSortNode(parent), {xStruct, xChoice, xUnion, xUnionC}) &&
                          variable->offset == xBitFieldComponentOffset;
    PrintLine(depth, "%sComponent %s %s\n", bitField ? "Bitfield " : "", name, sort);
}

// Synthesized variables show only as components of a struct sort or as variables of a unit.
void WriteSyntVariableLine(const xVariableNode* variable, int depth)
{
    const xSymbolNode* parent = variable->head.parent;
    const char* name = NameOf(&variable->head);
    const char* sort = SortName(variable->sortDescriptor);
    // Under a sort that is not a struct no line is printed, yet ListSymbolTable still lists the
    // variable's children one level deeper.
    if (!IsSortNode(parent))
        PrintLine(depth, "Synt variable %s %s\n", name, sort);
    else if (IsKindOf(DescriptorOfSortNode(parent), {xStruct}))
        PrintLine(depth, "Synt component %s %s\n", name, sort);
}

// "%s instance of %s" or "%s inherits %s" when the unit has a type, else the name alone.
void WriteUnitLine(int depth, const char* word, const char* relation, const xSymbolNode* node, const xSymbolNode* type)
{
    // With no type only the name is printed, for example "Block B" instead of "Block B instance of
    // BT".
    if (type != nullptr)
        PrintLine(depth, "%s %s %s %s\n", word, NameOf(node), relation, NameOf(type));
    else
        PrintLine(depth, "%s %s\n", word, NameOf(node));
}

// Lines that need nothing but the node's name.
const char* NamedLineFormat(xSymbolKind kind)
{
    // Answers null for every kind that needs more than a name, and WriteNodeLine then falls
    // through to its switch. Signals and RPC signals print alike.
    switch (kind) {
    case xTimerEC:
        return "Timer %s\n";
    case xLiteralEC:
        return "Literal %s\n";
    case xSubstructureEC:
        return "Substructure %s\n";
    case xProcedureEC:
        return "Procedure %s\n";
    case xOperatorEC:
        return "Operator %s\n";
    case xPackageEC:
        return "Package %s\n";
    case xSignalEC:
    case xRPCSignalEC:
        return "Signal %s\n";
    case xSyntypeEC:
        // Syntype nodes take this line rather than WriteSortLine, because the table is checked
        // first.
        return "xSyntypeEC - %s\n";
    case xSystemTypeEC:
        return "System type %s\n";
    case xChannelEC:
        return "Channel %s\n";
    case xSignalrouteEC:
        return "Signalroute %s\n";
    case xGateEC:
        return "Gate %s\n";
    case xRemoteVariableEC:
        return "Remote variable %s\n";
    case xRemoteProcedureEC:
        return "Remote procedure %s\n";
    default:
        return nullptr;
    }
}

void WriteNodeLine(xSymbolNode* node, int depth)
{
    // Any kind found in the table never reaches the switch below.
    if (const char* format = NamedLineFormat(node->kind)) {
        PrintLine(depth, format, NameOf(node));
        return;
    }
    switch (node->kind) {
    case xStateEC:
        // States with the implicit state number print no line, but their children are still listed
        // one level deeper.
        if (NodeAs<xStateNode>(node)->stateNumber != xImplicitStateNumber) PrintLine(depth, "State %s\n", NameOf(node));
        return;
    case xFormalParameterEC:
        PrintLine(depth, "FPAR %s %s\n", NameOf(node), SortName(NodeAs<xVariableNode>(node)->sortDescriptor));
        return;
    case xVariableEC:
        WriteVariableLine(NodeAs<xVariableNode>(node), depth);
        return;
    case xSyntVariableEC:
        WriteSyntVariableLine(NodeAs<xVariableNode>(node), depth);
        return;
    case xCompoundStmtEC:
        PrintLine(depth, "Compound statement\n");
        return;
    case xProcessEC:
        // Instances say "instance of" and types say "inherits", and each pair reads the same field
        // of its node.
        WriteUnitLine(depth, "Process", "instance of", node, HeadOf(NodeAs<xProcessNode>(node)->superType));
        return;
    case xProcessTypeEC:
        WriteUnitLine(depth, "Process type", "inherits", node, HeadOf(NodeAs<xProcessNode>(node)->superType));
        return;
    case xServiceEC:
        WriteUnitLine(depth, "Service", "instance of", node, HeadOf(NodeAs<xServiceNode>(node)->superType));
        return;
    case xServiceTypeEC:
        WriteUnitLine(depth, "Service type", "inherits", node, HeadOf(NodeAs<xServiceNode>(node)->superType));
        return;
    case xBlockEC:
        WriteUnitLine(depth, "Block", "instance of", node, HeadOf(NodeAs<xBlockNode>(node)->blockType));
        return;
    case xBlockTypeEC:
        WriteUnitLine(depth, "Block type", "inherits", node, HeadOf(NodeAs<xBlockNode>(node)->blockType));
        return;
    case xSignalParameterEC:
        PrintLine(depth, "SignalParameter (%s)\n", SortName(NodeAs<xSignalParameterNode>(node)->sortDescriptor));
        return;
    case xSortEC:
        WriteSortLine(NodeAs<xSortNode>(node), depth);
        return;
    case xSystemEC:
        // The root is itself a system node. Skipping its line lets a full listing start with its
        // children at depth 0, while a nested system still prints.
        if (node != &SymbolTableRoot.head) PrintLine(depth, "System %s\n", NameOf(node));
        return;
    case xStartupSignalEC:
        // Startup signals print no line.
        return;
    default:
        // Unhandled kinds stay visible in the listing as "QUE?" instead of vanishing silently.
        PrintLine(depth, "QUE?\n");
        return;
    }
}

bool IsConnectionKind(const xSymbolNode* node)
{
    return node->kind == xChannelEC || node->kind == xSignalrouteEC || node->kind == xGateEC;
}

// The twin a channel, signal route or gate hides: the other direction, stored as its next sibling.
// A twin stored elsewhere, or none, hides nothing, so no unrelated sibling is lost from the listing.
xSymbolNode* HiddenTwin(xSymbolNode* node)
{
    // Only these kinds are read as channel nodes; any other kind hides nothing.
    if (!IsConnectionKind(node)) return nullptr;
    xSymbolNode* twin = HeadOf(NodeAs<xChannelNode>(node)->twin);
    // For siblings C, C2 where C2 is C's twin, C2 is returned. If C's twin sits anywhere else, the
    // result is null.
    return twin != nullptr && twin == node->nextSibling ? twin : nullptr;
}

// Writes the node's line and its subtree; answers the node whose siblings come next.
xSymbolNode* ListNodeAndChildren(xSymbolNode* node, int depth)
{
    WriteNodeLine(node, depth);
    // When a twin is hidden, the children listed are the twin's. The twin is also what the
    // function returns, so the caller resumes after it. For siblings A, A2, B with A2 as A's twin,
    // the output is A's line, then A2's children, then B.
    if (xSymbolNode* twin = HiddenTwin(node)) node = twin;
    ListSymbolTable(node->firstChild, depth + 1);
    return node;
}

}  // namespace

bool IsSecondOfPair(const xSymbolNode* node)
{
    // True for a channel, signal route or gate whose twin exists but is not its next sibling. A
    // connection whose twin directly follows it, or that has no twin, answers false.
    if (node == nullptr || !IsConnectionKind(node)) return false;
    const xChannelNode* twin = NodeAs<xChannelNode>(const_cast<xSymbolNode*>(node))->twin;
    return twin != nullptr && node->nextSibling != &twin->head;
}

void ListSymbolTable(xSymbolNode* node, int depth)
{
    // The loop steps from the returned node, so a twin that was hidden is skipped rather than
    // printed again.
    for (; node != nullptr; node = node->nextSibling)
        node = ListNodeAndChildren(node, depth);
}

void ListSymbolNode(xSymbolNode* node, int depth)
{
    // Lists only this node and its subtree, not its siblings. A null node lists nothing.
    if (node != nullptr) ListNodeAndChildren(node, depth);
}

xCommandOutcome CmdSymbolTable(const xCommandNode*, const char*)
{
    char text[kTokenTextSize];
    const xToken token = ReadToken(text);
    // The bare command lists the whole table from the root at depth -1, so the root's children
    // start flush left.
    if (token == xTokenEndOfLine || token == xTokenEndOfInput) {
        ListSymbolTable(&SymbolTableRoot.head, -1);
        return xCommandOutcome::Stay;
    }
    // "?" is dropped so that the prompt asks for the sort.
    if (token != xTokenQuestion) UnreadToken(token, text);
    int defaulted = 0;
    // Only sort nodes match, and the search starts from the root.
    xSymbolNode* sort = ReadSymbolName("Sort name : ", MaskOf(xSortEC), &SymbolTableRoot.head, &defaulted, 1, nullptr);
    // A defaulted answer lists the whole table. A found sort is listed at depth 0 with its
    // components indented, and no match lists nothing.
    if (defaulted)
        ListSymbolTable(&SymbolTableRoot.head, -1);
    else if (sort != nullptr)
        ListSymbolNode(sort, 0);
    return xCommandOutcome::Stay;
}
