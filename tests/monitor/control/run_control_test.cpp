// Run control: the step count reader, the per-statement stop test, the default scope and the run commands.
#include <gtest/gtest.h>

#include <string>

#include "monitor/commands/run_commands.h"
#include "monitor/control/breakpoints.h"
#include "monitor/control/kernel_trap_settings.h"
#include "monitor/control/run_control.h"
#include "monitor/control/symbol_hooks.h"
#include "monitor/lookup/choice_prompts.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/lookup/monitor_scope.h"
#include "monitor_fixture.h"
#include "runtime/host/host.h"
#include "runtime/kernel/error_reports.h"
#include "runtime/notation/time_reader.h"

namespace {

// Runs CheckSymbolStop and the run commands directly, without a main loop; the links are reset and
// then installed so that each test starts from the monitor's defaults whatever an earlier test
// left.
class RunControlTest : public MonitorTest {
protected:
    void SetUp() override
    {
        MonitorTest::SetUp();
        ResetRunControlLinks();
        ResetMonitorScope();
        InstallRunControl();
        pollCount = 0;
        // The lambda has no capture, so it can only reach pollCount because that counter is
        // static.
        xHooks.PollToolBus = [] { ++pollCount; };
    }
    void TearDown() override
    {
        ResetReaderHooks();
        ResetSymbolHookLinks();
        ResetReportState();
        ResetRunControlLinks();
        ResetMonitorScope();
        MonitorTest::TearDown();
    }

    // A live instance: its Self names it.
    static void MakeLive(xProcessInstance& instance, xLocalPId& local)
    {
        local.instance = &instance;
        // Self pairs this node's number with the local id, and the local id points back at the
        // instance, so the instance can be found from its PId.
        instance.Self = xPId{GetGlobalNodeNumber(), &local};
    }
    // A timer for the instance, at the end of the timer queue.
    static void SetTimer(xTimerRecord& timer, xProcessInstance& receiver, std::int32_t seconds)
    {
        timer.signal.receiver = receiver.Self;
        timer.expiry = MakeTime(seconds, 0);
        LinkSignalBefore(&timer.signal, &Scheduler().timerQueue->signal);
    }
    // Returns only the console text written since the previous call and moves seen_ past it: with
    // "ab" on the console and seen_ at 1, it returns "b" and sets seen_ to 2.
    std::string NewConsoleText()
    {
        const std::string text = Console();
        std::string fresh = text.substr(seen_);
        seen_ = text.size();
        return fresh;
    }

