// Event printers that the run of the golden files does not reach: timers removed, stops, null transitions, creates, procedures, breakpoints.
#include "trace_fixture.h"

#include <functional>
#include <string>
#include <vector>

#include "monitor/lookup/monitor_globals.h"
#include "runtime/host/host.h"

namespace {

using trace_test::TracedQuorvexTest;

// The system after its start transitions: every instance waits, nothing runs, events use the default level.
class TraceEventsTest : public TracedQuorvexTest {
protected:
    void SetUp() override
    {
        TracedQuorvexTest::SetUp();
        // The classes' state after the start transitions; the trace those transitions print is
        // discarded, so each case sees only its own lines.
        RunThrough(999);
        TakeConsole();
    }

    static xSignalDefNode& WalkingTime() { return xQuorvex.producer[0].walkingTime; }
    // The timer record held by Producer:1's walkingTime, which the removal, stop and set cases
    // name.
    static xSignalRecord* QueuedTimer() { return AsProducer(Producer(1))->walkingTime; }

    // A signal of node from Io to Producer:1, linked into the producer's input port.
    static xSignalRecord* QueueInPort(xSignalDefNode& node)
    {
        xSignalRecord* signal = AllocateSignal(&node, Producer(1)->Self, Io()->Self);
        // Linked in before the port's head, so the signal waits in Producer:1's input port; each
        // such signal must be passed to Drop.
        LinkSignalBefore(signal, InputPortOf(Producer(1)));
        return signal;
    }

