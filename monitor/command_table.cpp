// The monitor's command table: the rows, the command nodes built from them and the command lookup.
#include "monitor/command_table.h"

#include "monitor/loop_commands.h"
#include "monitor/step_state.h"
#include "runtime/host.h"
#include "runtime/name_match.h"
#include "runtime/output_sink.h"
#include "runtime/terminal_links.h"

#include <cstring>

// The root node of the command list: each registered command is a child node, appended by
// AddCommand, and every lookup and listing below walks those children in order.
xSymbolNode CommandTable = {xCommandEC, nullptr, nullptr, nullptr, "CommandTable"};

namespace {

// Value of a row's busOnly field: the row is registered whether or not a tool bus is connected.
constexpr bool kAlways = false;
// Value of a row's busOnly field: the row is registered only when TerminalLinks reports a
// connected bus, so without a bus such a command can be neither matched nor listed.
constexpr bool kBusOnly = true;

// Registration order is the order of "?" listings, ambiguity listings and help.
constexpr xCommandRow kCommandRows[kCommandCount] = {
    {"Help", 1, nullptr, kAlways},
    {"News", 62, nullptr, kAlways},
    {"Exit", 53, CmdExit, kAlways},
    {"Quit", 3, CmdExit, kAlways},
    {"Show-Versions", 65, nullptr, kAlways},
    {"Include-File", 79, nullptr, kAlways},
    {"@", 76, CmdToggleKeyboardPolling, kAlways},
    {"Print-Coverage-Table", 46, nullptr, kAlways},
    {"Clear-Coverage-Table", 5, nullptr, kAlways},
    {"Show-Coverage-Viewer", 6, nullptr, kBusOnly},
    {"Set-Trace", 4, nullptr, kAlways},
    {"Reset-Trace", 8, nullptr, kAlways},
    {"List-Trace-Values", 54, nullptr, kAlways},
    {"Set-GR-Trace", 58, nullptr, kBusOnly},
    {"Reset-GR-Trace", 61, nullptr, kBusOnly},
    {"List-GR-Trace-Values", 63, nullptr, kBusOnly},
    {"Show-Next-Symbol", 78, nullptr, kAlways},
    {"Show-Previous-Symbol", 80, nullptr, kAlways},
    {"Show-C-Line-Number", 81, nullptr, kAlways},
    {"GR-Conversion", 110, nullptr, kAlways},
    {"Set-MSC-Trace", 89, nullptr, kAlways},
    {"Reset-MSC-Trace", 90, nullptr, kAlways},
    {"List-MSC-Trace-Values", 91, nullptr, kAlways},
    {"Start-Interactive-MSC-Log", 85, nullptr, kBusOnly},
    {"Start-Batch-MSC-Log", 86, nullptr, kAlways},
    {"Stop-MSC-Log", 88, nullptr, kAlways},
    {"List-MSC-Log", 87, nullptr, kAlways},
    {"Define-MSC-Trace-Channels", 99, nullptr, kAlways},
    {"Go", 20, nullptr, kAlways},
    {"Go-Forever", 77, nullptr, kAlways},
    {"Proceed-Until", 22, nullptr, kAlways},
    {"Proceed-To-Timer", 23, nullptr, kAlways},
    {"Next-Transition", 21, nullptr, kAlways},
    {"Next-Visible-Transition", 24, nullptr, kAlways},
    {"Next-Symbol", 47, nullptr, kAlways},
    {"Next-Statement", 48, nullptr, kAlways},
    {"Step-Symbol", 64, nullptr, kAlways},
    {"Step-Statement", 49, nullptr, kAlways},
    {"Finish", 50, nullptr, kAlways},
    {"Rearrange-Ready-Queue", 56, nullptr, kAlways},
    {"Now", 2, nullptr, kAlways},
    {"Scope", 59, nullptr, kAlways},
    {"Set-Scope", 60, nullptr, kAlways},
    {"Stack", 37, nullptr, kAlways},
    {"Up", 51, nullptr, kAlways},
    {"Down", 52, nullptr, kAlways},
    {"List-Ready-Queue", 12, nullptr, kAlways},
    {"List-Timer", 15, nullptr, kAlways},
    {"List-Process", 13, nullptr, kAlways},
    {"List-Input-Port", 14, nullptr, kAlways},
    {"Examine-PId", 16, nullptr, kAlways},
    {"Examine-Variable", 19, nullptr, kAlways},
    {"Display-Array-With-Index", 113, nullptr, kAlways},
    {"Examine-Signal-Instance", 17, nullptr, kAlways},
    {"Examine-Timer-Instance", 18, nullptr, kAlways},
    {"Print-Paths", 9, nullptr, kAlways},
    {"SymbolTable", 10, nullptr, kAlways},
    {"ASN1-Value-Notation", 92, nullptr, kAlways},
    {"SDL-Value-Notation", 93, nullptr, kAlways},
    {"REF-Address-Notation", 94, nullptr, kAlways},
    {"REF-Value-Notation", 95, nullptr, kAlways},
    {"REF-Deref-Value-Notation", 109, nullptr, kAlways},
    {"Define-Integer-Output-Mode", 107, nullptr, kAlways},
    {"Detailed-Exa-Var", 117, nullptr, kAlways},
    {"Breakpoint-Transition", 34, nullptr, kAlways},
    {"Breakpoint-Output", 36, nullptr, kAlways},
    {"Breakpoint-Variable", 32, nullptr, kAlways},
    {"Breakpoint-At", 33, nullptr, kAlways},
    {"Remove-Breakpoint", 35, nullptr, kAlways},
    {"Remove-All-Breakpoints", 135, nullptr, kAlways},
    {"List-Breakpoints", 38, nullptr, kAlways},
    {"Save-Breakpoints", 138, nullptr, kAlways},
    {"Show-Breakpoint", 31, nullptr, kAlways},
    {"Remove-At", 30, nullptr, kAlways},
    {"Output-To", 26, nullptr, kAlways},
    {"Output-Via", 27, nullptr, kAlways},
    {"Output-None", 57, nullptr, kAlways},
    {"Output-From-Env", 108, nullptr, kAlways},
    {"Start-SDL-Env", 69, nullptr, kBusOnly},
    {"Stop-SDL-Env", 70, nullptr, kBusOnly},
    {"Call-SDL-Env", 71, nullptr, kBusOnly},
    {"Start-ZYT-Env", 69, nullptr, kBusOnly},
    {"Stop-ZYT-Env", 70, nullptr, kBusOnly},
    {"Call-ZYT-Env", 71, nullptr, kBusOnly},
    {"Start-QUIM-Com", 82, nullptr, kBusOnly},
    {"Stop-QUIM-Com", 118, nullptr, kBusOnly},
    {"QUIM-Channel", 111, nullptr, kBusOnly},
    {"Start-UI", 75, nullptr, kBusOnly},
    {"Signal-Log", 66, nullptr, kAlways},
    {"Close-Signal-Log", 67, nullptr, kAlways},
    {"List-Signal-Log", 68, nullptr, kAlways},
    {"Log-On", 28, nullptr, kAlways},
    {"Log-Off", 29, nullptr, kAlways},
    {"Command-Log-On", 83, nullptr, kAlways},
    {"Command-Log-Off", 84, nullptr, kAlways},
    {"Output-Internal", 25, nullptr, kAlways},
    {"Nextstate", 40, nullptr, kAlways},
    {"Create", 39, nullptr, kAlways},
    {"Stop", 41, nullptr, kAlways},
    {"Set-Timer", 43, nullptr, kAlways},
    {"Reset-Timer", 44, nullptr, kAlways},
    {"Assign-Value", 42, nullptr, kAlways},
    {"Remove-Signal-Instance", 45, nullptr, kAlways},
    {"Rearrange-Input-Port", 55, nullptr, kAlways},
    {"Start-SimUI", 7, nullptr, kBusOnly},
    {"Define-Continue-Mode", 11, nullptr, kAlways},
    {"Connect-To-Editor", 96, nullptr, kBusOnly},
    {"Disconnect-Editor", 97, nullptr, kBusOnly},
    {"Cd", 98, nullptr, kAlways},
    {"List-Delay", 101, nullptr, kAlways},
    {"Define-Delay", 102, nullptr, kAlways},
    {"Save-Delay", 103, nullptr, kAlways},
    {"Define-At-Delay", 104, nullptr, kAlways},
    {"Remove-Delay", 105, nullptr, kAlways},
    {"Performance-Simulation", 106, nullptr, kAlways},
    {"Save-State", 114, nullptr, kAlways},
    {"Restore-State", 115, nullptr, kAlways},
    {"xSet", 116, nullptr, kAlways},
};

// The command loops walk the table's child list from here and stop on a null link.
xCommandNode* FirstCommand(xSymbolNode* table) { return NodeAs<xCommandNode>(table->firstChild); }
// Follows the sibling link of the node's head, which holds the registration order.
xCommandNode* NextCommand(xCommandNode* command) { return NodeAs<xCommandNode>(command->head.nextSibling); }

// Nodes of an earlier build are released, so that building again never registers a command twice.
void ReleaseCommandNodes()
{
    // The table's first child is detached before the nodes are freed, so the table never points at
    // freed memory.
    xSymbolNode* node = CommandTable.firstChild;
    CommandTable.firstChild = nullptr;
    while (node != nullptr) {
        // The sibling link is saved first, because the node holding it is freed in this step.
        xSymbolNode* next = node->nextSibling;
        // The name was allocated by CopyName and is owned by the node; const_cast is needed only
        // because the field is declared const.
        char* name = const_cast<char*>(node->name);
        FreeAndClear(name);
        FreeAndClear(node);
        node = next;
    }
}

// Gives each node its own heap copy of the row's name. The size includes the terminator, so "Go"
// copies 3 bytes.
char* CopyName(const char* name)
{
    const std::size_t size = std::strlen(name) + 1;
    auto* copy = static_cast<char*>(AllocZeroed(size));
    std::memcpy(copy, name, size);
    return copy;
}

// Result of SearchCommands; found is set only for Found, and only Found is used by FindCommand.
enum class xCommandLookup { Found, Ambiguous, NotFound };

// A full match is taken at once; a second abbreviation makes the word ambiguous.
xCommandLookup SearchCommands(const char* text, xSymbolNode* table, xCommandNode*& found)
{
    // The search starts as NotFound with found cleared, so a text matching no command leaves found
    // null.
    xCommandLookup status = xCommandLookup::NotFound;
    found = nullptr;
    for (xCommandNode* command = FirstCommand(table); command != nullptr; command = NextCommand(command)) {
        // Only command nodes take part; other child kinds are skipped.
        if (command->head.kind != xCommandEC) continue;
        const xNameMatch match = MatchName(text, command->head.name);
        // A full match ends the search at once, even when earlier commands already matched as
        // abbreviations, or the status had become Ambiguous.
        if (match == xNameMatch::Full) {
            found = command;
            return xCommandLookup::Found;
        }
        if (match != xNameMatch::Abbreviation) continue;
        // The first abbreviation match is remembered as a candidate. Any later one turns the
        // result into Ambiguous, and found keeps pointing at the first candidate.
        if (status == xCommandLookup::NotFound) {
            found = command;
            status = xCommandLookup::Found;
        } else {
            status = xCommandLookup::Ambiguous;
        }
    }
    return status;
}

// Lists, in registration order and separated by spaces, every command that the text abbreviates. A
// full match never reaches this point, because SearchCommands returns Found for it.
void PrintAbbreviatedCommands(const char* text, xSymbolNode* table)
{
    PrintText("Command was ambiguous, it might be an abbreviation of :\n");
    for (xCommandNode* command = FirstCommand(table); command != nullptr; command = NextCommand(command))
        if (command->head.kind == xCommandEC && MatchName(text, command->head.name) == xNameMatch::Abbreviation)
            PrintFormatted("%s ", command->head.name);
    PrintText("\n");
}

}  // namespace

