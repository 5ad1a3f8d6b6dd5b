// Tests of the monitor's command loop: the stop decision, the first stop, interrupts, continue mode, nesting.
#include "monitor_fixture.h"

#include "monitor/control/user_interrupt.h"
#include "monitor/lookup/monitor_globals.h"
#include "runtime/host/host.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <vector>

#include "support/case_print.h"
#include "support/terminal_input.h"

#include "support/case_name.h"

namespace {

using case_print::PrintTo;

using CommandLoopTest = MonitorTest;

// The prompt begins with a newline, so every stop starts the prompt on a fresh line.
const char* const kPrompt = "\nCommand : ";
// "@" toggles keyboard polling. Its message shows that a command really ran at a stop, and its
// wording shows which way the toggle went.
const char* const kPollingOn = "Keyboard polling is now on\n";

// --- the stop decision --------------------------------------------------------

TEST_F(CommandLoopTest, RunningSimulationPassesWithoutReadingInput)
{
    MakeInstanceReady();
    // With enterMonitor cleared and an instance ready, the monitor returns at once. The typed "@"
    // is never read, and the first-entry state stays at 0, so no welcome is printed.
    StepState().enterMonitor = 0;
    TypeInput("@\n");
    RunMonitor();
    EXPECT_EQ(Console(), "");
    EXPECT_EQ(StepState().keyboardPolling, 0);
    EXPECT_EQ(StepState().firstEntryState, 0);
}

// One case of the stop decision. arrange runs before the monitor, stops says whether a prompt is
// expected, and check runs afterwards.
struct StopCase {
    const char* title;
    bool instanceReady;
    std::function<void()> arrange;
    bool stops;
    std::function<void()> check;
};

// A single global timer, so the test body can unlink it after each case.
xTimerRecord gTimer = {};

// Clears the record, sets its expiry, and links its signal before the head signal of the timer
// queue.
void QueueTimerAt(std::int32_t seconds)
{
    gTimer = {};
    gTimer.expiry = MakeTime(seconds, 0);
    LinkSignalBefore(&gTimer.signal, &Scheduler().timerQueue->signal);
}

void Nothing() {}

// Reaching the Proceed-Until time at Now 5 stops the run, clears the mode and resets the limit to
// xMaxTime. Proceed-To-Timer stops only when no instance is ready: the clock and entryNow then
// jump to the timer's expiry at 7. An error flag forces a stop and is cleared by it.
const StopCase kStopCases[] = {
    {"both queues empty", false, Nothing, true, Nothing},
    {"both queues empty under Go-Forever", false, [] { StepState().goForever = 1; }, false, Nothing},
    {"an instance ready", true, Nothing, false, Nothing},
    {"Proceed-Until time reached", true,
     [] {
         StepState().proceedMode = xProceedMode::Until;
         StepState().proceedUntilTime = MakeTime(5, 0);
         Scheduler().Now = MakeTime(5, 0);
     },
     true,
     [] {
         EXPECT_EQ(StepState().proceedMode, xProceedMode::None);
         EXPECT_TRUE(IsTimeEqual(StepState().proceedUntilTime, xMaxTime));
     }},
    {"Proceed-Until time ahead", true,
     [] {
         StepState().proceedMode = xProceedMode::Until;
         StepState().proceedUntilTime = MakeTime(6, 0);
         Scheduler().Now = MakeTime(5, 0);
     },
     false, [] { EXPECT_EQ(StepState().proceedMode, xProceedMode::Until); }},
    {"Proceed-To-Timer with only a timer left", false,
     [] {
         StepState().proceedMode = xProceedMode::ToTimer;
         QueueTimerAt(7);
     },
     true,
     [] {
         EXPECT_TRUE(IsTimeEqual(GetNow(), MakeTime(7, 0)));
         EXPECT_TRUE(IsTimeEqual(StepState().entryNow, MakeTime(7, 0)));
         EXPECT_EQ(StepState().proceedMode, xProceedMode::None);
     }},
    {"Proceed-To-Timer with an instance ready", true,
     [] {
         StepState().proceedMode = xProceedMode::ToTimer;
         QueueTimerAt(7);
     },
     false, [] { EXPECT_EQ(StepState().proceedMode, xProceedMode::ToTimer); }},
    {"a run-time error", true, [] { RaiseErrorFlag(); }, true, [] { EXPECT_EQ(xKernel.xErrorFlag, 0); }},
};

class StopDecisionTest : public MonitorTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopDecisionTest, StopsOnlyWhenAConditionHolds)
{
    const StopCase& c = GetParam();
    // A first-entry state of 2 skips the welcome, so a stop shows only the prompt and the output
    // of "@".
    StepState().enterMonitor = 0;
    StepState().firstEntryState = 2;
    if (c.instanceReady) MakeInstanceReady();
    c.arrange();
    RunOneCommand("@\n");
    EXPECT_EQ(Console(), c.stops ? std::string(kPrompt) + kPollingOn : "") << c.title;
    c.check();
    // Unlinks the timer so that it is not left in the scheduler's queue for the next case.
    UnlinkSignal(&gTimer.signal);
}

