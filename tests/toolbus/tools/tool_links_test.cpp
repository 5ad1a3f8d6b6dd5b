// Links to the SDL editor, organizer, MSC editor, coverage viewer and environment UI; quoting and directory conversion.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "../runtime/terminal_fixture.h"
#include "bus_session.h"
#include "runtime/host/output_sink.h"
#include "toolbus/fake_tool.h"
#include "toolbus/link/environment_ui.h"
#include "toolbus/support/bus_quoting.h"
#include "toolbus/tools/coverage_viewer_link.h"
#include "toolbus/tools/editor_link.h"
#include "toolbus/tools/msc_editor_link.h"
#include "toolbus/tools/organizer_link.h"
#include "toolbus/tools/reference_conversion.h"

namespace {

using testbus::BusFrame;
using testbus::FakeTool;
using testbus::FrameText;
// Shared bound for waits on fake tools.
constexpr int kPatienceMs = testbus::kBusPatienceMs;

struct QuoteCase {
    const char* text;
    const char* quoted;
};
// Only '"' and '\' gain a backslash; single quotes, parentheses and the empty text pass unchanged.
// For example, the three characters "\" become the six \"\\\".
constexpr QuoteCase kQuoteCases[] = {
    {"", ""},
    {"plain #ZYTREF(SDL,a.sdl(1),2(3,4),5,6)", "plain #ZYTREF(SDL,a.sdl(1),2(3,4),5,6)"},
    {"say \"hi\"", "say \\\"hi\\\""},
    {"C:\\dir\\a.sdl", "C:\\\\dir\\\\a.sdl"},
    {"\"\\\"", "\\\"\\\\\\\""},
    {"it's", "it's"},
};

TEST(BusQuoting, PutsABackslashBeforeEveryQuoteAndBackslash)
{
    for (const QuoteCase& c : kQuoteCases)
        EXPECT_EQ(QuoteForBus(c.text), c.quoted) << c.text;
}

// Capacity 1 forces QuoteTextBuffer to grow the buffer. The length check proves the stored length
// follows the growth as well as the text.
TEST(BusQuoting, QuotesATextBufferInPlaceGrowingIt)
{
    for (const QuoteCase& c : kQuoteCases) {
        xTextBuffer buffer = NewTextBuffer(1);
        AppendText(buffer, c.text, 0);
        QuoteTextBuffer(buffer);
        EXPECT_STREQ(TextBufferText(buffer), c.quoted) << c.text;
        EXPECT_EQ(TextBufferLength(buffer), std::strlen(c.quoted));
        FreeTextBuffer(&buffer);
    }
    xTextBuffer many = NewTextBuffer(4);
    const std::string quotes(5000, '"');
    AppendText(many, quotes.c_str(), 0);
    QuoteTextBuffer(many);
    // 5000 quotes from a buffer of capacity 4 double to 10000 characters.
    EXPECT_EQ(TextBufferLength(many), 10000u);
    FreeTextBuffer(&many);
}

// Output sink, link state and both environment names are reset around each test, so a conversion
// pair set in one test can't reach the next.
class ConversionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetOutputSink();
        ResetToolLinkState();
        SetConsoleStream(console.stream());
    }
    void TearDown() override
    {
        ResetToolLinkState();
        ResetOutputSink();
        unsetenv("ZYTGRCONVFROMDIR");
        unsetenv("ZYTGRCONVTODIR");
    }
    std::string Console()
    {
        // Flushed first so that everything printed so far is in the stream before it is read.
        FlushConsole();
        return console.Text();
    }
    MemoryStream console;
};

