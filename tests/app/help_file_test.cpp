// The help file tells how each command reads its input: every example in it, typed into the simulator, is
// answered without a complaint, and a syntax line whose argument order matters, filled in word by word, does
// what it says. The sections and examples are read from the help file beside the program, so that the file
// stays true as it changes.
#include "app/simulator_run.h"
#include "support/case_name.h"
#include "support/count_pieces.h"
#include "support/file_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace app_test {
namespace {

constexpr int kWide = 30000;              // milliseconds: a bound on waits, never a measure
constexpr long kFileSizeLimit = 1 << 20;  // no row prints or writes anywhere near this

// Answers that say the command did not read its input as the help told it.
const char* const kComplaints[] = {"not found", "Illegal", "ambiguous", "not allowed", "Could not"};

// The commands that exist only while connected to a broker: their examples cannot be tried stand-alone.
const std::set<std::string> kBusOnlyCommands = {"Show-Coverage-Viewer",
                                                "Set-GR-Trace",
                                                "Reset-GR-Trace",
                                                "List-GR-Trace-Values",
                                                "Start-Interactive-MSC-Log",
                                                "Start-SDL-Env",
                                                "Stop-SDL-Env",
                                                "Call-SDL-Env",
                                                "Start-ZYT-Env",
                                                "Stop-ZYT-Env",
                                                "Call-ZYT-Env",
                                                "Start-QUIM-Com",
                                                "Stop-QUIM-Com",
                                                "QUIM-Channel",
                                                "Start-UI",
                                                "Start-SimUI",
                                                "Connect-To-Editor",
                                                "Disconnect-Editor"};

// One section of the help file: "#<code>", then the syntax line, then the description.
struct xHelpSection {
    std::string command;  // the first word of the syntax line
    std::string syntax;
    std::string text;  // every line of the section, the syntax line included
};

std::vector<xHelpSection> ReadHelpSections()
{
    std::ifstream file(QUORVEX_HELP_FILE_PATH);
    std::vector<xHelpSection> sections;
    std::string line;
    bool syntaxNext = false;
    while (std::getline(file, line)) {
        if (!line.empty() && line[0] == '#') {
            sections.push_back({});
            syntaxNext = true;
            continue;
        }
        if (sections.empty()) continue;
        xHelpSection& section = sections.back();
        if (syntaxNext) {
            section.syntax = line;
            section.command = line.substr(0, line.find_first_of(" ,"));
            syntaxNext = false;
        }
        section.text += line + "\n";
    }
    return sections;
}

const xHelpSection* FindSection(const std::vector<xHelpSection>& sections, const std::string& command)
{
    for (const xHelpSection& section : sections)
        if (section.command == command) return &section;
    return nullptr;
}

// The examples of a section: the rest of an "Example:" or "Examples:" line, several apart by three blanks.
std::vector<std::string> ExamplesOf(const xHelpSection& section)
{
    static const std::regex examplesLine("Examples?: (.*)");
    static const std::regex apart(" {3,}");
    std::vector<std::string> examples;
    std::smatch match;
    std::istringstream lines(section.text);
    for (std::string line; std::getline(lines, line);) {
        if (!std::regex_search(line, match, examplesLine)) continue;
        const std::string all = match[1];
        for (std::sregex_token_iterator it(all.begin(), all.end(), apart, -1), end; it != end; ++it)
            if (it->length() > 0) examples.push_back(*it);
    }
    return examples;
}

// What a row needs besides its command: files in the simulator's directory, commands before it, commands
// after it, and a text its answer holds.
struct xSetting {
    std::map<std::string, std::string> files;
    std::vector<std::string> before;
    std::vector<std::string> after;
    std::string expected;
};

const char* const kSetupFile = "Set-Scope $1\nExamine-Variable $2\n";

// The settings of the examples, by command; a command not named here needs none.
const std::map<std::string, xSetting>& ExampleSettings()
{
    static const std::map<std::string, xSetting> settings = {
        {"Include-File", {{{"setup.com", kSetupFile}}, {}, {}, "writePID (pid) = null"}},
        {"Restore-State", {{}, {"Save-State saved.sta"}, {}, ""}},
        {"Rearrange-Input-Port",
         {{},
          {"Output-Internal approveWrite Producer:1 Io", "Output-Internal approveWrite Producer:1 Io"},
          {},
          "Rearranged!"}},
        {"Save-Breakpoints", {{}, {"Breakpoint-Output approveRead Consumer - Io 1 - -"}, {}, ""}},
        {"Output-Internal", {{}, {}, {}, "was sent to Producer:1"}},
        {"Examine-PId", {{}, {}, {}, "PId       Io:1"}},
        {"List-Input-Port", {{}, {}, {}, "Input port of Io:1"}},
    };
    return settings;
}

// One command typed into the simulator and what its answer must show.
struct xTypedCase {
    std::string name;
    std::string command;  // the help's command of the section, for the bus-only test
    std::string line;     // what is typed; empty when the help file gave nothing to type
    xSetting setting;
    std::string missing;  // why the line could not be made from the help file
    std::string unsaid;   // what the row relies on and the command's section does not say
};

// A failing case is shown by what it typed, not by its bytes.
void PrintTo(const xTypedCase& typed, std::ostream* out) { *out << typed.line; }

std::vector<xTypedCase> ExampleCases()
{
    std::vector<xTypedCase> cases;
    std::map<std::string, int> seen;
    for (const xHelpSection& section : ReadHelpSections()) {
        for (const std::string& example : ExamplesOf(section)) {
            const int number = ++seen[section.command];
            xTypedCase typed;
            typed.name = section.command + (number > 1 ? " " + std::to_string(number) : "");
            typed.command = section.command;
            typed.line = example;
            const auto setting = ExampleSettings().find(section.command);
            if (setting != ExampleSettings().end()) typed.setting = setting->second;
            cases.push_back(typed);
        }
    }
    return cases;
}

// The words typed for a syntax line's placeholders; a placeholder that appears twice takes the values in
// turn. An optional placeholder ("[unit]") is typed only when a value is given for it; an empty value types
// nothing, leaving the placeholder to be asked for. A command's second row tells itself apart by its title.
struct xOrderCase {
    std::string command;
    std::map<std::string, std::vector<std::string>> values;
    xSetting setting;
    std::string title = {};
};

// Fills a syntax line in: the command, then each placeholder's value in the help's order.
std::string FillSyntax(const std::string& syntax, const xOrderCase& row, std::string* missing)
{
    static const std::regex word(R"(\[[^\]]*\]|\S+)");
    std::map<std::string, std::size_t> used;
    std::string line;
    for (std::sregex_iterator it(syntax.begin(), syntax.end(), word), end; it != end; ++it) {
        std::string placeholder = it->str();
        if (line.empty()) {
            line = placeholder;
            continue;
        }
        const bool optional = placeholder.front() == '[';
        if (optional) placeholder = placeholder.substr(1, placeholder.size() - 2);
        const auto value = row.values.find(placeholder);
        if (value == row.values.end() || value->second.empty()) {
            if (!optional) *missing += " " + placeholder;
            continue;
        }
        const std::size_t turn = used[placeholder]++;
        const std::string& typed = value->second[std::min(turn, value->second.size() - 1)];
        if (!typed.empty()) line += " " + typed;
    }
    return line;
}

constexpr const char* kIoOutputSymbol = "#ZYTREF(SDL,C:\\temp\\TRIALBOXKELMOR7\\Io.spr(1),137(30,70),1,1)";

// A transition breakpoint on Io, any instance and service, every time: the fields the rows choose.
std::map<std::string, std::vector<std::string>> IoTransition(const std::string& state, const std::string& signal,
                                                             const std::string& sender, const std::string& command)
{
    return {{"process", {"Io"}},  {"instance", {"-"}},  {"service", {"-"}}, {"state", {state}},
            {"signal", {signal}}, {"sender", {sender}}, {"N", {"-"}},       {"command", {command}}};
}

// The syntax lines whose order of arguments matters. A breakpoint typed in the help's order must fire
// before the time that ends the run; swapped, it never would. A breakpoint's command is the rest of its line,
// ";" and all, and when the line ends before it the next line typed is the command: the rows that leave it
// out type a command line after it, which must be stored, not run.
const std::vector<xOrderCase>& OrderRows()
{
    static const std::vector<xOrderCase> rows = {
        {"Output-Internal",
         {{"signal", {"approveWrite"}}, {"receiver", {"Producer:1"}}, {"sender", {"Io"}}},
         {{}, {}, {}, "Signal approveWrite was sent to Producer:1 from Io:1"}},
        {"Breakpoint-Output",
         {{"signal", {"approveRead"}},
          {"receiver", {"Consumer"}},
          {"sender", {"Io"}},
          {"instance", {"-", "1"}},
          {"N", {"-"}},
          {"command", {"-"}}},
         {{}, {"Set-Trace 0"}, {"Proceed-Until 5000"}, "Breakpoint matched by output of approveRead"}},
        {"Breakpoint-Transition",
         IoTransition("Phase2", "requestRead", "Consumer", "-"),
         {{}, {"Set-Trace 0"}, {"Proceed-Until 5000"}, "Breakpoint matched by transition"}},
        {"Breakpoint-Transition",
         IoTransition("-", "-", "-", "Now ; List-Ready-Queue"),
         {{}, {}, {"List-Breakpoints"}, "Command         : Now ; List-Ready-Queue"},
         "the command holds a semicolon"},
        {"Breakpoint-Transition",
         IoTransition("-", "-", "-", ""),
         {{}, {}, {"List-Ready-Queue", "List-Breakpoints"}, "Command         : List-Ready-Queue"},
         "the command on the next line"},
        {"Breakpoint-At",
         {{"reference", {kIoOutputSymbol}}, {"command", {""}}},
         {{}, {}, {"List-Ready-Queue", "List-Breakpoints"}, "Command         : List-Ready-Queue"},
         "the command on the next line"},
        {"Create",
         {{"process", {"Producer"}}, {"parent", {"Io"}}},
         {{}, {}, {"Examine-PId (Io)"}, "Offspring : Producer:2"}},
        {"Set-Timer",
         {{"timer", {"walkingTime"}}, {"time", {"+5"}}},
         {{}, {}, {}, "Set action performed for timer walkingTime"}},
        {"Assign-Value",
         {{"(instance)", {"(Io)"}}, {"variable", {"numberWritten"}}, {"value", {"7"}}},
         {{}, {}, {}, "numberWritten (integer) = 7"}},
        {"Examine-Variable",
         {{"(instance)", {"(Io)"}}, {"variable", {"writePID"}}},
         {{}, {}, {}, "writePID (pid) = null"}},
        {"Breakpoint-Variable",
         {{"(instance)", {"(Producer:1)"}}, {"variable", {"numberToWrite"}}, {"command", {"-"}}},
         {{}, {}, {}, "New breakpoint on variable numberToWrite"}},
        {"Start-Batch-MSC-Log",
         {{"symbols", {"1"}}, {"file", {"run.mpr"}}},
         {{}, {}, {}, "Batch-MSC-Log started on file run.mpr"}},
        {"Signal-Log", {{"unit", {"Io"}}, {"file", {"io.log"}}}, {{}, {}, {"List-Signal-Log"}, "File name : io.log"}},
        {"Set-Trace", {{"unit", {"Io"}}, {"level", {"1"}}}, {{}, {}, {}, "Trace for Process Io set to 1"}},
        {"GR-Conversion", {{"from", {"\"C:\\temp\""}}, {"to", {"\"/tmp\""}}}, {{}, {}, {}, "\"C:\\temp\" = \"/tmp\""}},
        {"Rearrange-Ready-Queue", {{"from", {"2"}}, {"to", {"1"}}}, {{}, {}, {}, "Process scope : Producer2:1"}},
        {"Include-File",
         {{"file", {"setup.com"}}, {"argument ...", {"Io writePID"}}},
         {{{"setup.com", kSetupFile}}, {}, {}, "writePID (pid) = null"}},
    };
    return rows;
}

// A row that leaves a placeholder to be asked for, or types a ";" inside one, relies on what the section must
// then say: a user reading it would otherwise expect the next line, or the words after ";", to run.
std::string UnsaidBy(const xHelpSection& section, const xOrderCase& row)
{
    std::string unsaid;
    for (const auto& [placeholder, values] : row.values) {
        for (const std::string& value : values) {
            if (value.empty() && section.text.find("asked for") == std::string::npos)
                unsaid += " that a missing " + placeholder + " is asked for;";
            if (value.find(';') != std::string::npos && section.text.find("\";\"") == std::string::npos)
                unsaid += " that \";\" belongs to the " + placeholder + ";";
        }
    }
    return unsaid;
}

std::vector<xTypedCase> OrderCases()
{
    const std::vector<xHelpSection> sections = ReadHelpSections();
    std::vector<xTypedCase> cases;
    for (const xOrderCase& row : OrderRows()) {
        xTypedCase typed;
        typed.name = row.command + (row.title.empty() ? "" : ", " + row.title);
        typed.command = row.command;
        typed.setting = row.setting;
        if (const xHelpSection* section = FindSection(sections, row.command)) {
            typed.line = FillSyntax(section->syntax, row, &typed.missing);
            typed.unsaid = UnsaidBy(*section, row);
        } else
            typed.missing = " (the help file has no section for it)";
        cases.push_back(typed);
    }
    return cases;
}

// The simulator's answer to the lines, each typed as it would be at the prompt, then "Now" and "Exit". The
// answer to "Now" shows that no prompt of the row was left open to swallow it.
std::string Answer(const xSetting& setting, const std::string& line)
{
    SimulatorRun run(xConsole::File, kFileSizeLimit);
    if (!run.Started()) return "(the simulator did not start)";
    for (const auto& [name, text] : setting.files)
        std::ofstream(run.PathOf(name)) << text;
    std::string input;
    for (const std::string& before : setting.before)
        input += before + "\n";
    input += line + "\n";
    for (const std::string& after : setting.after)
        input += after + "\n";
    run.Type(input + "Now\nExit\n");
    const std::optional<xEnd> end = run.WaitForEnd(kWide);
    std::string answer = run.Output();
    if (!end || end->bySignal || end->number != 0) answer += "\n(the simulator did not end by Exit)";
    return answer;
}

void ExpectUnderstood(const xTypedCase& typed)
{
    if (kBusOnlyCommands.count(typed.command) != 0) GTEST_SKIP() << typed.command << " needs a broker";
    ASSERT_TRUE(typed.missing.empty()) << "the syntax line of " << typed.command << " has placeholders this row "
                                       << "does not fill:" << typed.missing;
    EXPECT_TRUE(typed.unsaid.empty()) << "the help of " << typed.command << " does not say" << typed.unsaid;
    const std::string answer = Answer(typed.setting, typed.line);
    const std::string context = "typed: " + typed.line + "\nanswer:\n" + answer;
    for (const char* complaint : kComplaints)
        EXPECT_EQ(answer.find(complaint), std::string::npos) << "\"" << complaint << "\" in the answer; " << context;
    EXPECT_NE(answer.find("Command : Now = "), std::string::npos) << "a prompt was left open; " << context;
    EXPECT_NE(answer.find("Simulation terminated"), std::string::npos) << context;
    if (!typed.setting.expected.empty()) {
        EXPECT_NE(answer.find(typed.setting.expected), std::string::npos)
            << "expected \"" << typed.setting.expected << "\"; " << context;
    }
}

class HelpExample : public testing::TestWithParam<xTypedCase> {};

TEST_P(HelpExample, IsUnderstoodAsTyped) { ExpectUnderstood(GetParam()); }

INSTANTIATE_TEST_SUITE_P(HelpFile, HelpExample, testing::ValuesIn(ExampleCases()), ByName());

class HelpSyntaxOrder : public testing::TestWithParam<xTypedCase> {};

TEST_P(HelpSyntaxOrder, FilledInDoesWhatItSays) { ExpectUnderstood(GetParam()); }

INSTANTIATE_TEST_SUITE_P(HelpFile, HelpSyntaxOrder, testing::ValuesIn(OrderCases()), ByName());

TEST(HelpFile, HasAnExampleForMostCommands)
{
    const std::vector<xHelpSection> sections = ReadHelpSections();
    EXPECT_GT(sections.size(), 100u) << "the help file " << QUORVEX_HELP_FILE_PATH << " was not read";
    EXPECT_GT(ExampleCases().size(), 40u);
}

// The Exit section names an abbreviation that asks its question; typed in full, Exit asks nothing.
struct xExitSection {
    std::string question;
    std::string abbreviation;
    std::string text;
};

std::optional<xExitSection> ReadExitSection()
{
    const std::vector<xHelpSection> sections = ReadHelpSections();
    const xHelpSection* exit = FindSection(sections, "Exit");
    if (exit == nullptr) return std::nullopt;
    std::smatch question;
    std::smatch abbreviation;
    if (!std::regex_search(exit->text, question, std::regex("\"(Do you [^\"]*)\"")) ||
        !std::regex_search(exit->text, abbreviation, std::regex("\"(Ex|Exi)\"")))
        return std::nullopt;
    return xExitSection{question[1], abbreviation[1], exit->text};
}

TEST(HelpFileExit, TypedInFullEndsAtOnce)
{
    const std::optional<xExitSection> exit = ReadExitSection();
    ASSERT_TRUE(exit) << "the Exit section names no question and no abbreviation that asks it";
    const std::string answer = Answer({}, "Exit");
    EXPECT_EQ(answer.find(exit->question), std::string::npos) << answer;
    EXPECT_EQ(answer.find("Now = "), std::string::npos) << "Exit did not end the simulation:\n" << answer;
}

TEST(HelpFileExit, AnAbbreviationAsksFirst)
{
    const std::optional<xExitSection> exit = ReadExitSection();
    ASSERT_TRUE(exit) << "the Exit section names no question and no abbreviation that asks it";
    const std::string answer = Answer({{}, {exit->abbreviation, "n"}, {}, ""}, "Now");
    EXPECT_EQ(Count(answer, exit->question), 1) << answer;
    EXPECT_EQ(Count(answer, "Command : Now = "), 2) << "the answer n did not keep the simulation:\n" << answer;
}

TEST(HelpFileExit, AsACommandFilesLastLineAsksAndTheNextTypedLineAnswers)
{
    const std::optional<xExitSection> exit = ReadExitSection();
    ASSERT_TRUE(exit) << "the Exit section names no question and no abbreviation that asks it";
    EXPECT_NE(exit->text.find("last line"), std::string::npos) << "the Exit section says nothing of a file's last line";
    const xSetting setting{{{"ask.com", exit->abbreviation + "\n"}}, {}, {"n"}, ""};
    const std::string answer = Answer(setting, "Include-File ask.com");
    EXPECT_EQ(Count(answer, exit->question), 1) << answer;
    EXPECT_NE(answer.find("Command : Now = "), std::string::npos) << "the typed n did not answer:\n" << answer;
}

TEST(HelpFileExit, InACommandFileTheNextLineAnswersUnasked)
{
    const std::optional<xExitSection> exit = ReadExitSection();
    ASSERT_TRUE(exit) << "the Exit section names no question and no abbreviation that asks it";
    const xSetting setting{{{"ask.com", exit->abbreviation + "\nn\n"}}, {}, {}, ""};
    const std::string answer = Answer(setting, "Include-File ask.com");
    EXPECT_EQ(answer.find(exit->question), std::string::npos) << answer;
    EXPECT_NE(answer.find("Command : Now = "), std::string::npos) << "the file's n did not answer:\n" << answer;
}

}  // namespace
}  // namespace app_test
