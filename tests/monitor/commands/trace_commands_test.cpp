// The trace-level commands: defaults, units, the all-off flag and the MSC symbol level prompt.
#include "monitor/commands/trace_commands.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/lookup/qualified_names.h"
#include "monitor/trace/msc_log.h"
#include "monitor/trace/trace_settings.h"
#include "monitor_fixture.h"

#include <string>

namespace {

class TraceCommandTest : public MonitorTest {
protected:
    void SetUp() override
    {
        MonitorTest::SetUp();
        ResetTraceSettings();
        ForgetNameUniqueness();
        // gTestSystem is shared by every test, so its three levels start and end as not set.
        gTestSystem.traceLevel = gTestSystem.grTraceLevel = gTestSystem.mscLevel = xLevelNotSet;
    }
    void TearDown() override
    {
        gTestSystem.traceLevel = gTestSystem.grTraceLevel = gTestSystem.mscLevel = xLevelNotSet;
        ResetTraceSettings();
        ResetQualifiedNames();
        MonitorTest::TearDown();
    }

    // The typed text replaces what was left of earlier input.
    void Type(const std::string& text)
    {
        ResetCommandInput();
        std::FILE* old = standardInput_;
        TypeInput(text);
        if (old != nullptr) std::fclose(old);
    }

    // Runs the command with code on the arguments typed (each line ending the arguments of one command).
    std::string Run(std::int32_t code, const std::string& arguments)
    {
        // Only the text written after this point is returned, so each Run sees just its own
        // command's output.
        const std::size_t before = Console().size();
        Type(arguments);
        // CmdSetOrResetTrace reads the code from this node to choose between setting and
        // resetting, and which level it works on.
        xCommandNode command{{xCommandEC, nullptr, nullptr, &CommandTable, "command"}, code};
        CmdSetOrResetTrace(&command, "command");
        return Console().substr(before);
    }
};

constexpr std::int32_t kSetTrace = 4;
constexpr std::int32_t kResetTrace = 8;
constexpr std::int32_t kSetGrTrace = 58;
constexpr std::int32_t kSetMscTrace = 89;
constexpr std::int32_t kResetMscTrace = 90;

TEST_F(TraceCommandTest, TheDefaultIsSetByValueAloneAndResetToZero)
{
    // A bare value sets the default level; 9 lies beyond the menu's 0 to 6 and is still stored.
    EXPECT_EQ(Run(kSetTrace, "9\n"), "Default trace set to 9\n");  // beyond the menu, still taken
    EXPECT_EQ(xMonitor.trace.defaults.traceLevel, 9);
    // "-" to a reset command sets the default to 0.
    EXPECT_EQ(Run(kResetTrace, "-\n"), "Default trace set to 0\n");
    EXPECT_EQ(xMonitor.trace.defaults.traceLevel, 0);
    EXPECT_EQ(Run(kResetMscTrace, "-\n"), "Default trace set to 0\n");
    EXPECT_EQ(xMonitor.trace.defaults.mscLevel, 0);
}

TEST_F(TraceCommandTest, AUnitIsSetAndResetToNotSet)
{
    EXPECT_EQ(Run(kSetMscTrace, "TestSystem 3\n"), "Trace for System TestSystem set to 3\n");
    EXPECT_EQ(gTestSystem.mscLevel, 3);
    // An illegal level prints an error and leaves the stored 3 unchanged.
    EXPECT_EQ(Run(kSetMscTrace, "TestSystem x\n"), "Illegal value\n");
    EXPECT_EQ(gTestSystem.mscLevel, 3);
    // The unit is given as "system TestSystem". "?" prints the menu and a ": " prompt, then the
    // next line, 5, is taken.
    EXPECT_EQ(Run(kSetTrace, "system TestSystem\n?\n5\n"),
              "Trace value : 0 /* No trace */\n1 /* Signals to and from environment */\n"
              "2 /* Transition start and timer outputs */\n3 /* Important SDL actions */\n"
              "4 /* All SDL actions */\n5 /* All SDL actions + Result */\n"
              "6 /* All SDL actions + Result + Parameters */\n: Trace for System TestSystem set to 5\n");
    EXPECT_EQ(gTestSystem.traceLevel, 5);
}

// The words that say no textual or GR level (NoTraceAnywhere), or no GR level (NoGrTraceAnywhere), is above 0
// anywhere, and whether a textual level is 1 somewhere (levelOneSomewhere), follow every change; MSC levels
// never count.
TEST_F(TraceCommandTest, TraceWordsFollowEveryChange)
{
    const struct {
        std::int32_t command;
        const char* typed;
        std::int32_t noTrace;
        std::int32_t noGrTrace;
        std::int32_t levelOne;
    } steps[] = {
        {kSetTrace, "0\n", 1, 1, 0},
        {kSetGrTrace, "TestSystem 1\n", 0, 0, 0},
        {kSetGrTrace, "TestSystem 0\n", 1, 1, 0},
        {kSetMscTrace, "TestSystem 1\n", 1, 1, 0},
        {kSetMscTrace, "TestSystem 2\n", 1, 1, 0},
        {kSetTrace, "4\n", 0, 1, 0},
        {kSetGrTrace, "TestSystem 2\n", 0, 0, 0},
        {kSetTrace, "TestSystem 1\n", 0, 0, 1},
        {kResetTrace, "TestSystem\n", 0, 0, 0},
        {kSetTrace, "1\n", 0, 0, 1},
        {kSetTrace, "4\n", 0, 0, 0},
    };
    // The steps change shared state and must run in order; each row holds the three words expected
    // after its command.
    for (const auto& step : steps) {
        Run(step.command, step.typed);
        EXPECT_EQ(xMonitor.trace.NoTraceAnywhere, step.noTrace) << "command " << step.command << " " << step.typed;
        EXPECT_EQ(xMonitor.trace.NoGrTraceAnywhere, step.noGrTrace) << "command " << step.command << " " << step.typed;
        EXPECT_EQ(xMonitor.trace.levelOneSomewhere, step.levelOne) << "command " << step.command << " " << step.typed;
    }
}

TEST_F(TraceCommandTest, MscSymbolLevelAcceptsOnlyTheMenu)
{
    const struct {
        const char* typed;
        int result;
        int stored;
        const char* console;
    } cases[] = {
        {"2\n", 1, 2, ""},
        {"3\n", 0, 2, "Illegal value\n"},
        {"x\n", 0, 2, "Illegal value\n"},
        {"?\n1\n", 1, 1, "0 /* Basic MSC */\n1 /* MSC with states */\n2 /* MSC with states and actions */\n: "},
    };
    for (const auto& c : cases) {
        const std::size_t before = Console().size();
        Type(c.typed);
        EXPECT_EQ(AskMscSymbolLevel(), c.result) << c.typed;
        EXPECT_EQ(xMonitor.mscLog.symbolLevel, c.stored) << c.typed;
        EXPECT_EQ(Console().substr(before), c.console) << c.typed;
    }
    // The MSC symbol level is global, so it is reset after the last case.
    ResetMscLogState();
}

}  // namespace
