// The command nodes under CommandTable: their registration, release and lookup by a typed word.
#include "monitor/loop/command_nodes.h"

#include "runtime/host/host.h"
#include "runtime/host/output_sink.h"
#include "runtime/notation/name_match.h"

#include <cstring>

// Heads the command list as a symbol node of kind xCommandEC: each registered command hangs below
// it through firstChild and then nextSibling, in the order AddCommand appended them.
xSymbolNode CommandTable = {xCommandEC, nullptr, nullptr, nullptr, "CommandTable"};

namespace {

// AddCommand links each command by its head, so stepping through the children and viewing each
// through NodeAs steps through the commands in registration order; a null child ends the walk.
xCommandNode* FirstCommand(xSymbolNode* table) { return NodeAs<xCommandNode>(table->firstChild); }
xCommandNode* NextCommand(xCommandNode* command) { return NodeAs<xCommandNode>(command->head.nextSibling); }

// The size counts the terminating zero, so an empty name still gets a one-byte copy;
// ReleaseCommandNodes frees these copies.
char* CopyName(const char* name)
{
    const std::size_t size = std::strlen(name) + 1;
    auto* copy = static_cast<char*>(AllocZeroed(size));
    std::memcpy(copy, name, size);
    return copy;
}

enum class xCommandLookup { Found, Ambiguous, NotFound };

// A full match is taken at once; a second abbreviation makes the word ambiguous.
xCommandLookup SearchCommands(const char* text, xSymbolNode* table, xCommandNode*& found)
{
    xCommandLookup status = xCommandLookup::NotFound;
    found = nullptr;
    for (xCommandNode* command = FirstCommand(table); command != nullptr; command = NextCommand(command)) {
        if (command->head.kind != xCommandEC) continue;
        const xNameMatch match = MatchName(text, command->head.name);
        if (match == xNameMatch::Full) {
            found = command;
            return xCommandLookup::Found;
        }
        if (match != xNameMatch::Abbreviation) continue;
        if (status == xCommandLookup::NotFound) {
            found = command;
            status = xCommandLookup::Found;
        } else {
            status = xCommandLookup::Ambiguous;
        }
    }
    return status;
}

// Uses the same Abbreviation test as SearchCommands, so exactly the names that made the word
// ambiguous are printed, in table order, each followed by a space.
void PrintAbbreviatedCommands(const char* text, xSymbolNode* table)
{
    PrintText("Command was ambiguous, it might be an abbreviation of :\n");
    for (xCommandNode* command = FirstCommand(table); command != nullptr; command = NextCommand(command))
        if (command->head.kind == xCommandEC && MatchName(text, command->head.name) == xNameMatch::Abbreviation)
            PrintFormatted("%s ", command->head.name);
    PrintText("\n");
}

}  // namespace

void ReleaseCommandNodes()
{
    // The table is emptied before the nodes are freed, and next is read before its node goes, so
    // the walk never touches freed memory.
    xSymbolNode* node = CommandTable.firstChild;
    CommandTable.firstChild = nullptr;
    while (node != nullptr) {
        xSymbolNode* next = node->nextSibling;
        // The name was allocated by CopyName, so its const is dropped only to free it.
        char* name = const_cast<char*>(node->name);
        FreeAndClear(name);
        FreeAndClear(node);
        node = next;
    }
}

xCommandNode* AddCommand(const char* name, std::int32_t code)
{
    // Zeroed memory leaves nextSibling null, which makes the new node the last one once it is
    // linked.
    auto* command = static_cast<xCommandNode*>(AllocZeroed(sizeof(xCommandNode)));
    command->head.kind = xCommandEC;
    command->head.parent = &CommandTable;
    command->head.name = CopyName(name);
    command->code = code;
    // Walks to the end of the sibling chain so that the table keeps the order of the rows; each
    // add costs a walk over the commands already added.
    xSymbolNode** link = &CommandTable.firstChild;
    while (*link != nullptr)
        link = &(*link)->nextSibling;
    *link = &command->head;
    return command;
}

xCommandNode* FindCommand(const char* text, xToken token, xSymbolNode* table)
{
    // "@" is a registered command name, so its token is looked up like a name; any other token, or
    // a null table, answers null with nothing printed.
    if ((token != xTokenName && token != xTokenAt) || table == nullptr) return nullptr;
    xCommandNode* found = nullptr;
    switch (SearchCommands(text, table, found)) {
    case xCommandLookup::Found:
        return found;
    case xCommandLookup::Ambiguous:
        PrintAbbreviatedCommands(text, table);
        return nullptr;
    case xCommandLookup::NotFound:
        break;
    }
    PrintFormatted("Command was not found: %s\n", text);
    return nullptr;
}

void ListCommandNames()
{
    // Walks CommandTable itself, so only commands registered at the last build are listed:
    // bus-only rows are missing when the bus was not connected then.
    for (xCommandNode* command = FirstCommand(&CommandTable); command != nullptr; command = NextCommand(command))
        PrintFormatted("%s ", command->head.name);
}
