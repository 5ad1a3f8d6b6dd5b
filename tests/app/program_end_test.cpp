// The program ended by a signal or by a closed output pipe: nothing printed or logged is lost, no log ends
// mid-line, the MSC log is closed, and the parent sees the signal as the cause.
#include "app/simulator_run.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <chrono>
#include <string>
#include <thread>

#include "support/case_name.h"

namespace app_test {
namespace {

constexpr int kWide = 30000;  // milliseconds: a bound on waits, never a measure
constexpr const char* kLogsOn =
    "Start-Batch-MSC-Log 0 run.mpr\nLog-On session.log\nCommand-Log-On commands.com\nSignal-Log - signals.log\n";

enum class xMoment {
    TracedGo,  // Go at trace level 4, once much is printed and logged
    Prompt,    // the monitor waits for a command
};

struct EndCase {
    const char* title;
    xConsole console;
    xMoment moment;
    int signal;  // sent to the program; 0: the test closes the output pipe instead
    int endsBy;
};

const EndCase kEnds[] = {
    {"terminate during a traced Go", xConsole::File, xMoment::TracedGo, SIGTERM, SIGTERM},
    {"interrupt key during a traced Go", xConsole::File, xMoment::TracedGo, SIGINT, SIGINT},
    {"hang-up at the prompt", xConsole::File, xMoment::Prompt, SIGHUP, SIGHUP},
    {"quit at the prompt", xConsole::File, xMoment::Prompt, SIGQUIT, SIGQUIT},
    {"terminate at the prompt", xConsole::File, xMoment::Prompt, SIGTERM, SIGTERM},
    {"output piped into a program that has ended", xConsole::Pipe, xMoment::TracedGo, 0, SIGPIPE},
};

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

int Count(const std::string& text, const std::string& piece)
{
    int count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}

// Waits (polling, within kWide) until the condition holds.
template <typename Condition>
bool Eventually(Condition condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWide);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

class ProgramEndTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(ProgramEndTest, LeavesEveryOutputWholeAndEndsByTheSignal)
{
    const EndCase& c = GetParam();
    SimulatorRun run(c.console);
    ASSERT_TRUE(run.Started());
    run.Type(kLogsOn);
    if (c.moment == xMoment::Prompt) {
        // The welcome prompt and one after each of the four commands; the last one waits.
        ASSERT_TRUE(Eventually([&] { return Count(run.Output(), "\nCommand : ") == 5; })) << run.Output();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    } else {
        run.Type("Go\n");
        if (c.console == xConsole::File)
            ASSERT_TRUE(Eventually([&] { return run.FileSize("console.txt") > (1 << 20); }));
        else
            ASSERT_TRUE(Eventually([&] {
                run.WaitForOutput("\x01", 10);
                return run.Output().size() > (1 << 18);
            }));
    }
    if (c.signal != 0)
        run.Signal(c.signal);
    else
        run.CloseOutputPipe();
    const std::optional<xEnd> end = run.WaitForEnd(kWide);
    ASSERT_TRUE(end.has_value()) << c.title;
    EXPECT_TRUE(end->bySignal) << c.title << ": exit code " << end->number;
    EXPECT_EQ(end->number, c.endsBy) << c.title;

    if (c.console == xConsole::File) {
        const std::string console = run.Output();
        EXPECT_TRUE(EndsWith(console, "\n")) << c.title << ": the console ends in a half line:\n"
                                             << console.substr(console.size() > 300 ? console.size() - 300 : 0);
        if (c.moment == xMoment::Prompt) {
            EXPECT_TRUE(EndsWith(console, "\nCommand : \n")) << c.title;
        }
    }
    EXPECT_TRUE(EndsWith(run.FileText("run.mpr"), "\nendmsc;\n")) << c.title;
    const std::string session = run.FileText("session.log");
    EXPECT_TRUE(EndsWith(session, c.moment == xMoment::Prompt ? "Signal-Log - signals.log\n"
                                                                "System SymbolTableRoot\n"
                                                                "New signal log was defined\n\nCommand : \n"
                                                              : "\n"))
        << c.title << ": " << session.substr(session.size() > 300 ? session.size() - 300 : 0);
    const std::string signals = run.FileText("signals.log");
    EXPECT_TRUE(EndsWith(signals, "\n")) << c.title;
    if (c.moment == xMoment::TracedGo) {
        EXPECT_GT(Count(signals, "\n"), 100) << c.title;
    }
    EXPECT_EQ(run.FileText("commands.com"),
              std::string("Signal-Log - signals.log\n") + (c.moment == xMoment::TracedGo ? "Go\n" : ""))
        << c.title;
}

INSTANTIATE_TEST_SUITE_P(Ends, ProgramEndTest, ::testing::ValuesIn(kEnds), ByTitle());

}  // namespace
}  // namespace app_test