TEST_F(ConversionTest, OnlyTheFirstOccurrenceIsReplacedInEitherDirection)
{
    EXPECT_EQ(ConvertReferencePath(0, "/src/a.sdl"), "/src/a.sdl");  // no pair
    SetGrConversion(1, "/src/", "/view/");
    struct Case {
        int direction;
        const char* text;
        const char* converted;
    };
    // Direction 0 replaces the from-directory with the to-directory, and direction 1 the reverse.
    // Only the first match changes: "/src//src/x" gives "/view//src/x", and each direction leaves
    // the other's directory alone.
    const Case cases[] = {
        {0, "#ZYTREF(SDL,/src/a.sdl(1),1)", "#ZYTREF(SDL,/view/a.sdl(1),1)"},
        {0, "/src//src/x", "/view//src/x"},
        {0, "/other/a.sdl", "/other/a.sdl"},
        {1, "#ZYTREF(SDL,/view/a.sdl(1),1)", "#ZYTREF(SDL,/src/a.sdl(1),1)"},
        {1, "/src/a.sdl", "/src/a.sdl"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConvertReferencePath(c.direction, c.text), c.converted) << c.text;
    // Converting there and back returns the input.
    EXPECT_EQ(ConvertReferencePath(1, ConvertReferencePath(0, "/src/a")), "/src/a");
}

TEST_F(ConversionTest, SettingShowsThePairAndAnEmptyFromRemovesIt)
{
    // The first argument 0 only shows the current pair, so "ignored" changes nothing. Setting with
    // an empty from-directory prints both "Removed conversion" and "No conversion", which makes
    // five lines for four calls.
    SetGrConversion(0, "", "");
    SetGrConversion(1, "/a", "/b");
    SetGrConversion(0, "ignored", "ignored");
    SetGrConversion(1, "", "/c");
    EXPECT_EQ(Console(), "No conversion\n\"/a\" = \"/b\"\n\"/a\" = \"/b\"\nRemoved conversion\nNo conversion\n");
    EXPECT_EQ(ConvertReferencePath(0, "/a/x"), "/a/x");
}

TEST_F(ConversionTest, TheEnvironmentGivesThePairOnlyWithANonEmptyFromDirectory)
{
    struct Case {
        const char* from;  // null: unset
        const char* to;
        bool pair;
    };
    // A pair results whenever the from-directory is non-empty and the to-directory is set, even to
    // empty. An empty or unset from-directory, or an unset to-directory, gives none.
    const Case cases[] = {
        {"/a", "/b", true}, {"/a", "", true}, {"", "/b", false}, {nullptr, "/b", false}, {"/a", nullptr, false}};
    for (const Case& c : cases) {
        ResetToolLinkState();
        c.from != nullptr ? setenv("ZYTGRCONVFROMDIR", c.from, 1) : unsetenv("ZYTGRCONVFROMDIR");
        c.to != nullptr ? setenv("ZYTGRCONVTODIR", c.to, 1) : unsetenv("ZYTGRCONVTODIR");
        ReadGrConversion();
        EXPECT_EQ(ToolLinks.conversionFrom != nullptr, c.pair) << (c.from ? c.from : "-") << " " << (c.to ? c.to : "-");
    }
}

// ---- The links, with the simulator on the test broker and fake tools.

std::vector<std::string> gBreakpointReferences;

// The simulator joins the bus through BusSession before each test. The mark is taken after
// joining, so the join's own output is outside Printed.
class ToolLinksOnBus : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetOutputSink();
        SetConsoleStream(console.stream());
        bus.Join();
        mark = Console().size();
        gBreakpointReferences.clear();
        // The breakpoint source is replaced by one over gBreakpointReferences, with the cursor
        // holding an index cast to a pointer. From cursor 0 it returns the first entry and stores
        // 1; at the end it returns nullptr.
        ToolLinkPartners.nextSymbolBreakpointReference = [](const void** cursor) -> const char* {
            auto index = reinterpret_cast<std::size_t>(*cursor);
            if (index >= gBreakpointReferences.size()) return nullptr;
            *cursor = reinterpret_cast<const void*>(index + 1);
            return gBreakpointReferences[index].c_str();
        };
    }
    void TearDown() override
    {
        bus.Leave();
        ResetOutputSink();
        // Unset because one test sets it, and the MSC show request depends on it.
        unsetenv("ZYTMSCTRACEPOPUP");
    }
    std::string Console()
    {
        FlushConsole();
        return console.Text();
    }
    // Tests move mark forward to exclude output from earlier steps.
    std::string Printed() { return Console().substr(mark); }

    // The texts of the frames with the id that the tool received, in order.
    static std::vector<std::string> Texts(const FakeTool& tool, std::int32_t messageId)
    {
        std::vector<std::string> texts;
        for (const BusFrame& frame : tool.Received())
            if (frame.messageId == messageId) texts.push_back(FrameText(frame));
        return texts;
    }
    // Unlike Texts, this keeps every id, so the order of all frames can be checked.
    static std::vector<std::int32_t> Ids(const FakeTool& tool)
    {
        std::vector<std::int32_t> ids;
        for (const BusFrame& frame : tool.Received())
            ids.push_back(frame.messageId);
        return ids;
    }

    MemoryStream console;
    testbus::BusSession bus;
    std::size_t mark = 0;
};

