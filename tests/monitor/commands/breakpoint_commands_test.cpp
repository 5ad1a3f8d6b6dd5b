// Tests of the breakpoint commands: definitions, refusals, the common numbering, listings and the breakpoint file.
#include "unit_tree_fixture.h"

#include "monitor/commands/breakpoint_commands.h"
#include "monitor/control/breakpoints.h"
#include "monitor/control/symbol_hooks.h"
#include "monitor/lookup/monitor_globals.h"
#include "runtime/host/host.h"

#include <sstream>
#include <string>

#include "support/file_text.h"

namespace {

// The references are typed verbatim after the command word and come back unchanged in the
// listings, in the breakpoint file and in the text handed to ShowReference.
constexpr const char* kNextstateReference = "#ZYTREF(SDL,C:\\d\\P.spr(1),14(1,1),1,1)";     // P's symbol 6
constexpr const char* kLabelReference = "#ZYTREF(SDL,C:\\d\\P.spr(1),13(1,1),1,1)";         // P's symbol 5
constexpr const char* kProcedureReference = "#ZYTREF(SDL,C:\\d\\Proc.spr(1),12(2,2),1,1)";  // Proc's symbol 1

// The hooks set in SetUp are captureless lambdas, so they record into globals: gListsSent counts
// calls of sendBreakpointList and gShown keeps the last reference passed to ShowReference.
int gListsSent = 0;
std::string gShown;

class BreakpointCommandsTest : public UnitTreeTest {
protected:
    // The two signals are inserted because the definitions below name sigA and sigB. The counters
    // are reset on each SetUp since the globals outlive every test.
    void SetUp() override
    {
        UnitTreeTest::SetUp();
        // The inputs and outputs the definitions name.
        InsertSymbolNode(&signalA_.head);
        InsertSymbolNode(&signalB_.head);
        gListsSent = 0;
        gShown.clear();
        BreakpointLinks.sendBreakpointList = [] { ++gListsSent; };
        SymbolHookLinks.ShowReference = [](const char* reference) { gShown = reference; };
    }
    // Breakpoints are cleared and the hook links reset before the base teardown, so no later test
    // starts with leftover entries or calls into these lambdas.
    void TearDown() override
    {
        ResetBreakpoints();
        ResetBreakpointLinks();
        ResetSymbolHookLinks();
        UnitTreeTest::TearDown();
    }

