// The monitor's trap bit for passes, which lets the kernel run a main-loop pass without the monitor's hook while
// clear: what sets it, and that a stop asked for during a run is still taken at the next pass, exactly as the
// hook would take it.
#include "monitor_fixture.h"

#include <fcntl.h>
#include <unistd.h>

#include <functional>

#include "monitor/control/breakpoints.h"
#include "monitor/control/delays.h"
#include "monitor/control/kernel_trap_settings.h"
#include "monitor/control/symbol_hooks.h"
#include "monitor/control/user_interrupt.h"
#include "monitor/lookup/monitor_globals.h"
#include "runtime/host/command_input.h"
#include "runtime/host/host.h"
#include "runtime/kernel/kernel_traps.h"
#include "setting_toggle.h"

#include "support/case_name.h"
#include "support/case_print.h"

namespace {

using case_print::PrintTo;

const char* const kPrompt = "\nCommand : ";
const char* const kPollingOff = "Keyboard polling is now off\n";
const char* const kPollingOn = "Keyboard polling is now on\n";
// The pass goes on to the ready instance, which has nothing to consume.
const std::string kRemoved =
    "Process TestProcess:1 was scheduled without a signal to consume; removed from the ready queue\n";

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
        UpdateKernelTraps();
    }
    void TearDown() override
    {
        ResetDelays();
        xMonitor.keyboardKind = {0, 0};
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
    EXPECT_FALSE(IsTrapped(xTrapPasses));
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
    {"a transition breakpoint", [] { xMonitor.breakpoints.TransitionBreakpoints = &gTransitionBreakpoint; },
     [] { xMonitor.breakpoints.TransitionBreakpoints = nullptr; }},
    {"a symbol breakpoint", [] { xMonitor.breakpoints.SymbolBreakpoints = &gSymbolBreakpoint; },
     [] { xMonitor.breakpoints.SymbolBreakpoints = nullptr; }},
    {"performance simulation", [] { xMonitor.delays.performanceSimulationOn = 1; },
     [] { xMonitor.delays.performanceSimulationOn = 0; }},
};

TEST_F(QuietPassesTest, EverySettingThatAsksSomethingOfAPassTrapsPasses)
{
    ExpectEachSettingSetsTheTrap(kNoisySettings, xTrapPasses);
}

int gForeignPasses = 0;

// A pass hook put in after the monitor is called at every pass while passes are trapped, and at none left to
// the kernel once the monitor has worked its bits out again.
TEST_F(QuietPassesTest, AnotherPassHookIsCalledWhilePassesAreTrapped)
{
    gForeignPasses = 0;
    xHooks.RunMonitor = [] { ++gForeignPasses; };
    SetTraps(xTrapPasses);
    EXPECT_EQ(RunPassWithOneCommandReady(), kRemoved);
    EXPECT_EQ(gForeignPasses, 1);
    UpdateKernelTraps();
    EXPECT_FALSE(IsTrapped(xTrapPasses));
    MakeInstanceReady();
    EXPECT_EQ(RunPassWithOneCommandReady(), kRemoved + kRemoved);
    EXPECT_EQ(gForeignPasses, 1);
}

struct DuringRun {
    const char* title;
    std::function<void()> arrange;
    std::string console;
};

const DuringRun kStopsDuringRun[] = {
    {"a run-time error", [] { RaiseErrorFlag(); }, kPrompt + (kPollingOn + kRemoved)},
    {"a stop asked at a symbol or by an output breakpoint", [] { AskForStop(); }, kPrompt + (kPollingOn + kRemoved)},
    {"an interrupt taken at a symbol", [] { RequestInterrupt(); },
     "\nExecution interrupted by user\n" + (kInstanceStatus + (kPrompt + (kPollingOn + kRemoved)))},
    {"nothing left to run", [] { UnlinkInstance(FirstReadyInstance()); }, std::string(kPrompt) + kPollingOn},
    {"a remote command while the keyboard is polled",
     [] {
         StepState().keyboardPolling = 1;
         UpdateKernelTraps();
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

INSTANTIATE_TEST_SUITE_P(Conditions, StopDuringRunTest, ::testing::ValuesIn(kStopsDuringRun), ByTitle());

// Standard input is no terminal while it lives, whatever the tests were started from.
class StdinFromNullDevice {
public:
    StdinFromNullDevice() : saved_(dup(0))
    {
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, 0);
        close(null);
    }
    ~StdinFromNullDevice()
    {
        dup2(saved_, 0);
        close(saved_);
    }
    StdinFromNullDevice(const StdinFromNullDevice&) = delete;
    StdinFromNullDevice& operator=(const StdinFromNullDevice&) = delete;

private:
    int saved_;
};

// While the keyboard is polled on a pipe known as such, passes are left to the kernel, which tests no key; every
// kKeyboardKindInterval-th pass goes to the hook, whose key test stands for the passes before it: the count is
// spent, the system asked again and the count starts anew, as when every pass tested the key.
TEST_F(QuietPassesTest, APipeIsTestedByTheHookEveryKeyboardKindIntervalPasses)
{
    StdinFromNullDevice pipe;
    StepState().keyboardPolling = 1;
    xMonitor.keyboardKind = {0, 5};
    UpdateKernelTraps();
    EXPECT_FALSE(IsTrapped(xTrapPasses));
    EXPECT_EQ(xTraps.passInterval, kKeyboardKindInterval);
    const int testsLeft = xMonitor.keyboardKind.keyTestsLeft;
    EXPECT_EQ(RunPassWithOneCommandReady(), kRemoved);
    EXPECT_EQ(xMonitor.keyboardKind.keyTestsLeft, testsLeft) << "no key tested";

    MakeInstanceReady();
    xTraps.passCountdown = 1;
    EXPECT_EQ(RunPassWithOneCommandReady(), kRemoved + kRemoved) << "the command typed was not read";
    EXPECT_EQ(xMonitor.keyboardKind.keyTestsLeft, kKeyboardKindInterval - 1);
    EXPECT_EQ(xTraps.passCountdown, kKeyboardKindInterval) << "the countdown starts again";

    MakeInstanceReady();
    xMonitor.keyboardKind = {0, 0};
    xTraps.passCountdown = 1;
    EXPECT_EQ(RunPassWithOneCommandReady(), kRemoved + kRemoved + kRemoved);
    EXPECT_EQ(xMonitor.keyboardKind.stdinIsTerminal, 0);
    EXPECT_EQ(xMonitor.keyboardKind.keyTestsLeft, kKeyboardKindInterval - 1);
}

}  // namespace
