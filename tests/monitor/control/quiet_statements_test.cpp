// The monitor's trap bit for symbols, which sums up the settings asking something of a statement: what sets it,
// and that the symbols left to the kernel in a running Quorvex still count, poll and stop exactly as the full
// stop test would have them.
#include "trace_fixture.h"

#include <functional>

#include "monitor/control/breakpoints.h"
#include "monitor/control/delays.h"
#include "monitor/control/kernel_trap_settings.h"
#include "monitor/control/run_control.h"
#include "monitor/lookup/monitor_globals.h"
#include "runtime/kernel/kernel_traps.h"
#include "setting_toggle.h"

#include "support/case_name.h"
#include "support/case_print.h"

namespace {

using case_print::PrintTo;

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
        RunControlLinks.lists = &xMonitor.breakpoints;
        xMonitor.trace.defaults.traceLevel = 0;
        xMonitor.trace.NoTraceAnywhere = 1;
        busPolls = 0;
        xHooks.PollToolBus = [] { ++busPolls; };
        UpdateKernelTraps();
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
            if (Producer(k)->InTransition == 1) return Producer(k);
        return nullptr;
    }
};

xSymbolBreakpoint gSymbolBreakpoint = {};
xVariableBreakpoint gVariableBreakpoint = {};

const xSettingToggle kNoisySettings[] = {
    {"a symbol breakpoint", [] { xMonitor.breakpoints.SymbolBreakpoints = &gSymbolBreakpoint; },
     [] { xMonitor.breakpoints.SymbolBreakpoints = nullptr; }},
    {"a variable breakpoint", [] { xMonitor.breakpoints.VariableBreakpoints = &gVariableBreakpoint; },
     [] { xMonitor.breakpoints.VariableBreakpoints = nullptr; }},
    {"Step-Symbol", [] { StepState().stepSymbolCount = 2; }, [] { StepState().stepSymbolCount = 0; }},
    {"Step-Statement", [] { StepState().stepStatementCount = 2; }, [] { StepState().stepStatementCount = 0; }},
    {"Next-Symbol", [] { StepState().nextSymbolCount = 2; }, [] { StepState().nextSymbolCount = 0; }},
    {"Next-Statement", [] { StepState().nextStatementCount = 2; }, [] { StepState().nextStatementCount = 0; }},
    {"Finish", [] { StepState().finishRequested = 1; }, [] { StepState().finishRequested = 0; }},
    {"performance simulation", [] { xMonitor.delays.performanceSimulationOn = 1; },
     [] { xMonitor.delays.performanceSimulationOn = 0; }},
    {"a trace somewhere", [] { xMonitor.trace.NoTraceAnywhere = 0; }, [] { xMonitor.trace.NoTraceAnywhere = 1; }},
    {"breakpoint lists not known", [] { RunControlLinks.lists = nullptr; },
     [] { RunControlLinks.lists = &xMonitor.breakpoints; }},
};

TEST_F(QuietStatementsTest, EverySettingThatAsksSomethingOfAStatementTrapsSymbols)
{
    EXPECT_FALSE(IsTrapped(xTrapSymbols));
    ExpectEachSettingSetsTheTrap(kNoisySettings, xTrapSymbols);
}

// Symbols trapped by another owner go to the hook, which counts nothing twice, until the monitor works its
// bits out again from its settings.
TEST_F(QuietStatementsTest, SymbolsTrappedByAnotherOwnerGoToTheHookUntilTheMonitorWorksOutItsBits)
{
    SetTraps(xTrapSymbols);
    RunMainLoopPass();
    EXPECT_TRUE(IsTrapped(xTrapSymbols));
    for (int n = 3; n <= 8; ++n)
        EXPECT_EQ(xQuorvex.producer[0].group.symbolCounters[n], 1) << "symbol " << n;
    UpdateKernelTraps();
    EXPECT_FALSE(IsTrapped(xTrapSymbols));
}

int gForeignCalls = 0;

struct ForeignSymbolLink {
    const char* title;
    std::function<void()> install;
};

