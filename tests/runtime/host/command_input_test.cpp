// Tests of the command reader: command files and their arguments, standard input, remote commands, restore mode.
#include "terminal_fixture.h"

#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

#include "support/case_print.h"
#include "support/file_text.h"

#include "support/case_name.h"

namespace {

using CommandInputTest = TerminalTest;

// --- $n arguments -----------------------------------------------------------

struct ArgumentCase {
    int given;  // arguments a1 .. a<given>
    const char* line;
    const char* expected;
};

void PrintTo(const ArgumentCase& c, std::ostream* out)
{
    case_print::PrintQuoted(c.line, out);
    *out << " with " << c.given << " arguments";
}

// Each line gets its line end when it is put in place.
const ArgumentCase kArgumentCases[] = {
    {12, "Go $12", "Go a12"},           {12, "Go $1q", "Go a1q"},    {12, "Go $123", "Go $123"},
    {12, "$1$2 $9,$10", "a1a2 a9,a10"}, {12, "end $12", "end a12"},  {12, "$0 $05 $ $$1", "$0 $05 $ $a1"},
    {12, "$99 $13", "$99 $13"},         {2, "$1 $2 $3", "a1 a2 $3"}, {0, "Cost $5", "Cost $5"},
};

class IncludeArgumentTest : public TerminalTest, public ::testing::WithParamInterface<ArgumentCase> {};

TEST_P(IncludeArgumentTest, ReplacesReferencesToGivenArguments)
{
    const ArgumentCase& c = GetParam();
    xIncludeFile* entry = PushIncludeFile(StreamWith(""));
    for (int n = 1; n <= c.given; ++n)
        SetIncludeArgument(entry, n, ("a" + std::to_string(n)).c_str());
    ReplaceCommandLine(c.line);

    const int length = SubstituteIncludeArguments();

    const std::string expected = std::string(c.expected) + "\n";
    EXPECT_EQ(CommandLine.cursor, expected);
    EXPECT_EQ(length, static_cast<int>(expected.size()));
}

INSTANTIATE_TEST_SUITE_P(References, IncludeArgumentTest, ::testing::ValuesIn(kArgumentCases),
                         [](const auto& info) { return NumberedCaseName(info.index, info.param.line); });

// A line its arguments make long is one whole line, its carriage return dropped as in any other; the file's next
// line is a line of its own.
TEST_F(CommandInputTest, ALineMadeLongByItsArgumentsIsReadWhole)
{
    xIncludeFile* entry = PushIncludeFile(StreamWith("Set-Scope $1$1$1\r\nGo\n"));
    SetIncludeArgument(entry, 1, std::string(8000, 'x').c_str());
    const std::string line = "Set-Scope " + std::string(24000, 'x') + "\n";

    EXPECT_EQ(ReadLine(), line);
    EXPECT_EQ(ReadLine(), "Go\n");
    EXPECT_EQ(Console(), line + "Go\n");
}

// A line that its arguments would make longer than the bound is not run.
TEST_F(CommandInputTest, LineTooLongOnceItsArgumentsArePutInIsNotRun)
{
    const std::string argument((kMaxCommandLineLength / 2) + 1, 'x');
    for (const std::string& tail : {std::string(), std::string(10000, 'y')}) {
        xIncludeFile* entry = PushIncludeFile(StreamWith("Set-Scope $1$1" + tail + "\nGo\n"));
        SetIncludeArgument(entry, 1, argument.c_str());
        EXPECT_EQ(ReadLine(), "\n") << tail.size();
        EXPECT_NE(Console().find("once its arguments are put in: not run\n"), std::string::npos) << tail.size();
        EXPECT_EQ(ReadLine(), "Go\n") << tail.size();
        EXPECT_EQ(TopIncludeFile(), nullptr) << tail.size();
    }
}

// The bound is on the line's text, its line end not counted, whether it is read as it stands or made by its
// arguments: the longest line runs either way.
TEST_F(CommandInputTest, TheLongestLineOnceItsArgumentsArePutInRuns)
{
    const std::string longest(kMaxCommandLineLength, 'x');
    xIncludeFile* entry = PushIncludeFile(StreamWith("$1\nGo\n"));
    SetIncludeArgument(entry, 1, longest.c_str());
    EXPECT_EQ(ReadLine(), longest + "\n");
    EXPECT_EQ(ReadLine(), "Go\n");
    EXPECT_EQ(Console().find("not run"), std::string::npos);
}

TEST_F(CommandInputTest, ArgumentNumbersOutsideOneToNinetyNineAreRefused)
{
    xIncludeFile* entry = PushIncludeFile(StreamWith(""));
    EXPECT_EQ(SetIncludeArgument(entry, 0, "x"), 1);
    EXPECT_EQ(SetIncludeArgument(entry, 100, "x"), 1);
    EXPECT_EQ(SetIncludeArgument(entry, 99, "x"), 0);
}

// --- command files ----------------------------------------------------------

TEST_F(CommandInputTest, CommandFileLinesAreEchoedWithArgumentsReplaced)
{
    OpenCommandLog();
    xIncludeFile* entry = PushIncludeFile(StreamWith("Set-Trace $1\r\nNext-Transition\n"));
    SetIncludeArgument(entry, 1, "6");

    EXPECT_EQ(ReadLine(), "Set-Trace 6\n");
    EXPECT_EQ(ReadLine(), "Next-Transition\n");
    EXPECT_EQ(TopIncludeFile(), nullptr) << "closed as soon as its last line is read";
    EXPECT_EQ(Console(), "Set-Trace 6\nNext-Transition\n");
    EXPECT_EQ(commandLog_.Text(), "") << "the log holds the line that included the file, which runs it again";
}

TEST_F(CommandInputTest, LastLineWithoutLineEndStillRuns)
{
    PushIncludeFile(StreamWith("Go\nExamine-Variable"));
    EXPECT_EQ(ReadLine(), "Go\n");
    EXPECT_EQ(ReadLine(), "Examine-Variable\n");
    EXPECT_EQ(TopIncludeFile(), nullptr);
}

// A line of a command file or of standard input drops one carriage return before its line end, the end of the
// input standing for the line end of a last line: a script saved on another system reads alike from either.
TEST_F(CommandInputTest, OneCarriageReturnBeforeTheLineEndIsDropped)
{
    const std::string text = "Go\r\nNow\r\r\nExit\r";
    const std::vector<std::string> lines = {"Go\n", "Now\r\n", "Exit\n"};
    PushIncludeFile(StreamWith(text));
    for (const std::string& line : lines)
        EXPECT_EQ(ReadLine(), line) << "in a command file";
    TypeInput(text);
    for (const std::string& line : lines)
        EXPECT_EQ(ReadLine(), line) << "typed";
}

TEST_F(CommandInputTest, BlankLastLineAnswersWithTheDefault)
{
    PushIncludeFile(StreamWith("Go\n  \t\n"));
    EXPECT_EQ(ReadLine(), "Go\n");
    EXPECT_EQ(ReadLine(), "-\n");
    EXPECT_EQ(Console(), "Go\n  \t\n") << "the echo shows the line as written";

    PushIncludeFile(StreamWith(""));
    EXPECT_EQ(ReadLine(), "-\n") << "an empty file gives one default answer";
}

TEST_F(CommandInputTest, NestedFileReturnsToTheEnclosingOne)
{
    PushIncludeFile(StreamWith("A\nB\n"));
    EXPECT_EQ(ReadLine(), "A\n");
    PushIncludeFile(StreamWith("X\n"));
    EXPECT_EQ(CountIncludeFiles(), 2);
    EXPECT_EQ(ReadLine(), "X\n");
    EXPECT_EQ(CountIncludeFiles(), 1);
    EXPECT_EQ(ReadLine(), "B\n");
    EXPECT_EQ(CountIncludeFiles(), 0);
}

TEST_F(CommandInputTest, LongFileLineIsReadWhole)
{
    const std::string longLine(100000, 'n');
    PushIncludeFile(StreamWith(longLine + "\nGo\n"));
    EXPECT_EQ(ReadLine(), longLine + "\n");
    EXPECT_EQ(ReadLine(), "Go\n");
}

// A line past the longest is passed over to its line end with a message; the next line runs.
TEST_F(CommandInputTest, LineLongerThanTheLongestIsPassedOver)
{
    const std::string tooLong(kMaxCommandLineLength + 1, 'n');
    const std::string longest(kMaxCommandLineLength, 'n');
    const std::string message = "Command line longer than 16777216 characters: not run\n";
    PushIncludeFile(StreamWith(tooLong + "\n" + longest + "\nGo\n"));
    EXPECT_EQ(ReadLine(), "\n");
    EXPECT_EQ(Console(), message + "\n");
    EXPECT_EQ(ReadLine(), longest + "\n");
    EXPECT_EQ(ReadLine(), "Go\n");

    TypeInput(tooLong + "\nExit\n");
    EXPECT_EQ(ReadLine(), "\n");
    EXPECT_EQ(ReadLine(), "Exit\n");
}

// A NUL byte ends a line's text; the line still ends, and the next line is read whole.
TEST_F(CommandInputTest, ANulByteEndsTheLineItStandsIn)
{
    // The whole text, NUL bytes included: a string built from the literal's pointer would stop at the first.
    static constexpr char kText[] = "Go $22\0\0 hidden\nNext x\nLast\0";
    PushIncludeFile(StreamWith(std::string(kText, sizeof kText - 1)));
    EXPECT_EQ(ReadLine(), "Go $22\n");
    EXPECT_EQ(ReadLine(), "Next x\n");
    EXPECT_EQ(ReadLine(), "Last\n");
    EXPECT_EQ(TopIncludeFile(), nullptr);
}

// Wherever a NUL byte stands, its line ends there and the file goes on: a file with a line end soon after each NUL
// byte is a text of commands, and is never called anything else.
struct NulLineCase {
    const char* title;
    std::string text;
    std::vector<std::string> lines;  // as read, up to the file's close
    const char* echoed;
};

TEST_F(CommandInputTest, ANulByteInAnyLineLeavesTheOtherLinesToRun)
{
    using namespace std::string_literals;
    const NulLineCase cases[] = {
        {"a NUL in a middle line", "Go\nNe\0xt x\nLast\n"s, {"Go\n", "Ne\n", "Last\n"}, "Go\nNe\nLast\n"},
        {"a NUL in the last line, without line end", "Go\nLast\0 x"s, {"Go\n", "Last\n"}, "Go\nLast\n"},
    };
    // Lines typed meanwhile are read only once a file closed too early: the test fails instead of ending.
    TypeInput("Typed\nTyped\nTyped\nTyped\nTyped\nTyped\n");
    for (const NulLineCase& c : cases) {
        SCOPED_TRACE(c.title);
        const std::size_t before = Console().size();
        PushIncludeFile(StreamWith(c.text));
        for (const std::string& line : c.lines)
            EXPECT_EQ(ReadLine(), line);
        EXPECT_EQ(TopIncludeFile(), nullptr);
        EXPECT_EQ(Console().substr(before), c.echoed) << "no message calls the file anything but text";
    }
}

// After a NUL byte the rest of the line is skipped within 9,999 characters: a file of NUL bytes without a line end
// (a device such as /dev/zero, a binary file) is closed with a message instead of holding the reader for ever.
TEST_F(CommandInputTest, ANulByteWithNoLineEndSoonAfterItClosesTheFile)
{
    PushIncludeFile(StreamWith("Go\n"));
    PushIncludeFile(StreamWith(std::string(50000, '\0') + "Exit\n"));
    EXPECT_EQ(ReadLine(), "-\n") << "the file is closed at once: its last line answers with the default";
    EXPECT_EQ(CountIncludeFiles(), 1);
    EXPECT_EQ(Console(),
              "Command file is not a text file (a NUL byte and no line end within 9999 characters): closed\n\n");
    EXPECT_EQ(ReadLine(), "Go\n") << "the enclosing file goes on";
}

// --- standard input ---------------------------------------------------------

TEST_F(CommandInputTest, TypedLinesGoToTheLogsButAreNotEchoed)
{
    OpenInteractionLog("run.log");
    OpenCommandLog();
    TypeInput("Go\nExit");
    EXPECT_EQ(ReadLine(), "Go\n");
    EXPECT_EQ(ReadLine(), "Exit\n") << "a last typed line without line end still runs";
    EXPECT_EQ(Console(), "");
    EXPECT_EQ(interactionLog_.Text(), "Go\nExit\n");
    EXPECT_EQ(commandLog_.Text(), "Go\nExit\n");
}

// The end of standard input ends the program in order, exit code 0, with everything
// printed before still reaching the console.
TEST_F(CommandInputTest, EndOfStandardInputTerminatesWithExitCodeZero)
{
    char path[] = "/tmp/quorvex_console_XXXXXX";
    const int descriptor = mkstemp(path);
    ASSERT_GE(descriptor, 0);
    std::FILE* console = fdopen(descriptor, "w");
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    ASSERT_EQ(write(pipeEnds[1], "Go\n", 3), 3);
    close(pipeEnds[1]);
    std::FILE* typed = fdopen(pipeEnds[0], "r");

    EXPECT_EXIT(
        {
            SetConsoleStream(console);
            SetCommandInputStream(typed);
            ReadCommandLine();
            PrintText(CommandLine.cursor);
            ReadCommandLine();
            PrintText("not reached\n");
        },
        ::testing::ExitedWithCode(0), "");

    EXPECT_EQ(FileText(path), "Go\nEnd-Of-File found, terminating ...\n\n");
    std::fclose(console);
    std::fclose(typed);
    unlink(path);
}

// --- remote commands --------------------------------------------------------

bool source7IsTheUI(int source) { return source == 7; }
bool Connected() { return true; }
void QueueGo() { QueueRemoteCommand(3, "Go", 3); }

TEST_F(CommandInputTest, RemoteCommandIsReadAsAWholeLine)
{
    OpenInteractionLog("run.log");
    QueueRemoteCommand(3, "List-Ready-Queue", 17);
    EXPECT_TRUE(IsRemoteCommandPending());
    EXPECT_EQ(ReadLine(), "List-Ready-Queue\n");
    EXPECT_TRUE(IsFromRemote());
    EXPECT_FALSE(IsRemoteCommandPending());
    EXPECT_EQ(interactionLog_.Text(), "List-Ready-Queue\n");

    TypeInput("Go\n");
    EXPECT_EQ(ReadLine(), "Go\n") << "stand-alone, the next line comes from standard input";
    EXPECT_FALSE(IsFromRemote());
}

TEST_F(CommandInputTest, SecondRemoteCommandReplacesAnUnreadOne)
{
    QueueRemoteCommand(3, "Go\n", 4);
    QueueRemoteCommand(3, "Stop\n", 6);
    EXPECT_EQ(Console(), "******* Previous command is lost:\nGo\n");
    EXPECT_EQ(ReadLine(), "Stop\n");
}

TEST_F(CommandInputTest, PiecesFromTheUserInterfaceAreJoinedWithABlank)
{
    xHooks.IsUserInterfaceClient = source7IsTheUI;
    QueueRemoteCommand(7, "Examine-Variable", 17);
    EXPECT_FALSE(IsRemoteCommandPending());
    QueueRemoteCommand(7, "Count\n", 7);
    EXPECT_TRUE(IsRemoteCommandPending());
    EXPECT_EQ(ReadLine(), "Examine-Variable Count\n");
}

TEST_F(CommandInputTest, OverlongRemoteCommandIsCutAndAnnounced)
{
    const std::string text(kRemoteCommandSize + 5, 'c');
    QueueRemoteCommand(3, text.c_str(), static_cast<int>(text.size() + 1));
    EXPECT_EQ(Console(), "******* Command too long\n" + text);
    EXPECT_EQ(ReadLine(), std::string(kRemoteCommandSize - 2, 'c') + "\n");
}

TEST_F(CommandInputTest, RemoteTextIsNotReadPastItsLength)
{
    const char unterminated[] = {'G', 'o', 'X', 'X'};
    QueueRemoteCommand(3, unterminated, 2);
    EXPECT_EQ(ReadLine(), "Go\n");
}

TEST_F(CommandInputTest, WithAUserInterfaceTheReaderWaitsForTheNextRemoteCommand)
{
    xHooks.IsBusConnected = Connected;
    xHooks.IsUserInterfaceAttached = Connected;
    xHooks.SendOutputToUI = [](const char*) {};
    xHooks.WaitForRemoteCommand = QueueGo;
    QueueRemoteCommand(3, "Next-Transition\n", 17);
    EXPECT_EQ(ReadLine(), "Next-Transition\n");
    EXPECT_EQ(ReadLine(), "Go\n");
    EXPECT_TRUE(IsFromRemote());
}

TEST_F(CommandInputTest, TextInputStandsInForTheCommandLine)
{
    TypeInput("Go\n");
    ReadCommandLine();
    CommandLine.cursor += 1;
    BeginTextInput("Integer");
    EXPECT_STREQ(CommandLine.cursor, "Integer");
    EXPECT_TRUE(CommandLine.textInput.on);
    EndTextInput();
    EXPECT_STREQ(CommandLine.cursor, "o\n");
    EXPECT_FALSE(CommandLine.textInput.on);
}

// --- restore mode -----------------------------------------------------------

class RestoreTest : public TerminalTest {
protected:
    // Restore-State: restore mode on, the state file pushed as a command file.
    void StartRestore(const std::string& stateFile)
    {
        MonitorSettings.stateRestoreActive = 1;
        PushIncludeFile(StreamWith(stateFile));
    }
    // The lexer has read the whole current line.
    static void UseUpLine() { CommandLine.cursor += std::strlen(CommandLine.cursor); }
};

TEST_F(RestoreTest, StateFileRunsSilentlyUntilItsEnd)
{
    OpenInteractionLog("run.log");
    StartRestore("Create Producer\nxSet RestoreDone\n");
    EXPECT_EQ(ReadLine(), "Create Producer\n");
    PrintText("Producer created\n");
    EXPECT_EQ(ReadLine(), "xSet RestoreDone\n");
    EXPECT_EQ(MonitorSettings.stateRestoreActive, 1) << "the last line still runs in restore mode";
    MonitorSettings.stateRestoreActive = 0;  // what "xSet RestoreDone" does
    UseUpLine();
    PrintText("\nCommand : ");
    EXPECT_EQ(Console(), "\nCommand : ");
    EXPECT_EQ(interactionLog_.Text(), "\nCommand : ");
}

TEST_F(RestoreTest, StateFileWithoutItsEndLineDoesNotSilenceForEver)
{
    StartRestore("Create Producer\nSet-Scope Producer");
    ReadLine();
    EXPECT_EQ(ReadLine(), "Set-Scope Producer\n");
    EXPECT_EQ(TopIncludeFile(), nullptr);
    PrintText("silent while its last line runs\n");
    EXPECT_EQ(MonitorSettings.stateRestoreActive, 1);

    UseUpLine();
    PrintText("\nCommand : ");
    EXPECT_EQ(MonitorSettings.stateRestoreActive, 0);
    EXPECT_EQ(Console(), "\nCommand : ");
}

TEST_F(RestoreTest, NextReadAfterTheStateFileEndsRestoreMode)
{
    StartRestore("Create Producer\n");
    ReadLine();
    TypeInput("Go\n");
    EXPECT_EQ(ReadLine(), "Go\n");
    EXPECT_EQ(MonitorSettings.stateRestoreActive, 0);
}

TEST_F(RestoreTest, InterruptClosingTheFilesEndsRestoreMode)
{
    StartRestore("Create Producer\nCreate Consumer\n");
    PushIncludeFile(StreamWith("Go\n"));
    CloseIncludeFiles();
    EXPECT_EQ(CountIncludeFiles(), 0);
    EXPECT_EQ(MonitorSettings.stateRestoreActive, 0);
    PrintText("Execution interrupted\n");
    EXPECT_EQ(Console(), "Execution interrupted\n");
}

TEST_F(RestoreTest, CommandFileInsideTheStateFileDoesNotEndIt)
{
    StartRestore("A\nB\n");
    ReadLine();
    PushIncludeFile(StreamWith("X\n"));
    EXPECT_EQ(ReadLine(), "X\n");
    UseUpLine();
    PrintText("still restoring\n");
    EXPECT_EQ(ReadLine(), "B\n");
    EXPECT_EQ(MonitorSettings.stateRestoreActive, 1);
    EXPECT_EQ(Console(), "");
}

TEST_F(RestoreTest, RestoreStartedOnTheLastLineKeepsItsOwnSilence)
{
    StartRestore("Restore-State second.sta\n");
    ReadLine();  // the first file is closed; its last line starts a second restore
    StartRestore("Create Producer\nxSet RestoreDone\n");
    UseUpLine();
    PrintText("silent\n");
    EXPECT_EQ(ReadLine(), "Create Producer\n");
    EXPECT_EQ(MonitorSettings.stateRestoreActive, 1);
    EXPECT_EQ(Console(), "");
}

}  // namespace
