// Listings and trace levels over the kernel's fixture system: instance rows, level listings, the all-off flag.
#include "monitor/commands/listings.h"
#include "monitor/commands/trace_commands.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/lookup/qualified_names.h"
#include "monitor/trace/trace_settings.h"
#include "runtime/kernel_fixture_system.h"

#include <string>

using namespace kernel_test;

namespace {

// Trace settings are reset on both sides of each test, and name uniqueness is forgotten at the
// start, so levels and qualified names set by one test cannot leak into the next.
class ListingsTest : public SignalKernelTest {
protected:
    void SetUp() override
    {
        SignalKernelTest::SetUp();
        ResetTraceSettings();
        ForgetNameUniqueness();
    }
    void TearDown() override
    {
        ResetQualifiedNames();
        ResetTraceSettings();
        SignalKernelTest::TearDown();
    }
};

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// An instance stopped by the monitor in the middle of a transition shows "*" after its state.
TEST_F(ListingsTest, AnInstanceInTransitionShowsAStarAfterItsState)
{
    // State 2 is printed as Busy; the same instance is printed before and after InTransition is
    // set.
    xProcessInstance* instance = SignalSystem::InState(&sys->ping, 2);
    PrintInstanceRow(instance, "");
    instance->InTransition = 1;
    PrintInstanceRow(instance, "");
    const std::string rows = Console();
    // The row without the transition mark and the row with "*" keep the same column width.
    EXPECT_TRUE(Contains(rows, " Busy                 0        -\n")) << rows;
    EXPECT_TRUE(Contains(rows, " Busy*                0        -\n")) << rows;
}

TEST_F(ListingsTest, StartUpSignalsAreNotCountedAsWaiting)
{
    xProcessInstance* instance = SignalSystem::InState(&sys->ping, 1);
    // Three signals are linked into the port, the first of them a start-up signal; only the other
    // two count as waiting.
    LinkSignalBefore(sys->Startup(nullptr), InputPortOf(instance));
    LinkSignalBefore(sys->Signal(&sys->sigA, instance, nullptr), InputPortOf(instance));
    LinkSignalBefore(sys->Signal(&sys->sigB, instance, nullptr), InputPortOf(instance));
    EXPECT_EQ(CountInputPortSignals(instance), 2);
}

TEST_F(ListingsTest, OnlyTheDefaultIsListedAtStart)
{
    // At start only the default level, 4, is listed.
    ListTraceLevels(xLevelKind::Textual, &SymbolTableRoot.head);
    EXPECT_EQ(Console(), "Default     : 4 = All SDL actions\n");
}

TEST_F(ListingsTest, LevelsAreListedWithTheirDescriptions)
{
    xProcessInstance* instance = SignalSystem::InState(&sys->pong, 1);
    sys->ping.traceLevel = 7;  // beyond the menu: no description
    instance->traceLevel = 2;  // Pong itself has no level: a PId line alone
    ListTraceLevels(xLevelKind::Textual, &SymbolTableRoot.head);
    EXPECT_EQ(Console(),
              "Default     : 4 = All SDL actions\n"
              "Process Ping  : 7\n"
              "PId     Pong:1  : 2 = Transition start and timer outputs\n");
}

TEST_F(ListingsTest, TraceIsOffOnlyWhenNoTextualOrGrLevelIsAboveZero)
{
    // With the default textual level at 0, trace is off; an MSC level does not change that, but a
    // single instance's graphical level of 1 does.
    xMonitor.trace.defaults.traceLevel = 0;
    EXPECT_TRUE(IsAllTraceOff(&SymbolTableRoot.head));
    sys->ping.mscLevel = 2;  // MSC levels never count
    EXPECT_TRUE(IsAllTraceOff(&SymbolTableRoot.head));
    xProcessInstance* instance = SignalSystem::InState(&sys->pong, 1);
    instance->grTraceLevel = 1;
    EXPECT_FALSE(IsAllTraceOff(&SymbolTableRoot.head));
}

TEST_F(ListingsTest, GrTraceIsOffWhenNoGrLevelIsAboveZeroWhateverTheTextualLevels)
{
    // High textual levels do not matter here; a graphical level above 0, either as the default or
    // on one instance, does.
    xMonitor.trace.defaults.traceLevel = 4;
    sys->ping.traceLevel = 6;
    EXPECT_TRUE(IsAllGrTraceOff(&SymbolTableRoot.head));
    xMonitor.trace.defaults.grTraceLevel = 2;
    EXPECT_FALSE(IsAllGrTraceOff(&SymbolTableRoot.head));
    xMonitor.trace.defaults.grTraceLevel = 0;
    SignalSystem::InState(&sys->pong, 1)->grTraceLevel = 2;
    EXPECT_FALSE(IsAllGrTraceOff(&SymbolTableRoot.head));
}

TEST_F(ListingsTest, OnlySystemsBlocksAndProcessesHoldLevels)
{
    // A process node gives a level slot; the pingIdle and reader nodes give nullptr.
    EXPECT_NE(UnitLevelOf(&sys->ping.head, xLevelKind::Msc), nullptr);
    EXPECT_EQ(UnitLevelOf(&sys->pingIdle.head, xLevelKind::Textual), nullptr);
    EXPECT_EQ(UnitLevelOf(&sys->reader.head, xLevelKind::Gr), nullptr);
}

TEST_F(ListingsTest, AllInstancesAreListedParentsProcessesFirst)
{
    // Pong's instance is created before Ping's, yet the listing is expected in the order env:1,
    // Ping:1, Pong:1, so it does not follow creation order.
    SignalSystem::InState(&sys->pong, 1);
    SignalSystem::InState(&sys->ping, 1);
    ListAllInstances(&SymbolTableRoot.head);
    const std::string rows = Console();
    EXPECT_LT(rows.find("env:1"), rows.find("Ping:1"));
    EXPECT_LT(rows.find("Ping:1"), rows.find("Pong:1"));
}

}  // namespace
