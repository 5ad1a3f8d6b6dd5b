// The state file: the writer's create, stop and signal-entry lines, the xSet keys, and the refusals of Restore-State.
#include "instance_fixture.h"

#include "monitor/commands/log_commands.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/state/state_file.h"
#include "monitor/state/state_restore.h"
#include "monitor/state/xset_command.h"
#include "monitor/state/xset_keys.h"
#include "runtime/kernel/signal_output.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "support/piped_lines.h"

using kernel_test::PortNames;
using kernel_test::ReadyQueue;
using kernel_test::SignalSystem;

namespace {

// Runs the state-file writer and the xSet and Restore-State commands against the instance
// fixture's Ping and Pong system.
class StateFileTest : public InstanceCommandTest {
protected:
    void TearDown() override
    {
        // The restore and writer state are reset before the base teardown, so no test hands its
        // restore or writer settings to the next.
        ResetStateRestore();
        ResetStateFileWriter();
        InstanceCommandTest::TearDown();
    }

    // What a writer function puts into the state file.
    template <typename Write>
    static std::string Written(Write write)
    {
        // open_memstream collects the writer's output in a buffer that the stream owns until
        // fclose, which fixes text and size. The buffer is then copied and released with free.
        char* text = nullptr;
        std::size_t size = 0;
        xMonitor.stateFileWriter.file = open_memstream(&text, &size);
        write();
        std::fclose(xMonitor.stateFileWriter.file);
        // Cleared so that no later writer call can reach the closed stream.
        xMonitor.stateFileWriter.file = nullptr;
        std::string result(text, size);
        std::free(text);
        return result;
    }

    // The lines of Pong's instance block that say which signal comes next.
    static std::vector<std::string> SignalEntryLines()
    {
        const std::string file = Written([] { WriteInstanceStates(&SymbolTableRoot.head); });
        std::vector<std::string> lines;
        // The search starts at Pong's "Set-Scope" line; without one, find gets npos and the list
        // stays empty. Each line is cut at its newline, or runs to the end of the file when no
        // newline follows.
        for (std::size_t at = file.find("xSet SignalEntry", file.find("Set-Scope Pong")); at != std::string::npos;
             at = file.find("xSet SignalEntry", at + 1))
            lines.push_back(file.substr(at, file.find('\n', at) - at));
        return lines;
    }

    xSignalRecord* Queue(xProcessInstance* instance, xSignalDefNode* node)
    {
        // The record is appended to the instance's input port and also returned, so a case can
        // name it as the signal to consume.
        xSignalRecord* signal = sys->Signal(node, instance, nullptr);
        AppendToInputPort(instance, signal);
        return signal;
    }

    // Runs one xSet line as the state file would, and tells whether it was applied.
    bool XSet(const std::string& line)
    {
        // Applied means that no new failed line was counted; the console output is not looked at.
        const int before = xMonitor.stateRestore.failedLines;
        Run(CmdXSet, line + "\n");
        return xMonitor.stateRestore.failedLines == before;
    }

