// Run-time error reports of Quorvex's transitions: the report texts, the TRANSITION / TRACE BACK block, the
// suppression of follow-up reports and the instance a report names.
#include <gtest/gtest.h>

#include <string>

#include "quorvex_fixture.h"
#include "runtime/kernel/error_reports.h"
#include "runtime/kernel/running_unit.h"
#include "runtime/kernel/symbol_position.h"
#include "runtime/values/predefined_sorts.h"

namespace quorvex_test {
namespace {

// Every report opens with this banner, line end first: the decision error test expects its report
// at offset 0 of the console, starting with it.
const std::string kBanner = "\n*************************** ERROR **************************";
// Closing line of a full report. In the expected text it follows straight after the TRACE BACK
// block's System line.
const std::string kStars = "************************************************************\n";

// Producer:1's start transition raises an operator error twice at its symbol 4, as an operator would.
int OperatorErrorsAtSymbol4(xProcessInstance* instance, const char*, int, int n, int)
{
    // Only symbol 4 of the process named exactly "Producer" reports, so the members Producer2 and
    // onward never do. The two identical calls in one step let the test show that the second one
    // prints nothing.
    if (n == 4 && ProcessName(instance) == "Producer") {
        ReportOperatorError("Fix(Real)", "Real value out of Integer range");
        ReportOperatorError("Fix(Real)", "Real value out of Integer range");
    }
    // Returning 0 lets the transition go on. FakeEnterSymbol returns 1 only to stop it.
    return 0;
}

class ErrorReportTest : public QuorvexTest {
protected:
    void SetUp() override
    {
        QuorvexTest::SetUp();
        // Reset after the base SetUp has started the system, and again below before the base
        // TearDown. This way each test starts from the reset report state.
        ResetReportState();
    }
    void TearDown() override
    {
        ResetReportState();
        QuorvexTest::TearDown();
    }
    // k counts from 1. Producer(1) appears in reports as Producer:1 and Producer(2) as
    // Producer2:1.
    static xProcessInstance* Producer(int k) { return xQuorvex.producer[k - 1].group.activeInstances; }
};

TEST_F(ErrorReportTest, OperatorErrorInTheStartTransitionIsReportedOncePerStep)
{
    // This replaces FakeEnterSymbol, so no symbol is recorded and no stop is asked for in this
    // test.
    xHooks.EnterSymbol = OperatorErrorsAtSymbol4;
    // As the monitor has it: the symbol running is named.
    xReports.namesSymbol = 1;
    // The first pass runs Producer:1's start transition, and its symbol 4 raises both errors.
    ASSERT_EQ(RunMainLoopPass(), xPassResult::TransitionRun);
    const std::string symbol4 = UnitReference(PlainProcessUnit(Producer(1)), 4);
    // Guards the comparison below against a reference that is nearly empty.
    ASSERT_GT(symbol4.size(), 2u);
    // Exactly one report. The second error in the same step is suppressed while the flag is up.
    // Input names the start-up signal because this is the start transition, and Block is the
    // parent node of the process node.
    EXPECT_EQ(Console(), kBanner +
                             "\nError in SDL Operator:\n"
                             "  Fix(Real)\n"
                             "  Real value out of Integer range\n"
                             "TRANSITION\n"
                             "  Process        : Producer:1\n"
                             "  State          : start state\n"
                             "  Input          : " +
                             xStartupSignalNode.head.name +
                             "\n"
                             "  Symbol         : " +
                             symbol4 +
                             "\n"
                             "TRACE BACK\n"
                             "  Process        : Producer\n"
                             "  Block          : " +
                             Producer(1)->processNode->head.parent->name +
                             "\n"
                             "  System         : Quorvex\n" +
                             kStars);
    EXPECT_EQ(xKernel.xErrorFlag, 1);

    // Once the monitor has taken the flag, the next error is reported again.
    ClearErrorFlag();
    ReportOperatorError("a", "b");
    // rfind looks only at the newest report.
    EXPECT_NE(Console().rfind("\n  a\n  b\n"), std::string::npos);
}

TEST_F(ErrorReportTest, ABareRunTimeNamesNoSymbol)
{
    xHooks.EnterSymbol = OperatorErrorsAtSymbol4;
    ASSERT_EQ(RunMainLoopPass(), xPassResult::TransitionRun);
    const std::string text = Console();
    EXPECT_NE(text.find("  Input          : "), std::string::npos) << text;
    // Without namesSymbol the TRANSITION block still has its Input line, but no Symbol line.
    EXPECT_EQ(text.find("  Symbol"), std::string::npos) << text;
}

TEST_F(ErrorReportTest, ReportOutsideAnyTransitionNamesNoInstance)
{
    // Producer:1 heads the ready queue, but no transition runs: a monitor command's report is nobody's.
    ASSERT_EQ(FirstReadyInstance(), Producer(1));
    ReportOperatorError("x", "y");
    const std::string text = Console();
    // With no current instance the whole rest of the output is this one line. There is no State,
    // no TRACE BACK and no closing stars.
    EXPECT_EQ(text.substr(text.find("TRANSITION")), "TRANSITION\n  Process        : null\n");
}

TEST_F(ErrorReportTest, ReportNamesTheCurrentInstanceNotTheHeadOfTheReadyQueue)
{
    {
        // Producer:1 heads the ready queue while Producer2 is evaluated.
        xCurrentInstanceScope evaluating(Producer(2));
        ReportOperatorError("x", "y");
    }
    // Leaving the scope restores the empty current instance.
    EXPECT_EQ(CurrentInstance(), nullptr);
    EXPECT_NE(Console().find("TRANSITION\n  Process        : Producer2:1\n"), std::string::npos);
}

TEST_F(ErrorReportTest, DecisionErrorParksTheInstanceAndLaterReportsShowIt)
{
    xProcessInstance* producer = Producer(1);
    std::int32_t value = 7;
    {
        xCurrentInstanceScope running(producer);
        // The value is printed through its descriptor, so 7 appears as "Value is 7".
        ReportDecisionError(&xIntegerDescriptor, &value);
        // The instance is parked in the decision error state and taken off the ready queue.
        EXPECT_EQ(producer->state, xDecisionErrorStateNumber);
        EXPECT_NE(FirstReadyInstance(), producer) << "it has left the ready queue";
        // Without this the next operator error would be suppressed, as the second one at symbol 4
        // is.
        ClearErrorFlag();
        ReportOperatorError("x", "y");
    }
    const std::string text = Console();
    // The decision report comes first on the console.
    EXPECT_EQ(text.find(kBanner + "\nError in SDL Decision: Value is 7:\n\nEntering decision error state\n"), 0u);
    // The later report shows the parked state.
    EXPECT_NE(text.find("  State          : decision error state\n"), std::string::npos);
    // The flag is up again from the second report.
    EXPECT_EQ(xKernel.xErrorFlag, 1);
}

TEST_F(ErrorReportTest, DecisionErrorWithNoCurrentInstanceTouchesNoQueue)
{
    std::int32_t value = 3;
    const xProcessInstance* head = FirstReadyInstance();
    ReportDecisionError(&xIntegerDescriptor, &value);
    // With no current instance, no instance is parked and the ready queue keeps its head.
    EXPECT_EQ(FirstReadyInstance(), head);
    const std::string text = Console();
    EXPECT_EQ(text.substr(text.find("TRANSITION")), "TRANSITION\n  Process        : null\n");
    EXPECT_EQ(xKernel.xErrorFlag, 1);
}

TEST_F(ErrorReportTest, ErrorExpressionAnswersTheSharedZeroArea)
{
    auto* small = static_cast<unsigned char*>(ReportErrorExpression(4));
    small[0] = 9;
    // Requests of 4 and 8 bytes get the same area back. The second call zeroes it again, so the 9
    // written is gone.
    EXPECT_EQ(ReportErrorExpression(8), small);
    EXPECT_EQ(small[0], 0);
    EXPECT_NE(Console().find("\nUser specified error: SDL error expression found\n\n"), std::string::npos);
}

// The reports that always print, even after a first error in the same step.
struct AlwaysPrintedCase {
    // The name goes to SCOPED_TRACE, so a failing case says which report it was.
    const char* name;
    // A capture-free lambda, which converts to this function pointer.
    void (*report)();
    const char* text;
};

TEST_F(ErrorReportTest, OtherReportsAreNeverSuppressed)
{
    // Static so the capture-free lambdas can use it. Its value 2 is printed as "Tag value is 2"
    // and "Present is 2".
    static std::int32_t tag = 2;
    // The last argument of ReportUnionTagError picks the wording: 1 gives "assignment to", 0 gives
    // "access to".
    const AlwaysPrintedCase cases[] = {
        {"assertion", [] { ReportAssertionFailure("x > 0"); },
         "\n************************* ASSERTION ************************\nAssertion is false:\nx > 0\n"},
        {"union tag", [] { ReportUnionTagError("b", &tag, &xIntegerDescriptor, 1); },
         "\nIllegal #UNION tag value for assignment to component b.\nTag value is 2\n"},
        {"union access", [] { ReportUnionTagError("b", &tag, &xIntegerDescriptor, 0); },
         "\nIllegal #UNION tag value for access to component b.\nTag value is 2\n"},
        {"not present", [] { ReportComponentNotPresent("opt"); },
         "\nError when accessing component opt. Component is not Present.\n"},
        {"not active", [] { ReportComponentNotActive("c", &tag, &xIntegerDescriptor); },
         "\nComponent c is not active.\nPresent is 2\n"},
        {"encode", [] { ReportEncodeDecodeError("value ", "of sort S"); },
         "\nError when encoding or decoding value of sort S\n"},
        {"null", [] { ReportNullDereference(nullptr); },
         "\nDereferencing of NULL pointer.\nPointer assigned new data area at address 0x0.\n"},
    };
    for (const AlwaysPrintedCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The flag is raised before each case. An operator error would print nothing now, but each
        // of these reports must still print.
        RaiseErrorFlag();
        // The console size before the call, so only this case's output is checked.
        const std::size_t before = Console().size();
        c.report();
        const std::string printed = Console().substr(before);
        EXPECT_NE(printed.find(c.text), std::string::npos) << printed;
        // Each of these reports also carries the TRANSITION block.
        EXPECT_NE(printed.find("TRANSITION\n"), std::string::npos) << printed;
    }
}

// A name or reference too long for its report line is cut there: the formatted text holds 255 characters (a
// line end that opens it included) and keeps the rest of its format, line end included, so the report's next
// line starts on a line of its own.
TEST_F(ErrorReportTest, ALongTextIsCutWithinItsLine)
{
    // 400 characters is far beyond the 255 that one formatted text holds. It is static so the
    // capture-free lambdas can reach it.
    static const std::string kLong(400, 'n');
    struct CutCase {
        const char* name;
        void (*report)();
        std::string lineStart;
        std::string lineEnd;
        std::string next;
        std::size_t shown;  // characters of the line as it stands on the screen
    };
    // The expected line length differs between cases. The operator text's line "  nnn…\n" is 255
    // characters. The component report's text starts with a line end, which counts in the 255, so
    // its visible line holds 254. lineEnd shows the cut kept the format's tail, and next is the
    // line that must follow at once.
    const CutCase cases[] = {
        {"operator text", [] { ReportOperatorError(kLong.c_str(), "message"); }, "  n", "n\n", "  message\n", 255},
        {"component name", [] { ReportComponentNotPresent(kLong.c_str()); }, "Error when accessing component n",
         "n. Component is not Present.\n", "TRANSITION\n", 254},
        {"symbol reference",
         [] {
             // namesSymbol is needed for a Symbol line to appear at all. The fixed reference makes
             // that line too long.
             xReports.namesSymbol = 1;
             RunPosition.CurrentSymbolRef = FixedSymbolReference(kLong.c_str());
             ReportOperatorError("x", "y");
         },
         "  Symbol         : n", "n\n", "TRACE BACK\n", 255},
    };
    // With a current instance the reports get the full TRANSITION block, where the Symbol line of
    // the third case stands.
    xReports.currentInstance = Producer(1);
    for (const CutCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Clearing the flag before each case keeps operator errors from being suppressed.
        ClearErrorFlag();
        const std::size_t before = Console().size();
        c.report();
        const std::string printed = Console().substr(before);
        const std::size_t start = printed.find(c.lineStart);
        ASSERT_NE(start, std::string::npos) << printed;
        // The end of the line that lineStart begins, counted past lineStart itself.
        const std::size_t end = printed.find('\n', start + c.lineStart.size());
        ASSERT_NE(end, std::string::npos) << printed;
        const std::string line = printed.substr(start, end + 1 - start);
        // The column-0 position of that line, so a leading line end in the format does not count
        // toward shown.
        const std::size_t lineBegin = printed.rfind('\n', start) + 1;
        EXPECT_EQ(end + 1 - lineBegin, c.shown) << line;
        EXPECT_EQ(line.substr(line.size() - c.lineEnd.size()), c.lineEnd);
        // The next report line must start right after the cut line's line end.
        EXPECT_EQ(printed.compare(end + 1, c.next.size(), c.next), 0) << printed.substr(end + 1);
    }
    // The loop set this directly, so it is cleared by hand.
    xReports.currentInstance = nullptr;
}

}  // namespace
}  // namespace quorvex_test