// Returns all kCommandCount rows, including bus-only rows that BuildCommandTable may have left
// out.
const xCommandRow* CommandRows() { return kCommandRows; }

void BuildCommandTable()
{
    // Earlier nodes are released first, so a second build gives the same list and not duplicate
    // commands.
    ReleaseCommandNodes();
    // Points the step state at this table, so other code can search the same command list.
    StepState().commandTable = &CommandTable;
    // The bus state is read once per build: a bus that connects later adds its commands only when
    // the table is built again.
    const bool busConnected = TerminalLinks.isBusConnected() != 0;
    // Nodes are added in row order, which sets the order of listings and of the ambiguity
    // messages.
    for (const xCommandRow& row : kCommandRows)
        if (!row.busOnly || busConnected) AddCommand(row.name, row.code);
}

xCommandNode* AddCommand(const char* name, std::int32_t code)
{
    // Zeroed memory leaves the child and sibling links null, so the new node ends the list.
    auto* command = static_cast<xCommandNode*>(AllocZeroed(sizeof(xCommandNode)));
    command->head.kind = xCommandEC;
    command->head.parent = &CommandTable;
    // The node owns a copy of the name, which ReleaseCommandNodes frees.
    command->head.name = CopyName(name);
    command->code = code;
    // Walks the link pointers to the last sibling and appends there, keeping registration order.
    // Each call therefore costs one step per command already in the list.
    xSymbolNode** link = &CommandTable.firstChild;
    while (*link != nullptr) link = &(*link)->nextSibling;
    *link = &command->head;
    return command;
}

