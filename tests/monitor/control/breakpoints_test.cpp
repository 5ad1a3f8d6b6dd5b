// Tests of the breakpoint tests: outputs and transitions with countdowns, symbols in the running unit, variables.
#include "variable_fixture.h"

#include "monitor/commands/breakpoint_commands.h"
#include "monitor/control/breakpoints.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/trace/trace_texts.h"
#include "runtime/host/host.h"

#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/file_text.h"

namespace {

// Gives each breakpoint entry its own copy of a text in memory from AllocZeroed, the same
// allocator as the entries; a null text stays null, which means no command.
char* Copy(const char* text)
{
    if (text == nullptr) return nullptr;
    auto* copy = static_cast<char*>(AllocZeroed(std::strlen(text) + 1));
    std::strcpy(copy, text);
    return copy;
}

// The line the monitor reads next.
std::string QueuedLine() { return CommandLine.text != nullptr ? CommandLine.text : ""; }

// A procedure frame with one local Integer.
struct xFrameWithLocal {
    // The procedure head comes first, so the frame's address is also its head's address, and x
    // sits at offsetof(xFrameWithLocal, x) from it.
    xProcedureInstance head;
    std::int32_t x;
};

// Every field of an output breakpoint but its countdown and command; null and 0 are "any".
struct xOutputFields {
    xSignalDefNode* signal;
    xProcessNode* receiver;
    // 0 matches any instance number, as a null node matches any process or signal.
    std::int32_t receiverInstance;
    xProcessNode* sender;
    std::int32_t senderInstance;
    // The countdown start: the breakpoint fires on every stopAt-th match; 0 and 1 both fire on
    // every match.
    std::int32_t stopAt;
};

// The transition counterpart of xOutputFields, with the same null-or-0-is-any rule and the same
// countdown.
struct xTransitionFields {
    xProcessNode* process;
    std::int32_t instance;
    xServiceNode* service;
    xStateNode* state;
    xSignalDefNode* input;
    xProcessNode* sender;
    std::int32_t senderInstance;
    std::int32_t stopAt;
};

class BreakpointTestsTest : public VariableCommandTest {
protected:
    // Breakpoint lists are global, so they are cleared before each test; ping_ and pong_ are
    // instances made by InState and used as sender and receiver throughout.
    void SetUp() override
    {
        VariableCommandTest::SetUp();
        ResetBreakpoints();
        ping_ = kernel_test::SignalSystem::InState(&sys->ping, 1);
        ping_->RestartPAD = sys->ping.PAD;
        pong_ = kernel_test::SignalSystem::InState(&sys->pong, 1);
    }
    // Breakpoints are cleared before the base fixture goes, and every signal SignalOf handed out
    // goes back to the pool.
    void TearDown() override
    {
        ResetBreakpoints();
        for (xSignalRecord* signal : signals_)
            ReturnSignalToPool(&signal);
        VariableCommandTest::TearDown();
    }

    // Records each signal so TearDown can return it, which keeps the tests from handing the pool
    // back by hand.
    xSignalRecord* SignalOf(xSignalDefNode* node, xPId to, xPId from)
    {
        signals_.push_back(AllocateSignal(node, to, from));
        return signals_.back();
    }

    // Both countdown fields start at stopAt: one stays as the limit, the other is the remaining
    // count MatchOutputBreakpoint lowers (read as entry->remaining below). The command is set
    // after the aggregate so a null command stays null.
    static xOutputBreakpoint* AddOutput(const xOutputFields& f, const char* command = nullptr)
    {
        auto* entry = static_cast<xOutputBreakpoint*>(AllocZeroed(sizeof(xOutputBreakpoint)));
        *entry = {f.signal, f.receiver, f.receiverInstance, f.sender, f.senderInstance, f.stopAt, f.stopAt,
                  nullptr,  nullptr};
        entry->command = Copy(command);
        AppendOutputBreakpoint(entry);
        return entry;
    }