    // A formal parameter named "count", attached to Ping only where a test attaches it.
    xVariableNode formal_{{xFormalParameterEC, nullptr, nullptr, nullptr, "count"}, nullptr, nullptr, 0, 0, 0};
};

// ---- writer

TEST_F(StateFileTest, CreateLinesAnswerTheLimitQuestionBeforeTheParameters)
{
    // With the parameter attached, each Ping create line carries its "()" list.
    SignalSystem::Attach(&formal_.head, &sys->ping.head);
    for (int i = 0; i < 3; ++i)
        SignalSystem::InState(&sys->ping, 1);  // Ping allows 2
    const std::string file = Written([this] { WriteCreateCommands(&SymbolTableRoot.head); });
    // Two instances fit within the limit. The third one's line says "yes" to the limit question
    // ahead of its parameter list.
    EXPECT_NE(file.find("Create Ping null ()\nCreate Ping null ()\nCreate Ping null yes ()\n"), std::string::npos)
        << file;
}

TEST_F(StateFileTest, EveryNumberGivenOutIsCreatedAndTheDeadOnesStoppedNewestFirst)
{
    // These are Pong:1 to Pong:4; the second and the fourth are stopped below.
    xProcessInstance* instances[4] = {};
    for (xProcessInstance*& instance : instances)
        instance = SignalSystem::InState(&sys->pong, 1);
    StopProcessInstance(instances[1]);
    StopProcessInstance(instances[3]);
    const std::string creates = Written([] { WriteCreateCommands(&SymbolTableRoot.head); });
    // Four creates, one for each number given out, so a restore numbers the living instances as
    // before.
    EXPECT_NE(creates.find("Create Pong null\nCreate Pong null\nCreate Pong null\nCreate Pong null\n"),
              std::string::npos);
    // Stop lines come newest first, Pong:4 before Pong:2.
    EXPECT_EQ(Written([] { WriteStopCommands(&SymbolTableRoot.head); }), "Stop Pong:4\nStop Pong:2\n");
}

TEST_F(StateFileTest, SignalEntryTellsWhatTheInstanceConsumesNext)
{
    struct Case {
        const char* name;
        std::function<void(xProcessInstance*)> prepare;
        std::vector<std::string> lines;
    };
    // Each case gets a fresh Pong instance. A start-up signal to consume writes no SignalEntry
    // line at all.
    const Case cases[] = {
        {"nothing to consume", [](xProcessInstance*) {}, {"xSet SignalEntry 0"}},
        {"its start-up signal", [this](xProcessInstance* i) { i->signalToConsume = Queue(i, &sys->startup); }, {}},
        {"a consumed signal and an empty port",
         [this](xProcessInstance* i) { i->signalToConsume = sys->Signal(&sys->sigA, i, nullptr); },
         {"xSet SignalEntry 10001"}},
        {"the second entry",
         [this](xProcessInstance* i) {
             // sigB is queued first, so the chosen sigA is the second entry of the port.
             Queue(i, &sys->sigB);
             i->signalToConsume = Queue(i, &sys->sigA);
         },
         {"xSet SignalEntry 20000", "xSet SignalEntry 2"}},
        {"a consumed signal besides the port",
         [this](xProcessInstance* i) {
             Queue(i, &sys->sigB);
             i->signalToConsume = sys->Signal(&sys->sigA, i, nullptr);
         },
         {"xSet SignalEntry 20000", "xSet SignalEntry 10001"}},
    };
    for (const Case& c : cases) {
        xProcessInstance* instance = SignalSystem::InState(&sys->pong, 1);
        c.prepare(instance);
        EXPECT_EQ(SignalEntryLines(), c.lines) << c.name;
        // A record still linked in the port is left there. Only one outside any port is freed
        // here, and the pointer is cleared before the instance is stopped.
        if (instance->signalToConsume != nullptr && !IsSignalLinked(instance->signalToConsume))
            FreeSignal(&instance->signalToConsume);
        instance->signalToConsume = nullptr;
        StopProcessInstance(instance);
    }
}

// ---- xSet

TEST_F(StateFileTest, XSetOutsideARestoreIsRefused)
{
    InstallStateRestore();
    // With no restore under way, the guard refuses whatever command follows.
    MonitorSettings.stateRestoreActive = 0;
    EXPECT_EQ(Run(CmdXSetGuard, "Now 5\n"), "Command only allowed when doing Restore-State\n");
}

TEST_F(StateFileTest, KeysAreMatchedExactlyLetterCaseAndAll)
{
    xProcessInstance* instance = SignalSystem::InState(&sys->ping, 1);
    ScopeTo(instance);
    // Lower case does not match the key "Nextstate": the line is refused and counted as failed,
    // and the state stays 1.
    EXPECT_EQ(Run(CmdXSet, "nextstate 2\n"), "Illegal choice\n");
    EXPECT_EQ(instance->state, 1);
    EXPECT_EQ(xMonitor.stateRestore.failedLines, 1);
    EXPECT_TRUE(XSet("Nextstate 2"));
    EXPECT_EQ(instance->state, 2);
}

TEST_F(StateFileTest, NumbersAreDecimalWithAnOptionalMinus)
{
    struct Case {
        const char* typed;
        bool read;
        std::int32_t value;
    };
    // The bounds of a 32-bit int are read. One past the largest value, trailing letters, a word or
    // a bracket are all refused. The smallest value is spelled -2147483647 - 1 because the literal
    // 2147483648 does not fit in int.
    const Case cases[] = {
        {"7", true, 7},
        {"-2", true, -2},
        {"2147483647", true, 2147483647},
        {"-2147483648", true, -2147483647 - 1},
        {"2147483648", false, 0},
        {"12ab", false, 0},
        {"x", false, 0},
        {"(", false, 0},
    };
    for (const Case& c : cases) {
        // The number is typed as a line before ReadXSetNumber asks for it.
        Type(std::string(c.typed) + "\n");
        std::int32_t value = 0;
        EXPECT_EQ(ReadXSetNumber("Value : ", &value), c.read) << c.typed;
        // The value is compared only when the read succeeded.
        if (c.read) {
            EXPECT_EQ(value, c.value) << c.typed;
        }
    }
}

TEST_F(StateFileTest, KeysThatWouldLeaveAnImpossibleStateAreRefused)
{
    xProcessInstance* instance = SignalSystem::InState(&sys->ping, 1);
    ScopeTo(instance);
    EXPECT_FALSE(XSet("Nextstate 9")) << "Ping has no state 9";
    // A negative state is applied, unlike a state number that Ping does not have.
    EXPECT_TRUE(XSet("Nextstate -2"));
    EXPECT_FALSE(XSet("RestartPAD 1")) << "Ping inherits no type";
    EXPECT_FALSE(XSet("RestartPRD 0")) << "no scope frame";
    EXPECT_FALSE(XSet("Services")) << "Ping has no services to start";
    // With the scope cleared, keys that work on the scoped instance are refused and leave it
    // unchanged.
    xMonitor.scope = {};
    EXPECT_FALSE(XSet("BlockInstNumber 2")) << "no scope";
    EXPECT_EQ(instance->BlockInstNumber, 1);
    // Without a scope, Address prints nothing. With Ping scoped but not inside a procedure, it is
    // refused with a message.
    EXPECT_EQ(Run(CmdXSet, "Address count Process Ping:1 0\n"), "");
    ScopeTo(instance);
    EXPECT_EQ(Run(CmdXSet, "Address count Process Ping:1 0\n"), "Must be in a procedure\n");
}

TEST_F(StateFileTest, SignalEntryZeroTakesTheInstanceOutOfTheReadyQueue)
{
    xProcessInstance* instance = SignalSystem::InState(&sys->ping, 1);
    instance->signalToConsume = Queue(instance, &sys->sigA);
    // Made ready with a queued signal to consume, so all three effects of the key can be seen.
    InsertInReadyQueue(instance, 0);
    ScopeTo(instance);
    EXPECT_TRUE(XSet("SignalEntry 0"));
    EXPECT_EQ(instance->signalToConsume, nullptr);
    EXPECT_TRUE(PortNames(instance).empty());
    EXPECT_TRUE(ReadyQueue().empty());
}

TEST_F(StateFileTest, SignalEntryDropsTheStartupSignalAndChoosesByPosition)
{
    // Busy takes sigB, at the restart the file set.
    xProcessInstance* instance = SignalSystem::InState(&sys->ping, 2);
    instance->RestartAddress = 11;
    instance->signalToConsume = Queue(instance, &sys->startup);
    Queue(instance, &sys->sigA);
    xSignalRecord* second = Queue(instance, &sys->sigB);
    ScopeTo(instance);
    // The start-up signal that was to be consumed is dropped. sigA and sigB stay in the port, and
    // nothing is chosen.
    EXPECT_TRUE(XSet("SignalEntry 20000"));
    EXPECT_EQ(PortNames(instance), (std::vector<std::string>{"sigA", "sigB"}));
    EXPECT_EQ(instance->signalToConsume, nullptr);
    // Only two entries remain, so position 3 is refused.
    EXPECT_FALSE(XSet("SignalEntry 3")) << "there is no third entry";
    EXPECT_TRUE(XSet("SignalEntry 2"));
    EXPECT_EQ(instance->signalToConsume, second);
    // Choosing again takes the newly chosen record out of the port. It is then linked nowhere, so
    // the test frees it.
    EXPECT_TRUE(XSet("SignalEntry 10001"));
    EXPECT_TRUE(PortNames(instance).empty()) << "the chosen entry left the port, the one chosen before was dropped";
    EXPECT_EQ(instance->signalToConsume->signalNode, &sys->sigA);
    FreeSignal(&instance->signalToConsume);
}

// A timer sent as a signal stays referred to by its timer variable until its input symbol runs. A chosen
// signal must therefore resume where the state takes it, or the transition's SET would queue the very record
// it consumes, which the end of the transition gives back to its pool while it is still in the timer queue.
TEST_F(StateFileTest, AChosenSignalResumesWhereItsStateTakesIt)
{
    struct Case {
        const char* name;
        std::int32_t state;
        std::int32_t restart;
        bool inTransition;
        bool applied;
        bool chosen;
        std::int32_t restartAfter;
    };
    const Case cases[] = {
        {"restart at the input", 1, 13, false, true, true, 13},
        {"restart past the input is put right", 1, 99, false, false, true, 13},
        {"a state that does not take the timer", 2, 13, false, false, false, 13},
        {"a transition under way has consumed it", 1, 99, true, true, true, 99},
    };
    for (const Case& c : cases) {
        // Tags each failure with its case name, since every case runs in this one test.
        SCOPED_TRACE(c.name);
        xProcessInstance* instance = SignalSystem::InState(&sys->ping, c.state);
        xSignalRecord** word = &SignalSystem::Data(instance)->tickWord;
        xSignalRecord* timer = Queue(instance, &sys->tick);
        *word = timer;
        instance->RestartAddress = c.restart;
        instance->InTransition = c.inTransition ? 1 : 0;
        ScopeTo(instance);
        EXPECT_EQ(XSet("SignalEntry 1"), c.applied);
        EXPECT_EQ(instance->RestartAddress, c.restartAfter);
        EXPECT_EQ(instance->signalToConsume, c.chosen ? timer : nullptr);
        // Consumed, it has left the port and the timer variable, as after the timer's input.
        EXPECT_EQ(*word, c.inTransition ? nullptr : timer);
        // Only in a transition is the port emptied; otherwise the chosen record stays queued.
        EXPECT_EQ(PortNames(instance).empty(), c.inTransition);
        if (c.inTransition) FreeSignal(&instance->signalToConsume);
        // Each case ends with its instance out of any transition.
        instance->InTransition = 0;
    }
}

TEST_F(StateFileTest, ReadyQRebuildsTheSavedOrder)
{
    // The third instance gets no signal and is never made ready.
    xProcessInstance* first = SignalSystem::InState(&sys->pong, 1);
    xProcessInstance* second = SignalSystem::InState(&sys->pong, 1);
    xProcessInstance* idle = SignalSystem::InState(&sys->pong, 1);
    for (xProcessInstance* instance : {first, second}) {
        instance->signalToConsume = Queue(instance, &sys->sigA);
        LinkInstanceBefore(instance, Scheduler().ReadyQ);
    }
    // In "ReadyQ position instance", Pong:1 at position 1 is already in place.
    EXPECT_TRUE(XSet("ReadyQ 1 Pong:1"));
    EXPECT_EQ(ReadyQueue(), (std::vector<xProcessInstance*>{first, second})) << "already there: unchanged";
    EXPECT_TRUE(XSet("ReadyQ 1 Pong:2"));
    EXPECT_EQ(ReadyQueue(), (std::vector<xProcessInstance*>{second, first}));
    // A position beyond the length of the queue appends the instance at its end.
    EXPECT_TRUE(XSet("ReadyQ 9 Pong:2"));
    EXPECT_EQ(ReadyQueue(), (std::vector<xProcessInstance*>{first, second})) << "beyond the end: appended";
    // Refused keys leave the order as it was.
    EXPECT_FALSE(XSet("ReadyQ 1 Pong:3")) << "nothing to consume";
    EXPECT_FALSE(XSet("ReadyQ 1 Pong:7")) << "no such instance";
    EXPECT_EQ(ReadyQueue(), (std::vector<xProcessInstance*>{first, second}));
    (void)idle;
}

TEST_F(StateFileTest, RestoreDoneDropsReadyInstancesWithNothingToConsumeAndReports)
{
    xProcessInstance* instance = SignalSystem::InState(&sys->pong, 1);
    LinkInstanceBefore(instance, Scheduler().ReadyQ);
    // Set by hand as if a restore were running, so RestoreDone has one to end.
    MonitorSettings.stateRestoreActive = 1;
    Run(CmdXSet, "RestoreDone\n");
    EXPECT_EQ(MonitorSettings.stateRestoreActive, 0);
    EXPECT_TRUE(ReadyQueue().empty());
    // rfind takes the last report written.
    EXPECT_EQ(Console().substr(Console().rfind("State")),
              "State restored, but 1 line(s) of the state file could not be applied\n");
}

// ---- Restore-State

TEST_F(StateFileTest, AnInstanceInsideAProcedureStopsNothing)
{
    // PingInCall leaves Ping inside a procedure. While it is there, StopAllInstances refuses,
    // returns 0 and stops no instance.
    xProcessInstance* caller = PingInCall();
    xProcessInstance* other = SignalSystem::InState(&sys->pong, 1);
    EXPECT_EQ(StopAllInstances(&SymbolTableRoot.head), 0);
    EXPECT_EQ(Console().substr(Console().rfind("Stop")), "Stop command on the executing process may not be used\n");
    EXPECT_TRUE(IsPIdAlive(caller->Self));
    EXPECT_TRUE(IsPIdAlive(other->Self));
    // One Pong was created, so the next number stays 2.
    EXPECT_EQ(sys->pong.nextInstanceNumber, 2) << "the numbering is kept";
    // Ping is taken out of its procedure once the checks are done.
    caller->activeProcedure = nullptr;
}

TEST_F(StateFileTest, StopAllInstancesResetsTheNumbering)
{
    // Pong is made ready with a signal, so the stop must also empty the ready queue.
    xProcessInstance* pong = SignalSystem::InState(&sys->pong, 1);
    pong->signalToConsume = Queue(pong, &sys->sigA);
    LinkInstanceBefore(pong, Scheduler().ReadyQ);
    SignalSystem::InState(&sys->ping, 1);
    EXPECT_EQ(StopAllInstances(&SymbolTableRoot.head), 1);
    EXPECT_TRUE(AreAllInstancesStopped(&SymbolTableRoot.head));
    EXPECT_TRUE(ReadyQueue().empty());
    // Numbering starts again at 1 for every process once all instances are stopped.
    EXPECT_EQ(sys->pong.nextInstanceNumber, 1);
    EXPECT_EQ(sys->ping.nextInstanceNumber, 1);
}

TEST_F(StateFileTest, RestoreIsRefusedWhileTheNextInstanceIsInATransition)
{
    xProcessInstance* instance = SignalSystem::InState(&sys->pong, 1);
    // The instance at the head of the ready queue is inside a transition. The refusal comes before
    // the named file is opened, and nothing is stopped.
    instance->InTransition = 1;
    LinkInstanceBefore(instance, Scheduler().ReadyQ);
    EXPECT_EQ(Run(CmdRestoreState, "any.sta\n"), "Command not possible when in transition\n");
    EXPECT_TRUE(IsPIdAlive(instance->Self));
    // The instance is taken out of the transition once the checks are done.
    instance->InTransition = 0;
}

// A file that passes the largest state file is refused before anything of it is restored, even when it ends as
// a state file ends; here a named pipe, so that no such file lies on the disk.
TEST_F(StateFileTest, AFileLargerThanTheLargestStateFileIsRefusedUnread)
{
    char folder[] = "/tmp/quorvex-state-XXXXXX";
    // mkdtemp fills in the XXXXXX of folder in place and returns null on failure, which ends the
    // test at once.
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/large.sta";
    xProcessInstance* pong = SignalSystem::InState(&sys->pong, 1);
    {
        PipedLines large(path, "! a comment line that only takes room\n", kMaxStateFileBytes, "xSet RestoreDone\n");
        EXPECT_EQ(Run(CmdRestoreState, path + "\n"), "State file " + path + " is larger than " +
                                                         std::to_string(kMaxStateFileBytes) +
                                                         " bytes: it is not read\n");
    }
    // The refusal comes before any instance is stopped, so the Pong made above is still alive.
    EXPECT_TRUE(IsPIdAlive(pong->Self)) << "nothing was stopped";
    rmdir(folder);
}

// The file is read whole, and only a file whose last line that is not blank is "xSet RestoreDone" is complete.
TEST_F(StateFileTest, OnlyAFileEndingWithRestoreDoneIsComplete)
{
    using End = xStateFileEnd;
    struct Case {
        const char* text;
        End end;
    };
    // Blank lines or spaces after "xSet RestoreDone", or no final newline, still count as
    // complete. Any other last line, a line after it, or an empty file counts as incomplete.
    const Case cases[] = {
        {"! System S\nxSet RestoreDone\n", End::Complete},    {"! System S\nxSet RestoreDone\n\n  \n", End::Complete},
        {"! System S\nxSet RestoreDone", End::Complete},      {"! System S\nxSet Now 0.0000\n", End::Incomplete},
        {"xSet RestoreDone\nStop Ping:1\n", End::Incomplete}, {"", End::Incomplete},
    };
    for (const Case& c : cases) {
        // StreamWith gives a stream over the case text; the text read back must equal it byte for
        // byte.
        std::FILE* file = StreamWith(c.text);
        std::string text;
        EXPECT_EQ(ReadStateFile(file, &text), c.end) << c.text;
        EXPECT_EQ(text, c.text) << "read whole";
        std::fclose(file);
    }
}

}  // namespace
