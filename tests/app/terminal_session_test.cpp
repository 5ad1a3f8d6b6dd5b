// The simulator on a terminal: what an interrupt shows, and an answer given in continue mode seen while the run goes on.
#include "app/simulator_run.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

namespace app_test {
namespace {

constexpr const char* kPrompt = "\nCommand : ";
constexpr const char* kInterrupted = "\nExecution interrupted by user\n";
constexpr int kWide = 20000;  // milliseconds: a bound on waits, never a measure

class TerminalSessionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!run_.Started()) GTEST_SKIP() << "no pseudo-terminal here";
        ASSERT_TRUE(run_.WaitForOutput(kPrompt, kWide)) << run_.Output();
        Command("Set-Trace 0\n");
    }
    // Types a command line and waits for the prompt after it.
    void Command(const std::string& line)
    {
        const int prompts = Prompts();
        run_.Type(line);
        ASSERT_TRUE(run_.WaitForOutput(kPrompt, kWide, prompts + 1)) << run_.Output();
    }
    int Prompts()
    {
        const std::string text = run_.Output();
        int count = 0;
        for (std::size_t at = text.find(kPrompt); at != std::string::npos; at = text.find(kPrompt, at + 1))
            ++count;
        return count;
    }
    // Everything printed after the last time the text was printed.
    std::string After(const std::string& text)
    {
        const std::string output = run_.Output();
        const std::size_t at = output.rfind(text);
        return at == std::string::npos ? "" : output.substr(at + text.size());
    }

    SimulatorRun run_{xConsole::Terminal};
};

// Return typed during Go stops the run; the head of the ready queue, when there is one, shows its status block
// after the message. The queue is listed at that stop to tell which case it is; a run is interrupted until the
// queue was found holding an instance.
TEST_F(TerminalSessionTest, InterruptShowsTheStatusBlockOfTheReadyQueuesHead)
{
    bool headSeen = false;
    for (int attempt = 0; attempt < 20 && !headSeen; ++attempt) {
        run_.Type("Go\n");
        Command("\n");
        const std::string stop = After(kInterrupted);
        ASSERT_NE(stop, "") << run_.Output();
        const std::string block = stop.substr(0, stop.find(kPrompt));
        Command("List-Ready-Queue\n");
        if (After(kInterrupted).find("The ready queue is empty") != std::string::npos) {
            EXPECT_EQ(block, "") << "no instance, no status block";
            continue;
        }
        headSeen = true;
        EXPECT_EQ(block.rfind("PId    : ", 0), 0u) << block;
        EXPECT_NE(block.find("\nState  : "), std::string::npos) << block;
        EXPECT_NE(block.find("\nNow    : "), std::string::npos) << block;
        EXPECT_EQ(block.back(), '\n') << block;
    }
    EXPECT_TRUE(headSeen) << "every interrupt came with an empty ready queue";
}

// In continue mode one command is taken during the run, which then goes on: its answer is on the terminal at once,
// not at the run's next stop.
TEST_F(TerminalSessionTest, AnswerInContinueModeIsSeenWhileTheRunGoesOn)
{
    Command("Define-Continue-Mode on\n");
    run_.Type("Go\n");
    const int prompts = Prompts();
    run_.Type("\n");
    ASSERT_TRUE(run_.WaitForOutput(kPrompt, kWide, prompts + 1)) << "the interrupt asks for the one command";
    EXPECT_EQ(run_.Output().find(kInterrupted), std::string::npos);
    run_.Type("Show-Versions\n");
    EXPECT_TRUE(run_.WaitForOutput("SDL Simulator library, version 6.0.0\n", kWide)) << run_.Output();
    EXPECT_EQ(Prompts(), prompts + 1) << "the run went on after the command";
    // Return once more and an empty line: the run stops at a prompt.
    run_.Type("\n");
    ASSERT_TRUE(run_.WaitForOutput(kPrompt, kWide, prompts + 2));
    Command("\n");
}

// Return typed while a state file is restored stops it as it stops any command file: restore mode then ends with
// its notice and its report, never unnoticed. The Return is typed with the command: the terminal hands the program
// one line at a time, so it waits there until the replay looks for a key at its first line, however long the
// restore takes to begin.
TEST_F(TerminalSessionTest, AnInterruptedRestoreEndsWithItsNotice)
{
    constexpr long kBlankLines = 100000;
    constexpr const char* kNotice =
        "Restore-State ended before the last line of the state file: the state is restored only in part\n";
    {
        std::ofstream file(run_.PathOf("blank.sta"));
        file << "! System Quorvex\n"
             << std::string(static_cast<std::size_t>(kBlankLines), '\n') << "xSet RestoreDone\n";
    }
    run_.Type("Restore-State blank.sta\n\n");
    ASSERT_TRUE(run_.WaitForOutput(kNotice, kWide)) << run_.Output();
    EXPECT_NE(run_.Output().find(kInterrupted), std::string::npos) << run_.Output();
    Command("Now\n");
    EXPECT_NE(After(kNotice).find("Now = 0.0000"), std::string::npos) << run_.Output();
}

}  // namespace
}  // namespace app_test