INSTANTIATE_TEST_SUITE_P(Conditions, StopDecisionTest, ::testing::ValuesIn(kStopCases), ByTitle());

// --- the first stop and every stop ------------------------------------------

TEST_F(CommandLoopTest, FirstStopWelcomesBeforeThePrompt)
{
    // With no earlier stop, the welcome comes before the first prompt. The system name is taken
    // from the root's system node, and the first-entry state ends at 2.
    MakeInstanceReady();
    RunOneCommand("@\n");
    EXPECT_EQ(Console(), Welcome() + kPrompt + kPollingOn);
    EXPECT_STREQ(xMonitor.systemName, "TestSystem");
    EXPECT_EQ(StepState().firstEntryState, 2);
    EXPECT_EQ(StepState().inMonitor, 0);
    EXPECT_EQ(StepState().enterMonitor, 0) << "the one command of continue mode lets the simulation go on";
}

TEST_F(CommandLoopTest, StartUpFileRunsBeforeTheKeyboard)
{
    // The start-up file sits in the fixture's scratch directory. Its lines are echoed after each
    // prompt: the first "@" turns polling on and the second turns it off, and only then does
    // "Exit" come from the keyboard.
    std::ofstream("siminit.com") << "@\n@\n";
    MakeInstanceReady();
    EXPECT_EQ(RunUntilProgramEnds("Exit\n"), Welcome() + kPrompt + "@\n" + kPollingOn + kPrompt + "@\n" +
                                                 "Keyboard polling is now off\n" + kPrompt + "Simulation terminated\n");
}

TEST_F(CommandLoopTest, PlainStopResetsRunControl)
{
    MakeInstanceReady();
    xStepState& step = StepState();
    // Every run-control field is set, so that a stop which left any of them set would show up in
    // the sum below.
    step.goForever = step.stepSymbolCount = step.nextStatementCount = step.finishRequested = 1;
    step.stepCallDepth = step.nextVisibleTransition = 1;
    step.proceedMode = xProceedMode::Until;
    step.proceedUntilTime = MakeTime(100, 0);
    // The state is seen at the program's end, from inside the ended process.
    EXPECT_EXIT(
        {
            RegisterExitFlusher(+[] {
                // "Exit" ends the process, so the state is checked in an exit flusher. The sum
                // reaches 0 only if every field was cleared and the limit is back at xMaxTime.
                const xStepState& s = StepState();
                std::fprintf(stderr, "kept:%d",
                             s.goForever + s.stepSymbolCount + s.nextStatementCount + s.finishRequested +
                                 s.stepCallDepth + s.nextVisibleTransition + static_cast<int>(s.proceedMode) +
                                 !IsTimeEqual(s.proceedUntilTime, xMaxTime));
            });
            TypeInput("Exit\n");
            RunMonitor();
        },
        ::testing::ExitedWithCode(0), "kept:0");
}

// --- interrupts and continue mode --------------------------------------------

