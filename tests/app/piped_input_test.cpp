// Standard input from a pipe: read in blocks into the simulator's own buffer, a few system calls a line at most, its
// lines ending as a command file's do.
#include "app/simulator_run.h"
#include "support/count_pieces.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace app_test {
namespace {

constexpr int kWide = 30000;  // milliseconds: a bound on waits, never a measure

// The read calls the process has made so far ("syscr" of its I/O counters); -1 when they cannot be read.
long ReadCalls(pid_t pid)
{
    std::ifstream counters("/proc/" + std::to_string(pid) + "/io");
    std::string name;
    long value = 0;
    while (counters >> name >> value)
        if (name == "syscr:") return value;
    return -1;
}

TEST(PipedScript, IsReadInBlocksNotByteByByte)
{
    constexpr int kLines = 1000;
    // 40 characters a line: read a byte at a time, the script alone would cost 40,000 reads.
    const std::string line = "Now" + std::string(36, ' ') + "\n";
    std::string script;
    for (int i = 0; i < kLines; ++i)
        script += line;
    SimulatorRun run(xConsole::File);
    ASSERT_TRUE(run.Started());
    run.Type(script);
    ASSERT_TRUE(Eventually(kWide, [&] { return Count(run.Output(), "Now = ") == kLines; }));
    const long reads = ReadCalls(run.Pid());
    run.Type("Exit\n");
    const std::optional<xEnd> end = run.WaitForEnd(kWide);
    ASSERT_TRUE(end.has_value());
    EXPECT_FALSE(end->bySignal);
    EXPECT_EQ(end->number, 0);
    ASSERT_GE(reads, 0) << "the process's I/O counters cannot be read";
    EXPECT_LT(reads, 2 * kLines) << "reads for " << kLines << " piped lines";
}

// A script saved by an editor on another system, its lines ending in CR LF, gives what it gives with LF alone:
// commands without arguments, with arguments and with a quoted value, the log it writes included.
TEST(PipedScript, WithCarriageReturnsGivesWhatItGivesWithLineFeeds)
{
    const std::string script =
        "Set-Trace 0\nSet-Scope Producer:1\nAssign-Value myID 7\nExamine-Variable myID\n"
        "Log-On \"session log.txt\"\nNow\nLog-Off\nNext-Transition\nList-Ready-Queue\nExit\n";
    std::string withCarriageReturns;
    for (const char c : script)
        withCarriageReturns += c == '\n' ? std::string("\r\n") : std::string(1, c);
    struct xRun {
        std::string output;
        std::string log;
    };
    const auto runOf = [](const std::string& typed) {
        SimulatorRun run(xConsole::File);
        if (!run.Started()) return xRun{"not started", ""};
        run.Type(typed);
        run.CloseInput();
        if (!run.WaitForEnd(kWide).has_value()) return xRun{"still running", ""};
        return xRun{run.Output(), run.FileText("session log.txt")};
    };
    const xRun withLineFeeds = runOf(script);
    ASSERT_NE(withLineFeeds.output.find("Simulation terminated"), std::string::npos) << withLineFeeds.output;
    const xRun converted = runOf(withCarriageReturns);
    EXPECT_EQ(converted.output, withLineFeeds.output);
    EXPECT_EQ(converted.log, withLineFeeds.log);
}

}  // namespace
}  // namespace app_test
