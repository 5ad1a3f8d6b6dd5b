// The "Print-Paths" command: the system's structure with the connections and signals of each unit.
#include "monitor/commands/print_paths.h"

#include "monitor/commands/symbol_listing.h"
#include "runtime/host/output_sink.h"

namespace {

// Gives an empty string for a missing node or name, so the print calls never receive null.
const char* NameOf(const xSymbolNode* node) { return node != nullptr && node->name != nullptr ? node->name : ""; }

// Each word carries its leading space; other kinds add nothing after the name.
const char* KindWord(xSymbolKind kind)
{
    switch (kind) {
    case xProcessEC:
        return " Process";
    case xSystemEC:
        return " System";
    case xBlockEC:
        return " Block";
    case xChannelEC:
        return " Channel";
    case xSignalrouteEC:
        return " Signalroute";
    case xGateEC:
        return " Gate";
    default:
        return "";
    }
}

// A gate is named with the unit it belongs to; a second direction carries "'".
void PrintConnections(xSymbolNode* const* connections)
{
    if (connections == nullptr) return;
    for (; *connections != nullptr; ++connections) {
        const xSymbolNode* connection = *connections;
        if (connection->kind == xGateEC)
            PrintFormatted(" %s:%s", NameOf(connection->parent), NameOf(connection));
        else
            PrintFormatted(" %s", NameOf(connection));
        if (IsSecondOfPair(connection)) PrintText("'");
    }
}

// The heading is printed even when the unit has no signals.
void PrintSignals(const char* heading, xSignalDefNode* const* signals)
{
    PrintText(heading);
    if (signals == nullptr) return;
    for (; *signals != nullptr; ++signals)
        PrintFormatted(" %s", NameOf(&(*signals)->head));
}

void PrintUnitPaths(xSymbolNode* node, int depth, xSymbolNode* const* connections, xSignalDefNode* const* inputs)
{
    PrintPathEntry(node, depth);
    PrintText(" :");
    PrintConnections(connections);
    PrintSignals("   SIGNALSET :", inputs);
}

// The root system is not printed, so the listing starts with its children. Kinds without a case
// print nothing, but CmdPrintPaths still walks their children.
void PrintEntryOf(xSymbolNode* node, int depth)
{
    switch (node->kind) {
    case xSystemEC:
        if (node != &SymbolTableRoot.head) PrintPathEntry(node, depth);
        return;
    case xBlockEC:
        PrintPathEntry(node, depth);
        return;
    case xProcessEC: {
        const xProcessNode* process = NodeAs<xProcessNode>(node);
        PrintUnitPaths(node, depth, process->connections, process->validInputs);
        return;
    }
    case xServiceEC: {
        const xServiceNode* service = NodeAs<xServiceNode>(node);
        PrintUnitPaths(node, depth, service->connections, service->validInputs);
        return;
    }
    case xChannelEC:
    case xSignalrouteEC:
    case xGateEC: {
        const xChannelNode* channel = NodeAs<xChannelNode>(node);
        PrintPathEntry(node, depth);
        PrintText(" :");
        PrintConnections(channel->connections);
        PrintSignals("   WITH :", channel->signalSet);
        return;
    }
    default:
        return;
    }
}

}  // namespace

// Each entry starts a new line with its depth and 2·depth spaces. At depth 2, "\n2 " is followed
// by "%*c" of width 4, which is four spaces, then the name. Depth 0 has no indent.
void PrintPathEntry(xSymbolNode* node, int depth)
{
    PrintFormatted("\n%d ", depth);
    if (depth > 0) PrintFormatted("%*c", 2 * depth, ' ');
    PrintText(NameOf(node));
    if (IsSecondOfPair(node)) PrintText("'");
    PrintText(KindWord(node->kind));
}

// Depth-first: each node is printed before its children, and siblings in list order.
void CmdPrintPaths(xSymbolNode* node, int depth)
{
    PrintEntryOf(node, depth);
    for (xSymbolNode* child = node->firstChild; child != nullptr; child = child->nextSibling)
        CmdPrintPaths(child, depth + 1);
}

xCommandOutcome CmdPrintAllPaths(const xCommandNode*, const char*)
{
    // The root starts at -1, so its children print at depth 0.
    CmdPrintPaths(&SymbolTableRoot.head, -1);
    // Entries begin with a newline rather than end with one, so the last line is closed here.
    PrintText("\n");
    return xCommandOutcome::Stay;
}
