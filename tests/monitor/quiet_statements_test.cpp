// The word that sums up the settings asking something of a statement: what clears it, and that the quiet
// statements of a running Quorvex still count, poll and stop exactly as the full stop test would have them.
#include "trace_fixture.h"

#include <functional>

#include "monitor/breakpoints.h"
#include "monitor/delays.h"
#include "monitor/run_control.h"
#include "setting_toggle.h"

namespace {

using trace_test::TracedQuorvexTest;

int busPolls = 0;

// Quorvex at trace level 0 with the monitor's own stop test and delays, and a counted tool-bus poll.
class QuietStatementsTest : public TracedQuorvexTest {
protected:
    void SetUp() override
    {
        TracedQuorvexTest::SetUp();
        InstallRunControl();
        InstallDelays();
        RunControlLinks.lists = &xBreakpoints;
        xTrace.defaults.traceLevel = 0;
        xTrace.NoTraceAnywhere = 1;
        busPolls = 0;
        xHooks.PollToolBus = [] { ++busPolls; };
        RefreshQuietStatements();
    }
    void TearDown() override
    {
        ResetRunControlLinks();
        ResetDelays();
        ResetMonitorGlobals();
        TracedQuorvexTest::TearDown();
    }

    // The instance left inside a transition by a stop, or null.
    static xProcessInstance* StoppedInstance()
    {
        for (int k = 1; k <= xFamilySize; ++k)
            if (Producer(k)->InTransition == 1)
                return Producer(k);
        return nullptr;
    }
};

xSymbolBreakpoint gSymbolBreakpoint = {};
xVariableBreakpoint gVariableBreakpoint = {};

const xSettingToggle kNoisySettings[] = {
    {"a symbol breakpoint", [] { xBreakpoints.SymbolBreakpoints = &gSymbolBreakpoint; },
     [] { xBreakpoints.SymbolBreakpoints = nullptr; }},
    {"a variable breakpoint", [] { xBreakpoints.VariableBreakpoints = &gVariableBreakpoint; },
     [] { xBreakpoints.VariableBreakpoints = nullptr; }},
    {"Step-Symbol", [] { StepState().stepSymbolCount = 2; }, [] { StepState().stepSymbolCount = 0; }},
    {"Step-Statement", [] { StepState().stepStatementCount = 2; }, [] { StepState().stepStatementCount = 0; }},
    {"Next-Symbol", [] { StepState().nextSymbolCount = 2; }, [] { StepState().nextSymbolCount = 0; }},
    {"Next-Statement", [] { StepState().nextStatementCount = 2; }, [] { StepState().nextStatementCount = 0; }},
    {"Finish", [] { StepState().finishRequested = 1; }, [] { StepState().finishRequested = 0; }},
    {"performance simulation", [] { xDelays.performanceSimulationOn = 1; },
     [] { xDelays.performanceSimulationOn = 0; }},
    {"a trace somewhere", [] { xTrace.NoTraceAnywhere = 0; }, [] { xTrace.NoTraceAnywhere = 1; }},
    {"breakpoint lists not known", [] { RunControlLinks.lists = nullptr; },
     [] { RunControlLinks.lists = &xBreakpoints; }},
    {"another stop test", [] { SymbolHookLinks.CheckSymbolStop = [](int, int) { return 0; }; },
     [] { SymbolHookLinks.CheckSymbolStop = CheckSymbolStop; }},
    {"another performance switch", [] { SymbolHookLinks.IsPerformanceSimulationOn = [] { return 0; }; },
     [] { SymbolHookLinks.IsPerformanceSimulationOn = IsPerformanceSimulationOn; }},
};

TEST_F(QuietStatementsTest, EverySettingThatAsksSomethingOfAStatementClearsTheWord)
{
    EXPECT_EQ(xQuietSymbols.statementsQuiet, 1);
    ExpectEachSettingClearsTheWord(kNoisySettings, RefreshQuietStatements, xQuietSymbols.statementsQuiet);
}

TEST_F(QuietStatementsTest, AWordNotYetKnownCostsOneFullHook)
{
    xQuietSymbols.statementsQuiet = 0;
    RunMainLoopPass();
    EXPECT_EQ(xQuietSymbols.statementsQuiet, 1);
    EXPECT_EQ(xQuorvex.producer[0].group.symbolCounters[8], 1);
}

// The first pass runs producer 1's start transition: six statements (symbols 3 to 8). From 98, the third
// statement is the 101st call: the full test polls the bus there and the count starts again.
TEST_F(QuietStatementsTest, QuietStatementsMoveThePollCounterAsTheFullTestDoes)
{
    xQuietSymbols.symbolPollCounter = 98;
    RunMainLoopPass();
    EXPECT_EQ(busPolls, 2) << "one poll of the main-loop pass, one of the 101st statement";
    EXPECT_EQ(xQuietSymbols.symbolPollCounter, 3);
    EXPECT_EQ(xQuietSymbols.statementsQuiet, 1);
    for (int n = 3; n <= 8; ++n)
        EXPECT_EQ(xQuorvex.producer[0].group.symbolCounters[n], 1) << "symbol " << n;
}

TEST_F(QuietStatementsTest, ErrorFlagAndInterruptStopTheNextStatementAlthoughTheWordIsSet)
{
    xKernel.xErrorFlag = 1;
    RunMainLoopPass();
    EXPECT_EQ(Producer(1)->RestartAddress, 3) << "stopped before its first statement";
    EXPECT_EQ(xKernel.xErrorFlag, 0);
    EXPECT_EQ(StepState().enterMonitor, 1);

    xQuietSymbols.interruptRequested = 1;
    RunMainLoopPass();
    EXPECT_EQ(Producer(1)->RestartAddress, 4) << "resumed at 3, stopped again before the next statement";
}

TEST_F(QuietStatementsTest, OutputBreakpointHitInAQuietRunStopsAtTheNextStatement)
{
    TraceLinks.MatchOutputBreakpoint = [](xSignalRecord* signal) {
        return signal->signalNode == &xQuorvex.requestWrite ? 1 : 0;
    };
    for (int pass = 0; pass < 1000 && StoppedInstance() == nullptr; ++pass)
        RunMainLoopPass();
    xProcessInstance* stopped = StoppedInstance();
    ASSERT_NE(stopped, nullptr);
    EXPECT_EQ(stopped->RestartAddress, 10) << "the statement after the output of requestWrite";
    EXPECT_EQ(StepState().stepStatementCount, 1);
    EXPECT_EQ(xQuietSymbols.statementsQuiet, 0);
}

}  // namespace
