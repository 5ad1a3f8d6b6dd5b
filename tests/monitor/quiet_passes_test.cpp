// The word that lets the kernel run a main-loop pass without the monitor's hook: what clears it, and that a
// stop asked for during a run is still taken at the next pass, exactly as the hook would take it.
#include "monitor_fixture.h"

#include <functional>

#include "monitor/breakpoints.h"
#include "monitor/delays.h"
#include "monitor/symbol_hooks.h"
#include "runtime/command_input.h"
#include "runtime/host.h"
#include "setting_toggle.h"

namespace {

const char* const kPrompt = "\nCommand : ";
const char* const kPollingOff = "Keyboard polling is now off\n";
const char* const kPollingOn = "Keyboard polling is now on\n";
// The pass goes on to the ready instance, which has nothing to consume.
const std::string kRemoved = "Process TestProcess:1 was scheduled without a signal to consume; removed from the ready queue\n";

// A running simulation left by its last stop: the monitor's pass hook installed, nothing asked of a pass.
class QuietPassesTest : public MonitorTest {
protected:
    void SetUp() override
    {
        MonitorTest::SetUp();
        InstallDelays();
        xHooks.RunMonitor = RunMonitor;
        StepState().enterMonitor = 0;
        StepState().firstEntryState = 2;
        MakeInstanceReady();
        RefreshQuietPasses();
    }
    void TearDown() override
    {
        ResetDelays();
        KeyboardKind = {0, 0};
        MonitorTest::TearDown();
    }

    // One pass; a stop runs the one command typed ("@") and lets the run go on.
    std::string RunPassWithOneCommandReady()
    {
        TypeInput("@\n");
        xMonitor.continuePending = 1;
        RunMainLoopPass();
        return Console();
    }
};

TEST_F(QuietPassesTest, NothingDueLeavesThePassToTheKernel)
{
    EXPECT_EQ(xQuietSymbols.passesQuiet, 1);
    EXPECT_EQ(RunPassWithOneCommandReady(), kRemoved);
    EXPECT_EQ(StepState().keyboardPolling, 0) << "the command typed was not read";
}

xTransitionBreakpoint gTransitionBreakpoint = {};
xSymbolBreakpoint gSymbolBreakpoint = {};

const xSettingToggle kNoisySettings[] = {
    {"a stop asked for", [] { StepState().enterMonitor = 1; }, [] { StepState().enterMonitor = 0; }},
    {"Proceed-Until", [] { StepState().proceedMode = xProceedMode::Until; },
     [] { StepState().proceedMode = xProceedMode::None; }},
    {"Proceed-To-Timer", [] { StepState().proceedMode = xProceedMode::ToTimer; },
     [] { StepState().proceedMode = xProceedMode::None; }},
    {"a transition breakpoint", [] { xBreakpoints.TransitionBreakpoints = &gTransitionBreakpoint; },
     [] { xBreakpoints.TransitionBreakpoints = nullptr; }},
    {"a symbol breakpoint", [] { xBreakpoints.SymbolBreakpoints = &gSymbolBreakpoint; },
     [] { xBreakpoints.SymbolBreakpoints = nullptr; }},
    {"performance simulation", [] { xDelays.performanceSimulationOn = 1; },
     [] { xDelays.performanceSimulationOn = 0; }},
    {"another pass hook", [] { xHooks.RunMonitor = [] {}; }, [] { xHooks.RunMonitor = RunMonitor; }},
};

TEST_F(QuietPassesTest, EverySettingThatAsksSomethingOfAPassClearsTheWord)
{
    ExpectEachSettingClearsTheWord(kNoisySettings, RefreshQuietPasses, xQuietSymbols.passesQuiet);
}

struct DuringRun {
    const char* title;
    std::function<void()> arrange;
    std::string console;
};

const DuringRun kStopsDuringRun[] = {
    {"a run-time error", [] { xKernel.xErrorFlag = 1; }, kPrompt + (kPollingOn + kRemoved)},
    {"a stop asked at a symbol or by an output breakpoint", [] { AskForStop(); }, kPrompt + (kPollingOn + kRemoved)},
    {"an interrupt taken at a symbol", [] { xQuietSymbols.interruptRequested = 1; },
     "\nExecution interrupted by user\n" + (kInstanceStatus + (kPrompt + (kPollingOn + kRemoved)))},
    {"nothing left to run", [] { UnlinkInstance(FirstReadyInstance()); }, std::string(kPrompt) + kPollingOn},
    {"a remote command while the keyboard is polled",
     [] {
         StepState().keyboardPolling = 1;
         RefreshQuietPasses();
         QueueRemoteCommand(0, "@\n", 3);
     },
     "\nExecution interrupted by user\n" + (kInstanceStatus + (kPrompt + (kPollingOff + kRemoved)))},
};

class StopDuringRunTest : public QuietPassesTest, public ::testing::WithParamInterface<DuringRun> {};

TEST_P(StopDuringRunTest, IsTakenAtTheNextPassAsTheHookWouldTakeIt)
{
    const DuringRun& c = GetParam();
    c.arrange();
    EXPECT_EQ(RunPassWithOneCommandReady(), c.console) << c.title;
    EXPECT_EQ(xKernel.xErrorFlag, 0) << c.title;
}

INSTANTIATE_TEST_SUITE_P(Conditions, StopDuringRunTest, ::testing::ValuesIn(kStopsDuringRun));

// The keyboard of a pass left to the kernel is tested as the hook tests it: a pipe known as such moves the
// count by one; once the count is spent the hook runs, asks the system again and starts the count anew.
TEST_F(QuietPassesTest, KeyboardIsTestedAsTheHookTestsIt)
{
    StepState().keyboardPolling = 1;
    RefreshQuietPasses();
    KeyboardKind = {0, 5};
    EXPECT_EQ(RunPassWithOneCommandReady(), kRemoved);
    EXPECT_EQ(KeyboardKind.testsUntilAskingAgain, 4);

    MakeInstanceReady();
    KeyboardKind = {0, 0};
    EXPECT_EQ(RunPassWithOneCommandReady(), kRemoved + kRemoved);
    EXPECT_EQ(KeyboardKind.testsUntilAskingAgain, kKeyboardKindInterval - 1);
}

} // namespace
