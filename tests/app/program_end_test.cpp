// The program ended by a signal or by a closed output pipe: nothing printed or logged is lost, no log ends
// mid-line, the MSC log is closed, and the parent sees the signal as the cause.
#include "app/simulator_run.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <chrono>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "support/case_name.h"
#include "support/case_print.h"
#include "support/count_pieces.h"
#include "support/piped_lines.h"

namespace app_test {
namespace {

using case_print::PrintTo;

constexpr int kWide = 30000;  // milliseconds: a bound on waits, never a measure
constexpr const char* kLogsOn =
    "Start-Batch-MSC-Log 0 run.mpr\nLog-On session.log\nCommand-Log-On commands.com\nSignal-Log - signals.log\n";

enum class xMoment {
    TracedGo,  // Go at trace level 4, once much is printed and logged
    Prompt,    // the monitor waits for a command
    Reading,   // the monitor reads a command file that goes on and on
    InputEnd,  // at the prompt, the signal followed at once by the end of standard input
};

struct EndCase {
    const char* title;
    xConsole console;
    xMoment moment;
    int signal;  // sent to the program; 0: the test closes the output pipe, or the terminal, instead
    int endsBy;
    const char* typed = "";  // after the logs are on
};

// "endless.com" is a pipe that the test fills with "Now" lines for as long as anyone reads it; "nest.com" includes
// itself three times, and so each nested copy of it, down to the deepest nesting.
const EndCase kEnds[] = {
    {"terminate during a traced Go", xConsole::File, xMoment::TracedGo, SIGTERM, SIGTERM},
    {"interrupt key during a traced Go", xConsole::File, xMoment::TracedGo, SIGINT, SIGINT},
    {"hang-up at the prompt", xConsole::File, xMoment::Prompt, SIGHUP, SIGHUP},
    {"quit at the prompt", xConsole::File, xMoment::Prompt, SIGQUIT, SIGQUIT},
    {"terminate at the prompt", xConsole::File, xMoment::Prompt, SIGTERM, SIGTERM},
    {"output piped into a program that has ended", xConsole::Pipe, xMoment::TracedGo, 0, SIGPIPE},
    {"interrupt key during nested Include-File", xConsole::File, xMoment::Reading, SIGINT, SIGINT,
     "Include-File nest.com\n"},
    {"terminate during Include-File of an endless file", xConsole::File, xMoment::Reading, SIGTERM, SIGTERM,
     "Include-File endless.com\n"},
    {"terminate during Restore-State of an endless file", xConsole::File, xMoment::Reading, SIGTERM, SIGTERM,
     "Restore-State endless.com\n"},
    {"terminate after Include-File of the open logs' files", xConsole::File, xMoment::Prompt, SIGTERM, SIGTERM,
     "Include-File session.log\nInclude-File commands.com\n"},
    {"terminate followed at once by the end of input", xConsole::File, xMoment::InputEnd, SIGTERM, SIGTERM},
    {"interrupt key followed at once by the end of piped input", xConsole::Pipe, xMoment::InputEnd, SIGINT, SIGINT},
    {"terminal closed at the prompt", xConsole::Terminal, xMoment::InputEnd, 0, SIGHUP},
};

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

int CountLines(const std::string& text) { return Count(text, "\n"); }

void WriteScratchFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

class ProgramEndTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(ProgramEndTest, LeavesEveryOutputWholeAndEndsByTheSignal)
{
    const EndCase& c = GetParam();
    SimulatorRun run(c.console);
    ASSERT_TRUE(run.Started());
    WriteScratchFile(run.PathOf("nest.com"), "Include-File nest.com\nInclude-File nest.com\nInclude-File nest.com\n");
    const std::string typed = c.typed;
    std::optional<PipedLines> endless;
    if (typed.find("endless.com") != std::string::npos) endless.emplace(run.PathOf("endless.com"), "Now\n");
    run.Type(kLogsOn);
    run.Type(typed);
    if (c.moment == xMoment::Prompt || c.moment == xMoment::InputEnd) {
        // The welcome prompt and one after each command; the last one waits.
        const int prompts = 5 + CountLines(typed);
        ASSERT_TRUE(Eventually(kWide, [&] { return Count(run.Output(), "\nCommand : ") == prompts; })) << run.Output();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    } else if (c.moment == xMoment::Reading) {
        // Well into the file: a megabyte of the endless one taken, or many nested lines echoed to the log.
        ASSERT_TRUE(Eventually(kWide, [&] {
            return endless ? endless->Written() > (1 << 20) : run.FileSize("session.log") > (1 << 16);
        })) << run.Output();
    } else {
        run.Type("Go\n");
        if (c.console == xConsole::File)
            ASSERT_TRUE(Eventually(kWide, [&] { return run.FileSize("console.txt") > (1 << 20); }));
        else
            ASSERT_TRUE(Eventually(kWide, [&] {
                run.WaitForOutput("\x01", 10);
                return run.Output().size() > (1 << 18);
            }));
    }
    if (c.signal != 0) run.Signal(c.signal);
    if (c.moment == xMoment::InputEnd)
        run.CloseInput();
    else if (c.signal == 0)
        run.CloseOutputPipe();
    const std::optional<xEnd> end = run.WaitForEnd(kWide);
    ASSERT_TRUE(end.has_value()) << c.title;
    EXPECT_TRUE(end->bySignal) << c.title << ": exit code " << end->number;
    EXPECT_EQ(end->number, c.endsBy) << c.title;

