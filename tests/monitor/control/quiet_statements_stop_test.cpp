// The monitor's trap bit for symbols across a stop of the monitor: the commands of the stop set it for the run that follows.
#include "monitor_fixture.h"

#include "monitor/control/breakpoints.h"
#include "monitor/control/delays.h"
#include "monitor/control/kernel_trap_settings.h"
#include "monitor/control/run_control.h"
#include "monitor/control/symbol_hooks.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/trace/trace_settings.h"

namespace {

class QuietStatementsStopTest : public MonitorTest {
protected:
    void SetUp() override
    {
        MonitorTest::SetUp();
        InstallRunControl();
        InstallDelays();
        // Pointing the run control at the monitor's own breakpoint lists, together with
        // NoTraceAnywhere, leaves the settings asking nothing of a statement, so the traps worked
        // out next leave symbols to the kernel, as the first assertion checks.
        RunControlLinks.lists = &xMonitor.breakpoints;
        xMonitor.trace.NoTraceAnywhere = 1;
        UpdateKernelTraps();
        MakeInstanceReady();
    }
    void TearDown() override
    {
        ResetRunControlLinks();
        ResetSymbolHookLinks();
        ResetDelays();
        ResetTraceSettings();
        MonitorTest::TearDown();
    }
};

TEST_F(QuietStatementsStopTest, AStepCommandTrapsSymbolsAndTheNextStopClearsTheBitAgain)
{
    ASSERT_FALSE(IsTrapped(xTrapSymbols));
    // With enterMonitor set, RunMonitor takes a stop and reads the typed command; without it the
    // command would stay unread.
    StepState().enterMonitor = 1;
    TypeInput("Step-Statement\n");
    RunMonitor();
    EXPECT_EQ(StepState().stepStatementCount, 1);
    // Step-Statement leaves a count of 1, so the very next statement must stop, and the traps are
    // worked out again before the run goes on.
    EXPECT_TRUE(IsTrapped(xTrapSymbols)) << "the statement after the stop must ask the full stop test";

    // The second stop's Go clears the step count, and with nothing else asking, the recomputed
    // bits leave symbols to the kernel again.
    StepState().enterMonitor = 1;
    TypeInput("Go\n");
    RunMonitor();
    EXPECT_EQ(StepState().stepStatementCount, 0);
    EXPECT_FALSE(IsTrapped(xTrapSymbols));
}

}  // namespace