TEST_F(CommandLoopTest, InterruptClosesEveryCommandFileAndReadsTheKeyboard)
{
    MakeInstanceReady();
    StepState().enterMonitor = 0;
    StepState().firstEntryState = 2;
    // Three nested command files are pushed, and the interrupt must close all of them before the
    // keyboard is read.
    for (int i = 0; i < 3; ++i)
        PushIncludeFile(StreamWith("Exit\n"));
    RequestInterrupt();
    RunOneCommand("@\n");
    EXPECT_EQ(Console(), std::string("\nExecution interrupted by user\n") + kInstanceStatus + kPrompt + kPollingOn)
        << "the status block of the ready queue's head follows the message";
    EXPECT_EQ(TopIncludeFile(), nullptr);
    EXPECT_EQ(xMonitor.interruptRequested, 0);
}

// Typed on a terminal, Return stops running command files as it interrupts a run.
TEST_F(CommandLoopTest, ReturnTypedOnTheTerminalStopsTheCommandFiles)
{
    TerminalOnStandardInput terminal;
    if (!terminal.Open()) GTEST_SKIP() << "no pseudo-terminal here";
    // Without this variable the monitor polls the terminal for keys.
    unsetenv("SIMULATOR_BATCH_MODE");
    ASSERT_EQ(write(terminal.keyboard(), "\n", 1), 1);
    // The terminal delivers the key a moment later: a bounded wait for it.
    ASSERT_EQ(WaitForKey(100000000), 1);
    // Clears the cached answer to whether standard input is a terminal, so the next key test asks
    // again.
    xMonitor.keyboardKind = {};  // the next key test asks again whether standard input is a terminal
    MakeInstanceReady();
    StepState().firstEntryState = 2;
    // The file's first line switches keyboard polling on; the key then stops the file before its second.
    PushIncludeFile(StreamWith("@\n@\n@\n"));
    EXPECT_EQ(RunUntilProgramEnds("Exit\n"), std::string(kPrompt) + "@\n" + kPollingOn +
                                                 "\nExecution interrupted by user\n" + kPrompt +
                                                 "Simulation terminated\n");
}

// In continue mode an interrupt prints only the status block. The monitor runs "@" alone, keeps
// goForever, and leaves the text after ";" as the rest of the command line.
TEST_F(CommandLoopTest, ContinueModeRunsOneCommandAndKeepsTheRun)
{
    MakeInstanceReady();
    xStepState& step = StepState();
    step.enterMonitor = 0;
    step.firstEntryState = 2;
    step.goForever = 1;
    xMonitor.continueMode = 1;
    RequestInterrupt();
    TypeInput("@;@\n");
    RunMonitor();
    EXPECT_EQ(Console(), std::string(kInstanceStatus) + kPrompt + kPollingOn)
        << "no interrupt message in continue mode, only the status block";
    EXPECT_EQ(step.goForever, 1) << "the run goes on as before";
    EXPECT_EQ(step.enterMonitor, 0);
    EXPECT_EQ(xMonitor.continuePending, 0);
    EXPECT_STREQ(CommandLine.cursor, "@\n") << "the command after \";\" waits for the next stop";
}

// An empty line does not count as continue mode's one command. The monitor stays stopped and
// prompts again, even after "@".
TEST_F(CommandLoopTest, ContinueModeEmptyLineLeavesTheMonitorStopped)
{
    MakeInstanceReady();
    StepState().firstEntryState = 2;
    xMonitor.continuePending = 1;
    EXPECT_EQ(RunUntilProgramEnds("\n@\nExit\n"),
              std::string(kPrompt) + kPrompt + kPollingOn + kPrompt + "Simulation terminated\n");
}

// A queued remote command interrupts the run just as a key would. Since polling was on, "@" turns
// it off.
TEST_F(CommandLoopTest, RemoteCommandInterruptsARunningSimulation)
{
    MakeInstanceReady();
    StepState().enterMonitor = 0;
    StepState().firstEntryState = 2;
    StepState().keyboardPolling = 1;
    xMonitor.continueMode = 1;
    QueueRemoteCommand(0, "@\n", 3);
    RunMonitor();
    EXPECT_EQ(Console(), std::string(kInstanceStatus) + kPrompt + "Keyboard polling is now off\n");
}

