// "Show-Next-Symbol" and "Show-Previous-Symbol": the reference printed stand-alone, shown in the editor on the bus.
#include "monitor/commands/symbol_reference_commands.h"

#include "monitor/control/symbol_hooks.h"
#include "runtime/terminal_fixture.h"

#include <string>

#include "support/case_name.h"
#include "support/case_print.h"

namespace {

using case_print::PrintTo;

// Holds what the ShowReference hook received; each case clears it first.
std::string gShown;

struct ReferenceCase {
    const char* title;
    xCommandHandler handler;
    const char* current;
    const char* previous;
    int connected;
    const char* output;
    const char* shown;
};

constexpr const char* kRef = "#ZYTREF(SDL,p.spr(1),12(1,1),1,1)";

// A single space is the mark for no reference. With the bus connected, the reference goes to the
// editor and nothing is printed. The previous command with a one-character previous reference, or
// an empty one at start-up, reports none.
const ReferenceCase kCases[] = {
    {"stand-alone prints it", CmdShowNextSymbol, kRef, "", 0, "#ZYTREF(SDL,p.spr(1),12(1,1),1,1)\n", ""},
    {"an empty reference", CmdShowNextSymbol, "", kRef, 0, "No symbol reference\n", ""},
    {"stand-alone, the mark for none", CmdShowNextSymbol, " ", kRef, 0, "No symbol reference\n", ""},
    {"previous, one character stand-alone", CmdShowPreviousSymbol, kRef, "x", 0, "No symbol reference\n", ""},
    {"on the bus it goes to the editor", CmdShowNextSymbol, kRef, "", 1, "", kRef},
    {"on the bus, the mark for none", CmdShowNextSymbol, " ", "", 1, "No symbol reference\n", ""},
    {"previous, stand-alone", CmdShowPreviousSymbol, " ", kRef, 0, "#ZYTREF(SDL,p.spr(1),12(1,1),1,1)\n", ""},
    {"previous, at start-up", CmdShowPreviousSymbol, kRef, "", 1, "No symbol reference\n", ""},
    {"previous, on the bus", CmdShowPreviousSymbol, " ", kRef, 1, "", kRef},
    {"previous, one character on the bus", CmdShowPreviousSymbol, kRef, "x", 1, "No symbol reference\n", ""},
};

class SymbolReferenceTest : public TerminalTest, public ::testing::WithParamInterface<ReferenceCase> {
protected:
    void TearDown() override
    {
        // Both the hook links and the run position are global, so they are reset to keep one
        // case's references and lambdas out of the next.
        ResetSymbolHookLinks();
        ResetRunPosition();
        TerminalTest::TearDown();
    }
};

TEST_P(SymbolReferenceTest, ShowsTheReferenceWhereTheUserLooks)
{
    const ReferenceCase& c = GetParam();
    gShown.clear();
    RunPosition.CurrentSymbolRef = FixedSymbolReference(c.current);
    RunPosition.PreviousSymbolRef = FixedSymbolReference(c.previous);
    SymbolHookLinks.ShowReference = [](const char* reference) { gShown = reference; };
    // The unary plus turns each captureless lambda into a function pointer, so both branches of
    // the conditional have one type.
    xHooks.IsBusConnected = c.connected ? +[] { return true; } : +[] { return false; };
    EXPECT_EQ(c.handler(nullptr, ""), xCommandOutcome::Stay);
    EXPECT_EQ(Console(), c.output) << c.title;
    EXPECT_EQ(gShown, c.shown) << c.title;
}

// Each case's title names its test.
INSTANTIATE_TEST_SUITE_P(Cases, SymbolReferenceTest, ::testing::ValuesIn(kCases), ByTitle());

}  // namespace