    static inline int pollCount = 0;
    // Per fixture object, so each test starts reading the console from its beginning.
    std::size_t seen_ = 0;
};

struct CountCase {
    const char* typed;
    int count;
    const char* left;  // what the command line still holds
    // The text the console should get from the read; empty when nothing is printed.
    const char* message;
};

TEST_F(RunControlTest, ReadStepCountTakesTheLeadingDigits)
{
    // Without a leading digit the count defaults to 1, with "0" accepted as a real zero; a digit
    // run is taken and the letters right after it are consumed ("3abc x" leaves " x"); a leading
    // "-" or a word is consumed without giving a number; an overflow prints a message and falls
    // back to 1.
    const CountCase cases[] = {
        {"3abc x\n", 3, " x\n", ""},
        {"; Now\n", 1, "; Now\n", ""},
        {"-2\n", 1, "2\n", ""},
        {"0\n", 0, "\n", ""},
        {"abc 5\n", 1, " 5\n", ""},
        {"\n", 1, "", ""},
        {"99999999999\n", 1, "\n", "Integer overflow\n"},
    };
    for (const CountCase& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case starts on a fresh command line, so text left unread by the previous case is
        // not taken as input.
        ResetCommandInput();
        TypeInput(c.typed);
        EXPECT_EQ(ReadStepCount(), c.count);
        // The cursor shows how much of the line the reader consumed.
        EXPECT_EQ(std::string(CommandLine.cursor), c.left);
        EXPECT_EQ(NewConsoleText(), c.message);
    }
}

TEST_F(RunControlTest, StepSymbolCountsNewSymbolsOnly)
{
    // The second argument marks whether a new symbol begins: with a count of 3, the calls for 3
    // and 5 take it to 1 and the call for 8 stops, while the call for 4 with 0 does not count.
    StepState().stepSymbolCount = 3;
    EXPECT_EQ(CheckSymbolStop(3, 1), 0);
    EXPECT_EQ(CheckSymbolStop(4, 0), 0) << "a further statement of the same symbol";
    EXPECT_EQ(CheckSymbolStop(5, 1), 0);
    EXPECT_EQ(CheckSymbolStop(8, 1), 1) << "the third new symbol";
    EXPECT_EQ(CheckSymbolStop(8, 1), 1) << "the count stays at 1 until the monitor resets it";
}

TEST_F(RunControlTest, StepStatementCountsEveryStatement)
{
    // Every statement counts here, whatever the second argument: the first takes 2 to 1 and the
    // second stops.
    StepState().stepStatementCount = 2;
    EXPECT_EQ(CheckSymbolStop(3, 1), 0);
    EXPECT_EQ(CheckSymbolStop(4, 0), 1);
}

TEST_F(RunControlTest, ErrorFlagStopsAndIsTaken)
{
    // The error flag stops even though nothing asked for a stop, and the test consumes the flag
    // and asks the monitor to be entered.
    RaiseErrorFlag();
    StepState().enterMonitor = 0;
    EXPECT_EQ(CheckSymbolStop(3, 1), 1);
    EXPECT_EQ(xKernel.xErrorFlag, 0);
    EXPECT_EQ(StepState().enterMonitor, 1);
}

TEST_F(RunControlTest, NextSymbolDoesNotCountInsideCalledProcedures)
{
    xProcedureInstance frame = {};
    // The frame is attached before the instance is made ready; while it is there, statements 3 and
    // 4 run one call deeper than the depth of 0 recorded for the step and are not counted.
    instance_.activeProcedure = &frame;
    MakeInstanceReady();
    StepState().stepCallDepth = 0;
    StepState().nextSymbolCount = 2;
    EXPECT_EQ(CheckSymbolStop(3, 1), 0) << "inside the procedure";
    EXPECT_EQ(CheckSymbolStop(4, 1), 0) << "inside the procedure";
    instance_.activeProcedure = nullptr;
    // Back at depth 0, symbol 5 takes the count from 2 to 1 and symbol 6 stops.
    EXPECT_EQ(CheckSymbolStop(5, 1), 0);
    EXPECT_EQ(CheckSymbolStop(6, 1), 1);
}

TEST_F(RunControlTest, FinishStopsOnceTheProcedureHasReturned)
{
    xProcedureInstance frame = {};
    instance_.activeProcedure = &frame;
    MakeInstanceReady();
    // A recorded depth of 1 with the frame present means the procedure is still running, so symbol
    // 3 does not stop; once the frame is removed the next symbol stops.
    StepState().stepCallDepth = 1;
    StepState().finishRequested = 1;
    EXPECT_EQ(CheckSymbolStop(3, 1), 0);
    instance_.activeProcedure = nullptr;
    EXPECT_EQ(CheckSymbolStop(7, 1), 1);
}

TEST_F(RunControlTest, BreakpointLinksStopTheTransition)
{
    // The link matches symbol 5 only; a match both stops and sets enterMonitor, so the monitor is
    // entered at the stop.
    RunControlLinks.matchSymbolBreakpoint = [](xProcessInstance*, int symbol) { return symbol == 5 ? 1 : 0; };
    StepState().enterMonitor = 0;
    EXPECT_EQ(CheckSymbolStop(4, 1), 0);
    EXPECT_EQ(CheckSymbolStop(5, 1), 1);
    EXPECT_EQ(StepState().enterMonitor, 1);
}

TEST_F(RunControlTest, ToolBusIsPolledOnEvery101stCall)
{
    SetSymbolPollInterval(kSymbolPollInterval);
    // Three full intervals of calls give exactly three polls, one as each countdown runs out.
    for (int call = 0; call < 3 * kSymbolPollInterval; ++call)
        CheckSymbolStop(3, 1);
    EXPECT_EQ(pollCount, 3);
    // An interrupt stops before the countdown runs out.
    RequestInterrupt();
    for (int call = 0; call < 2 * kSymbolPollInterval; ++call)
        EXPECT_EQ(CheckSymbolStop(3, 1), 1);
    // No poll happened during the two further intervals, because each call stopped on the
    // interrupt first.
    EXPECT_EQ(pollCount, 3);
}

// With the breakpoint lists known, an empty list answers for its test: the usual statement asks no link, yet
// the poll cadence, the breakpoints once defined and the step counts behave as before.
TEST_F(RunControlTest, KnownEmptyBreakpointListsSkipOnlyTheBreakpointTests)
{
    // With the lists known and empty, the matcher for symbol 5 is never asked, so no call stops,
    // yet three intervals still give three polls.
    ResetBreakpoints();
    RunControlLinks.lists = &xMonitor.breakpoints;
    RunControlLinks.matchSymbolBreakpoint = [](xProcessInstance*, int symbol) { return symbol == 5 ? 1 : 0; };
    StepState().enterMonitor = 0;
    SetSymbolPollInterval(kSymbolPollInterval);
    for (int call = 0; call < 3 * kSymbolPollInterval; ++call)
        ASSERT_EQ(CheckSymbolStop(5, 1), 0) << call;
    EXPECT_EQ(pollCount, 3);

    // The breakpoint's contents are never read by the matcher; adding it only makes the list
    // non-empty, so the link is asked again and symbol 5 stops.
    AppendSymbolBreakpoint(static_cast<xSymbolBreakpoint*>(AllocZeroed(sizeof(xSymbolBreakpoint))));
    EXPECT_EQ(CheckSymbolStop(4, 1), 0);
    EXPECT_EQ(CheckSymbolStop(5, 1), 1);
    EXPECT_EQ(StepState().enterMonitor, 1);
    ResetBreakpoints();

    // After the lists are emptied again, Step-Statement still counts: the first statement takes 2
    // to 1 and the second stops.
    StepState().stepStatementCount = 2;
    EXPECT_EQ(CheckSymbolStop(5, 0), 0);
    EXPECT_EQ(CheckSymbolStop(5, 0), 1);
}

TEST_F(RunControlTest, InterruptIsAskedForWithTheBusPoll)
{
    // A command waiting from the tool bus interrupts, but only the polling call notices it.
    StepState().keyboardPolling = 1;
    const char command[] = "Now";
    // sizeof includes the terminating NUL, so four bytes are queued.
    QueueRemoteCommand(1, command, sizeof command);
    SetSymbolPollInterval(kSymbolPollInterval);
    // The queued command goes unnoticed until the countdown runs out: interval - 1 calls pass and
    // the interval-th call polls, sees it and stops.
    for (int call = 1; call < kSymbolPollInterval; ++call)
        ASSERT_EQ(CheckSymbolStop(3, 1), 0) << call;
    EXPECT_EQ(CheckSymbolStop(3, 1), 1);
    EXPECT_EQ(xMonitor.interruptRequested, 1);
}

TEST_F(RunControlTest, GoWithBothQueuesEmptyStaysAtThePrompt)
{
    // With nothing ready and no timer, Go refuses and the prompt comes back, so the following Exit
    // is read and ends the simulation.
    EXPECT_EQ(RunUntilProgramEnds("Go\nExit\n"), Welcome() +
                                                     "\nCommand : No process instance scheduled for a transition\n"
                                                     "\nCommand : Simulation terminated\n");
}

TEST_F(RunControlTest, DefaultScopeIsWhatRunsNext)
{
    xLocalPId headId = {}, timerId = {};
    xProcessInstance timed = {};
    xProcedureInstance frame = {};
    MakeLive(instance_, headId);
    MakeLive(timed, timerId);
    timed.activeProcedure = &frame;

    // Each step adds one thing to the schedule: nothing, then only a timer, then a ready instance
    // whose timer is not due yet, then the timer made due by moving entryNow to its expiry.
    SetDefaultScope();
    EXPECT_EQ(xMonitor.scope.process, nullptr) << "nothing scheduled";

    xTimerRecord timer = {};
    SetTimer(timer, timed, 5);
    SetDefaultScope();
    EXPECT_EQ(xMonitor.scope.process, &timed) << "only a timer";
    EXPECT_EQ(xMonitor.scope.procedure, &frame);

    MakeInstanceReady();
    SetDefaultScope();
    EXPECT_EQ(xMonitor.scope.process, &instance_) << "the timer is not due yet";
    EXPECT_EQ(xMonitor.scope.procedure, nullptr);

    StepState().entryNow = MakeTime(5, 0);
    SetDefaultScope();
    EXPECT_EQ(xMonitor.scope.process, &timed) << "a due timer wins over the ready queue";
    // The timer lives on the stack, so it is taken off the timer queue before the test returns,
    // leaving no pointer to it in the scheduler.
    UnlinkSignal(&timer.signal);
}

TEST_F(RunControlTest, DefaultScopeTakesTheActiveService)
{
    xLocalPId id = {};
    MakeLive(instance_, id);
    xProcedureInstance frame = {};
    xServiceInstance service = {};
    service.activeProcedure = &frame;
    // When the instance runs a service, the scope takes the service and that service's procedure
    // frame.
    instance_.ActiveSrv = &service;
    MakeInstanceReady();
    SetDefaultScope();
    EXPECT_EQ(xMonitor.scope.process, &instance_);
    EXPECT_EQ(xMonitor.scope.service, &service);
    EXPECT_EQ(xMonitor.scope.procedure, &frame);
}

TEST_F(RunControlTest, CommandsThatRunNeedSomethingScheduled)
{
    using Handler = xCommandOutcome (*)(const xCommandNode*, const char*);
    // Each of these refuses when nothing is ready or timed: it stays at the prompt and prints the
    // same message.
    const Handler handlers[] = {CmdGo,
                                CmdNextTransition,
                                CmdNextVisibleTransition,
                                CmdNextSymbol,
                                CmdNextStatement,
                                CmdStepSymbol,
                                CmdStepStatement,
                                CmdFinish,
                                CmdProceedToTimer};
    for (Handler handler : handlers) {
        EXPECT_EQ(handler(nullptr, ""), xCommandOutcome::Stay);
        EXPECT_EQ(NewConsoleText(), "No process instance scheduled for a transition\n");
    }
    // Go-Forever resumes even with nothing scheduled, setting goForever and clearing enterMonitor.
    EXPECT_EQ(CmdGoForever(nullptr, ""), xCommandOutcome::Resume);
    EXPECT_EQ(StepState().goForever, 1);
    EXPECT_EQ(StepState().enterMonitor, 0);
}

TEST_F(RunControlTest, SteppingCommandsStopAtTheEndOfTheTransition)
{
    MakeInstanceReady();
    // The step count is read from the typed line, as ReadStepCount does.
    TypeInput("3\n");
    StepState().enterMonitor = 0;
    EXPECT_EQ(CmdStepSymbol(nullptr, ""), xCommandOutcome::Resume);
    EXPECT_EQ(StepState().stepSymbolCount, 3);
    EXPECT_EQ(StepState().enterMonitor, 1);
}

TEST_F(RunControlTest, ProceedUntilRefusesATimeBeforeNow)
{
    StepState().entryNow = MakeTime(10, 0);
    TypeInput("5\n");
    // "5" is an absolute time before the entry time of 10, so it is refused and the proceed mode
    // is left unset.
    EXPECT_EQ(CmdProceedUntil(nullptr, ""), xCommandOutcome::Stay);
    EXPECT_EQ(NewConsoleText(), "Time value less than now\n");
    EXPECT_EQ(StepState().proceedMode, xProceedMode::None);

    ResetCommandInput();
    // "+2" is taken relative to the entry time: 10 + 2 gives 12.
    TypeInput("+2\n");
    EXPECT_EQ(CmdProceedUntil(nullptr, ""), xCommandOutcome::Resume);
    EXPECT_EQ(StepState().proceedMode, xProceedMode::Until);
    EXPECT_TRUE(IsTimeEqual(GetProceedUntilTime(), MakeTime(12, 0)));
}

TEST_F(RunControlTest, ProceedToTimerWithNothingReadyMovesNowAtOnce)
{
    xLocalPId id = {};
    MakeLive(instance_, id);
    xTimerRecord timer = {};
    SetTimer(timer, instance_, 1000);
    // With nothing ready, the command does not resume; it moves now straight to the timer's expiry
    // of 1000 and stays at the prompt.
    EXPECT_EQ(CmdProceedToTimer(nullptr, ""), xCommandOutcome::Stay);
    EXPECT_TRUE(IsTimeEqual(GetNow(), MakeTime(1000, 0)));
    EXPECT_EQ(NewConsoleText(), "Now = 1000.0000\n");
    EXPECT_EQ(CmdNow(nullptr, ""), xCommandOutcome::Stay);
    EXPECT_EQ(NewConsoleText(), "Now = 1000.0000\n");
    // The stack timer is unlinked before the test returns.
    UnlinkSignal(&timer.signal);
}

struct ContinueModeCase {
    const char* typed;
    int before;
    int after;
    const char* printed;
};

TEST_F(RunControlTest, DefineContinueModeAsksOnOrOff)
{
    // "o" is accepted as short for on; an unknown answer or "-" leaves the mode and prints its
    // current value; a bare newline first brings the question, a further one or "?" lists the
    // choices, and then the answer is read.
    const ContinueModeCase cases[] = {
        {"on\n", 0, 1, "Continue-Mode is now on\n"},
        {"OFF\n", 1, 0, "Continue-Mode is now off\n"},
        {"o\n", 0, 1, "Continue-Mode is now on\n"},
        {"maybe\n", 1, 1, "Continue-Mode not changed (On).\n"},
        {"-\n", 0, 0, "Continue-Mode not changed (Off).\n"},
        {"\n\non\n", 0, 1, "Continue-Mode (on/off) : On Off : Continue-Mode is now on\n"},
        {"?\noff\n", 1, 0, "On Off : Continue-Mode is now off\n"},
    };
    for (const ContinueModeCase& c : cases) {
        SCOPED_TRACE(c.typed);
        ResetCommandInput();
        TypeInput(c.typed);
        // The value before the command is set per case, because the "not changed" message prints
        // it.
        xMonitor.continueMode = c.before;
        EXPECT_EQ(CmdDefineContinueMode(nullptr, ""), xCommandOutcome::Stay);
        EXPECT_EQ(xMonitor.continueMode, c.after);
        EXPECT_EQ(NewConsoleText(), c.printed);
    }
}

}  // namespace