TEST_F(ToolLinksOnBus, TheEditorGetsItsMenuAndTheBreakpointList)
{
    FakeTool editor(bus.broker.Port(), 6000);
    editor.AnswerRequests({3151, 3152, 3154, 6112});
    // Direction 1 maps /src/ to /view/, so the breakpoint reference below reaches the editor
    // converted as well as quoted.
    SetGrConversion(1, "/src/", "/view/");
    gBreakpointReferences = {"#ZYTREF(SDL,/src/a.sdl(1),7(1,2),1,1)", "say \"x\""};
    mark = Console().size();
    EXPECT_EQ(CmdConnectToEditor(), editor.Id());
    EXPECT_EQ(ToolBus.sdlEditorClient, editor.Id());
    ASSERT_TRUE(editor.WaitForMessage(6112, kPatienceMs));
    // One 3152, one 3151, then five menu items (3154), and the breakpoint list last.
    EXPECT_EQ(Ids(editor), (std::vector<std::int32_t>{3152, 3151, 3154, 3154, 3154, 3154, 3154, 6112}));
    EXPECT_EQ(Texts(editor, 3152), std::vector<std::string>{"\"&Breakpoints\""});
    const std::vector<std::string> items = Texts(editor, 3154);
    ASSERT_EQ(items.size(), 5u);
    EXPECT_EQ(items[0],
              "\"&Breakpoints\" \"&Set Breakpoint...\" 0 \"Set a breakpoint with a command\" 0 0 1 \"\" 0 "
              "26002 \"Breakpoint-At %g\"");
    EXPECT_EQ(items[4],
              "\"&Breakpoints\" \"R&estore Breakpoints\" 0 \"Restore all breakpoints from a file\" 0 0 0 "
              "\"\" 0 26002 \"Include-File breakpoints.com\"");
    // The list holds a count, each reference converted and quoted, and a trailing 0.
    EXPECT_EQ(Texts(editor, 6112),
              std::vector<std::string>{"2 \"#ZYTREF(SDL,/view/a.sdl(1),7(1,2),1,1)\" \"say \\\"x\\\"\" 0"});
    EXPECT_EQ(Printed(), "");
    // A second connect returns 0 and prints "Editor already connected", the only output checked
    // below. The 6112 that follows comes from the explicit SendBreakpointList on the now empty
    // list.
    EXPECT_EQ(CmdConnectToEditor(), 0);
    gBreakpointReferences.clear();
    SendBreakpointList();
    ASSERT_TRUE(editor.WaitForMessages(6112, 2, kPatienceMs));
    EXPECT_EQ(Texts(editor, 6112).back(), "0 0");
    EXPECT_EQ(Printed(), "Editor already connected\n");
}

TEST_F(ToolLinksOnBus, NoEditorMeansNoConnection)
{
    EXPECT_EQ(CmdConnectToEditor(), 0);
    EXPECT_EQ(Printed(), "Editor could not be connected\n");
    // Off the bus, connecting and sending the list print nothing, so Printed stays as before. The
    // flag is restored before the check and before TearDown leaves.
    ToolBus.connected = 0;
    EXPECT_EQ(CmdConnectToEditor(), 0);
    SendBreakpointList();
    ToolBus.connected = 1;
    EXPECT_EQ(Printed(), "Editor could not be connected\n");
}

