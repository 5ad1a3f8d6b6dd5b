// Tests of the command table: the rows and their codes, the registered nodes, the command lookup.
#include "monitor_fixture.h"

#include "monitor/commands/loop_commands.h"

#include <map>
#include <ostream>
#include <set>
#include <vector>

#include "support/case_name.h"
#include "support/case_print.h"

namespace {

using CommandTableTest = MonitorTest;

// Follows the table's child list in order, viewing each node as a command node.
std::vector<const xCommandNode*> RegisteredCommands()
{
    std::vector<const xCommandNode*> commands;
    for (xSymbolNode* node = CommandTable.firstChild; node != nullptr; node = node->nextSibling)
        commands.push_back(NodeAs<xCommandNode>(node));
    return commands;
}

TEST(CommandRowsTest, CodesAreThoseOfTheCommandLanguage)
{
    std::map<int, int> uses;
    int busOnly = 0;
    for (int i = 0; i < kCommandCount; ++i) {
        const xCommandRow& row = CommandRows()[i];
        EXPECT_GE(row.code, 1) << row.name;
        EXPECT_LE(row.code, 138) << row.name;
        ++uses[row.code];
        busOnly += row.busOnly;
    }
    // Exactly 18 rows are bus-only. The listed codes belong to no row, codes 69 to 71 each name
    // two rows, and every other code names one.
    EXPECT_EQ(busOnly, 18);
    for (int unused : {72, 73, 74, 100, 112, 119, 125, 134, 136, 137})
        EXPECT_EQ(uses.count(unused), 0u) << unused;
    for (const auto& [code, count] : uses)
        EXPECT_EQ(count, code >= 69 && code <= 71 ? 2 : 1) << code;
    EXPECT_STREQ(CommandRows()[0].name, "Help");
    EXPECT_STREQ(CommandRows()[kCommandCount - 1].name, "xSet");
}

// The rows that exist without the bus: every row but the bus-only ones.
std::size_t CountCommonRows()
{
    // Counts one for each row that is not bus-only.
    std::size_t common = 0;
    for (int i = 0; i < kCommandCount; ++i)
        common += CommandRows()[i].busOnly ? 0 : 1;
    return common;
}

TEST_F(CommandTableTest, StandAloneRegistersTheCommonCommandsInRowOrder)
{
    BuildCommandTable();
    const std::vector<const xCommandNode*> commands = RegisteredCommands();
    ASSERT_EQ(commands.size(), CountCommonRows());
    // next advances only over common rows, so registered commands must match those rows in the
    // same order.
    std::size_t next = 0;
    for (int i = 0; i < kCommandCount; ++i) {
        const xCommandRow& row = CommandRows()[i];
        if (row.busOnly) continue;
        ASSERT_LT(next, commands.size());
        EXPECT_STREQ(commands[next]->head.name, row.name);
        // The names are equal as text but stored at a different address, so the node owns its own
        // copy of the name.
        EXPECT_NE(commands[next]->head.name, row.name) << "a private copy of the name";
        EXPECT_EQ(commands[next]->code, row.code);
        EXPECT_EQ(commands[next]->head.kind, xCommandEC);
        EXPECT_EQ(commands[next]->head.parent, &CommandTable);
        ++next;
    }
    // The table is reachable from the step state but has no parent, so it stays outside the symbol
    // tree.
    EXPECT_EQ(StepState().commandTable, &CommandTable);
    EXPECT_EQ(CommandTable.parent, nullptr) << "not part of the symbol tree";
}

TEST_F(CommandTableTest, ConnectedToTheBusRegistersEveryRowOnceEvenWhenBuiltAgain)
{
    xHooks.IsBusConnected = [] { return true; };
    // Building twice must not register any row a second time: with the bus, each of the
    // kCommandCount rows appears exactly once.
    BuildCommandTable();
    BuildCommandTable();
    const std::vector<const xCommandNode*> commands = RegisteredCommands();
    ASSERT_EQ(commands.size(), static_cast<std::size_t>(kCommandCount));
    for (int i = 0; i < kCommandCount; ++i)
        EXPECT_STREQ(commands[i]->head.name, CommandRows()[i].name);
}

// text and token are given to FindCommand. bus connects the bus before the table is built, and
// printed is the console output expected.
struct LookupCase {
    const char* text;
    xToken token;
    bool bus;
    const char* found;  // null: nothing found
    const char* printed;
};

// Prints only the quoted text of a case, which keeps failure messages short.
void PrintTo(const LookupCase& c, std::ostream* out) { case_print::PrintQuoted(c.text, out); }

// Lookup ignores letter case, and it takes abbreviations made of a unique prefix of each
// hyphenated part ("N-T") or of the whole name ("q"). An ambiguous word lists every candidate.
// Bus-only commands are not found without the bus. A token that is neither a name nor "@" finds
// nothing and prints nothing.
const LookupCase kLookupCases[] = {
    {"go", xTokenName, false, "Go", ""},
    {"GO", xTokenName, false, "Go", ""},
    {"Go-F", xTokenName, false, "Go-Forever", ""},
    {"N-T", xTokenName, false, "Next-Transition", ""},
    {"Stop", xTokenName, false, "Stop", ""},
    {"q", xTokenName, false, "Quit", ""},
    {"exit", xTokenName, false, "Exit", ""},
    {"@", xTokenAt, false, "@", ""},
    {"Start-ZYT-Env", xTokenName, true, "Start-ZYT-Env", ""},
    {"Next", xTokenName, false, nullptr,
     "Command was ambiguous, it might be an abbreviation of :\n"
     "Next-Transition Next-Visible-Transition Next-Symbol Next-Statement Nextstate \n"},
    {"Ex", xTokenName, false, nullptr,
     "Command was ambiguous, it might be an abbreviation of :\n"
     "Exit Examine-PId Examine-Variable Examine-Signal-Instance Examine-Timer-Instance \n"},
    {"Start-UI", xTokenName, false, nullptr, "Command was not found: Start-UI\n"},
    {"Start-UI", xTokenName, true, "Start-UI", ""},
    {"Blah", xTokenName, false, nullptr, "Command was not found: Blah\n"},
    {"'Go'", xTokenCharString, false, nullptr, ""},
    {"", xTokenLeftParen, false, nullptr, ""},
    {"", xTokenType, false, nullptr, ""},
};

class FindCommandTest : public MonitorTest, public ::testing::WithParamInterface<LookupCase> {};

TEST_P(FindCommandTest, FindsTheCommandOrSaysWhyNot)
{
    const LookupCase& c = GetParam();
    if (c.bus) xHooks.IsBusConnected = [] { return true; };
    BuildCommandTable();
    const xCommandNode* command = FindCommand(c.text, c.token, &CommandTable);
    if (c.found == nullptr) {
        EXPECT_EQ(command, nullptr);
    } else {
        ASSERT_NE(command, nullptr);
        EXPECT_STREQ(command->head.name, c.found);
    }
    EXPECT_EQ(Console(), c.printed);
}

// The index makes names unique even where texts repeat or are empty.
INSTANTIATE_TEST_SUITE_P(Words, FindCommandTest, ::testing::ValuesIn(kLookupCases),
                         [](const auto& info) { return NumberedCaseName(info.index, info.param.text); });

TEST(CommandHandlerTest, CodesSelectTheirHandlers)
{
    // Two codes, 53 and 3, select the same handler.
    EXPECT_EQ(FindCommandHandler(53), &CmdExit);
    EXPECT_EQ(FindCommandHandler(3), &CmdExit);
    EXPECT_EQ(FindCommandHandler(76), &CmdToggleKeyboardPolling);
    EXPECT_EQ(FindCommandHandler(72), nullptr) << "a code of no command";
}

}  // namespace
