// The monitor's entry from the kernel: the stop decision, the first stop and the command loop.
#include "monitor/loop/command_loop.h"

#include "monitor/commands/bus_links.h"
#include "monitor/commands/log_commands.h"
#include "monitor/commands/scope_commands.h"
#include "monitor/control/breakpoints.h"
#include "monitor/control/kernel_trap_settings.h"
#include "monitor/control/run_control.h"
#include "monitor/control/symbol_hooks.h"
#include "monitor/control/user_interrupt.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/loop/command_table.h"
#include "monitor/state/state_restore.h"
#include "monitor/trace/trace_text.h"
#include "monitor/trace/trace_texts.h"
#include "runtime/host/command_input.h"
#include "runtime/host/file_waits.h"
#include "runtime/host/host.h"
#include "runtime/host/monitor_settings.h"
#include "runtime/host/output_sink.h"
#include "runtime/kernel/kernel_hooks.h"
#include "runtime/kernel/scheduler.h"
#include "runtime/notation/lexer.h"

#include <cstdio>
#include <memory>

namespace {

// No run command in force: no proceed mode, no step counts, no finish, no visible-transition wait.
void ClearRunRequests(xStepState& step)
{
    step.proceedMode = xProceedMode::None;
    step.goForever = 0;
    step.stepSymbolCount = step.stepStatementCount = 0;
    step.nextSymbolCount = step.nextStatementCount = 0;
    step.finishRequested = 0;
    step.stepCallDepth = 0;
    step.nextVisibleTransition = 0;
}

// What one call of RunMonitor knows about its own stop.
struct xMonitorCall {
    bool fromInterrupt = false;  // this stop was caused by an interrupt
    bool stay = true;            // the command loop goes on
};

// Answers that the coming stop is caused by an interrupt.
[[gnu::noinline]] bool TakeInterrupt()
{
    xStepState& step = StepState();
    step.enterMonitor = 1;
    ClearInterruptRequest();
    if (xMonitor.continueMode)
        xMonitor.continuePending = 1;
    else
        PrintText("\nExecution interrupted by user\n");
    if (TopIncludeFile() != nullptr && !xMonitor.decisionBreak) CloseIncludeFiles();
    if (xProcessInstance* head = FirstReadyInstance()) PrintInstanceStatus(head, "");
    return true;
}

bool IsProceedUntilReached()
{
    xStepState& step = StepState();
    if (step.proceedMode != xProceedMode::Until || !IsTimeLessOrEqual(step.proceedUntilTime, GetNow())) return false;
    step.proceedUntilTime = xMaxTime;
    step.proceedMode = xProceedMode::None;
    return true;
}

bool IsNextTimerReached()
{
    xStepState& step = StepState();
    if (step.proceedMode != xProceedMode::ToTimer || FirstReadyInstance() != nullptr) return false;
    xTimerRecord* timer = FirstTimer();
    // Now never reaches the largest time: a timer there is the end of time, not the next timer.
    if (timer == nullptr || !IsTimeLess(timer->expiry, xMaxTime)) return false;
    Scheduler().Now = timer->expiry;
    step.proceedMode = xProceedMode::None;
    return true;
}

// The instance about to start a transition stops for a transition breakpoint, and for a symbol
// breakpoint at the symbol where it resumes.
[[gnu::noinline]] void TestBreakpointsOfComingTransition()
{
    xProcessInstance* head = FirstReadyInstance();
    if (head == nullptr || head->InTransition != 0) return;
    if (MatchTransitionBreakpoint(head)) {
        StepState().enterMonitor = 1;
        PrintInstanceStatus(head, "");
    }
    if (MatchSymbolBreakpoint(head, InnermostRestartAddress(head))) StepState().enterMonitor = 1;
}

void TestBreakpointsBeforeTransition()
{
    // Without transition and symbol breakpoints neither test can stop: the usual run pays nothing here.
    if (xMonitor.breakpoints.TransitionBreakpoints == nullptr && xMonitor.breakpoints.SymbolBreakpoints == nullptr)
        return;
    TestBreakpointsOfComingTransition();
}

// What DecideStop found.
struct xStopDecision {
    bool stop;
    bool fromInterrupt;
};

// The usual pass after the poll: no interrupt, no proceed mode, no error, something to run (an instance
// ready, or a timer to wait for before the end of time) and no transition or symbol breakpoint. Then none of
// the conditions below can ask for a stop: the breakpoint tests find no instance or no breakpoint, the
// empty-queue and end-of-time stops find work.
bool IsPassQuiet(const xStepState& step)
{
    const std::int32_t mode = static_cast<std::int32_t>(step.proceedMode);
    return (xMonitor.interruptRequested | mode | xKernel.xErrorFlag) == 0 && HasWorkBeforeEndOfTime() &&
           xMonitor.breakpoints.TransitionBreakpoints == nullptr && xMonitor.breakpoints.SymbolBreakpoints == nullptr;
}

// A pass that no trap sent here came by the kernel's countdown: its key test stands for the quiet passes before it.
int KeyTestsOfThisPass() { return IsTrapped(kPassTraps) ? 1 : xTraps.passInterval; }

// Every condition is tested, in this order, even after one has asked for a stop; the quiet pass skips only
// conditions that cannot hold.
xStopDecision DecideStop()
{
    xStepState& step = StepState();
    bool fromInterrupt = false;
    if (!xMonitor.interruptRequested && step.keyboardPolling && PollUserInterrupt(KeyTestsOfThisPass()))
        RequestInterrupt();
    const std::int32_t interrupt = xMonitor.interruptRequested;
    if (IsPassQuiet(step)) return xStopDecision{step.enterMonitor == 1, false};
    if (interrupt) fromInterrupt = TakeInterrupt();
    if (!step.goForever && FirstReadyInstance() == nullptr && FirstTimer() == nullptr) step.enterMonitor = 1;
    // Before the Proceed-Until test, which forgets its time when it is reached.
    if (!step.goForever && IsEndOfTimeReached()) step.enterMonitor = 1;
    if (IsProceedUntilReached()) step.enterMonitor = 1;
    if (IsNextTimerReached()) step.enterMonitor = 1;
    if (xKernel.xErrorFlag) {
        ClearErrorFlag();
        step.enterMonitor = 1;
    }
    TestBreakpointsBeforeTransition();
    return xStopDecision{step.enterMonitor == 1, fromInterrupt};
}

void EnterOrganizerDirectory()
{
    char* directory = MonitorBusLinks.getOrganizerDirectory();
    if (directory == nullptr) return;
    if (const char* error = SetWorkingDirectory(directory))
        PrintFormatted("Could not enter the organizer's directory %s : %s\n", directory, error);
    FreeAndClear(directory);
}

void FirstStop()
{
    xStepState& step = StepState();
    const xSymbolNode* system = FindSystemNode(nullptr);
    xMonitor.systemName = system != nullptr ? system->name : "";
    PrintFormatted("\nWelcome to the SDL SIMULATOR. Simulating system %s.\n", xMonitor.systemName);
    step.firstEntryState = 1;
    if (step.commandTable == nullptr) BuildCommandTable();
    EnterOrganizerDirectory();
    MonitorBusLinks.readGrConversion();
    // Commands of the start-up file run before anything typed.
    if (std::FILE* file = OpenFileTakingTermination("siminit.com", "r")) PushIncludeFile(file);
}

void PrepareStop()
{
    xStepState& step = StepState();
    step.entryNow = GetNow();
    if (!xMonitor.continuePending) {
        step.proceedUntilTime = xMaxTime;
        ClearRunRequests(step);
    }
    step.inMonitor = 1;
    SetDefaultScope();
    ReportScope(0);
}

void SendCapturedAnswer()
{
    if (!IsCapturing()) return;
    MonitorBusLinks.sendCapturedOutput(CapturedText());
    EndCapture();
}

void PrintPrompt(const xMonitorCall& call)
{
    if (!xHooks.IsUserInterfaceAttached()) {
        PrintText("\nCommand : ");
        return;
    }
    if (call.fromInterrupt && !xMonitor.decisionBreak) return;
    PrintText("\nCommand :");
    PrintText(" ");
}

void AnnounceReadiness(xMonitorCall& call)
{
    if (TopIncludeFile() != nullptr) return;
    xStepState& step = StepState();
    const bool userInterface = xHooks.IsUserInterfaceAttached();
    if (step.firstEntryState == 1) {
        if (userInterface) MonitorBusLinks.sendReadyToUI();
        step.firstEntryState = 2;
    } else if (call.fromInterrupt && !xMonitor.decisionBreak) {
        call.fromInterrupt = false;
    } else if (xHooks.IsBusConnected() && userInterface) {
        if (xMonitor.decisionBreak) {
            call.fromInterrupt = false;
            xMonitor.decisionBreak = 0;
        }
        MonitorBusLinks.sendCommandDone();
        MonitorBusLinks.sendReadyToUI();
    }
}

// "?" before a command word: asks for the word, and lists every command at a second "?".
xToken ReadCommandAfterQuestion(char* word)
{
    xToken token = ReadToken(word);
    if (token != xTokenQuestion && token != xTokenEndOfLine) return token;
    if (token == xTokenQuestion) SkipRestOfLine();
    PrintText("Enter a command : ");
    token = ReadToken(word);
    if (token != xTokenQuestion) return token;
    SkipRestOfLine();
    ListCommandNames();
    PrintText(": ");
    return ReadToken(word);
}

// A line whose end was already read (an empty line, or a command that read it) has nothing
// left to drop: dropping "the rest" would throw away the next line.
void DropRestOfLine()
{
    if (!IsCommandLineUsedUp()) SkipRestOfLine();
}

// The input up to the next ";" or the line end; the text behind a ";" is the next command.
void SkipToNextCommand()
{
    if (IsCommandLineUsedUp()) return;
    int c = ReadInputChar();
    while (c != ';' && c != '\n' && c != -1)
        c = ReadInputChar();
}

void ExecuteCommand(xMonitorCall& call, const xCommandNode* command, const char* word)
{
    const xCommandHandler handler = FindCommandHandler(command->code);
    if (handler == nullptr) {
        PrintText("Illegal command\n");
        return;
    }
    if (IsReplayingStateFile()) {
        RunStateFileCommand(handler, command, word);
        return;
    }
    if (handler(command, word) == xCommandOutcome::Resume) call.stay = false;
}

// A Return typed while command files run stops them as it interrupts a run: a long or looping
// command file never holds the monitor. The files close first: a state file's replay silences the output
// until it ends, and the user sees the interrupt, and a restore cut short says so, before the next prompt.
void StopCommandFilesOnKey()
{
    if (TopIncludeFile() == nullptr || !StepState().keyboardPolling || !PollTypedInterrupt()) return;
    CloseIncludeFiles();
    PrintText("\nExecution interrupted by user\n");
    FinishRestoreCutShort();
}

void RunOneCommandLine(xMonitorCall& call, char* word)
{
    SendCapturedAnswer();
    FinishRestoreCutShort();
    if (IsCommandLineUsedUp()) {
        StopCommandFilesOnKey();
        PrintPrompt(call);
        AnnounceReadiness(call);
    }
    if (TopIncludeFile() == nullptr && MonitorSettings.waitForBusInput && IsCommandLineUsedUp()) WaitForInput();
    xToken token = ReadToken(word);
    // Reading the line may have closed a state file that was cut short.
    FinishRestoreCutShort();
    if (token == xTokenQuestion) token = ReadCommandAfterQuestion(word);
    // An empty line is just empty: its end has been read, so a command waiting on the tool bus
    // is read next rather than dropped.
    const bool emptyLine = token == xTokenEndOfLine;
    if (xMonitor.continuePending) {
        xMonitor.continuePending = 0;
        if (!emptyLine) {
            call.stay = false;
            StepState().enterMonitor = 0;
        }
    }
    if (emptyLine) return;
    const xCommandNode* command = FindCommand(word, token, StepState().commandTable);
    if (command == nullptr) {
        DropRestOfLine();
        return;
    }
    ExecuteCommand(call, command, word);
    SkipToNextCommand();
    SendCapturedAnswer();
}

// A nested call (from the tool-bus link while a command waits for a reply) must not disturb
// the interrupted command: its line, read position and loop state are kept aside and given
// back. Each call has its own token buffer.
class xInterruptedCommand {
public:
    xInterruptedCommand() : wasInMonitor_(StepState().inMonitor)
    {
        if (!wasInMonitor_) return;
        saved_ = std::make_unique<xCommandLine>(TakeCommandLine());
    }
    ~xInterruptedCommand()
    {
        StepState().inMonitor = wasInMonitor_;
        if (saved_ != nullptr) PutBackCommandLine(std::move(*saved_));
    }
    xInterruptedCommand(const xInterruptedCommand&) = delete;
    xInterruptedCommand& operator=(const xInterruptedCommand&) = delete;

private:
    std::int32_t wasInMonitor_;
    std::unique_ptr<xCommandLine> saved_;
};

// The START or INPUT symbol of the coming transition gets its execution delay before it runs.
void AddDelayOfComingTransition()
{
    // Asked first: in the usual run there is no delay to add, whatever instance comes next.
    if (!SymbolHookLinks.IsPerformanceSimulationOn()) return;
    const xProcessInstance* head = FirstReadyInstance();
    if (head == nullptr || head->InTransition != 0) return;
    if (head->ActiveSrv != nullptr && head->ActiveSrv->InTransition != 0) return;
    AddSymbolDelay(-1, 0);
}

// The stop itself: out of RunMonitor, the rare case of a pass.
[[gnu::noinline]] void StopInMonitor(xMonitorCall& call)
{
    xInterruptedCommand interrupted;
    if (StepState().firstEntryState == 0) FirstStop();
    // What the logs hold is on disk whenever the user can look at it; not per pass, which costs a write each.
    FlushMonitorLogs();
    PrepareStop();
    auto word = std::make_unique<char[]>(kTokenTextSize);
    while (call.stay)
        RunOneCommandLine(call, word.get());
    // The answers of the commands are out before the simulation runs on (one command of continue mode
    // among them), not at the next stop.
    FlushConsole();
    FlushMonitorLogs();
    // The commands may have set breakpoints, step requests, delays, trace levels or logs.
    UpdateKernelTraps();
    AddDelayOfComingTransition();
    // inMonitor is cleared (or given back to an interrupted loop) as the call ends.
}

}  // namespace

void RunMonitor()
{
    const xStopDecision decision = DecideStop();
    if (!decision.stop) {
        AddDelayOfComingTransition();
        return;
    }
    xMonitorCall call;
    call.fromInterrupt = decision.fromInterrupt;
    StopInMonitor(call);
}

void InitMonitor()
{
    xStepState& step = StepState();
    ClearInterruptRequest();
    step.inMonitor = 0;
    ClearRunRequests(step);
    step.firstEntryState = 0;
    ClearErrorFlag();
    MonitorSettings.stateSaveActive = 0;
    MonitorSettings.stateRestoreActive = 0;
    ResetBreakpoints();
    // The monitor's create and output flags and the signal logs are cleared here by their
    // owners as they join.
    step.enterMonitor = 1;
    step.proceedUntilTime = xMaxTime;
    BuildCommandTable();
    SetSymbolPollInterval(kSymbolPollInterval);
    UpdateKernelTraps();
}