    static void Drop(xSignalRecord* signal)
    {
        // Unlinked before it is freed, so the port never refers to a freed record.
        UnlinkSignal(signal);
        FreeSignal(&signal);
    }
};

// level becomes the default trace level before event runs; expected is the exact console text the
// event must print.
struct EventCase {
    const char* title;
    std::int32_t level;
    std::function<void()> event;
    const char* expected;
};

// Cases run in order on the same system, so an event must undo what it links before the next case
// runs.
void ExpectEachCase(const std::function<std::string()>& take, const std::vector<EventCase>& cases)
{
    for (const EventCase& c : cases) {
        xMonitor.trace.defaults.traceLevel = c.level;
        c.event();
        EXPECT_EQ(take(), c.expected) << c.title << " at level " << c.level;
    }
}

TEST_F(TraceEventsTest, TimerRemovalsNameTheTimerOrItsWaitingSignal)
{
    xSignalRecord* inPort = nullptr;
    // Codes 0 and 3 report the timer as removed and 2 reports that none was; all three need level
    // 5, as the level-4 case prints nothing.
    ExpectEachCase([this] { return TakeConsole(); },
                   {
                       {"reset removes a set timer", 5, [] { TraceTimerRemoved(0, QueuedTimer()); },
                        "*   Timer of type walkingTime was removed\n"},
                       {"set removes a set timer", 5, [] { TraceTimerRemoved(3, QueuedTimer()); },
                        "*   Timer of type walkingTime was removed\n"},
                       {"reset found nothing", 5, [] { TraceTimerRemoved(2, QueuedTimer()); },
                        "*   No timer was removed\n"},
                       {"expired timer waiting in the port", 5,
                        [&] {
                            // When the timer's signal already waits in the input port, both codes
                            // name it as a timer signal instead of a timer.
                            inPort = QueueInPort(WalkingTime());
                            TraceTimerRemoved(0, inPort);
                            TraceTimerRemoved(3, inPort);
                            Drop(inPort);
                        },
                        "*   Timer signal of type walkingTime was removed\n"
                        "*   Timer signal of type walkingTime was removed\n"},
                       {"below the level", 4, [] { TraceTimerRemoved(0, QueuedTimer()); }, ""},
                   });
}

TEST_F(TraceEventsTest, StopCountsDiscardedSignalsAndNamesRemovedTimers)
{
    // Level 3 gives only the count line, with "signal was" for 1 and "signals were" otherwise;
    // level 5 adds a line per discarded signal naming its sender, and the line for the timer still
    // set.
    ExpectEachCase([this] { return TakeConsole(); },
                   {
                       {"nothing waits", 3, [] { TraceStop(Producer(1)); }, "*** STOP   (no signals were discarded)\n"},
                       {"one signal", 3,
                        [&] {
                            xSignalRecord* s = QueueInPort(xQuorvex.approveWrite);
                            TraceStop(Producer(1));
                            // The queued signal is removed after the trace so the next case starts
                            // with an empty port.
                            Drop(s);
                        },
                        "*** STOP   (1 signal was discarded)\n"},
                       {"two signals, with details", 5,
                        [&] {
                            xSignalRecord* a = QueueInPort(xQuorvex.approveWrite);
                            xSignalRecord* b = QueueInPort(xQuorvex.approveWrite);
                            TraceStop(Producer(1));
                            Drop(a);
                            Drop(b);
                        },
                        "*** STOP   (2 signals were discarded)\n"
                        "*   Discarded: approveWrite from Io:1\n"
                        "*   Discarded: approveWrite from Io:1\n"
                        "*   Timer of type walkingTime was removed\n"},
                       {"instance at 0", 0, [] { TraceStop(Producer(1)); }, ""},
                   });
}

TEST_F(TraceEventsTest, NullTransitionsAndCreates)
{
    ExpectEachCase([this] { return TakeConsole(); },
                   {
                       {"discarded by the new state", 6,
                        [] {
                            // approveRead is laid out as xApproveReadSignal with its header first,
                            // so the cast reaches the field printed as the parameter.
                            auto* read = reinterpret_cast<xApproveReadSignal*>(
                                AllocateSignal(&xQuorvex.approveRead, Producer(1)->Self, Io()->Self));
                            read->number = 42;
                            xSignalRecord* signal = &read->header;
                            TraceNullTransition(Producer(1), signal);
                            FreeSignal(&signal);
                        },
                        "*   Null transition : approveRead\n*      Parameter(s) : 42\n"},
                       {"discarded at once", 5,
                        [] {
                            xSignalRecord* s = AllocateSignal(&xQuorvex.approveWrite, Producer(1)->Self, Io()->Self);
                            TraceImmediateNullTransition(s);
                            // A sender whose node number is one past the local one is on another
                            // node; its line starts with "***" instead of "*".
                            s->sender = {GetGlobalNodeNumber() + 1, nullptr};
                            TraceImmediateNullTransition(s);
                            FreeSignal(&s);
                        },
                        "*      The signal caused an immediate null transition\n"
                        "***    The signal caused an immediate null transition\n"},
                       {"create", 3,
                        [] {
                            // The receiver of the startup signal, here Producer:1, is the instance
                            // named on the CREATE line.
                            xSignalRecord* startup =
                                AllocateSignal(&xQuorvex.producer[0].group.startup, Producer(1)->Self, Io()->Self);
                            TraceCreate(startup);
                            FreeSignal(&startup);
                            TraceCreateFailed(&xQuorvex.producer[0].group.process);
                        },
                        "*   CREATE Producer:1\n*   Attempt to CREATE Producer was unsuccessful\n"},
                       {"create below the level", 2, [] { TraceCreateFailed(&xQuorvex.producer[0].group.process); },
                        ""},
                   });
}

TEST_F(TraceEventsTest, SetAndResetLines)
{
    // With Now at 100, a SET for 150 prints one line, while a SET for 50 adds the note at level 5
    // but not at 4.
    Scheduler().Now = MakeTime(100, 0);
    ExpectEachCase([this] { return TakeConsole(); },
                   {
                       {"set", 3, [] { TraceSet(MakeTime(150, 0), QueuedTimer()); },
                        "*   SET on timer walkingTime at 150.0000\n"},
                       {"set before Now", 5, [] { TraceSet(MakeTime(50, 0), QueuedTimer()); },
                        "*   SET on timer walkingTime at 50.0000\n"
                        "*     Time value given in SET less than Now. Replaced by Now\n"},
                       {"set before Now below the level of the note", 4,
                        [] { TraceSet(MakeTime(50, 0), QueuedTimer()); }, "*   SET on timer walkingTime at 50.0000\n"},
                       {"reset", 3, [] { TraceReset(QueuedTimer()); }, "*   RESET on timer walkingTime\n"},
                   });
}

TEST_F(TraceEventsTest, GeneratedCodeEventsPrintTheirTexts)
{
    // Static, so capture-free lambdas can pass its address to the trace calls.
    static std::int32_t five = 5;
    ExpectEachCase([this] { return TakeConsole(); },
                   {
                       {"assign with value", 6, [] { TraceAssign("x := ", &five, &xIntegerDescriptor); },
                        "*   ASSIGN  x := 5\n"},
                       {"assign without sort", 6, [] { TraceAssign("x := ", &five, nullptr); }, "*   ASSIGN  x := \n"},
                       {"task", 4, [] { TraceTask("t"); }, "*   TASK  t\n"},
                       {"task text", 4, [] { TraceTaskText("informal"); }, "*   informal\n"},
                       {"task value", 6, [] { TraceTaskValue("y = ", &five, &xIntegerDescriptor); }, "*   y = 5\n"},
                       {"decision", 4, [] { TraceDecision(&five, &xIntegerDescriptor); }, "*   DECISION  Value: 5\n"},
                       {"export", 3, [] { TraceExport("v"); }, "*   EXPORT : v\n"},
                       {"unimplemented", 3,
                        [] {
                            TraceCreateUnimplemented("P");
                            TraceProcedureCallUnimplemented("Q");
                        },
                        "*   CREATE P (UNIMPLEMENTED)\n*   PROCEDURE CALL Q (UNIMPLEMENTED)\n"},
                       {"decision below its level", 3, [] { TraceDecision(&five, &xIntegerDescriptor); }, ""},
                   });
}

TEST_F(TraceEventsTest, ProcedureStartAndReturnShowParametersAndResult)
{
    // The procedure header comes first; the parameter nodes locate argument and result through
    // their offsetof values, so the trace reads 7 and 9 from this frame.
    struct Frame {
        xProcedureInstance header;
        std::int32_t argument;
        std::int32_t result;
    };
    xProcedureNode work = {};
    work.head = {xProcedureEC, nullptr, nullptr, &xQuorvex.producer[0].group.process.head, "Work"};
    xVariableNode argument = {{xFormalParameterEC, nullptr, nullptr, &work.head, "a"},
                              nullptr,
                              &xIntegerDescriptor,
                              offsetof(Frame, argument),
                              0,
                              0};
    // The last field marks r as the result: its 9 appears after PROCEDURE RETURN, not among the
    // Parameter(s).
    xVariableNode result = {{xFormalParameterEC, nullptr, nullptr, &work.head, "r"},
                            nullptr,
                            &xIntegerDescriptor,
                            offsetof(Frame, result),
                            0,
                            xResultParameter};
    // The procedure and its two parameters are put into the symbol tree under the producer
    // process, which the printers use to find Work's parameters.
    InsertSymbolNode(&work.head);
    InsertSymbolNode(&argument.head);
    InsertSymbolNode(&result.head);
    ForgetNameUniqueness();
    Frame frame = {};
    frame.header.procedureNode = &work;
    frame.argument = 7;
    frame.result = 9;
    // Level 6 prints the values; level 3 prints only the procedure names.
    ExpectEachCase([this] { return TakeConsole(); },
                   {
                       {"with values", 6,
                        [&] {
                            TraceProcedureStart(&frame.header);
                            TraceProcedureReturn(&frame.header);
                        },
                        "*   PROCEDURE START Work\n*      Parameter(s) : 7\n*   PROCEDURE RETURN Work : 9\n"},
                       {"names only", 3,
                        [&] {
                            TraceProcedureStart(&frame.header);
                            TraceProcedureReturn(&frame.header);
                        },
                        "*   PROCEDURE START Work\n*   PROCEDURE RETURN Work\n"},
                   });
}

TEST_F(TraceEventsTest, OutputBreakpointHandsOverAtTheNextStatement)
{
    static int tested = 0;
    tested = 0;
    // Counts the calls and answers 1, which makes the output count as a breakpoint hit.
    TraceLinks.MatchOutputBreakpoint = [](xSignalRecord*) {
        ++tested;
        return 1;
    };
    xSignalRecord* signal = AllocateSignal(&xQuorvex.approveWrite, Producer(1)->Self, Io()->Self);
    TraceOutput(signal);
    EXPECT_EQ(tested, 1);
    // The hit asks the monitor to take over after one more statement rather than at once.
    EXPECT_EQ(StepState().enterMonitor, 1);
    EXPECT_EQ(StepState().stepStatementCount, 1);

    // With a null sender the output is neither printed nor tested against breakpoints.
    signal->sender = xNullPId;
    StepState().enterMonitor = 0;
    TraceOutput(signal);
    EXPECT_EQ(tested, 1) << "a signal without sender is neither traced nor tested";
    EXPECT_EQ(StepState().enterMonitor, 0);
    FreeSignal(&signal);
}

TEST_F(TraceEventsTest, OutputFromAnotherNodePrintsBothBlocksWhenBothHold)
{
    xLocalPId remote = {};
    // The sender is on the next node number, so the output comes from outside this node.
    auto* request = reinterpret_cast<xRequestReadSignal*>(
        AllocateSignal(&xQuorvex.requestRead, Io()->Self, xPId{GetGlobalNodeNumber() + 1, &remote}));
    request->id = 4;
    request->reader = Producer(1)->Self;
    xSignalRecord* signal = &request->header;
    const std::string sender = PIdToText(signal->sender);
    const std::string line = "\n*** OUTPUT of requestRead to Io:1 from " + sender + "\n";
    const std::string parameters = "***    Parameter(s) : 4, Producer:1\n";

    xMonitor.trace.defaults.traceLevel = 1;
    // At default level 1 the output line and its parameters print once.
    TraceOutput(signal);
    EXPECT_EQ(TakeConsole(), line + parameters);

    // Raising the environment instance's level to 3 prints the line a second time, without the
    // parameters.
    xKernel.xEnvPId.local->instance->traceLevel = 3;
    TraceOutput(signal);
    EXPECT_EQ(TakeConsole(), line + parameters + line);
    // Restored so later tests see the environment without its own level.
    xKernel.xEnvPId.local->instance->traceLevel = -1;
    FreeSignal(&signal);
}

TEST_F(TraceEventsTest, NextVisibleTransitionStopsAtANextstate)
{
    xMonitor.trace.defaults.traceLevel = 1;
    // A nextstate while the transition is visible at level 1 asks to enter the monitor and prints
    // nothing.
    StepState().nextVisibleTransition = 1;
    StepState().enterMonitor = 0;
    TraceNextstate(Producer(1), 1);
    EXPECT_EQ(StepState().enterMonitor, 1);
    EXPECT_EQ(TakeConsole(), "");
    xMonitor.trace.defaults.traceLevel = 0;
    StepState().enterMonitor = 0;
    // At level 0 the transition is not visible, so the monitor is not entered.
    TraceNextstate(Producer(1), 1);
    EXPECT_EQ(StepState().enterMonitor, 0);
    StepState().nextVisibleTransition = 0;
}

}  // namespace