TEST_F(CommandLoopTest, PollUserInterruptSeesAWaitingRemoteCommand)
{
    // Nothing waiting gives 0, and a queued remote command alone is enough to give 1.
    EXPECT_EQ(PollUserInterrupt(), 0);
    QueueRemoteCommand(0, "Go\n", 4);
    EXPECT_EQ(PollUserInterrupt(), 1);
}

// --- lines, the tool bus and nesting ------------------------------------------

TEST_F(CommandLoopTest, EmptyLineDoesNotDropAWaitingRemoteCommand)
{
    MakeInstanceReady();
    StepState().firstEntryState = 2;
    // The current line is emptied, yet the queued remote "@" still runs at the first prompt
    // instead of being dropped along with that line.
    ReplaceCommandLine("");
    QueueRemoteCommand(0, "@\n", 3);
    EXPECT_EQ(RunUntilProgramEnds("Exit\n"), std::string(kPrompt) + kPollingOn + kPrompt + "Simulation terminated\n");
}

// The monitor is entered while already inside it, partway through a line. The nested stop runs the
// remote command on its own line and then restores the outer line's buffer, text and cursor. A
// newline is appended to the stored text.
TEST_F(CommandLoopTest, NestedCallKeepsTheInterruptedCommandLine)
{
    MakeInstanceReady();
    StepState().firstEntryState = 2;
    StepState().inMonitor = 1;
    ReplaceCommandLine("Output-To sig1 rest");
    const char* line = CommandLine.text;
    CommandLine.cursor += std::strlen("Output-To");
    QueueRemoteCommand(0, "@\n", 3);
    xMonitor.continuePending = 1;
    RunMonitor();
    EXPECT_EQ(Console(), std::string(kPrompt) + kPollingOn);
    EXPECT_EQ(CommandLine.text, line) << "the line stays where it was";
    EXPECT_STREQ(CommandLine.text, "Output-To sig1 rest\n");
    EXPECT_EQ(CommandLine.cursor, line + std::strlen("Output-To"));
    EXPECT_EQ(StepState().inMonitor, 1) << "the interrupted loop still runs";
}

// The hooks below are lambdas without captures, so the record they fill is a global, cleared at
// the start of the test.
struct UiRecord {
    std::vector<std::string> pieces;
    std::vector<std::string> calls;
};
UiRecord gUi;

TEST_F(CommandLoopTest, UserInterfaceGetsPromptPiecesReadinessAndTheCapturedAnswer)
{
    gUi = {};
    xHooks.IsBusConnected = [] { return true; };
    xHooks.IsUserInterfaceAttached = [] { return true; };
    xHooks.SendOutputToUI = [](const char* text) { gUi.pieces.emplace_back(text); };
    // The command arrives as a request whose answer is what it prints.
    xHooks.WaitForRemoteCommand = [] {
        StartCapture();
        QueueRemoteCommand(0, "@\n", 3);
    };
    MonitorBusLinks.sendReadyToUI = [] { gUi.calls.emplace_back("ready"); };
    MonitorBusLinks.sendCommandDone = [] { gUi.calls.emplace_back("done"); };
    MonitorBusLinks.sendCapturedOutput = [](const char* text) { gUi.calls.emplace_back(text); };
    ResetCommandInput();
    MakeInstanceReady();
    xMonitor.continuePending = 1;
    RunMonitor();
    // Output to the user interface arrives in pieces: the welcome, then the prompt split into
    // "\nCommand :" and a trailing space. Readiness is sent before the command, and its captured
    // output, prefixed "0 ", is sent after it. Capture is off again at the end.
    EXPECT_EQ(gUi.pieces, (std::vector<std::string>{Welcome(), "\nCommand :", " "}));
    EXPECT_EQ(gUi.calls, (std::vector<std::string>{"ready", std::string("0 ") + kPollingOn}));
    EXPECT_FALSE(IsCapturing());
}

}  // namespace