TEST_F(ToolLinksOnBus, DisconnectingRemovesTheMenuOnlyWhenTheEditorAsks)
{
    struct Case {
        const char* reply;  // to 6112 "0 1"
        int silent;
        bool removesMenu;
        const char* printed;
    };
    // The editor's answer to 6112 decides the outcome. Only "0 1" removes the menu (3152); a short
    // answer or a non-zero first word also prints the send error. Silent mode prints nothing.
    // Every case clears the editor client.
    const Case cases[] = {
        {"0 1", 0, true, "Editor disconnected\n"},
        {"0 0", 0, false, "Editor disconnected\n"},
        {"0", 0, false, "\nError sending SESDLEBREAKPOINTREF.\nEditor disconnected\n"},
        {"3 1", 0, false, "\nError sending SESDLEBREAKPOINTREF.\nEditor disconnected\n"},
        {"0 1", 1, true, ""},
    };
    for (const Case& c : cases) {
        FakeTool editor(bus.broker.Port(), 6000);
        editor.AnswerRequest(6112, c.reply);
        editor.AnswerRequests({3152});
        // Attached directly rather than through CmdConnectToEditor, so only the disconnect's
        // frames reach the tool.
        ToolBus.sdlEditorClient = editor.Id();
        mark = Console().size();
        CmdDisconnectEditor(c.silent);
        EXPECT_EQ(ToolBus.sdlEditorClient, 0);
        EXPECT_EQ(Printed(), c.printed) << c.reply;
        // Frames arrive asynchronously; the count of 3152 is taken only once 6112 has been
        // received.
        ASSERT_TRUE(editor.WaitForMessage(6112, kPatienceMs));
        EXPECT_EQ(Texts(editor, 6112), std::vector<std::string>{"0 1"});
        if (c.removesMenu) {
            ASSERT_TRUE(editor.WaitForMessage(3152, kPatienceMs)) << c.reply;
        }
        EXPECT_EQ(Texts(editor, 3152).size(), c.removesMenu ? 1u : 0u) << c.reply;
    }
    mark = Console().size();
    // With no editor left, only the non-silent call prints.
    CmdDisconnectEditor(0);
    CmdDisconnectEditor(1);
    EXPECT_EQ(Printed(), "Editor not connected\n");
}

TEST_F(ToolLinksOnBus, TheOrganizerShowsConvertedQuotedReferencesAndAFailureIsSaidOnce)
{
    // With no organizer on the bus, nothing is printed, and this happens before the mark anyway.
    ShowReference("#ZYTREF(SDL,/src/a.sdl(1),1)");  // no organizer: nothing
    FakeTool organizer(bus.broker.Port(), 5000);
    organizer.AnswerRequests({5104});
    SetGrConversion(1, "/src/", "/view/");
    mark = Console().size();
    // A null reference and "x" send nothing: the only 5104 is for the #ZYTREF reference,
    // converted, quoted and followed by 0.
    ShowReference(nullptr);
    ShowReference("x");
    ShowReference("#ZYTREF(TEXT,/src/\"q\".cpp,12)");
    ASSERT_TRUE(organizer.WaitForMessage(5104, kPatienceMs));
    EXPECT_EQ(Texts(organizer, 5104), std::vector<std::string>{"\"#ZYTREF(TEXT,/view/\\\"q\\\".cpp,12)\" 0"});
    // From now on every show fails. The first failure prints the converted path plus the once-only
    // notice, and the second prints nothing.
    organizer.AnswerRequest(5104, "1");
    ShowReference("/src/b");
    ShowReference("/src/c");
    EXPECT_EQ(Printed(), "Could not show /view/b.\nThis message is only given once.\n");
}

TEST_F(ToolLinksOnBus, TheMscTraceGetsADiagramAndEachEventIsDrawnAndShown)
{
    // With no MSC editor on the bus, the start returns 0 and prints the failure.
    EXPECT_EQ(StartMscEditorTrace(), 0);
    EXPECT_EQ(Printed(), "\nCould not start MSC editor.\n");
    FakeTool msc(bus.broker.Port(), 7000);
    // Diagram id 5 from the 7103 answer and object id 9 from the 4106 answer meet in the 4111
    // request "5 9 0 0".
    msc.AnswerRequest(7103, "0 5");
    msc.AnswerRequest(4106, "0 9");
    msc.AnswerRequests({4105, 4111, 3160});
    mark = Console().size();
    EXPECT_EQ(StartMscEditorTrace(), 1);
    EXPECT_TRUE(IsMscEditorAttached());
    EXPECT_EQ(ToolBus.mscDiagramId, 5);
    DrawMscEvent("Io_1 : out 'a\"b' to Void;");
    ASSERT_TRUE(msc.WaitForMessage(4111, kPatienceMs));
    EXPECT_EQ(Texts(msc, 7103), std::vector<std::string>{"16 SimulatorTrace \"\""});
    EXPECT_EQ(Texts(msc, 4105), std::vector<std::string>{"5 \"\""});
    // The event text is quoted for the bus and sent with the diagram id and 0.
    EXPECT_EQ(Texts(msc, 4106), std::vector<std::string>{"5 0 \"Io_1 : out 'a\\\"b' to Void;\""});
    EXPECT_EQ(Texts(msc, 4111), std::vector<std::string>{"5 9 0 0"});
    // With a log running, a second start only brings the editor forward.
    ToolLinkPartners.isMscLogActive = [] { return true; };
    EXPECT_EQ(StartMscEditorTrace(), 1);
    ASSERT_TRUE(msc.WaitForMessage(3160, kPatienceMs));
    EXPECT_EQ(Texts(msc, 7103).size(), 1u);
    EXPECT_EQ(Printed(), "");
}

