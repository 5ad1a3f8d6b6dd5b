// Log, command-file and MSC-log commands: standard output stays open, write errors are said, exits leave whole files.
#include "monitor_fixture.h"
#include "msc_checker.h"

#include "monitor/commands/log_commands.h"
#include "monitor/commands/settings_commands.h"
#include "monitor/trace/msc_log.h"
#include "runtime/host/host.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "support/file_text.h"

namespace {

// LogCommandLinks is cleared so that no hook from an earlier test is left set.
class LogCommandsTest : public MonitorTest {
protected:
    void SetUp() override
    {
        MonitorTest::SetUp();
        InstallMscLog();
        InstallMonitorLogs();
        LogCommandLinks = {};
    }

    void TearDown() override
    {
        // The logs are closed before the MSC state is reset, so an open chart is still ended
        // first.
        CloseMonitorLogs();
        ResetMscLogState();
        MonitorTest::TearDown();
    }

    // The console text printed by the command, after its prompt.
    std::string Run(const std::string& line)
    {
        // Only the console text added by this command is kept, and everything up to and including
        // the first prompt is cut off; if no prompt appears, all the new text is returned.
        const std::size_t before = Console().size();
        RunOneCommand(line + "\n");
        const std::string printed = Console().substr(before);
        const std::size_t prompt = printed.find(kPrompt);
        return prompt == std::string::npos ? printed : printed.substr(prompt + std::strlen(kPrompt));
    }

    static constexpr const char* kPrompt = "\nCommand : ";