    const bool atPrompt = c.moment == xMoment::Prompt || c.moment == xMoment::InputEnd;
    if (c.console == xConsole::File) {
        const std::string console = run.Output();
        EXPECT_TRUE(EndsWith(console, "\n")) << c.title << ": the console ends in a half line:\n"
                                             << console.substr(console.size() > 300 ? console.size() - 300 : 0);
        if (atPrompt) {
            EXPECT_TRUE(EndsWith(console, "\nCommand : \n")) << c.title;
        }
    }
    EXPECT_TRUE(EndsWith(run.FileText("run.mpr"), "\nendmsc;\n")) << c.title;
    const std::string session = run.FileText("session.log");
    const std::string promptEnd = typed.empty() ? "Signal-Log - signals.log\n"
                                                  "System SymbolTableRoot\n"
                                                  "New signal log was defined\n\nCommand : \n"
                                                : "\nCommand : \n";
    EXPECT_TRUE(EndsWith(session, atPrompt ? promptEnd : "\n"))
        << c.title << ": " << session.substr(session.size() > 300 ? session.size() - 300 : 0);
    const std::string signals = run.FileText("signals.log");
    EXPECT_TRUE(EndsWith(signals, "\n")) << c.title;
    if (c.moment == xMoment::TracedGo) {
        EXPECT_GT(Count(signals, "\n"), 100) << c.title;
    }
    const std::string commands = run.FileText("commands.com");
    const std::string logged =
        std::string("Signal-Log - signals.log\n") + typed + (c.moment == xMoment::TracedGo ? "Go\n" : "");
    if (c.moment == xMoment::Reading) {
        EXPECT_EQ(commands.rfind(logged, 0), 0u) << c.title;
        EXPECT_TRUE(EndsWith(commands, "\n")) << c.title;
    } else {
        EXPECT_EQ(commands, logged) << c.title;
    }
}

// Under a file-size limit ("ulimit -f 64") a write past it fails as one to a full disk does: it is told, the run
// goes on, and the program still ends by the signal sent to it, not by the limit's.
TEST(FileSizeLimit, AWritePastItIsToldAndTheRunGoesOn)
{
    constexpr long kLimit = 64 * 1024;
    SimulatorRun run(xConsole::Pipe, kLimit);
    ASSERT_TRUE(run.Started());
    run.Type(kLogsOn);
    run.Type("Go\n");
    ASSERT_TRUE(run.WaitForOutput("Error writing MSC-Log file\n", kWide)) << run.Output().substr(0, 2000);
    const std::size_t told = run.Output().size();
    ASSERT_TRUE(Eventually(kWide, [&] {
        run.WaitForOutput("\x01", 10);
        return run.Output().size() > told + (1 << 20);
    })) << "the run goes on";
    run.Signal(SIGTERM);
    const std::optional<xEnd> end = run.WaitForEnd(kWide);
    ASSERT_TRUE(end.has_value());
    EXPECT_TRUE(end->bySignal) << "exit code " << end->number;
    EXPECT_EQ(end->number, SIGTERM);
    EXPECT_LE(run.FileSize("run.mpr"), kLimit);
    EXPECT_LE(run.FileSize("session.log"), kLimit);
}

INSTANTIATE_TEST_SUITE_P(Ends, ProgramEndTest, ::testing::ValuesIn(kEnds), ByTitle());

// A file command that names a named pipe waits for the pipe's other end to open it, or for its writer's next line.
// A signal ends the program there as anywhere else: at once, by the signal, with the log that was on completed.
enum class xPipeEnd {
    NoWriter,      // nobody has the pipe open
    SilentWriter,  // a writer has written one line and says no more
    NoReader,      // nobody reads what is written into it
};

struct PipeCase {
    const char* title;
    const char* typed;  // names the pipe "pipe"
    xPipeEnd end;
    int signal;
    const char* before = "Start-Batch-MSC-Log 0 run.mpr\n";  // a log to be completed at the end
    const char* log = "run.mpr";
    const char* logEnd = "\nendmsc;\n";
};

const PipeCase kPipes[] = {
    {"Include-File of a pipe without writer", "Include-File pipe\n", xPipeEnd::NoWriter, SIGTERM},
    {"Restore-State of a pipe without writer", "Restore-State pipe\n", xPipeEnd::NoWriter, SIGINT},
    {"Include-File of a pipe whose writer is silent", "Include-File pipe\n", xPipeEnd::SilentWriter, SIGHUP},
    {"Restore-State of a pipe whose writer is silent", "Restore-State pipe\n", xPipeEnd::SilentWriter, SIGTERM},
    {"Save-State into a pipe without reader", "Save-State pipe\n", xPipeEnd::NoReader, SIGINT},
    {"Log-On into a pipe without reader", "Log-On pipe\n", xPipeEnd::NoReader, SIGHUP},
    {"Command-Log-On into a pipe without reader", "Command-Log-On pipe\n", xPipeEnd::NoReader, SIGTERM},
    {"Start-Batch-MSC-Log into a pipe without reader", "Start-Batch-MSC-Log 0 pipe\n", xPipeEnd::NoReader, SIGINT,
     "Log-On session.log\n", "session.log", "\nCommand : Start-Batch-MSC-Log 0 pipe\n"},
    {"Signal-Log into a pipe without reader", "Signal-Log - pipe\n", xPipeEnd::NoReader, SIGHUP},
    {"Print-Coverage-Table into a pipe without reader", "Print-Coverage-Table pipe\n", xPipeEnd::NoReader, SIGTERM},
    {"Save-Breakpoints into a pipe without reader", "Save-Breakpoints pipe\n", xPipeEnd::NoReader, SIGQUIT,
     "Start-Batch-MSC-Log 0 run.mpr\nBreakpoint-Output approveRead - - - - - -\n"},
};

// A bound on the way from the signal to the end, never a measure of it: the pipe's other end never comes.
constexpr int kEndsWithinMs = 3000;

class SignalWhileAFileWaits : public ::testing::TestWithParam<PipeCase> {};

TEST_P(SignalWhileAFileWaits, EndsTheProgramByTheSignal)
{
    const PipeCase& c = GetParam();
    SimulatorRun run(xConsole::File);
    ASSERT_TRUE(run.Started());
    const std::string pipe = run.PathOf("pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    int writer = -1;
    if (c.end == xPipeEnd::SilentWriter) {
        // Opened for both ends, so that it opens at once; the test reads nothing of it.
        writer = open(pipe.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(writer, 0);
        ASSERT_EQ(write(writer, "Now\n", 4), 4);
    }
    run.Type(c.before);
    run.Type(c.typed);
    // The welcome prompt and one after each command before; then the command that names the pipe waits.
    const int prompts = 1 + CountLines(c.before);
    ASSERT_TRUE(Eventually(kWide, [&] { return Count(run.Output(), "\nCommand : ") == prompts; })) << run.Output();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    run.Signal(c.signal);
    const std::optional<xEnd> end = run.WaitForEnd(kEndsWithinMs);
    if (writer >= 0) close(writer);
    ASSERT_TRUE(end.has_value()) << c.title << ": still waiting";
    EXPECT_TRUE(end->bySignal) << c.title << ": exit code " << end->number;
    EXPECT_EQ(end->number, c.signal) << c.title;
    EXPECT_TRUE(EndsWith(run.Output(), "\n")) << c.title;
    EXPECT_TRUE(EndsWith(run.FileText(c.log), c.logEnd)) << c.title << ": " << run.FileText(c.log);
}

INSTANTIATE_TEST_SUITE_P(Pipes, SignalWhileAFileWaits, ::testing::ValuesIn(kPipes), ByTitle());

}  // namespace
}  // namespace app_test
