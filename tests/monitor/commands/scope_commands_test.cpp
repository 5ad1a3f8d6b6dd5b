// Scope navigation: printing the scope, walking the call stack and services, Set-Scope, the move to a ready instance.
#include "instance_fixture.h"

#include "monitor/commands/scope_commands.h"
#include "monitor/lookup/monitor_globals.h"
#include "runtime/host/monitor_settings.h"

#include <string>

using kernel_test::SignalSystem;

namespace {

// The scope tests need no setup beyond the instance fixture.
class ScopeCommandTest : public InstanceCommandTest {};

TEST_F(ScopeCommandTest, EveryScopeCommandWithoutAScopeSaysSo)
{
    for (xCommandHandler handler : {CmdScope, CmdStack, CmdUp, CmdDown}) {
        EXPECT_EQ(Run(handler), "No scope is set\n");
    }
    // Console length is taken before the call so that any output from the silent form would show.
    const std::size_t before = Console().size();
    ReportScope(0);  // the silent form at a stop says nothing
    EXPECT_EQ(Console().size(), before);
}

// PingInCall gives ping two frames: outer_ printed as Proc:1 and inner_ as Proc:2. Starting at
// inner_, three Ups reach the process level and then the top. Three Downs return to inner_ and
// stop there.
TEST_F(ScopeCommandTest, UpAndDownWalkTheCallChainAndStopAtItsEnds)
{
    xProcessInstance* ping = PingInCall();
    ScopeTo(ping, &inner_);
    struct Step {
        xCommandHandler command;
        const char* printed;
        xProcedureInstance* frame;
    };
    // Each step lists the command, its output, and the frame that must be in scope afterwards. The
    // process in scope never changes.
    const Step steps[] = {
        {CmdUp, "Process scope : Ping:1\nProcedure scope : Proc:1\n", &outer_},
        {CmdUp, "Process scope : Ping:1\n", nullptr},
        {CmdUp, "At top of stack\n", nullptr},
        {CmdDown, "Process scope : Ping:1\nProcedure scope : Proc:1\n", &outer_},
        {CmdDown, "Process scope : Ping:1\nProcedure scope : Proc:2\n", &inner_},
        {CmdDown, "At bottom of stack\n", &inner_},
    };
    for (const Step& step : steps) {
        EXPECT_EQ(Run(step.command), step.printed);
        EXPECT_EQ(xMonitor.scope.procedure, step.frame);
        EXPECT_EQ(xMonitor.scope.process, ping);
    }
}

TEST_F(ScopeCommandTest, DownOnAnInstanceWithoutFramesIsAtTheBottom)
{
    ScopeTo(SignalSystem::InState(&sys->pong, 1));
    EXPECT_EQ(Run(CmdDown), "At bottom of stack\n");
}

// Up from a service clears the service scope only. Down takes a service name, and "-" takes the
// active service, Reader here.
TEST_F(ScopeCommandTest, UpFromAServiceDropsToTheProcessAndDownChoosesAService)
{
    xProcessInstance* svc = sys->NewSvc();
    xServiceInstance* reader = svc->Services;
    ScopeTo(svc, nullptr, reader);
    EXPECT_EQ(Run(CmdScope), "Process scope : Svc:1\nService scope : Reader\n");
    EXPECT_EQ(Run(CmdUp), "Process scope : Svc:1\n");
    EXPECT_EQ(xMonitor.scope.service, nullptr);
    EXPECT_EQ(Run(CmdUp), "At top of stack\n");
    EXPECT_EQ(Run(CmdDown, "Writer\n"), "Process scope : Svc:1\nService scope : Writer\n");
    EXPECT_EQ(xMonitor.scope.service, reader->next);
    // Cleared so the next Down starts from the process level again.
    xMonitor.scope.service = nullptr;
    EXPECT_EQ(Run(CmdDown, "-\n"), "Process scope : Svc:1\nService scope : Reader\n");  // the active one
}

// Set-Scope by name lands on the innermost frame, inner_. An unknown name keeps the scope and
// prints it again after the error.
TEST_F(ScopeCommandTest, SetScopeTakesTheInstanceWithItsInnermostFrame)
{
    xProcessInstance* ping = PingInCall();
    EXPECT_EQ(Run(CmdSetScope, "Ping\n"), "Process scope : Ping:1\nProcedure scope : Proc:2\n");
    EXPECT_EQ(xMonitor.scope.process, ping);
    EXPECT_EQ(xMonitor.scope.procedure, &inner_);
    EXPECT_EQ(Run(CmdSetScope, "Nothing\n"),
              "Name was not found: Nothing\nProcess scope : Ping:1\n"
              "Procedure scope : Proc:2\n");
}

TEST_F(ScopeCommandTest, AFailedSetScopeInAStateFileLeavesNoScope)
{
    PingInCall();
    Run(CmdSetScope, "Ping\n");
    // The Assign-Value and xSet lines that follow must not change the instance that was in scope.
    MonitorSettings.stateRestoreActive = 1;
    Run(CmdSetScope, "Nothing\n");
    // Reset so later commands in this test run outside state restoration.
    MonitorSettings.stateRestoreActive = 0;
    EXPECT_EQ(xMonitor.scope.process, nullptr);
}

// With Writer released, Set-Scope to it reports the stop and keeps ping and its empty service
// scope.
TEST_F(ScopeCommandTest, SetScopeToAStoppedServiceKeepsTheProcessScope)
{
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
    xProcessInstance* svc = sys->NewSvc();
    xServiceInstance* writer = svc->Services->next;
    ReleaseServiceInstance(&writer);
    ScopeTo(ping);
    EXPECT_EQ(Run(CmdSetScope, "Svc Writer\n"), "Service is stopped\nProcess scope : Ping:1\n");
    EXPECT_EQ(xMonitor.scope.process, ping);
    EXPECT_EQ(xMonitor.scope.service, nullptr);
}

// Frames are listed innermost first with the instance last. '*' marks a level suspended in a call
// or one that is in a transition. Without frames the instance line is unmarked.
TEST_F(ScopeCommandTest, StackMarksLevelsInTransitionOrSuspendedInACall)
{
    xProcessInstance* ping = PingInCall();
    ScopeTo(ping, &inner_);
    EXPECT_EQ(Run(CmdStack),
              "Procedure Proc:2                      in state PWait \n"
              "Procedure Proc:1                      in state PWait*\n"
              "PId       Ping:1                      in state Idle*\n");
    ping->InTransition = 1;  // stopped at a breakpoint inside the innermost frame
    // Only the first line changes, so only the innermost frame's line is compared.
    const std::string stack = Run(CmdStack);
    EXPECT_EQ(stack.substr(0, stack.find('\n') + 1), "Procedure Proc:2                      in state PWait*\n");
    ping->InTransition = 0;
    ping->activeProcedure = nullptr;
    EXPECT_EQ(Run(CmdStack), "PId       Ping:1                      in state Idle \n");
}

TEST_F(ScopeCommandTest, StackOfAServiceInstanceListsTheScopeService)
{
    xProcessInstance* svc = sys->NewSvc();
    ScopeTo(svc, nullptr, svc->Services->next);
    svc->Services->next->InTransition = 1;
    // The star comes from the service's own transition flag. The PId line of a service instance
    // shows no state.
    EXPECT_EQ(Run(CmdStack),
              "Service   Writer                      in state WriterIdle*\n"
              "PId       Svc:1                      \n");
}

// The move happens only for the head of the ready queue and only while no scope is set. It then
// prints the new scope.
TEST_F(ScopeCommandTest, ANewlyReadyInstanceTakesAnEmptyScopeOnly)
{
    xProcessInstance* pong = SignalSystem::InState(&sys->pong, 1);
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
    InsertInReadyQueue(ping, 0);
    ScopeToInstanceIfNext(pong);  // not at the head: nothing happens
    EXPECT_EQ(xMonitor.scope.process, nullptr);
    ScopeToInstanceIfNext(ping);
    EXPECT_EQ(xMonitor.scope.process, ping);
    EXPECT_EQ(Console(), "Process scope : Ping:1\n");
    ScopeTo(pong);
    ScopeToInstanceIfNext(ping);  // a scope the user chose stays
    EXPECT_EQ(xMonitor.scope.process, pong);
}

// Unlike a scope the user chose, a scope at an instance whose only event is a future timer moves
// to the ready instance.
TEST_F(ScopeCommandTest, AScopeAtTheReceiverOfAFutureTimerMovesToTheReadyInstance)
{
    xProcessInstance* pong = SignalSystem::InState(&sys->pong, 1);
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
    SetTimer(MakeTime(5, 0), &SignalSystem::Data(ping)->tickWord, &sys->tick, ping);
    ScopeTo(ping);
    InsertInReadyQueue(pong, 0);
    ScopeToInstanceIfNext(pong);
    EXPECT_EQ(xMonitor.scope.process, pong);
}

// Call numbers count from the outermost frame. With two frames, Proc:3 is too large, and a bare
// name or "-" has no number.
TEST_F(ScopeCommandTest, ProcedureFramesAreNamedByCallNumberFromTheOutermost)
{
    ScopeTo(PingInCall(), &inner_);
    struct Case {
        const char* typed;
        xProcedureInstance* frame;
        const char* printed;
    };
    const Case cases[] = {
        {"Proc:1\n", &outer_, ""},
        {"Proc:2\n", &inner_, ""},
        {"Proc:3\n", nullptr, "Procedure instance number too large\n"},
        {"Proc\n", nullptr, "Procedure instance number missing (no colon)\n"},
        {"Proc:-\n", nullptr, "Procedure instance number missing\n"},
    };
    for (const Case& c : cases) {
        const std::size_t before = Console().size();
        Type(c.typed);
        EXPECT_EQ(ReadProcedureInstance(), c.frame) << c.typed;
        EXPECT_EQ(Console().substr(before), c.printed) << c.typed;
    }
}

// Each ReportScope call while grTraceLevel is 1 adds one reference, so the four calls yield the
// four expected entries in order. At level 0 nothing is shown.
TEST_F(ScopeCommandTest, TheEditorIsAskedOnlyFromGrTraceLevelOne)
{
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
    ScopeTo(ping);
    ReportScope(1);
    EXPECT_TRUE(instance_test::ShownReferences().empty());
    ping->grTraceLevel = 1;
    ReportScope(0);
    ping->activeProcedure = &inner_;
    inner_.RestartAddress = 7;
    outer_.callSymbol = 4;
    ping->callSymbol = 3;
    ReportScope(0);  // the instance level: the call it is suspended in
    xMonitor.scope.procedure = &outer_;
    ReportScope(0);  // an outer frame: the call it made
    xMonitor.scope.procedure = &inner_;
    xSignalRecord* signal = sys->Signal(&sys->sigA, ping, nullptr);
    ping->signalToConsume = signal;
    ReportScope(1);  // the active frame with a signal to consume: its restart symbol
    ping->signalToConsume = nullptr;
    // The chosen signal is cleared before the record is freed so the instance does not keep a
    // freed pointer.
    FreeSignal(&signal);
    const std::vector<std::string> expected = {"Idle-state", "Ping#3", "Proc#4", "Proc#7"};
    EXPECT_EQ(instance_test::ShownReferences(), expected);
}

// The timer's diagram reference is shown first, then the state of the scope.
TEST_F(ScopeCommandTest, AtAStopADueTimerIsTheEventTheEditorShows)
{
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
    ping->grTraceLevel = 1;
    sys->tick.diagramReference = "tick-timer";
    SetTimer(MakeTime(5, 0), &SignalSystem::Data(ping)->tickWord, &sys->tick, ping);
    ScopeTo(ping);
    ReportScope(0);  // nothing ready: the timer comes next
    ReportScope(1);  // the command shows the scope itself
    const std::vector<std::string> expected = {"tick-timer", "Idle-state"};
    EXPECT_EQ(instance_test::ShownReferences(), expected);
}

}  // namespace
