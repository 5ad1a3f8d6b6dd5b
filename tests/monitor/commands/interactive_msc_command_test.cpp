// "Start-Interactive-MSC-Log": the log starts only once the MSC editor has its diagram; a running log is only shown.
#include "trace_fixture.h"

#include "monitor/commands/interactive_msc_command.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/trace/msc_log.h"
#include "runtime/kernel/kernel_hooks.h"

#include <vector>

namespace {

// connected drives the bus-connection hook, startResult is both what the editor start returns and
// whether an editor counts as attached, starts counts start calls, and lines collects every drawn
// MSC event.
struct FakeMscEditor {
    int connected = 1;
    int startResult = 1;
    int starts = 0;
    std::vector<std::string> lines;
};

// The editor is global because the hooks are set to captureless lambdas, which can only reach
// globals.
FakeMscEditor gEditor;

class InteractiveMscTest : public trace_test::TracedQuorvexTest {
protected:
    void SetUp() override
    {
        TracedQuorvexTest::SetUp();
        InstallMscLog();
        // Reset before the hooks are set, so no test sees an earlier test's counts or lines.
        gEditor = FakeMscEditor{};
        xHooks.IsBusConnected = [] { return gEditor.connected != 0; };
        InteractiveMscLinks.startMscEditorTrace = [] {
            ++gEditor.starts;
            return gEditor.startResult;
        };
        // Attachment follows startResult, so an editor that failed to start also counts as not
        // attached.
        MscLogLinks.IsEditorAttached = [] { return gEditor.startResult != 0; };
        MscLogLinks.DrawMscEvent = [](const char* line) { gEditor.lines.push_back(line); };
        // Drops whatever SetUp printed, so the first Run returns only the command's own output.
        TakeConsole();
    }

    void TearDown() override
    {
        // Command input is reset before its stream is closed, and the same order is kept in Run.
        ResetCommandInput();
        if (input_ != nullptr) std::fclose(input_);
        ResetMscLogState();
        ResetMscLogLinks();
        ResetInteractiveMscLinks();
        ResetTerminalHooks();
        TracedQuorvexTest::TearDown();
    }

    std::string Run(const std::string& typed)
    {
        ResetCommandInput();
        if (input_ != nullptr) std::fclose(input_);
        input_ = StreamWith(typed);
        SetCommandInputStream(input_);
        // The command reads its answer, the symbol level, from the stream just installed.
        CmdStartInteractiveMscLog(nullptr, "");
        return TakeConsole();
    }

    std::FILE* input_ = nullptr;
};

TEST_F(InteractiveMscTest, TheLogStartsInTheEditorWithTheChosenSymbols)
{
    // Typing "1" chooses symbol level 1 and starts an interactive log.
    EXPECT_EQ(Run("1\n"), "Starting MSC...\n");
    EXPECT_EQ(gEditor.starts, 1);
    EXPECT_EQ(xMonitor.mscLog.active, 1);
    EXPECT_EQ(xMonitor.mscLog.interactive, 1);
    EXPECT_EQ(xMonitor.mscLog.symbolLevel, 1);
    ASSERT_FALSE(gEditor.lines.empty());
    // The editor makes the chart's head itself: the first line is the chart's text, not "msc ...".
    EXPECT_EQ(gEditor.lines.front().rfind("text ", 0), 0u) << gEditor.lines.front();
}

TEST_F(InteractiveMscTest, ASecondStartOnlyShowsTheEditorAgain)
{
    Run("0\n");
    const std::size_t lines = gEditor.lines.size();
    EXPECT_EQ(Run("\n"), "MSC-Log already started\n");
    // The second start calls the editor again, but nothing new is drawn.
    EXPECT_EQ(gEditor.starts, 2);
    EXPECT_EQ(gEditor.lines.size(), lines);
}

TEST_F(InteractiveMscTest, RefusalsLeaveTheLogOff)
{
    struct Case {
        int connected;
        int startResult;
        const char* typed;
        int starts;
        const char* printed;
    };
    // Cases: no bus connection, where the editor is never started; an out-of-range level, where it
    // is not started either; and an editor start that returns 0, where it is called once and the
    // log still stays off.
    const Case cases[] = {
        {0, 1, "1\n", 0, "No connection with the Velomux\n"},
        {1, 1, "7\n", 0, "Illegal value\n"},
        {1, 0, "2\n", 1, "Starting MSC...\n"},
    };
    for (const Case& c : cases) {
        gEditor = FakeMscEditor{};
        gEditor.connected = c.connected;
        gEditor.startResult = c.startResult;
        const std::string printed = Run(c.typed);
        // Matched with find, since other text may come before the expected message.
        EXPECT_NE(printed.find(c.printed), std::string::npos) << c.typed << printed;
        EXPECT_EQ(gEditor.starts, c.starts) << c.typed;
        EXPECT_EQ(xMonitor.mscLog.active, 0) << c.typed;
        EXPECT_TRUE(gEditor.lines.empty()) << c.typed;
    }
}

}  // namespace