// Links of the monitor's symbol hook put in after the monitor: each is asked at every symbol while symbols are
// trapped, and at none of a transition left to the kernel.
const ForeignSymbolLink kForeignSymbolLinks[] = {
    {"another stop test",
     [] {
         SymbolHookLinks.CheckSymbolStop = [](int, int) {
             ++gForeignCalls;
             return 0;
         };
     }},
    {"another performance switch",
     [] {
         SymbolHookLinks.IsPerformanceSimulationOn = [] {
             ++gForeignCalls;
             return false;
         };
     }},
};

class ForeignSymbolLinkTest : public QuietStatementsTest, public ::testing::WithParamInterface<ForeignSymbolLink> {};

// The first pass runs producer 1's start transition, the second producer 2's: six statements each (symbols 3
// to 8).
TEST_P(ForeignSymbolLinkTest, IsAskedWhileSymbolsAreTrappedAndOnlyThen)
{
    const ForeignSymbolLink& c = GetParam();
    c.install();
    SetTraps(xTrapSymbols);
    gForeignCalls = 0;
    RunMainLoopPass();
    EXPECT_EQ(gForeignCalls, 6) << c.title;
    UpdateKernelTraps();
    EXPECT_FALSE(IsTrapped(xTrapSymbols)) << c.title;
    gForeignCalls = 0;
    RunMainLoopPass();
    EXPECT_EQ(gForeignCalls, 0) << c.title;
    for (int k = 0; k < 2; ++k)
        for (int n = 3; n <= 8; ++n)
            EXPECT_EQ(xQuorvex.producer[k].group.symbolCounters[n], 1)
                << c.title << ", producer " << k + 1 << ", symbol " << n;
}

INSTANTIATE_TEST_SUITE_P(Links, ForeignSymbolLinkTest, ::testing::ValuesIn(kForeignSymbolLinks), ByTitle());

// The first pass runs producer 1's start transition: six statements (symbols 3 to 8). With 3 symbols left
// before the poll, the third statement is the poll's: the full test polls the bus there and the countdown
// starts again.
TEST_F(QuietStatementsTest, QuietStatementsMoveThePollCountdownAsTheFullTestDoes)
{
    SetSymbolPollInterval(kSymbolPollInterval);
    xTraps.symbolCountdown = 3;
    RunMainLoopPass();
    EXPECT_EQ(busPolls, 2) << "one poll of the main-loop pass, one of the third statement";
    EXPECT_EQ(xTraps.symbolCountdown, kSymbolPollInterval - 3);
    EXPECT_FALSE(IsTrapped(xTrapSymbols));
    for (int n = 3; n <= 8; ++n)
        EXPECT_EQ(xQuorvex.producer[0].group.symbolCounters[n], 1) << "symbol " << n;
}

TEST_F(QuietStatementsTest, ErrorFlagAndInterruptStopTheNextStatementAlthoughTheSettingsAskNothing)
{
    RaiseErrorFlag();
    RunMainLoopPass();
    EXPECT_EQ(Producer(1)->RestartAddress, 3) << "stopped before its first statement";
    EXPECT_EQ(xKernel.xErrorFlag, 0);
    EXPECT_EQ(StepState().enterMonitor, 1);

    RequestInterrupt();
    RunMainLoopPass();
    EXPECT_EQ(Producer(1)->RestartAddress, 4) << "resumed at 3, stopped again before the next statement";
}

TEST_F(QuietStatementsTest, OutputBreakpointHitInAQuietRunStopsAtTheNextStatement)
{
    TraceLinks.MatchOutputBreakpoint = [](xSignalRecord* signal) {
        return signal->signalNode == &xQuorvex.requestWrite ? 1 : 0;
    };
    // Put in after the monitor: the outputs must reach it.
    SetTraps(xTrapEvents);
    for (int pass = 0; pass < 1000 && StoppedInstance() == nullptr; ++pass)
        RunMainLoopPass();
    xProcessInstance* stopped = StoppedInstance();
    ASSERT_NE(stopped, nullptr);
    EXPECT_EQ(stopped->RestartAddress, 10) << "the statement after the output of requestWrite";
    EXPECT_EQ(StepState().stepStatementCount, 1);
    EXPECT_TRUE(IsTrapped(xTrapSymbols));
}

}  // namespace