    // Each fault found in the chart becomes its own non-fatal failure, so every fault in one file
    // is reported.
    static void ExpectSoundChart(const std::string& path)
    {
        for (const std::string& fault : CheckMscFile(path))
            ADD_FAILURE() << path << ": " << fault;
    }
};

TEST_F(LogCommandsTest, LogsOnStandardOutputNeverCloseIt)
{
    // Each entry joins a start command and its stop command with a newline, and the entry is split
    // there to run them as two commands.
    for (const char* commands : {"Start-Batch-MSC-Log 0 stdout\nStop-MSC-Log", "Log-On stdout\nLog-Off",
                                 "Command-Log-On stdout\nCommand-Log-Off"}) {
        std::string text = commands;
        const std::size_t split = text.find('\n');
        Run(text.substr(0, split));
        Run(text.substr(split + 1));
        // fcntl with F_GETFD returns -1 on a closed descriptor, so any other result means standard
        // output is still open.
        EXPECT_NE(fcntl(STDOUT_FILENO, F_GETFD), -1) << commands;
    }
    // Closing all logs while an MSC log runs on stdout must not close it either.
    Run("Start-Batch-MSC-Log 0 stdout");
    CloseMonitorLogs();
    EXPECT_NE(fcntl(STDOUT_FILENO, F_GETFD), -1);
}

TEST_F(LogCommandsTest, FirstWriteErrorOfEachLogIsReportedOnce)
{
    // Writes to /dev/full fail with "no space", so each log hits a write error.
    Run("Start-Batch-MSC-Log 0 /dev/full");
    Run("Log-On /dev/full");
    Run("Show-Versions");
    FlushMonitorLogs();
    // Flushing twice must still give only one MSC-Log error message.
    FlushMonitorLogs();
    const std::string console = Console();
    std::size_t count = 0;
    for (std::size_t at = console.find("Error writing MSC-Log file\n"); at != std::string::npos;
         at = console.find("Error writing MSC-Log file\n", at + 1))
        ++count;
    EXPECT_EQ(count, 1u) << console;
    EXPECT_NE(console.find("Error writing Interaction Logfile\n"), std::string::npos) << console;
}

TEST_F(LogCommandsTest, LogOnAppendsToTheRememberedFileOrSaysItCannot)
{
    // Log-On with a name remembers it, and a later bare Log-On appends to the same file, printing
    // nothing.
    Run("Log-On " + directory_ + "/session.log");
    Run("Show-Versions");
    Run("Log-Off");
    EXPECT_EQ(Run("Log-On"), "");
    Run("SDL-Value-Notation");
    Run("Log-Off");
    const std::string log = FileText(directory_ + "/session.log");
    EXPECT_NE(log.find("SDL Simulator library, version 6.0.0\n"), std::string::npos);
    EXPECT_NE(log.find("Now using SDL value notation.\n"), std::string::npos);

    // The first Log-On fails because the directory does not exist yet; once it exists the name is
    // remembered, and after the directory is removed a bare Log-On reports that the file could not
    // be created and leaves logging off.
    Run("Log-On " + directory_ + "/gone/x.log");
    mkdir((directory_ + "/gone").c_str(), 0700);
    Run("Log-On " + directory_ + "/gone/x.log");
    Run("Log-Off");
    std::system(("rm -rf " + directory_ + "/gone").c_str());
    EXPECT_EQ(Run("Log-On"), "File " + directory_ + "/gone/x.log could not be created\n");
    EXPECT_EQ(MonitorSettings.interactionLog.on, 0);
}

TEST_F(LogCommandsTest, IncludeFileKeepsEveryWordAfterTheNameAsTyped)
{
    std::ofstream(directory_ + "/args.com") << "Show-Versions\n";
    Run("Include-File args.com one 'two words' \"three\" ; -");
    xIncludeFile* top = TopIncludeFile();
    ASSERT_NE(top, nullptr);
    const char* expected[] = {"one", "'two words'", "\"three\"", ";", "-"};
    for (int i = 0; i < 5; ++i)
        EXPECT_STREQ(top->arguments[i], expected[i]) << i;
    // The argument array ends with a null pointer after the last word.
    EXPECT_EQ(top->arguments[5], nullptr);
}

TEST_F(LogCommandsTest, IncludeFileArgumentsAreTheTokensAsRead)
{
    std::ofstream(directory_ + "/args.com") << "Show-Versions\n";
    const struct {
        const char* words;
        std::vector<std::string> arguments;
    } cases[] = {
        {"one -- note -- two /* x */ three", {"one", "two", "three"}},
        {"one -- note to the line end", {"one"}},
        {"'", {"'"}},
        {"x '", {"x", "'"}},
        {"System -5", {"System", "-", "5"}},
    };
    for (const auto& c : cases) {
        Run(std::string("Include-File args.com ") + c.words);
        xIncludeFile* top = TopIncludeFile();
        ASSERT_NE(top, nullptr) << c.words;
        for (std::size_t i = 0; i < c.arguments.size(); ++i)
            EXPECT_STREQ(top->arguments[i], c.arguments[i].c_str()) << c.words << " $" << i + 1;
        EXPECT_EQ(top->arguments[c.arguments.size()], nullptr) << c.words;
        CloseIncludeFiles();
    }
}

// The arguments come from the Include-File line alone, whole however long: a token longer than a token buffer is
// whole, and no part of it runs as a command. Where a NUL byte ends the line, the lexer must not read on into the
// file just opened, which closes (and frees its entry) at its last line.
TEST_F(LogCommandsTest, IncludeFileArgumentsAreWholeAndEndWithTheLine)
{
    const std::string head = "Include-File f.com ";
    // The number of characters left on the line after the head that still fit in one token buffer,
    // keeping one place for the terminator.
    const std::size_t room = kTokenTextSize - 1 - head.size();
    // A last line longer than the head, so that an argument read on into it would end past its start.
    const std::string fileLine = "Show-Versions" + std::string(100, ' ') + "\n";
    std::ofstream(directory_ + "/f.com") << fileLine;
    const struct {
        const char* what;
        std::string rest;
        std::vector<std::string> arguments;
        const char* message;
    } cases[] = {
        {"a name longer than the line buffer", std::string(room + 5, 'x'), {std::string(room + 5, 'x')}, ""},
        {"a name whose tail would be a command",
         "Io " + std::string(room - 3, 'x') + "Exit",
         {"Io", std::string(room - 3, 'x') + "Exit"},
         ""},
        {"a NUL byte", std::string("a\0b", 3), {"a"}, ""},
        {"an open string longer than the line buffer",
         '"' + std::string(room + 5, 'x'),
         {'"' + std::string(room + 5, 'x')},
         "Missing end of string\n"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Run(head + c.rest), c.message) << c.what;
        xIncludeFile* top = TopIncludeFile();
        ASSERT_NE(top, nullptr) << c.what;
        for (std::size_t i = 0; i < c.arguments.size(); ++i) {
            ASSERT_NE(top->arguments[i], nullptr) << c.what;
            EXPECT_EQ(top->arguments[i], c.arguments[i]) << c.what << " $" << i + 1;
        }
        EXPECT_EQ(top->arguments[c.arguments.size()], nullptr) << c.what;
        // The next line read comes from the included file; after its last line the file is closed
        // and no include file is left.
        EXPECT_EQ(ReadLine(), fileLine) << c.what << ": the next line is the file's own";
        EXPECT_EQ(TopIncludeFile(), nullptr) << c.what;
        // Clears any leftover input so the next case starts on a new line.
        SkipRestOfLine();
    }
}

// A line that its $-arguments make long keeps its line end: the file's next line runs.
TEST_F(LogCommandsTest, IncludeFileLineLongerOnceItsArgumentsArePutInKeepsItsLineEnd)
{
    // $1$1$1 puts the 4000-character argument in three times, so the line grows past 12000
    // characters, yet Show-Versions on the next line still runs.
    std::ofstream(directory_ + "/a.com") << "Set-Scope $1$1$1\nShow-Versions\n";
    const std::string output = RunUntilProgramEnds("Include-File a.com " + std::string(4000, 'x') + "\nExit\n");
    EXPECT_NE(output.find("SDL Simulator library, version 6.0.0\n"), std::string::npos) << output.substr(0, 200);
}

// A quoted name whose doubled quote stands past the 9,999th character of a typed line is one name, as in a short
// line.
TEST_F(LogCommandsTest, QuotedLogNameFarIntoALongLineIsOneName)
{
    constexpr std::size_t kAt = 9999;
    const std::string name = "'" + directory_ + "/a''b.log'";
    // split is where "'b.log'" begins inside name, which is the second quote of the doubled pair.
    const std::size_t split = name.size() - std::strlen("'b.log'");
    // "Log-On " is 7 characters, so the padding puts name at kAt - split; adding split puts the
    // doubled quote at exactly kAt, as checked at 834.
    const std::string line = "Log-On " + std::string(kAt - split - 7, ' ') + name;
    ASSERT_EQ(line.size() - std::strlen("'b.log'"), kAt);
    const std::string printed = Run(line);
    Run("Log-Off");
    EXPECT_EQ(printed, "");
    // The file must carry the full name with its doubled quote, and no file may be named after
    // only the part before it.
    EXPECT_EQ(access((directory_ + "/a''b.log").c_str(), F_OK), 0) << "the log is named as the whole name says";
    EXPECT_NE(access((directory_ + "/a").c_str(), F_OK), 0) << "a log named after the first piece";
}

TEST_F(LogCommandsTest, IncludeFileRefusesTheTwentyFirstFile)
{
    std::ofstream(directory_ + "/a.com") << "Show-Versions\n";
    // With the maximum already open, the new file is refused; with one fewer it is pushed; either
    // way the count ends at the maximum.
    for (const int open : {kMaxIncludeDepth, kMaxIncludeDepth - 1}) {
        for (int depth = 0; depth < open; ++depth)
            PushIncludeFile(std::tmpfile());
        const std::size_t before = Console().size();
        BeginTextInput("a.com");
        // The command reads the file name from the text input set up at 849.
        CmdIncludeFile(nullptr, "Include-File");
        EndTextInput();
        const bool refused = open == kMaxIncludeDepth;
        EXPECT_EQ(Console().substr(before), refused ? "Too many nested include files, maximum is 20\n" : "");
        EXPECT_EQ(CountIncludeFiles(), kMaxIncludeDepth);
        CloseIncludeFiles();
    }
}

TEST_F(LogCommandsTest, ExitLeavesCompleteLogFiles)
{
    // After Exit the chart ends with "endmsc;", the log holds the termination message and the
    // command log holds only "Exit".
    RunUntilProgramEnds("Start-Batch-MSC-Log 1 exit.mpr\nLog-On exit.log\nCommand-Log-On exit.com\nExit\n");
    const std::string chart = FileText(directory_ + "/exit.mpr");
    EXPECT_EQ(chart.substr(chart.size() - 8), "endmsc;\n");
    ExpectSoundChart(directory_ + "/exit.mpr");
    EXPECT_NE(FileText(directory_ + "/exit.log").find("Simulation terminated\n"), std::string::npos);
    EXPECT_EQ(FileText(directory_ + "/exit.com"), "Exit\n");
}

TEST_F(LogCommandsTest, EndOfInputLeavesCompleteLogFiles)
{
    // Input ends without Exit, and both files must still be complete.
    RunUntilProgramEnds("Start-Batch-MSC-Log 0 eof.mpr\nLog-On eof.log\n");
    ExpectSoundChart(directory_ + "/eof.mpr");
    EXPECT_NE(FileText(directory_ + "/eof.log").find("End-Of-File found, terminating ...\n"), std::string::npos);
}

// An exit that skips the orderly end (a fatal condition) still ends the chart.
TEST_F(LogCommandsTest, ImmediateExitStillEndsTheChart)
{
    const std::string path = directory_ + "/abrupt.mpr";
    // EXPECT_EXIT runs the block in a child process and expects exit code 0; the chart the child
    // wrote is checked afterwards in the parent.
    EXPECT_EXIT(
        {
            Run("Start-Batch-MSC-Log 0 " + path);
            ExitImmediately();
        },
        ::testing::ExitedWithCode(0), "");
    ExpectSoundChart(path);
}

TEST_F(LogCommandsTest, MscTraceIsFixedWhileALogRuns)
{
    Run("Start-Batch-MSC-Log 0 fixed.mpr");
    // While a log runs, each MSC-trace setting command is refused with the same message.
    for (const char* command : {"Set-MSC-Trace - 2", "Reset-MSC-Trace -", "Define-MSC-Trace-Channels on"})
        EXPECT_EQ(Run(command), "Cannot change MSC trace when MSC-Log started\n") << command;
    EXPECT_EQ(Run("Start-Batch-MSC-Log 0 other.mpr"), "MSC-Log already started\n");
    EXPECT_EQ(Run("List-MSC-Log"), "Batch-MSC-Log on file fixed.mpr\n");
    Run("Stop-MSC-Log");
    EXPECT_EQ(Run("List-MSC-Log"), "No MSC-Log started\n");
    // Once the log has stopped, the channel setting is accepted and takes effect.
    EXPECT_EQ(Run("Define-MSC-Trace-Channels on"), "MSC trace channels on.\n");
    EXPECT_EQ(GetMscTraceChannels(), 1);
    ExpectSoundChart(directory_ + "/fixed.mpr");
}

TEST_F(LogCommandsTest, KeywordChoiceAnswers)
{
    // The word list is null-terminated; an answer matches a word by any prefix, ignoring case, and
    // its index is returned.
    const char* words[] = {"dec", "hex", "oct", nullptr};
    // "\n?\nd\n" shows that an empty answer and "?" both make the question be asked again, until
    // "d" picks index 0.
    const std::pair<const char*, int> cases[] = {{"hex\n", 1},
                                                 {"HE\n", 1},
                                                 {"o\n", 2},
                                                 {"x\n", kChoiceInvalid},
                                                 {"-\n", kChoiceDefault},
                                                 {"[\n", kChoiceAbandon},
                                                 {"\n?\nd\n", 0},
                                                 {"?\n-\n", kChoiceDefault}};
    for (const auto& [input, expected] : cases) {
        TypeInput(input);
        EXPECT_EQ(AskKeywordChoice("Mode : ", words), expected) << input;
        // Command input is reset and the typed stream closed and cleared, so the next case reads
        // only its own text.
        ResetCommandInput();
        std::fclose(standardInput_);
        standardInput_ = nullptr;
    }
}

}  // namespace