TEST_F(ToolLinksOnBus, DrawingFailuresAreReportedAndThePopupModeComesFromTheEnvironment)
{
    FakeTool msc(bus.broker.Port(), 7000);
    ToolBus.mscEditorClient = msc.Id();
    ToolBus.mscDiagramId = 3;
    // With the variable set, the show request drops its two trailing words: "3 4" here, against "5
    // 9 0 0" when unset.
    setenv("ZYTMSCTRACEPOPUP", "", 1);
    msc.AnswerRequest(4106, "0 4");
    msc.AnswerRequests({4111});
    DrawMscEvent("e1");
    ASSERT_TRUE(msc.WaitForMessage(4111, kPatienceMs));
    EXPECT_EQ(Texts(msc, 4111), std::vector<std::string>{"3 4"});
    // e2 gets no object id, so nothing is shown and nothing printed. e3's failed draw prints the
    // drawing error. e4 draws but its show fails. That makes four 4106 frames and two 4111 frames
    // (e1 and e4).
    msc.AnswerRequest(4106, "0");  // no object id: nothing to show
    DrawMscEvent("e2");
    msc.AnswerRequest(4106, "2");
    DrawMscEvent("e3");
    msc.AnswerRequest(4106, "0 6");
    msc.AnswerRequest(4111, "1");
    DrawMscEvent("e4");
    EXPECT_EQ(Texts(msc, 4106).size(), 4u);
    EXPECT_EQ(Texts(msc, 4111).size(), 2u);
    EXPECT_EQ(Printed(), "Error while drawing MSC event\nError while showing MSC event\n");
}

TEST_F(ToolLinksOnBus, ADiagramThatCannotBeMadeForgetsTheEditor)
{
    FakeTool msc(bus.broker.Port(), 7000);
    // An answer with no diagram id makes the start fail and forgets the editor client.
    msc.AnswerRequest(7103, "0");
    EXPECT_EQ(StartMscEditorTrace(), 0);
    EXPECT_EQ(ToolBus.mscEditorClient, 0);
    EXPECT_EQ(Printed(), "\nCould not create an MSC diagram.\n");
}

TEST_F(ToolLinksOnBus, TheCoverageViewerGetsTheFileAndIsReused)
{
    // With no viewer on the bus, the call returns 0.
    EXPECT_EQ(ShowCoverageInViewer("zytsim1.cov"), 0);
    FakeTool viewer(bus.broker.Port(), 11000);
    viewer.AnswerRequests({11101, 11102, 11103, 3160});
    // The second call reuses the same viewer client and repeats the full sequence of file,
    // "SYMBOL", "0 1" and 3160 for the new file.
    EXPECT_EQ(ShowCoverageInViewer("zytsim1.cov"), viewer.Id());
    EXPECT_EQ(ShowCoverageInViewer("zytsim2.cov"), viewer.Id());
    ASSERT_TRUE(viewer.WaitForMessages(3160, 2, kPatienceMs));
    EXPECT_EQ(Ids(viewer), (std::vector<std::int32_t>{11101, 11102, 11103, 3160, 11101, 11102, 11103, 3160}));
    EXPECT_EQ(Texts(viewer, 11101), (std::vector<std::string>{"zytsim1.cov", "zytsim2.cov"}));
    EXPECT_EQ(Texts(viewer, 11102).front(), "SYMBOL");
    EXPECT_EQ(Texts(viewer, 11103).front(), "0 1");
    EXPECT_EQ(Texts(viewer, 3160).front(), "");
    ToolBus.coverageViewerClient = 0;  // the viewer is let go at the leave
}

TEST_F(ToolLinksOnBus, TheEnvironmentUIIsStartedOnlyOnTheBus)
{
    // Returns 0 when no tool of that type is on the bus. Once one has joined, it returns that
    // tool's id and records it as the environment UI client.
    EXPECT_EQ(StartEnvironmentUI(), 0);
    FakeTool ui(bus.broker.Port(), 27000);
    EXPECT_EQ(StartEnvironmentUI(), ui.Id());
    EXPECT_EQ(ToolBus.environmentUIClient, ui.Id());
}

}  // namespace