    // Appends the line end of the typed arguments, so At(reference + " -") types one whole line.
    std::string At(const std::string& arguments) { return RunCommand(CmdBreakpointAt, arguments + "\n"); }
};

// Each handler is given "1" on a line. Show and remove-at count only symbol breakpoints, so they
// speak of graphical breakpoints. No refusal notifies the editor.
TEST_F(BreakpointCommandsTest, EveryCommandSaysSoWhenItsListsAreEmpty)
{
    struct xEmptyCase {
        xCommandHandler handler;
        const char* printed;
    };
    const xEmptyCase cases[] = {
        {CmdRemoveBreakpoint, "No breakpoint defined\n"},         {CmdRemoveAllBreakpoints, "No breakpoints defined\n"},
        {CmdListBreakpoints, "No breakpoints defined\n"},         {CmdSaveBreakpoints, "No breakpoints defined\n"},
        {CmdShowBreakpoint, "No graphical breakpoint defined\n"}, {CmdRemoveAt, "No graphical breakpoint defined\n"},
    };
    for (const xEmptyCase& c : cases)
        EXPECT_EQ(RunCommand(c.handler, "1\n"), c.printed);
    EXPECT_EQ(gListsSent, 0);
}

TEST_F(BreakpointCommandsTest, BreakpointAtDescribesTheSymbolAndTellsTheEditor)
{
    // The reply names the unit and symbol type of the reference, and the rest of the line after
    // the reference becomes the command.
    EXPECT_EQ(At(std::string(kNextstateReference) + " List-Ready-Queue; Go"),
              std::string("\nNew breakpoint at : ") + kNextstateReference +
                  "\nObject            : Process P\nSymbol type       : NEXTSTATE\n");
    // The entry keeps the unit node, symbol number 6 and the command text, and one definition
    // sends the list exactly once.
    ASSERT_NE(xMonitor.breakpoints.SymbolBreakpoints, nullptr);
    const xSymbolBreakpoint* entry = xMonitor.breakpoints.SymbolBreakpoints;
    EXPECT_EQ(entry->unitNode, &process_.head);
    EXPECT_EQ(entry->symbolNumber, 6);
    EXPECT_STREQ(entry->command, "List-Ready-Queue; Go");
    EXPECT_EQ(gListsSent, 1);

    // A dash means no command, so command stays null. The new entry is linked after the first one,
    // which keeps the definition order.
    At(std::string(kProcedureReference) + " -");
    ASSERT_NE(entry->next, nullptr);
    EXPECT_EQ(entry->next->unitNode, &procedure_.head);
    EXPECT_EQ(entry->next->command, nullptr);
}

TEST_F(BreakpointCommandsTest, ALabelOrAnAbandonedCommandCreatesNothing)
{
    // A label is refused with a message, while "[" abandons with no output at all; neither leaves
    // an entry or sends the list.
    EXPECT_EQ(At(std::string(kLabelReference) + " -"), "Cannot set breakpoint on a LABEL\n");
    EXPECT_EQ(At(std::string(kNextstateReference) + " ["), "");
    EXPECT_EQ(xMonitor.breakpoints.SymbolBreakpoints, nullptr);
    EXPECT_EQ(gListsSent, 0);
}

TEST_F(BreakpointCommandsTest, ReadBreakpointCommandTakesTheRestOfTheLine)
{
    struct xCommandCase {
        const char* typed;
        int result;
        const char* command;  // null: no command
    };
    // Only "[" gives 0. An empty first line asks again, so "\nNow\n" takes its command from the
    // second line, and an empty second line gives no command. Leading blanks are dropped and
    // quotes are kept.
    const xCommandCase cases[] = {
        {"-\n", 1, nullptr},
        {"[ Now\n", 0, nullptr},
        {"\n\n", 1, nullptr},
        {"\nNow\n", 1, "Now"},
        {"  Examine-Variable (P:1) x ; Go\n", 1, "Examine-Variable (P:1) x ; Go"},
        {"'quoted' text\n", 1, "'quoted' text"},
    };
    for (const xCommandCase& c : cases) {
        TypeInput(c.typed);
        char* command = nullptr;
        EXPECT_EQ(ReadBreakpointCommand(&command), c.result) << c.typed;
        if (c.command == nullptr)
            EXPECT_EQ(command, nullptr) << c.typed;
        else
            EXPECT_STREQ(command, c.command) << c.typed;
        // Each case frees its command, resets the command input and closes the stream, so the next
        // case reads only its own typed text.
        if (command != nullptr) FreeAndClear(command);
        ResetCommandInput();
        std::fclose(standardInput_);
        standardInput_ = nullptr;
    }
}

TEST_F(BreakpointCommandsTest, TransitionAndOutputFieldsTakeDashForAny)
{
    // Transition fields are process, instance, service, state, input, two sender fields, stop
    // count and command. A dash leaves a node null (any) and the stop count 0. Output fields are
    // signal, receiver, receiver instance, sender, sender instance, N and command, and remaining
    // starts equal to N, here 3.
    EXPECT_EQ(RunCommand(CmdBreakpointTransition, "P 2 - S1 sigA - - - Now\n"), "New breakpoint defined\n");
    EXPECT_EQ(RunCommand(CmdBreakpointOutput, "sigB - - P 1 3 -\n"), "New breakpoint defined\n");
    const xTransitionBreakpoint* transition = xMonitor.breakpoints.TransitionBreakpoints;
    ASSERT_NE(transition, nullptr);
    EXPECT_EQ(transition->processNode, &process_);
    EXPECT_EQ(transition->instanceNumber, 2);
    EXPECT_EQ(transition->serviceNode, nullptr);
    EXPECT_EQ(transition->stateNode, &state_);
    EXPECT_EQ(transition->inputNode, &signalA_);
    EXPECT_EQ(transition->senderNode, nullptr);
    EXPECT_EQ(transition->stopAt, 0);
    EXPECT_STREQ(transition->command, "Now");
    const xOutputBreakpoint* output = xMonitor.breakpoints.OutputBreakpoints;
    ASSERT_NE(output, nullptr);
    EXPECT_EQ(output->signalNode, &signalB_);
    EXPECT_EQ(output->receiverNode, nullptr);
    EXPECT_EQ(output->senderNode, &process_);
    EXPECT_EQ(output->senderInstance, 1);
    EXPECT_EQ(output->stopAt, 3);
    EXPECT_EQ(output->remaining, 3);
    EXPECT_EQ(output->command, nullptr);
}

TEST_F(BreakpointCommandsTest, AFailedFieldAbandonsTheDefinition)
{
    // Each line fails at a different field, and the definition is dropped whole rather than kept
    // with that field missing.
    const char* typed[] = {
        "Nobody - - - - - - - -\n",   // no such process
        "P x - - - - - - -\n",        // no instance number
        "P - - Nowhere - - - - -\n",  // no such state in P
        "P - - - sigA - - - [\n",     // the command prompt abandons
    };
    for (const char* t : typed)
        RunCommand(CmdBreakpointTransition, t);
    // N is the sixth field, and 0 is refused because a count must be at least 1.
    RunCommand(CmdBreakpointOutput, "sigA - - - - 0\n");  // N must be at least 1
    EXPECT_EQ(xMonitor.breakpoints.TransitionBreakpoints, nullptr);
    EXPECT_EQ(xMonitor.breakpoints.OutputBreakpoints, nullptr);
}

// One symbol and two output breakpoints: the numbering runs symbol first, then the outputs in order.
class BreakpointNumberingTest : public BreakpointCommandsTest {
protected:
    // The outputs are defined before the symbol breakpoint, yet the numbering puts the symbol
    // first. Resetting the counter after At lets each test count only its own notifications.
    void SetUp() override
    {
        BreakpointCommandsTest::SetUp();
        RunCommand(CmdBreakpointOutput, "sigA - - - - - -\n");
        RunCommand(CmdBreakpointOutput, "sigB - - - - 2 Now\n");
        At(std::string(kNextstateReference) + " -");
        gListsSent = 0;
    }
};

TEST_F(BreakpointNumberingTest, ListingNumbersSymbolBreakpointsFirst)
{
    // Entry 2 has a dash for N and is listed as Stop each time. Entry 3 stops after 2 with 2
    // remaining and shows its command.
    EXPECT_EQ(RunCommand(CmdListBreakpoints, "\n"),
              std::string("\n1\nZYT reference   : ") + kNextstateReference +
                  "\nObject          : Process P\nSymbol type     : NEXTSTATE\n"
                  "\n2\nSignal name       : sigA\nReceiver name     : any\nReceiver instance : any\n"
                  "Sender name       : any\nSender instance   : any\nStop each time\n"
                  "\n3\nSignal name       : sigB\nReceiver name     : any\nReceiver instance : any\n"
                  "Sender name       : any\nSender instance   : any\nStop after        : 2 (remains 2)\n"
                  "Command           : Now\n");
}

TEST_F(BreakpointNumberingTest, RemoveBreakpointTakesTheEntryOfTheCommonNumbering)
{
    // Number 3 is sigB. Removing an output breakpoint sends no list, and only the symbol removal
    // at number 1 does. With two entries left, 3 is too large.
    EXPECT_EQ(RunCommand(CmdRemoveBreakpoint, "3\n"), "Breakpoint was removed\n");
    ASSERT_NE(xMonitor.breakpoints.OutputBreakpoints, nullptr);
    EXPECT_EQ(xMonitor.breakpoints.OutputBreakpoints->signalNode, &signalA_);
    EXPECT_EQ(xMonitor.breakpoints.OutputBreakpoints->next, nullptr);
    EXPECT_EQ(gListsSent, 0);

    EXPECT_EQ(RunCommand(CmdRemoveBreakpoint, "3\n"), "Entry number too large\n");
    EXPECT_EQ(CountBreakpoints(), 2);

    EXPECT_EQ(RunCommand(CmdRemoveBreakpoint, "1\n"), "Breakpoint was removed\n");
    EXPECT_EQ(xMonitor.breakpoints.SymbolBreakpoints, nullptr);
    EXPECT_EQ(gListsSent, 1);
}

TEST_F(BreakpointNumberingTest, ShowBreakpointCountsOnlySymbolBreakpointsAndShowsTheSymbol)
{
    // The number counts symbol breakpoints only, so 1 is the NEXTSTATE breakpoint, and its
    // reference is handed to ShowReference.
    EXPECT_EQ(RunCommand(CmdShowBreakpoint, "\n"), std::string("\n1\nZYT reference   : ") + kNextstateReference +
                                                       "\nObject          : Process P\nSymbol type     : NEXTSTATE\n");
    EXPECT_EQ(gShown, kNextstateReference);
}

TEST_F(BreakpointNumberingTest, RemoveAtRemovesEverySymbolBreakpointOfTheSymbol)
{
    // This adds a second breakpoint on the same symbol. The procedure reference matches neither,
    // removes 0 and sends nothing. The nextstate reference removes both and sends once, and the
    // two output breakpoints remain.
    At(std::string(kNextstateReference) + " Now");
    gListsSent = 0;
    EXPECT_EQ(RunCommand(CmdRemoveAt, std::string(kProcedureReference) + "\n"), "\n0 breakpoints removed\n");
    EXPECT_EQ(gListsSent, 0);
    EXPECT_EQ(RunCommand(CmdRemoveAt, std::string(kNextstateReference) + "\n"), "\n2 breakpoints removed\n");
    EXPECT_EQ(gListsSent, 1);
    EXPECT_EQ(CountBreakpoints(), 2);
}

TEST_F(BreakpointNumberingTest, RemoveAllEmptiesEveryListAndTellsTheEditor)
{
    // One list is sent for the whole removal, not one per entry.
    EXPECT_EQ(RunCommand(CmdRemoveAllBreakpoints, "\n"), "All breakpoints removed\n");
    EXPECT_EQ(CountBreakpoints(), 0);
    EXPECT_EQ(gListsSent, 1);
}

TEST_F(BreakpointNumberingTest, TheBreakpointFileDefinesTheSameBreakpointsAgain)
{
    // The file holds symbol, then transition, then output breakpoints, each written as the command
    // line that defines it.
    RunCommand(CmdBreakpointTransition, "P 2 - S1 sigA - - 4 Examine-Variable x\n");
    EXPECT_EQ(RunCommand(CmdSaveBreakpoints, "bp.com\n"), "Breakpoints saved on file bp.com\n");
    const std::string saved = FileText("bp.com");
    EXPECT_EQ(saved, std::string("Breakpoint-At ") + kNextstateReference +
                         " -\n"
                         "Breakpoint-Transition P 2 - S1 sigA - - 4 Examine-Variable x\n"
                         "Breakpoint-Output sigA - - - - - -\n"
                         "Breakpoint-Output sigB - - - - 2 Now\n");
    const std::string listing = RunCommand(CmdListBreakpoints, "\n");
    RunCommand(CmdRemoveAllBreakpoints, "\n");

    // Each line is a command word and its arguments; the handlers read the arguments.
    std::istringstream lines(saved);
    // Each line is split at its first blank, and any other word maps to the output handler; every
    // saved line holds a blank. Equal listings show that the replay rebuilds the same breakpoints
    // under the same numbers.
    for (std::string line; std::getline(lines, line);) {
        const std::size_t blank = line.find(' ');
        const std::string word = line.substr(0, blank);
        const xCommandHandler handler = word == "Breakpoint-At"           ? CmdBreakpointAt
                                        : word == "Breakpoint-Transition" ? CmdBreakpointTransition
                                                                          : CmdBreakpointOutput;
        RunCommand(handler, line.substr(blank + 1) + "\n");
    }
    EXPECT_EQ(RunCommand(CmdListBreakpoints, "\n"), listing);
}

}  // namespace
