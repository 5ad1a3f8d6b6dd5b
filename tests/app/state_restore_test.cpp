// Restore-State of a state file the program saved and a user then edited by hand, or that comes through a named
// pipe: a line the instance cannot hold is refused and named, the run goes on, and nothing is stopped in vain.
#include "app/simulator_run.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/case_name.h"
#include "support/case_print.h"
#include "support/count_pieces.h"
#include "support/piped_lines.h"

namespace app_test {
namespace {

using case_print::PrintTo;

constexpr int kWide = 30000;  // milliseconds: a bound on waits, never a measure
constexpr int kNextTransitions = 10;
constexpr const char* kReportHead = "State restored, but ";

std::vector<std::string> LinesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::string TextOf(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

void WriteScratchFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

std::string SavedAtNow(int now)
{
    SimulatorRun run(xConsole::File);
    run.Type("Set-Trace 0\nProceed-Until " + std::to_string(now) + "\nSave-State saved.sta\nExit\n");
    run.WaitForEnd(kWide);
    return run.FileText("saved.sta");
}

// The state the program saves at Now 1000: Producer:1 is about to consume its timer walkingTime.
const std::string& SavedAtNow1000()
{
    static const std::string saved = SavedAtNow(1000);
    return saved;
}

// At Now 1500 the environment's port holds the signals Io sent it, none of which it consumes.
const std::string& SavedAtNow1500()
{
    static const std::string saved = SavedAtNow(1500);
    return saved;
}

enum class xEdit { InsertAfter, Replace, Delete };

constexpr const char* kReadyQOfProducer1 = "xSet ReadyQ 1 Producer:1";
constexpr const char* kProducer1ConsumesItsTimer =
    "1     Producer:1                  SiDLing              1        walkingTime\n";

struct HandEditCase {
    const char* title;
    xEdit edit;
    const char* at;                    // a line of the block
    const char* text;                  // the line inserted or put in its place
    std::vector<const char*> refused;  // the lines from the block on that the report names, in order
    // What "List-Ready-Queue" shows right after the restore: the instance as the report says; null: not looked at.
    const char* readyQueue = nullptr;
    const char* block = "Set-Scope Producer:1";  // the line the edited block begins with
    int savedAt = 1000;                          // the Now of the saved state
    bool withoutMarks = false;                   // the port entries' marks taken out, as in a file written by hand
};

// Hand edits of Producer:1's block. The instance waits in SiDLing with its timer chosen to consume; symbol 1 is
// the timer's input, symbol 9 the output after it, symbol 14 the highest of the Producer's code.
// clang-format off
const HandEditCase kHandEdits[] = {
    {"restart address inside the transition after the chosen timer",
     xEdit::InsertAfter, "xSet SignalEntry 1", "xSet RestartAddress 9", {"xSet RestartAddress 9"}},
    {"restart address past the highest symbol",
     xEdit::Replace, "xSet RestartAddress 1", "xSet RestartAddress 15", {"xSet RestartAddress 15"}},
    {"negative restart address",
     xEdit::Replace, "xSet RestartAddress 1", "xSet RestartAddress -1", {"xSet RestartAddress -1"}},
    {"restart address of another input after the chosen timer",
     xEdit::InsertAfter, "xSet SignalEntry 1", "xSet RestartAddress 2", {"xSet RestartAddress 2"}},
    {"state that does not take the chosen timer",
     xEdit::InsertAfter, "xSet SignalEntry 1", "xSet Nextstate 2", {"xSet Nextstate 2"}},
    {"in-transition flag that is no flag",
     xEdit::InsertAfter, "xSet RestartAddress 1", "xSet InTransition 2", {"xSet InTransition 2"}},
    {"block instance number zero",
     xEdit::InsertAfter, "xSet RestartAddress 1", "xSet BlockInstNumber 0", {"xSet BlockInstNumber 0"}},
    {"restart function beyond the super types",
     xEdit::InsertAfter, "xSet RestartAddress 1", "xSet RestartPAD 1", {"xSet RestartPAD 1"}},
    // With nothing to consume, Producer:1 takes no place in the ready queue, as the named line says: its ReadyQ
    // line is no fault of its own.
    {"signal entry past the input port",
     xEdit::Replace, "xSet SignalEntry 1", "xSet SignalEntry 7", {"xSet SignalEntry 7"},
     "The ready queue is empty\n"},
    // The environment takes none of the signals in its port: the choice is the edited line's fault, not the state's.
    {"environment's signal entry edited to a signal it does not take",
     xEdit::Replace, "xSet SignalEntry 0", "xSet SignalEntry 1", {"xSet SignalEntry 1"}, nullptr, "Set-Scope env:1",
     1500},
    {"ready queue place given to an instance with nothing to consume",
     xEdit::Replace, kReadyQOfProducer1, "xSet ReadyQ 1 Producer2:1", {"xSet ReadyQ 1 Producer2:1"}, nullptr,
     kReadyQOfProducer1},
    {"ready queue place zero",
     xEdit::InsertAfter, "xSet SignalEntry 1", "xSet ReadyQ 0 Producer:1", {"xSet ReadyQ 0 Producer:1"}},
    // Accepted: the timer consumed by the transition under way leaves its timer variable.
    {"transition under way from the symbol after the timer input",
     xEdit::InsertAfter, "xSet SignalEntry 1", "xSet InTransition 1\nxSet RestartAddress 9", {}},
    // The report names the line at fault and counts what it lists.
    {"restart address wrong for the timer chosen later",
     xEdit::Replace, "xSet RestartAddress 1", "xSet RestartAddress 13", {"xSet RestartAddress 13"}},
    {"restart address value missing at the line end",
     xEdit::Replace, "xSet RestartAddress 1", "xSet RestartAddress", {"xSet RestartAddress"}},
    {"in-transition value missing before the signal entry",
     xEdit::InsertAfter, "Assign-Value mahPID Producer:1", "xSet InTransition", {"xSet InTransition"}},
    {"start-up signal dropped and nothing chosen",
     xEdit::Delete, "xSet SignalEntry 1", "", {kReadyQOfProducer1, "xSet SignalEntry 20000"}},
    // The fault shows only once the signal is chosen, lines later: the line that set the value is named, and its
    // value taken back.
    // The restart and the chosen timer agree on the state that takes the timer: the instance waits there.
    {"state edited in place that does not take the timer chosen later",
     xEdit::Replace, "xSet Nextstate 1", "xSet Nextstate 2", {"xSet Nextstate 2"}, kProducer1ConsumesItsTimer},
    {"transition under way that stands at the input of the timer chosen later",
     xEdit::InsertAfter, "xSet RestartAddress 1", "xSet InTransition 1", {"xSet InTransition 1"}},
    // Nothing to consume: no later line shows the restart wrong, only its own range.
    {"restart address past the highest symbol with nothing to consume",
     xEdit::InsertAfter, "xSet SignalEntry 1", "xSet SignalEntry 0\nxSet RestartAddress 15",
     {"xSet RestartAddress 15", kReadyQOfProducer1}},
    // A state the process does not have is the only fault: the timer chosen later shows the state the other
    // lines agree on, and names no second line.
    {"state edited in place to a number that names no state",
     xEdit::Replace, "xSet Nextstate 1", "xSet Nextstate 3", {"xSet Nextstate 3"}, kProducer1ConsumesItsTimer},
    // The writer marked the timer as the signal to consume, and the state and the ready queue agree: the signal
    // entry line is at fault, and the instance consumes the marked timer.
    {"signal entry edited to nothing against the marked timer",
     xEdit::Replace, "xSet SignalEntry 1", "xSet SignalEntry 0", {"xSet SignalEntry 0"}, kProducer1ConsumesItsTimer},
    // Io waits in a state that takes none of the requests in its port, none is marked, and it has no place in the
    // ready queue: the signal entry line is at fault, not the state, and Io is left with nothing to consume.
    {"Io's signal entry edited to its first request, none marked",
     xEdit::Replace, "xSet SignalEntry 0", "xSet SignalEntry 1", {"xSet SignalEntry 1"}, "The ready queue is empty\n",
     "Set-Scope Io:1", 1500},
    {"Io's signal entry edited to its third request, none marked",
     xEdit::Replace, "xSet SignalEntry 0", "xSet SignalEntry 3", {"xSet SignalEntry 3"}, "The ready queue is empty\n",
     "Set-Scope Io:1", 1500},
    // Without the marks, the request chosen and the restart agree on a state that takes it: the state is at fault.
    {"Io's signal entry edited to its first request, no marks",
     xEdit::Replace, "xSet SignalEntry 0", "xSet SignalEntry 1", {"xSet Nextstate 2"}, nullptr, "Set-Scope Io:1", 1500,
     true},
};
// clang-format on

// The edited file and the line numbers (from 1) of Producer:1's lines that the report must name.
struct EditedFile {
    std::string text;
    std::vector<int> refusedLines;
};

// The index of the first line from `from` on that is the text; within the block that starts there, or up to the
// end of the file. -1 when there is none.
int FindLine(const std::vector<std::string>& lines, std::size_t from, const std::string& text, bool inBlock)
{
    for (std::size_t i = from; i < lines.size(); ++i) {
        if (lines[i] == text) return static_cast<int>(i);
        if (inBlock && i > from && lines[i].rfind("Set-Scope", 0) == 0) break;
    }
    return -1;
}

// The line without the mark the writer puts before a port entry ("/**1*/ " or "/* 1*/ ").
std::string WithoutMark(const std::string& line)
{
    const std::size_t end = line.find("*/ ");
    return line.rfind("/*", 0) == 0 && end != std::string::npos ? line.substr(end + 3) : line;
}

std::optional<EditedFile> Edited(const std::string& saved, const HandEditCase& c)
{
    std::vector<std::string> lines = LinesOf(saved);
    if (c.withoutMarks) std::transform(lines.begin(), lines.end(), lines.begin(), WithoutMark);
    int block = -1;
    for (std::size_t i = 0; i < lines.size() && block < 0; ++i)
        if (lines[i] == c.block) block = static_cast<int>(i);
    if (block < 0) return std::nullopt;
    const int at = FindLine(lines, static_cast<std::size_t>(block), c.at, true);
    if (at < 0) return std::nullopt;
    if (c.edit == xEdit::InsertAfter)
        lines.insert(lines.begin() + at + 1, c.text);
    else if (c.edit == xEdit::Replace)
        lines[static_cast<std::size_t>(at)] = c.text;
    else
        lines.erase(lines.begin() + at);
    // An edit of several lines counts as that many lines.
    lines = LinesOf(TextOf(lines));
    EditedFile edited{TextOf(lines), {}};
    for (const char* refused : c.refused) {
        const int line = FindLine(lines, static_cast<std::size_t>(block), refused, false);
        if (line < 0) return std::nullopt;
        edited.refusedLines.push_back(line + 1);
    }
    return edited;
}

std::string ExpectedReport(const HandEditCase& c, const EditedFile& edited)
{
    if (c.refused.empty()) return "";
    std::string report =
        kReportHead + std::to_string(c.refused.size()) + " line(s) of the state file could not be applied\n";
    for (std::size_t i = 0; i < c.refused.size(); ++i)
        report += "Line " + std::to_string(edited.refusedLines[i]) + ": " + c.refused[i] + "\n";
    return report;
}

// The report, from its head to the blank line that ends the command's output; empty when there is none.
std::string ReportIn(const std::string& output)
{
    const std::size_t head = output.find(kReportHead);
    if (head == std::string::npos) return "";
    return output.substr(head, output.find("\n\n", head) + 1 - head);
}

class HandEditedStateFileTest : public ::testing::TestWithParam<HandEditCase> {};

TEST_P(HandEditedStateFileTest, IsRefusedAtTheLineAtFaultAndTheRunGoesOn)
{
    const HandEditCase& c = GetParam();
    const std::string& saved = c.savedAt == 1500 ? SavedAtNow1500() : SavedAtNow1000();
    ASSERT_NE(saved.find("xSet RestoreDone"), std::string::npos) << "the program saved no state";
    const std::optional<EditedFile> edited = Edited(saved, c);
    ASSERT_TRUE(edited.has_value()) << "the saved file has no such line:\n" << saved;

    SimulatorRun run(xConsole::File);
    ASSERT_TRUE(run.Started());
    WriteScratchFile(run.PathOf("edited.sta"), edited->text);
    std::string typed = "Restore-State edited.sta\nList-Ready-Queue\n";
    for (int i = 0; i < kNextTransitions; ++i)
        typed += "Next-Transition\n";
    run.Type(typed + "Exit\n");
    const std::optional<xEnd> end = run.WaitForEnd(kWide);
    ASSERT_TRUE(end.has_value());
    const std::string output = run.Output();
    EXPECT_FALSE(end->bySignal) << "ended by signal " << end->number << ":\n" << output;
    EXPECT_EQ(end->number, 0);
    EXPECT_EQ(ReportIn(output), ExpectedReport(c, *edited));
    if (c.readyQueue != nullptr) {
        EXPECT_NE(output.find(c.readyQueue), std::string::npos) << output;
    }
    EXPECT_GE(Count(output, "*** TRANSITION START"), kNextTransitions / 2) << output;
    EXPECT_EQ(output.find("ERROR"), std::string::npos) << output;
    EXPECT_NE(output.find("Simulation terminated"), std::string::npos) << output;
}

INSTANTIATE_TEST_SUITE_P(Edits, HandEditedStateFileTest, ::testing::ValuesIn(kHandEdits), ByTitle());

// The output of a restore and a save right after it, in a fresh simulator.
struct Resaved {
    std::string output;
    std::string again;
};

Resaved RestoreAndSaveAgain(const std::string& text)
{
    SimulatorRun run(xConsole::File);
    if (!run.Started()) return {};
    WriteScratchFile(run.PathOf("edited.sta"), text);
    run.Type("Restore-State edited.sta\nSave-State again.sta\nExit\n");
    if (!run.WaitForEnd(kWide).has_value()) return {"still running", ""};
    return {run.Output(), run.FileText("again.sta")};
}

struct LongLineCase {
    const char* title;
    const char* saved;   // a line of the saved file
    std::string edited;  // the same value, written longer than a piece of a line
    // A line past the longest before it is not run: the report's text for it; null when every line runs.
    const char* refused = nullptr;
};

constexpr std::size_t kLongestLine = 16 << 20;

// The saved line's command and value with zeros (or blanks) before the value, to the given length.
std::string Lengthened(const std::string& command, const std::string& value, std::size_t length, char pad = '0')
{
    return command + std::string(length - command.size() - value.size(), pad) + value;
}

// Each value ends past the 9,999th character: a line cut there would give another value, and run its tail.
const LongLineCase kLongLines[] = {
    {"number of 10,000 characters", "Assign-Value myID 1", Lengthened("Assign-Value myID ", "1", 10000)},
    {"number of 100,000 characters", "Assign-Value myID 1", Lengthened("Assign-Value myID ", "1", 100000)},
    {"number after 9,980 blanks", "Assign-Value myID 1", Lengthened("Assign-Value myID", "1", 10000, ' ')},
    {"time of 10,000 characters", "xSet Now 1000.0000", Lengthened("xSet Now ", "1000", 10000)},
    {"time of 100,000 characters", "xSet Now 1000.0000", Lengthened("xSet Now ", "1000.0000", 100000)},
    {"state of 10,000 characters", "xSet Nextstate 1", Lengthened("xSet Nextstate ", "1", 10000)},
    {"state of 100,000 characters", "xSet Nextstate 1", Lengthened("xSet Nextstate ", "1", 100000)},
    // Its number is another, so that the state saved again tells whether it ran.
    {"number past the longest line before the saved one", "Assign-Value myID 1",
     Lengthened("Assign-Value myID ", "2", kLongestLine + 1) + "\nAssign-Value myID 1",
     "Assign-Value myID 0000000000000000000000... (longer than 16777216 characters: not run)"},
};

class LongStateFileLineTest : public ::testing::TestWithParam<LongLineCase> {};

// A line past the longest is named in the report at its number, and the rest of the file is restored.
TEST_P(LongStateFileLineTest, IsGivenToItsCommandWholeOrNamedInTheReport)
{
    const LongLineCase& c = GetParam();
    const std::string& saved = SavedAtNow1000();
    const std::string line = std::string("\n") + c.saved + "\n";
    const std::size_t at = saved.find(line);
    ASSERT_NE(at, std::string::npos) << "the saved file has no such line:\n" << saved;
    const std::string edited = saved.substr(0, at + 1) + c.edited + saved.substr(at + line.size() - 1);
    std::string report;
    if (c.refused != nullptr) {
        const std::string number = std::to_string(Count(saved.substr(0, at + 1), "\n") + 1);
        report = std::string(kReportHead) + "1 line(s) of the state file could not be applied\nLine " + number + ": " +
                 c.refused + "\n";
    }

    const Resaved resaved = RestoreAndSaveAgain(edited);
    EXPECT_EQ(ReportIn(resaved.output), report);
    EXPECT_EQ(resaved.again, saved) << "the value was not restored as it was";
}

INSTANTIATE_TEST_SUITE_P(Lines, LongStateFileLineTest, ::testing::ValuesIn(kLongLines), ByTitle());

// The text with each line end written another way.
std::string WithLineEnds(const std::string& text, const std::string& end)
{
    std::string converted;
    for (const char c : text)
        converted += c == '\n' ? end : std::string(1, c);
    return converted;
}

std::string WithoutLastLineEnd(const std::string& text) { return text.substr(0, text.size() - 1); }

struct LineEndCase {
    const char* title;
    std::string (*convert)(const std::string& text);  // from a file whose every line ends in LF
};

// The forms a file's line ends take on its way between systems and editors.
const LineEndCase kLineEnds[] = {
    {"CR LF", [](const std::string& text) { return WithLineEnds(text, "\r\n"); }},
    {"CR LF converted once more to CR CR LF", [](const std::string& text) { return WithLineEnds(text, "\r\r\n"); }},
    {"a stray CR ending the last line", [](const std::string& text) { return WithoutLastLineEnd(text) + "\r"; }},
    {"a last line without a line end", WithoutLastLineEnd},
};

class StateFileLineEndTest : public ::testing::TestWithParam<LineEndCase> {};

// Restored the same as with LF alone: saved again it is the same file, and a line that fails is reported at its
// number, restore mode ending with the report.
TEST_P(StateFileLineEndTest, RestoresAsWithLineFeeds)
{
    const LineEndCase& c = GetParam();
    const std::string& saved = SavedAtNow1000();
    ASSERT_NE(saved.find("xSet RestoreDone"), std::string::npos) << "the program saved no state";
    const Resaved resaved = RestoreAndSaveAgain(c.convert(saved));
    EXPECT_EQ(ReportIn(resaved.output), "");
    EXPECT_EQ(resaved.again, saved) << "the state was not restored as it was saved";

    const HandEditCase& failing = kHandEdits[1];
    const std::optional<EditedFile> edited = Edited(saved, failing);
    ASSERT_TRUE(edited.has_value());
    const Resaved reported = RestoreAndSaveAgain(c.convert(edited->text));
    EXPECT_EQ(ReportIn(reported.output), ExpectedReport(failing, *edited));
    EXPECT_EQ(Count(reported.again, "\n"), Count(saved, "\n")) << "restore mode went on after the file";
}

INSTANTIATE_TEST_SUITE_P(LineEnds, StateFileLineEndTest, ::testing::ValuesIn(kLineEnds), ByTitle());

// Every state saved while a transition is under way, symbol by symbol, is restored as it was saved: each row saves
// after its number of symbols past Now 1000, so that the rows run side by side.
constexpr int kSymbolsInsideATransition = 80;

class StateSavedInsideATransitionTest : public ::testing::TestWithParam<int> {};

TEST_P(StateSavedInsideATransitionTest, IsRestoredWithoutReportAndSavedTheSameAgain)
{
    SimulatorRun saving(xConsole::File);
    ASSERT_TRUE(saving.Started());
    std::string typed = "Proceed-Until 1000\n";
    for (int n = 1; n <= GetParam(); ++n)
        typed += "Next-Symbol\n";
    saving.Type(typed + "Save-State live.sta\nExit\n");
    ASSERT_TRUE(saving.WaitForEnd(kWide).has_value());
    const std::string live = saving.FileText("live.sta");
    ASSERT_NE(live.find("xSet RestoreDone"), std::string::npos) << "no state saved";
    const Resaved resaved = RestoreAndSaveAgain(live);
    EXPECT_EQ(ReportIn(resaved.output), "");
    EXPECT_EQ(resaved.again, live);
}

INSTANTIATE_TEST_SUITE_P(Symbols, StateSavedInsideATransitionTest, ::testing::Range(1, kSymbolsInsideATransition + 1),
                         [](const auto& info) { return "AfterSymbol" + std::to_string(info.param); });

struct BlankLinesCase {
    const char* title;
    long lines;     // blank lines between the header and the last line
    bool restored;  // else the program ends as out of memory
};

// A state file within the byte bound costs a small multiple of its size: millions of blank lines are restored
// within little more memory than the file; one that cannot be held ends the program as out of memory, with status 2
// and the MSC log complete, never an abort.
const BlankLinesCase kBlankLines[] = {
    {"sixteen million blank lines", 16L << 20, true},
    {"a hundred million blank lines", 100L << 20, false},
};

class BlankLinesUnderAMemoryLimitTest : public ::testing::TestWithParam<BlankLinesCase> {};

TEST_P(BlankLinesUnderAMemoryLimitTest, AreRestoredOrEndTheProgramAsOutOfMemory)
{
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than any limit allows";
#endif
    const BlankLinesCase& c = GetParam();
    constexpr long kMemory = 96L << 20;
    constexpr int kLongRun = 300000;  // milliseconds: millions of lines go through the command loop
    SimulatorRun run(xConsole::File, xChildSettings{.addressSpaceLimit = kMemory});
    ASSERT_TRUE(run.Started());
    {
        std::ofstream file(run.PathOf("blank.sta"));
        file << "! System Quorvex\n" << std::string(static_cast<std::size_t>(c.lines), '\n') << "xSet RestoreDone\n";
    }
    run.Type("Start-Batch-MSC-Log 1 run.mpr\nRestore-State blank.sta\nNow\nExit\n");
    const std::optional<xEnd> end = run.WaitForEnd(kLongRun);
    ASSERT_TRUE(end.has_value());
    const std::string output = run.Output();
    EXPECT_FALSE(end->bySignal) << "ended by signal " << end->number;
    EXPECT_EQ(end->number, c.restored ? 0 : 2);
    EXPECT_EQ(output.find("Now = 0.0000") != std::string::npos, c.restored) << output;
    EXPECT_EQ(ReportIn(output), "");
    const std::string chart = run.FileText("run.mpr");
    EXPECT_EQ(chart.substr(chart.size() - std::min<std::size_t>(chart.size(), 8)), "endmsc;\n");
}

INSTANTIATE_TEST_SUITE_P(Files, BlankLinesUnderAMemoryLimitTest, ::testing::ValuesIn(kBlankLines), ByTitle());

// A regular file over the bound is refused from its size, before a byte of it is read: a sparse file whose text
// ends in holes (NUL bytes, were they read) is told to be too large, and nothing is stopped.
TEST(StateFileOverTheBound, IsRefusedFromItsSize)
{
    constexpr off_t kBound = 256L << 20;
    SimulatorRun run(xConsole::File);
    ASSERT_TRUE(run.Started());
    const std::string path = run.PathOf("large.sta");
    WriteScratchFile(path, "! System Quorvex\nxSet RestoreDone\n");
    ASSERT_EQ(truncate(path.c_str(), kBound + 1), 0);
    run.Type("Restore-State large.sta\nList-Ready-Queue\nExit\n");
    const std::optional<xEnd> end = run.WaitForEnd(kWide);
    ASSERT_TRUE(end.has_value());
    const std::string output = run.Output();
    EXPECT_NE(output.find("State file large.sta is larger than 268435456 bytes: it is not read\n"), std::string::npos)
        << output;
    EXPECT_NE(output.find("1     Producer:1 "), std::string::npos) << output;
}

// A named pipe fed with a text then its end, or, with no text, with bytes that hold no line end, slowly (about a
// megabyte a second: the largest state file would take minutes) and for as long as anyone reads.
class FedPipe : public PipeFeeder {
public:
    FedPipe(const std::string& path, const std::string& text)
        : PipeFeeder(
              path,
              [text](long, bool& last) {
                  last = !text.empty();
                  return last ? text : std::string(1 << 16, 'x');
              },
              std::chrono::milliseconds(text.empty() ? 50 : 0))
    {}
};

TEST(StateFileThroughANamedPipe, IsRestoredWhole)
{
    const std::string& saved = SavedAtNow1000();
    ASSERT_NE(saved.find("xSet RestoreDone"), std::string::npos) << "the program saved no state";
    SimulatorRun run(xConsole::File);
    ASSERT_TRUE(run.Started());
    FedPipe pipe(run.PathOf("piped.sta"), saved);
    run.Type("Restore-State piped.sta\nNow\nList-Ready-Queue\nExit\n");
    const std::optional<xEnd> end = run.WaitForEnd(kWide);
    ASSERT_TRUE(end.has_value());
    const std::string output = run.Output();
    EXPECT_FALSE(end->bySignal) << output;
    EXPECT_NE(output.find("Now = 1000.0"), std::string::npos) << output;
    EXPECT_NE(output.find("1     Producer:1                  SiDLing              1        walkingTime\n"),
              std::string::npos)
        << output;
    EXPECT_EQ(output.find(kReportHead), std::string::npos) << output;
}

// The check of a file without line ends takes a signal at once, however slowly the file comes.
TEST(StateFileWithoutLineEnds, EndsTheProgramPromptlyOnATerminationSignal)
{
    SimulatorRun run(xConsole::File);
    ASSERT_TRUE(run.Started());
    FedPipe pipe(run.PathOf("endless.sta"), "");
    run.Type("Restore-State endless.sta\n");
    ASSERT_TRUE(Eventually(kWide, [&] { return pipe.Written() > (1 << 18); })) << run.Output();
    run.Signal(SIGTERM);
    const std::optional<xEnd> end = run.WaitForEnd(kWide);
    ASSERT_TRUE(end.has_value()) << "still reading after the signal";
    EXPECT_TRUE(end->bySignal) << "exit code " << end->number;
    EXPECT_EQ(end->number, SIGTERM);
}

}  // namespace
}  // namespace app_test
