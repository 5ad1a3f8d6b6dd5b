// The textual trace of the real Quorvex from start-up through Now = 1001 s, compared byte for byte per trace level.
#include "trace_fixture.h"

#include "monitor/lookup/monitor_globals.h"
#include "support/golden_file.h"

namespace {

using trace_test::ReadTestData;
using trace_test::TracedQuorvexTest;

// Each parameter is a textual trace level, and each one runs its own copy of the system from a
// fresh start-up.
class TraceGoldenTest : public TracedQuorvexTest, public ::testing::WithParamInterface<int> {};

TEST_P(TraceGoldenTest, StartUpThroughSecondProducerMatchesExpectedText)
{
    // The level is set only on the defaults. Every holder nearer the instance is left unset after
    // SetUp, so the whole tree traces at this level.
    const int level = GetParam();
    xMonitor.trace.defaults.traceLevel = level;
    // This runs until the ready queue is empty and no timer expires at or before 1001 s, which
    // covers the timer that expires at 1000 s.
    RunThrough(1001);
    // Nothing has been taken from the console yet, so the text compared includes what start-up
    // printed.
    ExpectGoldenFile(TakeConsole(), "monitor/golden/trace_level_" + std::to_string(level) + ".expected");
}

INSTANTIATE_TEST_SUITE_P(Levels, TraceGoldenTest, ::testing::Values(1, 2, 3, 4, 6),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // The suffix gives each case a readable name, such as Level3.
                             return "Level" + std::to_string(info.param);
                         });

// Texts the expected files must hold, as the event printers write them.
TEST_F(TracedQuorvexTest, ExpectedFilesHoldTheEventTextsOfEachLevel)
{
    const std::string level1 = ReadTestData("monitor/golden/trace_level_1.expected");
    EXPECT_EQ(level1.find("TRANSITION"), std::string::npos);
    EXPECT_NE(level1.find("*   OUTPUT of producerXWroteItemY to env:1 from Io:1\n*      Parameter(s) : "),
              std::string::npos);

    const std::string level2 = ReadTestData("monitor/golden/trace_level_2.expected");
    // Calling rfind with position 0 tests for a prefix: the level-2 file must open with
    // Producer:1's start transition at time 0.
    EXPECT_EQ(level2.rfind("\n*** TRANSITION START\n*      PId    : Producer:1\n*      State  : start state \n"
                           "*      Now    : 0.0000\n",
                           0),
              0u);
    EXPECT_NE(level2.find("\n*** TIMER signal was sent\n*   Timer    : walkingTime\n*   Receiver : Producer:1\n"
                          "*** Now      : 1000.0000\n"),
              std::string::npos);
    // Level 2 shows transitions and timers but no outputs. Level 3 adds outputs and nextstates but
    // no assignments, and level 6 adds assignments and output parameters.
    EXPECT_EQ(level2.find("OUTPUT"), std::string::npos);

    const std::string level3 = ReadTestData("monitor/golden/trace_level_3.expected");
    EXPECT_NE(level3.find("*   OUTPUT of requestWrite to Io:1\n*** NEXTSTATE  ForcedToWait\n"), std::string::npos);
    EXPECT_EQ(level3.find("ASSIGN"), std::string::npos);

    const std::string level6 = ReadTestData("monitor/golden/trace_level_6.expected");
    EXPECT_NE(level6.find("*   ASSIGN  myID := 1\n"), std::string::npos);
    EXPECT_NE(level6.find("*   OUTPUT of requestWrite to Io:1\n*      Parameter(s) : 1, "), std::string::npos);
}

}  // namespace
