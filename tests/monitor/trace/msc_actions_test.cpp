// MSC action lines: assignment values and informal texts with their quotes doubled, or "..." past fifty characters.
#include "msc_fixture.h"

#include "monitor/lookup/monitor_globals.h"

namespace {

using msc_test::MscQuorvexTest;

std::string LastLine() { return std::string(MscLineText()); }

bool BeginsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }

TEST_F(MscQuorvexTest, AssignedValuesAreQuotedOrCutAtFiftyOneCharacters)
{
    struct Case {
        const char* charstring;  // null: the Integer 42
        const char* line;
    };
    const std::string fortyNine(49, 'x');  // with its two quotes the value text has 51 characters
    const std::string fortyEight(48, 'x');
    const std::string kept = "Producer_1_1 : action 'task\nv := ''" + fortyEight + "'''; /*";
    const Case cases[] = {
        {nullptr, "Producer_1_1 : action 'task\nv := 42'; /*"},
        {"it's", "Producer_1_1 : action 'task\nv := ''it''''s'''; /*"},
        {fortyEight.c_str(), kept.c_str()},
        {fortyNine.c_str(), "Producer_1_1 : action 'task\nv :=  ...'; /*"},
    };
    StartLog("actions.mpr", kMscSymbolsActions);
    for (const Case& c : cases) {
        std::int32_t number = 42;
        std::string text = std::string("V") + (c.charstring != nullptr ? c.charstring : "");
        char* charstring = text.data();
        if (c.charstring == nullptr)
            MscLogTaskAssignment(Producer(1), "v := ", &number, &xIntegerDescriptor);
        else
            MscLogTaskAssignment(Producer(1), "v := ", &charstring, &xCharstringDescriptor);
        EXPECT_TRUE(BeginsWith(LastLine(), c.line)) << LastLine();
    }
    MscLogTaskAssignment(Producer(1), "w := ", nullptr, nullptr);
    EXPECT_TRUE(BeginsWith(LastLine(), "Producer_1_1 : action 'task\nw :=  ...'; /*")) << LastLine();
    StopLog();
}

TEST_F(MscQuorvexTest, InformalTextsAreQuotedOrCutAtFiftyOneCharacters)
{
    const std::string fifty(50, 'x');
    StartLog("informal.mpr", kMscSymbolsActions);
    MscLogInformalTask(Producer(1), "don't");
    EXPECT_TRUE(BeginsWith(LastLine(), "Producer_1_1 : action 'task\ndon''t'; /*")) << LastLine();
    MscLogInformalTask(Producer(1), fifty.c_str());
    EXPECT_TRUE(BeginsWith(LastLine(), "Producer_1_1 : action 'task\n" + fifty + "'; /*")) << LastLine();
    MscLogInformalTask(Producer(1), (fifty + "y").c_str());
    EXPECT_TRUE(BeginsWith(LastLine(), "Producer_1_1 : action 'task\n...'; /*")) << LastLine();
    StopLog();
}

TEST_F(MscQuorvexTest, ActionsNeedSymbolLevelTwo)
{
    StartLog("no_actions.mpr", kMscSymbolsStates);
    BeginMscLine();
    MscLogInformalTask(Producer(1), "text");
    EXPECT_EQ(MscLineText(), "");
    StopLog();
}

}  // namespace

namespace {

using msc_test::MscQuorvexTest;

// An output whose path was not found, or whose receiver has stopped, names the sender at both ends.
TEST_F(MscQuorvexTest, LostOutputNamesTheSenderAtBothEnds)
{
    StartLog("lost.mpr", kMscSymbolsBasic);
    StepState().inMonitor = 1;
    xApproveReadSignal signal = {};
    signal.header.signalNode = &xQuorvex.approveRead;
    signal.header.sender = Io()->Self;
    signal.header.receiver = Producer(1)->Self;
    signal.number = 5;
    MscLogOutput(&signal.header, 0, nullptr, -1);
    EXPECT_EQ(MscLineText(), "Io_1_11 : out approveRead,1 (5) to Io_1_11; /* #ZYTSTATUS(LOST) #ZYTNOW(0.0000) */");
    // Numbered once: a second report of the same record draws nothing more.
    BeginMscLine();
    MscLogOutput(&signal.header, 1, nullptr, -1);
    EXPECT_EQ(MscLineText(), "");
    StepState().inMonitor = 0;
    StopLog();
}

}  // namespace