// Returns the command the text names. On any null result after a name or "@" token, a message has
// already been printed.
xCommandNode* FindCommand(const char* text, xToken token, xSymbolNode* table)
{
    // Only a name or an "@" token can be a command. Any other token, or a null table, gives null
    // without a message.
    if ((token != xTokenName && token != xTokenAt) || table == nullptr) return nullptr;
    xCommandNode* found = nullptr;
    switch (SearchCommands(text, table, found)) {
    case xCommandLookup::Found:
        return found;
    case xCommandLookup::Ambiguous:
        // For an ambiguous abbreviation, the candidates are printed and no command is chosen, even
        // though SearchCommands had set one.
        PrintAbbreviatedCommands(text, table);
        return nullptr;
    case xCommandLookup::NotFound:
        break;
    }
    // Reached only for NotFound; the other cases return inside the switch.
    PrintFormatted("Command was not found: %s\n", text);
    return nullptr;
}

// Searches the rows, not the nodes, so bus-only rows are found even when they are not registered.
// The first row with the code wins. Null means either that no row has the code or that its handler
// is null, as it is for most rows.
xCommandHandler FindCommandHandler(std::int32_t code)
{
    for (const xCommandRow& row : kCommandRows)
        if (row.code == code) return row.handler;
    return nullptr;
}

// Prints every child of the command table, each followed by a space, with no closing newline.
void ListCommandNames()
{
    for (xCommandNode* command = FirstCommand(&CommandTable); command != nullptr; command = NextCommand(command))
        PrintFormatted("%s ", command->head.name);
}
