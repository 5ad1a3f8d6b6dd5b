// Tests of performance-simulation delays: the tables, the delay commands, the delay file and the per-symbol hook's use.
#include "unit_tree_fixture.h"

#include "monitor/commands/delay_commands.h"
#include "monitor/control/delays.h"
#include "monitor/control/symbol_hooks.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/trace/trace_settings.h"

#include <sstream>
#include <string>
#include <vector>

#include "support/file_text.h"

namespace {

// Every test starts and ends with the default kind table and an empty at-delay list. Tables and
// hook links left set would otherwise carry over into the next test.
class DelaysTest : public UnitTreeTest {
protected:
    void SetUp() override
    {
        UnitTreeTest::SetUp();
        ResetDelays();
    }
    void TearDown() override
    {
        ResetDelays();
        ResetSymbolHookLinks();
        UnitTreeTest::TearDown();
    }

    // The at-delays as "owner:symbol:delay" in list order.
    static std::vector<std::string> AtDelays()
    {
        std::vector<std::string> entries;
        // Walks the singly linked at-delay list from its head. Entries print in the order the list
        // keeps them, which the tests below show is the order they were defined.
        for (const xAtDelay* entry = xMonitor.delays.atDelays; entry != nullptr; entry = entry->next)
            entries.push_back(std::string(entry->owner->name) + ":" + std::to_string(entry->symbol) + ":" +
                              std::to_string(entry->delay));
        return entries;
    }
};

// The bare number 14 names the same symbol in the tests below. The "New delay at" echo repeats
// whichever form was typed.
constexpr const char* kEndReference = "#ZYTREF(SDL,C:\\d\\P.spr(1),14(1,1),1,1)";  // P's symbol 6, a NEXTSTATE

TEST_F(DelaysTest, ListRightAfterStartUpShowsTheDefaultOfEveryKindAndNoAtDelays)
{
    // One line per symbol kind, 36 in all, in the same order that Define-Delay reads its values
    // and Save-Delay writes them.
    EXPECT_EQ(RunCommand(CmdListDelay, ""),
              "START : 0\nINPUT : 0\nPRIORITYINPUT : 0\nCONTINUOUSSIGNAL : 0\nTASK : 10\n"
              "AssignmentStatement : 10\nAssignment2Statement : 10\nOUTPUT : 10\nCREATE : 20\nDECISION : 10\n"
              "DecisionAny : 10\nDecisionInformal : 10\nTRANSITIONOPTION : 0\nSET : 10\nRESET : 10\nEXPORT : 10\n"
              "PROCEDURECALL : 10\nValueReturningProcedureCall : 10\nRPC : 10\nValueReturningRPC : 10\nIF : 10\n"
              "LOOP : 10\nLOOPTEST : 10\nLOOPUPDATE : 10\nBREAK : 10\nCONTINUE : 10\nNEXTSTATE : 0\nJOIN : 0\n"
              "STOP : 10\nRETURN : 10\npCALL INPUT : 0\npCALL CALL : 10\npREPLY OUTPUT : 10\n"
              "pCALL NEXTSTATE : 0\npREPLY INPUT : 0\nLABEL : 0\n");
}

// Puts a blank before each value, so Values(1, 3) gives " 1 2 3" and "Define-Delay" + Values(1,
// 36) matches the saved line exactly.
std::string Values(int first, int last)
{
    std::string text;
    for (int v = first; v <= last; ++v)
        text += " " + std::to_string(v);
    return text;
}

struct DefineCase {
    std::string input;
    std::string output;
    // Table entries 0 to 2.
    std::vector<int> firstDelays;  // START, INPUT, PRIORITYINPUT
    // The entry at xLabelSymbol, the 36th value.
    int lastDelay;                 // LABEL
};

TEST_F(DelaysTest, DefineDelayAsksForMissingValuesAndKeepsThoseBeforeABadOne)
{
    // A full line needs no prompt. A line that stops after three values prompts for the fourth
    // kind and reads on from the next line. An empty line prompts for all values. After "?", the
    // rest of that line is dropped and the next value is asked for. A bad token ends the command:
    // the values read before it stay, and the later entries keep their defaults, which are 0 for
    // these kinds. "[" ends it silently.
    const DefineCase cases[] = {
        {Values(1, 36) + "\n", "", {1, 2, 3}, 36},
        {Values(1, 3) + "\n" + Values(4, 36) + "\n", "Delay value for CONTINUOUSSIGNAL : ", {1, 2, 3}, 36},
        {"\n" + Values(1, 36) + "\n", "Delay values : ", {1, 2, 3}, 36},
        {"7 ? ignored\n" + Values(2, 36) + "\n", "Delay value for INPUT : ", {7, 2, 3}, 36},
        {"5 6 x\n", "Illegal value\n", {5, 6, 0}, 0},
        {"5 -3\n", "Illegal value\n", {5, 0, 0}, 0},  // a minus sign is a token of its own
        {"5 99999999999\n", "Illegal value\n", {5, 0, 0}, 0},
        {"5 [\n", "", {5, 0, 0}, 0},
    };
    for (const DefineCase& c : cases) {
        SCOPED_TRACE(c.input);
        // The table outlives a command, so each case starts from the defaults.
        ResetDelays();
        EXPECT_EQ(RunCommand(CmdDefineDelay, c.input), c.output);
        EXPECT_EQ(std::vector<int>(xMonitor.delays.symbolDelays, xMonitor.delays.symbolDelays + 3), c.firstDelays);
        EXPECT_EQ(xMonitor.delays.symbolDelays[xLabelSymbol], c.lastDelay);
    }
}

TEST_F(DelaysTest, DefineDelayLeavesWhatFollowsTheLastValue)
{
    TypeInput(Values(1, 36) + " ; next\n");
    // Called directly with no text so that the values come from the typed input. Only 36 values
    // are consumed, and the ";" after them is left for the next read.
    CmdDefineDelay(nullptr, "");
    char next[kTokenTextSize];
    EXPECT_EQ(ReadToken(next), xTokenSemicolon);
    EXPECT_EQ(xMonitor.delays.symbolDelays[xLabelSymbol], 36);
}

struct AtDelayCase {
    std::string input;
    std::string output;
    int entries;
};

TEST_F(DelaysTest, DefineAtDelayAddsAnEntryOnlyForAValidValue)
{
    // The echo names the owner and the symbol's kind. Its first line repeats the reference as it
    // was typed.
    const std::string added = std::string("\nNew delay at : ") + kEndReference +
                              "\nObject       : Process P\nSymbol type  : NEXTSTATE\nDelay value  : 5\n";
    const std::string addedBare =
        "\nNew delay at : 14\nObject       : Process P\nSymbol type  : NEXTSTATE\nDelay value  : 5\n";
    // A value missing from the line is asked for with "Delay value : ", and "?" asks with "integer
    // >= 0 : ". A negative or non-numeric value, an unknown reference or "[" adds nothing.
    const AtDelayCase cases[] = {
        {std::string(kEndReference) + " 5\n", added, 1},
        {"14\n5\n", "Delay value : " + addedBare, 1},
        {"14 ?\n5\n", "integer >= 0 : " + addedBare, 1},
        {"14 -99\n", "Illegal input\n", 0},
        {"14 x\n", "Illegal input\n", 0},
        {"14 [\n", "", 0},
        {"99 5\n", "No symbol with given ZYT reference was found\n", 0},
        {"[\n", "", 0},
    };
    for (const AtDelayCase& c : cases) {
        SCOPED_TRACE(c.input);
        ResetDelays();
        EXPECT_EQ(RunCommand(CmdDefineAtDelay, c.input), c.output);
        EXPECT_EQ(CountAtDelays(), c.entries);
    }
}

TEST_F(DelaysTest, AtDelaysOfOneSymbolAreListedInOrderAndRemovedTogether)
{
    // An empty list is reported before any reference is looked up.
    EXPECT_EQ(RunCommand(CmdRemoveDelay, "14\n"), "No graphical delays defined\n");
    RunCommand(CmdDefineAtDelay, std::string(kEndReference) + " 5\n");
    RunCommand(CmdDefineAtDelay, "12 3\n");  // P's symbol 2, a task line
    RunCommand(CmdDefineAtDelay, "14 7\n");
    // Two entries for symbol 6 are kept apart rather than merged.
    EXPECT_EQ(AtDelays(), (std::vector<std::string>{"P:6:5", "P:2:3", "P:6:7"}));

    const std::string listing = RunCommand(CmdListDelay, "");
    // Entries are numbered from 1. This finds entry 2 in full, followed by the heading of entry 3.
    EXPECT_NE(listing.find("\n2\nZYT reference : 12\nObject        : Process P\nSymbol type   : TASK\n"
                           "Delay value   : 3\n\n3\n"),
              std::string::npos);

    // Symbol 31 exists but has no entry here, and the count still reads in the plural.
    EXPECT_EQ(RunCommand(CmdRemoveDelay, "31\n"), "\n0 delays removed\n");
    // Both entries for symbol 14 go, and the remaining entry keeps its place.
    EXPECT_EQ(RunCommand(CmdRemoveDelay, "14\n"), "\n2 delays removed\n");
    EXPECT_EQ(AtDelays(), (std::vector<std::string>{"P:2:3"}));
}

TEST_F(DelaysTest, RemovingTheOnlyEntryOfASymbolSaysOneDelay)
{
    RunCommand(CmdDefineAtDelay, "14 7\n");
    // One removed entry gives the singular wording, and the list head returns to null.
    EXPECT_EQ(RunCommand(CmdRemoveDelay, "14\n"), "\n1 delay removed\n");
    EXPECT_EQ(xMonitor.delays.atDelays, nullptr);
}

TEST_F(DelaysTest, SavedDelayFileRestoresTheTableAndAddsItsAtDelaysAfterTheExistingOnes)
{
    RunCommand(CmdDefineDelay, Values(1, 36) + "\n");
    RunCommand(CmdDefineAtDelay, std::string(kEndReference) + " 5\n");
    RunCommand(CmdDefineAtDelay, "12 3\n");
    EXPECT_EQ(RunCommand(CmdSaveDelay, "delays.com\n"), "Delays saved on file delays.com\n");
    const std::string file = FileText("delays.com");
    // One Define-Delay line holds the whole table, then one Define-At-Delay line follows per entry
    // in list order, each with its reference as typed.
    EXPECT_EQ(file,
              "Define-Delay" + Values(1, 36) + "\nDefine-At-Delay " + kEndReference + " 5\nDefine-At-Delay 12 3\n");

    ResetDelays();
    // Defined before the replay, to show that loading the file appends rather than replaces.
    RunCommand(CmdDefineAtDelay, "31 9\n");
    // Each line of the file is a command with its arguments, as "Include-File" runs it.
    std::istringstream lines(file);
    for (std::string line; std::getline(lines, line);) {
        // Everything after the first blank is the command's input. For the first line that is "1 2
        // … 36".
        const std::size_t blank = line.find(' ');
        const std::string word = line.substr(0, blank);
        RunCommand(word == "Define-Delay" ? CmdDefineDelay : CmdDefineAtDelay, line.substr(blank + 1) + "\n");
    }
    EXPECT_EQ(std::vector<int>(xMonitor.delays.symbolDelays, xMonitor.delays.symbolDelays + xSymbolTypeCount), [] {
        std::vector<int> v;
        for (int i = 1; i <= 36; ++i)
            v.push_back(i);
        return v;
    }());
    // The entry made before the replay stays first.
    EXPECT_EQ(AtDelays(), (std::vector<std::string>{"PT:1:9", "P:6:5", "P:2:3"}));
}

TEST_F(DelaysTest, SaveDelayWritesToTheConsoleOrReportsAFileThatFailed)
{
    RunCommand(CmdDefineAtDelay, "14 7\n");
    // "stdout" sends the same text as a file to the console, with the default table in kind order.
    EXPECT_EQ(RunCommand(CmdSaveDelay, "stdout\n"),
              "Define-Delay 0 0 0 0 10 10 10 10 20 10 10 10 0 10 10 10 10 10 10 "
              "10 10 10 10 10 10 10 0 0 10 10 0 10 10 0 0 0\n"
              "Define-At-Delay 14 7\nDelays saved on file stdout\n");
    // A path whose directory does not exist cannot be opened, and nothing is reported as saved.
    EXPECT_EQ(RunCommand(CmdSaveDelay, "no-such-directory/d.com\n"),
              "File no-such-directory/d.com could not be created\n");
    // A file whose writes fail is not reported as saved.
    EXPECT_EQ(RunCommand(CmdSaveDelay, "/dev/full\n"), "Error saving delays\n");
}

// ---- the per-symbol hook's use of the tables ----

class DelayHookTest : public DelaysTest {
protected:
    void SetUp() override
    {
        DelaysTest::SetUp();
        // The hook reads the tables only once InstallDelays has run. The instance belongs to
        // process P, so symbol numbers are P's.
        InstallDelays();
        instance_.processNode = &process_;
        instance_.traceLevel = 0;
        MakeInstanceReady();
    }
    void TearDown() override
    {
        // Kernel globals such as Now are reset first, because the hook's delays advance them.
        ResetKernelGlobals();
        DelaysTest::TearDown();
    }
};

TEST_F(DelayHookTest, AtDelaysAddToTheKindsDelayInListOrder)
{
    RunCommand(CmdDefineAtDelay, "12 5\n");
    RunCommand(CmdDefineAtDelay, "31 100\n");  // another unit's symbol
    RunCommand(CmdDefineAtDelay, "12 7\n");
    // Without this switch the hook adds nothing (see the next test).
    xMonitor.delays.performanceSimulationOn = 1;
    instance_.traceLevel = 10;
    const std::size_t before = Console().size();
    // Symbol 2 of P has at-delays 5 and 7 in list order, while the entry for 31 belongs to another
    // unit. The kind's default of 10 is added last: 5 + 7 + 10 = 22. Trace level 10 prints one
    // line per addition.
    AddSymbolDelay(2, 1);
    EXPECT_EQ(GetNow().seconds, 22);
    EXPECT_EQ(Console().substr(before),
              "Executing at 12. Adding 5\nExecuting at 12. Adding 7\n"
              "Executing a AssignmentStatement symbol. Adding 10\n");
}

TEST_F(DelayHookTest, NothingIsAddedWhileOffOrForANumberWithoutASymbol)
{
    RunCommand(CmdDefineAtDelay, "12 5\n");
    AddSymbolDelay(2, 1);
    EXPECT_EQ(GetNow().seconds, 0);
    xMonitor.delays.performanceSimulationOn = 1;
    // Number 40 names no symbol of P, so no time is added.
    AddSymbolDelay(40, 1);
    EXPECT_EQ(GetNow().seconds, 0);
    AddSymbolDelay(6, 1);  // NEXTSTATE takes no time by default
    EXPECT_EQ(GetNow().seconds, 0);
    RunCommand(CmdDefineDelay, Values(1, 36) + "\n");
    // NEXTSTATE is the 27th kind, so after Define-Delay 1…36 its delay is 27, and symbol 6 has no
    // at-delay here.
    AddSymbolDelay(6, 1);
    EXPECT_EQ(GetNow().seconds, 27);
    // At trace level 0 additions are not printed.
    EXPECT_EQ(Console().find("Executing"), std::string::npos);
}

}  // namespace
