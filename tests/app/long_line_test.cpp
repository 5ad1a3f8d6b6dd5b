// A long line gives what the same short line gives, whichever way it comes: typed on the simulator's standard
// input, in a command file, through a $-argument of a command file, and in a state file. Each case stands in
// lines whose telling part crosses every place around the 10,000th and the 20,000th character.
#include "app/simulator_run.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "support/case_name.h"
#include "support/case_print.h"

namespace app_test {
namespace {

using case_print::PrintTo;

constexpr int kWide = 120000;                // milliseconds: a bound on waits, never a measure
constexpr long kFileSizeLimit = 256L << 20;  // the largest file a run may write
// A run of this many equal padding characters stands for one in the output.
constexpr std::size_t kPaddingRun = 100;

// The places each case's telling part crosses: the first characters of lines are numbered from 0.
struct xWindow {
    std::size_t first;
    std::size_t last;
};
constexpr xWindow kWindows[] = {{9990, 10010}, {19990, 20010}};

// head + padding + telling + tail: the padding, blanks or zeros, moves the telling part along the line.
struct xLineParts {
    const char* head;
    const char* telling;
    const char* tail;
};

struct LongLineCase {
    const char* title;
    xLineParts line;                 // typed, in a command file, through a $-argument
    char pad = ' ';                  // or '0'
    const char* scene = "";          // lines before each long line
    const char* look = "";           // lines after it that show what it did
    const char* arguments = "";      // a command file's arguments from $2 on ($1 is the padding's)
    bool last = false;               // the line is its input's last and has no line end
    const char* fileName = nullptr;  // a command file the line itself needs, and its text
    const char* fileText = nullptr;
    const char* savedLine = nullptr;  // the saved state's line it stands for in a state file; null: none belongs there
    xLineParts stateLine = {};
    // What the line itself prints in every run but a state file's, before the end of the input when it is its last
    // line: a line lost in every run alike would give what the short line gives.
    const char* shows = nullptr;
};

// A breakpoint's command is listed, saved and defined again from the saved file.
constexpr const char* kBreakpointLook =
    "List-Breakpoints\nSave-Breakpoints bp.com\nRemove-All-Breakpoints\n"
    "Include-File bp.com\nList-Breakpoints\nRemove-All-Breakpoints\n";

const LongLineCase kCases[] = {
    {.title = "a transition breakpoint command with a list after it",
     .line = {"Breakpoint-Transition Io - - - - - - - List-Timer", "; Exit", ""},
     .look = kBreakpointLook},
    {.title = "an output breakpoint command with a list after it",
     .line = {"Breakpoint-Output requestWrite - - - - - List-Timer", "; Exit", ""},
     .look = kBreakpointLook},
    {.title = "a variable breakpoint command with a list after it",
     .line = {"Breakpoint-Variable (Producer:1) numberToWrite List-Timer", "; Exit", ""},
     .look = kBreakpointLook},
    {.title = "a symbol breakpoint command with a list after it",
     .line = {"Breakpoint-At #ZYTREF(SDL,C:\\temp\\TRIALBOXKELMOR7\\Io.spr(1),137(30,70),1,1) List-Timer", "; Exit",
              ""},
     .look = kBreakpointLook},
    {.title = "the rest of a line after a breakpoint hit",
     .line = {"Go", "; List-Ready-Queue", ""},
     .scene = "Set-Trace 0\nBreakpoint-Transition Producer - - - - - - - Now\n",
     .look = "Remove-All-Breakpoints\n"},
    {.title = "argument 12", .line = {"Set-Trace", "$12", ""}, .look = "Now\n", .arguments = "1 1 1 1 1 1 1 1 1 1 4"},
    {.title = "a keyword as an Include-File argument",
     .line = {"Include-File kw.com", "null", ""},
     .look = "Now\n",
     .fileName = "kw.com",
     .fileText = "Set-Scope $1\nNow\n",
     .savedLine = "Create Producer null",
     .stateLine = {"Create Producer", "null", ""}},
    {.title = "a doubled quote in a quoted name", .line = {"Log-On", "\"ab\"\"c\"", ""}, .look = "Log-Off\n"},
    {.title = "a carriage return before the line end",
     .line = {"Set-Trace", "4\r\n", ""},
     .scene = "Set-Trace 1\n",
     .look = "Now\n",
     .savedLine = "xSet Now 0.0000",
     .stateLine = {"xSet Now", "12.0000\r\n", ""}},
    {.title = "a last line without a line end",
     .line = {"Set-Trace", "4", ""},
     .scene = "Set-Trace 1\n",
     .look = "Now\n",
     .last = true,
     .savedLine = "xSet RestoreDone",
     .stateLine = {"", "xSet RestoreDone", ""},
     .shows = "Default trace set to 4\n"},
    // The comment keeps the padding apart from the blank of the prompt before it.
    {.title = "a command without arguments as a last line without a line end",
     .line = {"/**/", "Now", ""},
     .last = true,
     .shows = "Now = 0.0000\n"},
    {.title = "a list of commands", .line = {"Set-Trace 2", "; Now", ""}},
    {.title = "a long number",
     .line = {"Set-Trace ", "3", ""},
     .pad = '0',
     .scene = "Set-Trace 1\n",
     .savedLine = "xSet Now 0.0000",
     .stateLine = {"xSet Now ", "12.0000", ""}},
};

// Where the telling part starts in each line of a run: so that it crosses every place of both windows.
std::vector<std::size_t> TellingStarts(std::size_t tellingLength)
{
    std::vector<std::size_t> starts;
    for (const xWindow& window : kWindows)
        for (std::size_t at = window.first - tellingLength; at <= window.last; ++at)
            starts.push_back(at);
    return starts;
}

// The line with its telling part at `at` (0: the short line, one padding character); it ends with a line end
// unless its telling part does or it is its input's last.
std::string LineWith(const xLineParts& parts, char pad, std::size_t at, bool last, const std::string& padding = "")
{
    const std::string head = parts.head;
    std::string filler = padding;
    if (filler.empty()) filler.assign(at > head.size() ? at - head.size() : 1, pad);
    std::string line = head + filler + parts.telling + parts.tail;
    if (!last && line.back() != '\n') line += '\n';
    return line;
}

// Runs of padding characters stand for one: a long line's output then reads as the short line's.
std::string Squeezed(const std::string& text)
{
    std::string squeezed;
    for (std::size_t at = 0; at < text.size();) {
        std::size_t end = at + 1;
        while (end < text.size() && text[end] == text[at])
            ++end;
        const bool padding = text[at] == ' ' || text[at] == '0' || text[at] == 'x';
        squeezed.append(padding && end - at >= kPaddingRun ? 1 : end - at, text[at]);
        at = end;
    }
    return squeezed;
}

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A write to a simulator that has ended fails instead of ending the test.
class IgnoredPipeSignal {
public:
    IgnoredPipeSignal() { previous_ = signal(SIGPIPE, SIG_IGN); }
    ~IgnoredPipeSignal() { signal(SIGPIPE, previous_); }
    IgnoredPipeSignal(const IgnoredPipeSignal&) = delete;
    IgnoredPipeSignal& operator=(const IgnoredPipeSignal&) = delete;

private:
    sighandler_t previous_;
};

// What one run printed, and the files it was asked to keep.
struct xRunResult {
    std::string output;
    std::vector<std::string> files;
};

// Files written into the scratch directory before the run, then the typed text; the run ends by "Exit" or at the
// end of its input.
struct xScript {
    std::vector<std::pair<std::string, std::string>> files;
    std::string typed;
    std::vector<std::string> kept;  // files read back after the run
};

xRunResult RunScript(const xScript& script)
{
    const IgnoredPipeSignal ignored;
    SimulatorRun run(xConsole::File, xChildSettings{.fileSizeLimit = kFileSizeLimit});
    if (!run.Started()) return {"not started", {}};
    for (const auto& [name, text] : script.files)
        WriteFile(run.PathOf(name), text);
    run.Type(script.typed);
    run.CloseInput();
    if (!run.WaitForEnd(kWide).has_value()) return {"still running", {}};
    xRunResult result{run.Output(), {}};
    for (const std::string& name : script.kept)
        result.files.push_back(run.FileText(name));
    return result;
}

// The same line, typed: one run for all its places; a last line ends the input, so each place has a run of its
// own.
std::vector<xScript> TypedScripts(const LongLineCase& c, const std::vector<std::size_t>& starts)
{
    std::vector<xScript> scripts(c.last ? starts.size() : 1);
    for (std::size_t i = 0; i < starts.size(); ++i) {
        std::string& typed = scripts[c.last ? i : 0].typed;
        typed += c.scene + LineWith(c.line, c.pad, starts[i], c.last) + (c.last ? "" : c.look);
    }
    for (xScript& script : scripts) {
        if (!c.last) script.typed += "Exit\n";
        if (c.fileName != nullptr) script.files.emplace_back(c.fileName, c.fileText);
    }
    return scripts;
}

std::string IncludeLine(const std::string& file, const std::string& firstArgument, const LongLineCase& c)
{
    return "Include-File " + file + " " + firstArgument + " " + c.arguments + "\n";
}

// Each line in a command file of its own, with the scene before it; what it did is looked at once the file is done.
xScript CommandFileScript(const LongLineCase& c, const std::vector<std::size_t>& starts)
{
    xScript script;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::string name = "line" + std::to_string(i) + ".com";
        script.files.emplace_back(name, c.scene + LineWith(c.line, c.pad, starts[i], c.last));
        script.typed += IncludeLine(name, "x", c) + c.look;
    }
    if (c.fileName != nullptr) script.files.emplace_back(c.fileName, c.fileText);
    script.typed += "Exit\n";
    return script;
}

// One command file whose line gets its padding from $1: a comment between blanks, or the zeros of the number with
// the number itself.
xScript ArgumentScript(const LongLineCase& c, const std::vector<std::size_t>& starts, bool shortLine)
{
    const bool inNumber = c.pad == '0';
    const xLineParts parts = inNumber ? xLineParts{c.line.head, "$1", c.line.tail} : c.line;
    const std::string reference = inNumber ? " " : " /*$1*/ ";
    // The characters the file's line adds around the argument before the telling part.
    const std::size_t around = inNumber ? 1 : reference.size() - 2;
    xScript script;
    script.files.emplace_back("line.com", c.scene + LineWith(parts, c.pad, 0, c.last, reference));
    if (c.fileName != nullptr) script.files.emplace_back(c.fileName, c.fileText);
    const std::size_t head = std::strlen(c.line.head);
    for (const std::size_t at : starts) {
        // Room for the comment's "/*" and "*/" and its blanks; the number's zeros fill the room before its digits.
        const std::size_t room = shortLine ? 1 : at - head - around;
        const std::string argument = inNumber ? std::string(room, '0') + c.line.telling : std::string(room, 'x');
        script.typed += IncludeLine("line.com", argument, c) + c.look;
    }
    script.typed += "Exit\n";
    return script;
}

// A state saved at the start, with one line in place of the saved one, restored and saved again.
const std::string& SavedAtStart()
{
    static const std::string saved = [] {
        const IgnoredPipeSignal ignored;
        SimulatorRun run(xConsole::File);
        if (!run.Started()) return std::string();
        run.Type("Save-State saved.sta\nExit\n");
        if (!run.WaitForEnd(kWide).has_value()) return std::string();
        return run.FileText("saved.sta");
    }();
    return saved;
}

std::optional<xScript> StateFileScript(const LongLineCase& c, const std::vector<std::size_t>& starts)
{
    const std::string& saved = SavedAtStart();
    const std::string savedLine = std::string(c.savedLine) + "\n";
    const std::size_t line = saved.find(savedLine);
    if (line == std::string::npos) return std::nullopt;
    xScript script;
    for (std::size_t i = 0; i < starts.size(); ++i) {
        const std::string name = "state" + std::to_string(i) + ".sta";
        const std::string again = "again" + std::to_string(i) + ".sta";
        const std::string edited = LineWith(c.stateLine, c.pad, starts[i], c.last);
        script.files.emplace_back(name, saved.substr(0, line) + edited +
                                            (c.last ? "" : saved.substr(line + savedLine.size())));
        script.typed += "Restore-State " + name + "\nNow\nSave-State " + again + "\n";
        script.kept.push_back(again);
    }
    script.typed += "Exit\n";
    return script;
}

enum class xFeed { Typed, CommandFile, Argument, StateFile };

// The scripts of a feed for the lines at the given places (the short line at each place when shortLine is set).
std::vector<xScript> Scripts(const LongLineCase& c, xFeed feed, bool shortLine)
{
    const xLineParts& parts = feed == xFeed::StateFile ? c.stateLine : c.line;
    std::vector<std::size_t> starts = TellingStarts(parts.telling != nullptr ? std::strlen(parts.telling) : 0);
    const std::vector<std::size_t> places = starts;
    if (shortLine) starts.assign(starts.size(), 0);
    switch (feed) {
    case xFeed::Typed:
        return TypedScripts(c, starts);
    case xFeed::CommandFile:
        return {CommandFileScript(c, starts)};
    case xFeed::Argument:
        return {ArgumentScript(c, places, shortLine)};
    case xFeed::StateFile: {
        const std::optional<xScript> script = StateFileScript(c, starts);
        if (!script.has_value()) return {xScript{{}, "no such saved line", {}}};
        return {*script};
    }
    }
    return {};
}

struct FeedCase {
    const char* title;
    xFeed feed;
};

const FeedCase kFeeds[] = {
    {"typed", xFeed::Typed},
    {"in a command file", xFeed::CommandFile},
    {"through an argument", xFeed::Argument},
    {"in a state file", xFeed::StateFile},
};

class LongLineTest : public ::testing::TestWithParam<std::tuple<LongLineCase, FeedCase>> {};

TEST_P(LongLineTest, GivesWhatTheShortLineGives)
{
    const auto& [c, feed] = GetParam();
    const std::vector<xScript> shortScripts = Scripts(c, feed.feed, true);
    const std::vector<xScript> longScripts = Scripts(c, feed.feed, false);
    ASSERT_FALSE(longScripts.empty());
    ASSERT_EQ(shortScripts.size(), longScripts.size());
    // The short line's run is the same for every place of a last line: it is run once.
    const xRunResult shortRun = RunScript(shortScripts.front());
    ASSERT_NE(shortRun.output.find("Command : "), std::string::npos) << shortRun.output;
    const auto shown = [&c, &feed](const std::string& output) {
        if (c.shows == nullptr || feed.feed == xFeed::StateFile) return true;
        return output.find(c.shows) < output.find("End-Of-File found");
    };
    EXPECT_TRUE(shown(shortRun.output)) << shortRun.output;
    for (std::size_t i = 0; i < longScripts.size(); ++i) {
        const xRunResult longRun = RunScript(longScripts[i]);
        EXPECT_TRUE(shown(longRun.output)) << "run " << i;
        EXPECT_EQ(Squeezed(longRun.output), shortRun.output) << "run " << i;
        ASSERT_EQ(longRun.files.size(), shortRun.files.size());
        for (std::size_t f = 0; f < longRun.files.size(); ++f)
            EXPECT_EQ(longRun.files[f], shortRun.files[f]) << longScripts[i].kept[f];
    }
}

std::string LineAndFeedName(const ::testing::TestParamInfo<std::tuple<LongLineCase, FeedCase>>& info)
{
    return CaseName(std::get<0>(info.param).title) + "_" + CaseName(std::get<1>(info.param).title);
}

// Every case in every way, and in a state file only where its command belongs there.
std::vector<std::tuple<LongLineCase, FeedCase>> LinesAndFeeds()
{
    std::vector<std::tuple<LongLineCase, FeedCase>> cases;
    for (const LongLineCase& c : kCases)
        for (const FeedCase& feed : kFeeds)
            if (feed.feed != xFeed::StateFile || c.savedLine != nullptr) cases.emplace_back(c, feed);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Lines, LongLineTest, ::testing::ValuesIn(LinesAndFeeds()), LineAndFeedName);

// A line past the longest is refused with a message and passed over to its line end; the next line runs.
TEST(LineLongerThanTheLongest, IsRefusedAndTheNextLineRuns)
{
    const std::string tooLong = "Set-Trace " + std::string(16 << 20, '0') + "3\n";
    const std::string message = "Command line longer than 16777216 characters: not run\n";
    const xRunResult typed = RunScript({{}, tooLong + "Set-Trace 4\nExit\n", {}});
    EXPECT_NE(typed.output.find(message), std::string::npos) << typed.output.substr(0, 300);
    EXPECT_NE(typed.output.find("Default trace set to 4"), std::string::npos) << typed.output.substr(0, 300);
    EXPECT_EQ(typed.output.find("Default trace set to 3"), std::string::npos);

    const xRunResult file = RunScript({{{"long.com", tooLong + "Set-Trace 4\n"}}, "Include-File long.com\nExit\n", {}});
    EXPECT_NE(file.output.find(message), std::string::npos) << file.output.substr(0, 300);
    EXPECT_NE(file.output.find("Default trace set to 4"), std::string::npos) << file.output.substr(0, 300);
    EXPECT_EQ(file.output.find("Default trace set to 3"), std::string::npos);
}

}  // namespace
}  // namespace app_test
