// The trace level that an event's lines are measured against: seen at once when a setting changes, and again after a line went to the user interface.
#include "trace_fixture.h"

#include <string>
#include <vector>

#include "monitor/lookup/monitor_globals.h"
#include "runtime/kernel/kernel_hooks.h"

namespace {

using trace_test::TracedQuorvexTest;

// The system after its start transitions: nothing runs, so the events below use the default level.
class TraceEventLevelTest : public TracedQuorvexTest {
protected:
    void SetUp() override
    {
        TracedQuorvexTest::SetUp();
        RunThrough(999);
        TakeConsole();
        Scheduler().Now = MakeTime(100, 0);
        shown.clear();
        levelAfterShowing = xLevelNotSet;
    }
    void TearDown() override
    {
        ResetTerminalHooks();
        TracedQuorvexTest::TearDown();
    }

    static xSignalRecord* QueuedTimer() { return AsProducer(Producer(1))->walkingTime; }
    // A SET before Now: its line needs level 3, the note after it level 5.
    static void SetBeforeNow() { TraceSet(MakeTime(50, 0), QueuedTimer()); }

    // A user interface that, while it shows a text, runs a command setting the default level.
    static void AttachUserInterface()
    {
        xHooks.IsUserInterfaceAttached = [] { return true; };
        xHooks.SendOutputToUI = [](const char* text) {
            shown.emplace_back(text);
            if (levelAfterShowing != xLevelNotSet) xMonitor.trace.defaults.traceLevel = levelAfterShowing;
        };
    }

    static inline std::vector<std::string> shown;
    static inline std::int32_t levelAfterShowing = xLevelNotSet;
};

const char* const kSetLine = "*   SET on timer walkingTime at 50.0000\n";
const char* const kBeforeNowNote = "*     Time value given in SET less than Now. Replaced by Now\n";

TEST_F(TraceEventLevelTest, ASettingChangedBetweenEventsIsSeenAtOnce)
{
    const std::string both = std::string(kSetLine) + kBeforeNowNote;
    const struct {
        std::int32_t level;
        std::string expected;
    } cases[] = {{5, both}, {3, kSetLine}, {0, ""}, {5, both}};
    for (const auto& c : cases) {
        xMonitor.trace.defaults.traceLevel = c.level;
        SetBeforeNow();
        EXPECT_EQ(TakeConsole(), c.expected) << "default " << c.level;
    }
    // An instance's events follow its block's level as soon as it is set, and its own level over that.
    xProcessInstance* producer = Producer(1);
    xBlockNode* block = NodeAs<xBlockNode>(producer->processNode->head.parent);
    ASSERT_EQ(block->head.kind, xBlockEC);
    block->traceLevel = 2;
    EXPECT_FALSE(IsTraceEventOn(xEventOutput, producer));
    block->traceLevel = 3;
    EXPECT_TRUE(IsTraceEventOn(xEventOutput, producer));
    producer->traceLevel = 0;
    EXPECT_FALSE(IsTraceEventOn(xEventOutput, producer));
    producer->traceLevel = xLevelNotSet;
    block->traceLevel = xLevelNotSet;
}

// Showing a line may run a command that changes the level: the event's next line is measured against the
// level that holds then.
TEST_F(TraceEventLevelTest, ALevelChangedWhileALineIsShownHoldsForTheEventsNextLine)
{
    AttachUserInterface();
    const struct {
        std::int32_t before;
        std::int32_t after;
        std::vector<std::string> expected;
    } cases[] = {
        {3, 5, {kSetLine, kBeforeNowNote}},
        {5, 3, {kSetLine}},
        {5, 5, {kSetLine, kBeforeNowNote}},
    };
    for (const auto& c : cases) {
        shown.clear();
        xMonitor.trace.defaults.traceLevel = c.before;
        levelAfterShowing = c.after;
        SetBeforeNow();
        EXPECT_EQ(shown, c.expected) << c.before << " then " << c.after;
    }
}

}  // namespace