    // Builds a transition entry the same way: both countdown fields from stopAt, then the command
    // copied.
    static xTransitionBreakpoint* AddTransition(const xTransitionFields& f, const char* command = nullptr)
    {
        auto* entry = static_cast<xTransitionBreakpoint*>(AllocZeroed(sizeof(xTransitionBreakpoint)));
        *entry = {f.process,        f.instance, f.service, f.state, f.input, f.sender,
                  f.senderInstance, f.stopAt,   f.stopAt,  nullptr, nullptr};
        entry->command = Copy(command);
        AppendTransitionBreakpoint(entry);
        return entry;
    }

    // The reference text is what the firing message prints, e.g. "Ping#4"; unit and symbol are
    // what must match the running code.
    static void AddSymbol(xSymbolNode* unit, std::int32_t symbol, const char* reference, const char* command)
    {
        auto* entry = static_cast<xSymbolBreakpoint*>(AllocZeroed(sizeof(xSymbolBreakpoint)));
        *entry = {Copy(reference), unit, symbol, Copy(command), nullptr};
        AppendSymbolBreakpoint(entry);
    }

    xProcessInstance* ping_ = nullptr;
    xProcessInstance* pong_ = nullptr;
    // Owned here only so TearDown can return them to the pool.
    std::vector<xSignalRecord*> signals_;
};

// Each entry starts at stopAt and fires when its count runs out; with stopAt 2 the six matches
// give "010101".
TEST_F(BreakpointTestsTest, AnOutputCountdownStopsAtEveryNthMatch)
{
    struct xCountdownCase {
        std::int32_t stopAt;
        const char* fires;  // one digit per match
    };
    const xCountdownCase cases[] = {{0, "111111"}, {1, "111111"}, {2, "010101"}, {3, "001001"}};
    xSignalRecord* signal = SignalOf(&sys->sigA, pong_->Self, ping_->Self);
    for (const xCountdownCase& c : cases) {
        // Cleared on each pass so only one breakpoint with a fresh count is in the list.
        ResetBreakpoints();
        const xOutputBreakpoint* entry = AddOutput({&sys->sigA, nullptr, 0, nullptr, 0, c.stopAt});
        std::string fired;
        for (int match = 0; match < 6; ++match)
            fired += MatchOutputBreakpoint(signal) == 1 ? '1' : '0';
        EXPECT_EQ(fired, c.fires) << c.stopAt;
        // With stopAt 3 the count goes 3, 2, 1, fires, then again and fires on the sixth; the
        // seventh match lowers it from 3 to 2 without firing.
        if (c.stopAt == 3) {
            EXPECT_EQ(MatchOutputBreakpoint(signal), 0);
            EXPECT_EQ(entry->remaining, 2);
        }
    }
}

TEST_F(BreakpointTestsTest, AnOutputMatchesWhenEveryGivenFieldAgrees)
{
    struct xFieldCase {
        xOutputFields fields;
        int matches;
    };
    // The signal is sigA to pong from ping, so rows naming sigB, ping as receiver, pong as sender
    // or instance 2 fail, and the all-any row matches.
    const xFieldCase cases[] = {
        {{nullptr, nullptr, 0, nullptr, 0, 0}, 1},       {{&sys->sigB, nullptr, 0, nullptr, 0, 0}, 0},
        {{&sys->sigA, &sys->pong, 1, nullptr, 0, 0}, 1}, {{nullptr, &sys->ping, 0, nullptr, 0, 0}, 0},
        {{nullptr, nullptr, 2, nullptr, 0, 0}, 0},       {{nullptr, nullptr, 0, &sys->ping, 1, 0}, 1},
        {{nullptr, nullptr, 0, &sys->pong, 0, 0}, 0},    {{nullptr, nullptr, 0, nullptr, 2, 0}, 0},
    };
    xSignalRecord* signal = SignalOf(&sys->sigA, pong_->Self, ping_->Self);
    // The same signal with xNullPId as sender.
    xSignalRecord* anonymous = SignalOf(&sys->sigA, pong_->Self, xNullPId);
    for (const xFieldCase& c : cases) {
        ResetBreakpoints();
        AddOutput(c.fields);
        EXPECT_EQ(MatchOutputBreakpoint(signal), c.matches) << &c - cases;
        // Without a sender the sender fields are not asked.
        const bool senderCase = c.fields.sender != nullptr || c.fields.senderInstance != 0;
        EXPECT_EQ(MatchOutputBreakpoint(anonymous), senderCase ? 1 : c.matches) << &c - cases;
    }
}

// A PId whose global node number is one above this simulator's belongs to another simulator, and
// such a PId is taken as the environment process on both ends.
TEST_F(BreakpointTestsTest, PIdsOfAnotherSimulatorMatchTheEnvironmentProcess)
{
    xProcessNode* env = xKernel.xEnvProcessNode;
    ASSERT_NE(env, nullptr);
    const xPId foreign{GetGlobalNodeNumber() + 1, ping_->Self.local};
    AddOutput({nullptr, env, 0, env, 0, 0}, "Now");
    // Foreign receiver and foreign sender both count as env, so the env breakpoint fires.
    EXPECT_EQ(MatchOutputBreakpoint(SignalOf(&sys->sigA, foreign, foreign)), 1);
    // The receiver is env, but ping as sender is not, so nothing fires.
    EXPECT_EQ(MatchOutputBreakpoint(SignalOf(&sys->sigA, xKernel.xEnvPId, ping_->Self)), 0);
    EXPECT_EQ(MatchOutputBreakpoint(SignalOf(&sys->sigA, pong_->Self, foreign)), 0);
}

TEST_F(BreakpointTestsTest, AFiringOutputBreakpointSaysWhyAndQueuesItsCommand)
{
    AddOutput({&sys->sigB, nullptr, 0, nullptr, 0, 0});
    AddOutput({&sys->sigA, nullptr, 0, nullptr, 0, 0}, "List-Ready-Queue; Go");
    // Only the text printed from here on is compared, leaving out what SetUp and earlier calls
    // wrote.
    const std::size_t before = Console().size();
    EXPECT_EQ(MatchOutputBreakpoint(SignalOf(&sys->sigA, pong_->Self, ping_->Self)), 1);
    EXPECT_EQ(Console().substr(before), "\nBreakpoint matched by output of sigA\n");
    // The command is queued as the monitor's next line, with a newline added; the sigB breakpoint,
    // which did not match, queued nothing.
    EXPECT_EQ(QueuedLine(), "List-Ready-Queue; Go\n");
}

TEST_F(BreakpointTestsTest, ATransitionMatchesTheInstanceItsStateInputAndSender)
{
    // Gives the transition an input to check: sigA sent from pong, which the input and sender rows
    // compare against.
    ping_->signalToConsume = SignalOf(&sys->sigA, ping_->Self, pong_->Self);
    struct xFieldCase {
        xTransitionFields fields;
        int matches;
    };
    // Ping's instance is in pingIdle, so the pingBusy row fails while the ping, instance 1,
    // pingIdle row matches.
    const xFieldCase cases[] = {
        {{nullptr, 0, nullptr, nullptr, nullptr, nullptr, 0, 0}, 1},
        {{&sys->ping, 1, nullptr, &sys->pingIdle, nullptr, nullptr, 0, 0}, 1},
        {{&sys->pong, 0, nullptr, nullptr, nullptr, nullptr, 0, 0}, 0},
        {{nullptr, 2, nullptr, nullptr, nullptr, nullptr, 0, 0}, 0},
        {{nullptr, 0, nullptr, &sys->pingBusy, nullptr, nullptr, 0, 0}, 0},
        {{nullptr, 0, nullptr, nullptr, &sys->sigA, &sys->pong, 1, 0}, 1},
        {{nullptr, 0, nullptr, nullptr, &sys->sigB, nullptr, 0, 0}, 0},
        {{nullptr, 0, nullptr, nullptr, nullptr, &sys->ping, 0, 0}, 0},
        // An instance without services never matches a named service.
        {{nullptr, 0, &sys->reader, nullptr, nullptr, nullptr, 0, 0}, 0},
    };
    for (const xFieldCase& c : cases) {
        ResetBreakpoints();
        AddTransition(c.fields);
        EXPECT_EQ(MatchTransitionBreakpoint(ping_), c.matches) << &c - cases;
    }
}

// Inside a call the transition's state is the procedure's procWait_, so the process state pingIdle
// no longer matches.
TEST_F(BreakpointTestsTest, ATransitionInsideAProcedureIsInTheProcedureState)
{
    xProcessInstance* instance = PingInCall();
    instance->signalToConsume = SignalOf(&sys->sigA, instance->Self, pong_->Self);
    AddTransition({nullptr, 0, nullptr, &sys->pingIdle, nullptr, nullptr, 0, 0});
    EXPECT_EQ(MatchTransitionBreakpoint(instance), 0);
    // With stopAt 2 this entry fires on its second match only, hence the 0 just below and the 1
    // after it.
    AddTransition({nullptr, 0, nullptr, &procWait_, nullptr, nullptr, 0, 2}, "Now");
    EXPECT_EQ(MatchTransitionBreakpoint(instance), 0);
    const std::size_t before = Console().size();
    EXPECT_EQ(MatchTransitionBreakpoint(instance), 1);
    EXPECT_EQ(Console().substr(before), "\nBreakpoint matched by transition\n");
    EXPECT_EQ(QueuedLine(), "Now\n");
}

TEST_F(BreakpointTestsTest, ASymbolBreakpointMatchesTheUnitWhoseCodeRuns)
{
    AddSymbol(&proc_.head, 4, "Proc#4", "Now");
    AddSymbol(&sys->ping.head, 4, "Ping#4", nullptr);
    // Without an active procedure the running unit is the process itself, so only Ping#4 can
    // match.
    EXPECT_EQ(RunningUnitNode(ping_), &sys->ping.head);
    std::size_t before = Console().size();
    EXPECT_EQ(MatchSymbolBreakpoint(ping_, 4), 1);
    EXPECT_EQ(Console().substr(before), "\nBreakpoint matched at Ping#4\n");
    EXPECT_EQ(MatchSymbolBreakpoint(ping_, 3), 0);

    // A compound statement runs in the code of the procedure that holds it.
    xProcedureNode compound{};
    // The compound's parent is Proc, and RunningUnitNode goes up from a compound to it, so Proc#4
    // matches and Ping#4 does not.
    compound.head = {xCompoundStmtEC, nullptr, nullptr, &proc_.head, "compound"};
    xProcedureInstance block{};
    block.procedureNode = &compound;
    block.callerFrame = &inner_;
    xProcessInstance* instance = PingInCall();
    instance->activeProcedure = &block;
    EXPECT_EQ(RunningUnitNode(instance), &proc_.head);
    before = Console().size();
    EXPECT_EQ(MatchSymbolBreakpoint(instance, 4), 1);
    EXPECT_EQ(Console().substr(before), "\nBreakpoint matched at Proc#4\n");
    EXPECT_EQ(QueuedLine(), "Now\n");
}

// The restart address is taken from the active procedure frame when there is one, else from the
// instance.
TEST_F(BreakpointTestsTest, InnermostRestartAddressIsTheActiveFramesOne)
{
    xProcessInstance* instance = PingInCall();
    instance->RestartAddress = 3;
    inner_.RestartAddress = 9;
    EXPECT_EQ(InnermostRestartAddress(instance), 9);
    instance->activeProcedure = nullptr;
    EXPECT_EQ(InnermostRestartAddress(instance), 3);
}

TEST_F(BreakpointTestsTest, AQueuedCommandIsOneWholeLine)
{
    // Far longer than any usual line, to show the command is queued whole rather than cut.
    const std::string longCommand(20000, 'x');
    QueueBreakpointCommand(longCommand.c_str());
    EXPECT_EQ(QueuedLine(), longCommand + "\n");
    // The cursor is left at the start, so the monitor reads the command from its first character.
    EXPECT_EQ(CommandLine.cursor, CommandLine.text);
}

// Watched variables of Data:1 ("n" is 5, its exported copy 4).
class VariableBreakpointTest : public BreakpointTestsTest {
protected:
    // Runs one check pass, keeps its result (1 when a breakpoint fired) in lastCheck_, and returns
    // only the text that pass printed.
    std::string Check()
    {
        const std::size_t before = Console().size();
        lastCheck_ = CheckVariableBreakpoints();
        return Console().substr(before);
    }
    // Proc's local Integer x in the symbol table, and a frame of Proc, called from the outer frame, that holds it.
    void MakeFrameWithLocal(xVariableNode* local, xFrameWithLocal* frame)
    {
        *local = {{xVariableEC, nullptr, nullptr, &proc_.head, "x"},       nullptr, &xIntegerDescriptor,
                  static_cast<std::int32_t>(offsetof(xFrameWithLocal, x)), 0,       0};
        // Entered in the symbol table so the name "x" is found in Proc's scope by the breakpoint
        // command.
        InsertSymbolNode(&local->head);
        frame->head.procedureNode = &proc_;
        frame->head.RestartPRD = ProcFunction;
        // The frame is called from outer_, so making outer_ active again stands for Proc having
        // returned.
        frame->head.callerFrame = &outer_;
    }
    int lastCheck_ = 0;
};

TEST_F(VariableBreakpointTest, AChangedValueShowsOldAndNewAndQueuesTheCommand)
{
    EXPECT_EQ(Run(CmdBreakpointVariable, "n Now\n"),
              "New breakpoint on variable n (Integer) = 5\nn (exported value) (Integer) = 4\n");
    // An unchanged value prints nothing and the pass returns 0.
    EXPECT_EQ(Check(), "");
    EXPECT_EQ(lastCheck_, 0);
    record_.n = 6;
    EXPECT_EQ(Check(),
              "\nBreakpoint matched by variable change.\nOld value = 5\nNew value n (Integer) = 6\n"
              "n (exported value) (Integer) = 4\n");
    EXPECT_EQ(lastCheck_, 1);
    EXPECT_EQ(QueuedLine(), "Now\n");
    // The new value 6 became the one to compare with, so the next pass is silent.
    EXPECT_EQ(Check(), "");
}

TEST_F(VariableBreakpointTest, OfTwoChangesInOnePassBothPrintAndTheLaterCommandStays)
{
    Run(CmdBreakpointVariable, "n First\n");
    Run(CmdBreakpointVariable, "small Second\n");
    record_.n = 7;
    record_.small = 3;
    const std::string printed = Check();
    EXPECT_NE(printed.find("New value n (Integer) = 7\n"), std::string::npos) << printed;
    EXPECT_NE(printed.find("New value small (Small) = 3\n"), std::string::npos) << printed;
    // Each change prints, but the queue keeps one line, and the later breakpoint's "Second"
    // replaces "First".
    EXPECT_EQ(QueuedLine(), "Second\n");
}

TEST_F(VariableBreakpointTest, AnInstanceNamedInParenthesesIsTheScopeOnlyForTheDefinition)
{
    ScopeTo(ping_);
    EXPECT_EQ(Run(CmdBreakpointVariable, "(Data) n -\n"),
              "New breakpoint on variable n (Integer) = 5\nn (exported value) (Integer) = 4\n");
    // The parenthesised instance is used only to find the variable; the monitor's scope is still
    // ping_.
    EXPECT_EQ(xMonitor.scope.process, ping_);
    ASSERT_NE(xMonitor.breakpoints.VariableBreakpoints, nullptr);
    EXPECT_EQ(xMonitor.breakpoints.VariableBreakpoints->process, &record_.header);

    ScopeTo(nullptr);
    EXPECT_EQ(Run(CmdBreakpointVariable, "n -\n"), "No scope is set\n");
    ScopeTo(&record_.header);
    EXPECT_EQ(Run(CmdBreakpointVariable, "nothing -\n"), "Name was not found: nothing\n");
    // This input adds no breakpoint and prints nothing; the count stays at the one made above.
    EXPECT_EQ(Run(CmdBreakpointVariable, "n [\n"), "");
    EXPECT_EQ(CountBreakpoints(), 1);
}

TEST_F(VariableBreakpointTest, AStoppedOwnerRemovesTheBreakpointAndItsCommandStillRuns)
{
    Run(CmdBreakpointVariable, "n Now\n");
    // Taken before the identity changes, since the message names the PId the breakpoint was made
    // with.
    const std::string owner = PIdToText(record_.header.Self);
    // A stop gives the record a fresh identity; the old PId no longer reaches it.
    xLocalPId fresh{&record_.header, 2, 0, 0};
    record_.header.Self.local = &fresh;
    EXPECT_EQ(Check(), "\nBreakpoint variable " + owner +
                           "+ n no longer exists\nBreakpoint removed\nBreakpoint command: \"Now\"\n");
    // Removal counts as a firing, and the command is still printed and queued.
    EXPECT_EQ(lastCheck_, 1);
    EXPECT_EQ(xMonitor.breakpoints.VariableBreakpoints, nullptr);
    EXPECT_EQ(QueuedLine(), "Now\n");
}

TEST_F(VariableBreakpointTest, AReturnedProcedureRemovesTheBreakpointOnItsLocal)
{
    xVariableNode local{};
    xFrameWithLocal frame{};
    MakeFrameWithLocal(&local, &frame);
    frame.x = 1;
    record_.header.activeProcedure = &frame.head;
    ScopeTo(&record_.header, &frame.head);
    EXPECT_EQ(Run(CmdBreakpointVariable, "x Now\n"), "New breakpoint on variable x (Integer) = 1\n");
    ASSERT_NE(xMonitor.breakpoints.VariableBreakpoints, nullptr);
    // The breakpoint records the number of the frame that held x (2 here, as the message "Proc:2"
    // shows), which the check compares with the frames still active.
    EXPECT_EQ(xMonitor.breakpoints.VariableBreakpoints->procedureInstanceNumber, 2);

    record_.header.activeProcedure = &outer_;
    EXPECT_EQ(Check(),
              "\nBreakpoint variable Data:1 x in procedure Proc:2 no longer exists\n"
              "Breakpoint removed\nBreakpoint command: \"Now\"\n");
    EXPECT_EQ(xMonitor.breakpoints.VariableBreakpoints, nullptr);
    // The frame lives on this test's stack, so the record must not point into it once the test
    // returns.
    record_.header.activeProcedure = nullptr;
    ScopeTo(&record_.header);
}

// What a saved variable breakpoint names: the instance only while it lives and the variable is its own, as the
// file makes that instance its scope; a stopped instance's variable, or a procedure frame's, is looked up in
// the scope of the moment the file runs.
enum class xWatchedVariable { OfALiveInstance, OfAStoppedInstance, InAProcedureFrame };

struct SavedVariableCase {
    const char* title;
    xWatchedVariable watched;
    const char* saved;
};

TEST_F(VariableBreakpointTest, ASavedBreakpointNamesTheInstanceOnlyWhileItLivesAndOwnsTheVariable)
{
    const SavedVariableCase cases[] = {
        {"a live instance's variable", xWatchedVariable::OfALiveInstance, "Breakpoint-Variable (Data:1) n Now\n"},
        {"a stopped instance's variable", xWatchedVariable::OfAStoppedInstance, "Breakpoint-Variable n Now\n"},
        {"a procedure frame's local", xWatchedVariable::InAProcedureFrame, "Breakpoint-Variable x Now\n"},
    };
    xVariableNode local{};
    xFrameWithLocal frame{};
    MakeFrameWithLocal(&local, &frame);
    xLocalPId fresh{&record_.header, 2, 0, 0};
    // mkdtemp writes the random part into the array, so it must be writable and not a string
    // literal.
    char folder[] = "/tmp/quorvex-breakpoints-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string path = std::string(folder) + "/variables.com";
    for (const SavedVariableCase& c : cases) {
        SCOPED_TRACE(c.title);
        ResetBreakpoints();
        if (c.watched == xWatchedVariable::InAProcedureFrame) {
            record_.header.activeProcedure = &frame.head;
            ScopeTo(&record_.header, &frame.head);
            Run(CmdBreakpointVariable, "x Now\n");
        } else {
            Run(CmdBreakpointVariable, "n Now\n");
        }
        // A stop gives the record a fresh identity; the old PId no longer reaches it.
        if (c.watched == xWatchedVariable::OfAStoppedInstance) record_.header.Self.local = &fresh;
        EXPECT_EQ(Run(CmdSaveBreakpoints, path + "\n"), "Breakpoints saved on file " + path + "\n");
        EXPECT_EQ(FileText(path), c.saved);
        // Each row starts again from the live instance Data:1, with no procedure active and the
        // scope on the record.
        record_.header.Self.local = &local_;
        record_.header.activeProcedure = nullptr;
        ScopeTo(&record_.header);
    }
    // The file is removed before the folder, since rmdir removes only an empty folder.
    std::remove(path.c_str());
    rmdir(folder);
}

}  // namespace
