// The monitor's trap bit for events: every setting that gives an event hook work sets it, the places that switch
// one on set it at once, a hook put in by anyone else is called while it is set, and a quiet run of Quorvex
// ends the same with it set or clear.
#include "trace_fixture.h"

#include <cstdio>
#include <functional>
#include <sstream>
#include <vector>

#include "monitor/commands/run_commands.h"
#include "monitor/control/breakpoints.h"
#include "monitor/control/kernel_trap_settings.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/trace/msc_log.h"
#include "monitor/trace/signal_log.h"
#include "setting_toggle.h"

#include "support/case_name.h"
#include "support/case_print.h"

namespace {

using case_print::PrintTo;

using trace_test::TracedQuorvexTest;

// Quorvex at trace level 0 with the monitor's own trace, MSC, signal-log and breakpoint hooks.
class KernelTrapSettingsTest : public TracedQuorvexTest {
protected:
    void SetUp() override
    {
        TracedQuorvexTest::SetUp();
        InstallMscLog();
        InstallSignalLog();
        InstallBreakpoints();
        xMonitor.trace.defaults.traceLevel = 0;
        xMonitor.trace.NoTraceAnywhere = 1;
        UpdateKernelTraps();
    }
    void TearDown() override
    {
        ResetSignalLogs();
        ResetMscLogState();
        ResetBreakpoints();
        ResetMonitorGlobals();
        TracedQuorvexTest::TearDown();
    }

    // What a run leaves that anyone could see: Now, every instance's state, resume point and port, the
    // timers set, and every symbol and transition counter.
    static std::string Fingerprint()
    {
        std::ostringstream text;
        text << GetNow().seconds << '.' << GetNow().nanoseconds << ';';
        for (xProcessGroup* group : Groups()) {
            for (xProcessInstance* i = group->activeInstances; i != nullptr; i = i->nextInstance)
                text << i->state << '/' << i->RestartAddress << '/' << CountPort(i) << ' ';
            for (std::int32_t n : group->symbolCounters)
                text << n << ',';
            for (const auto& state : group->transitionCounters)
                for (std::int32_t n : state)
                    text << n << ',';
            text << ';';
        }
        for (xTimerRecord* t = FirstTimer(); t != nullptr && &t->signal != &Scheduler().timerQueue->signal;
             t = AsTimer(t->signal.next))
            text << t->expiry.seconds << ' ';
        return text.str();
    }

    static std::vector<xProcessGroup*> Groups()
    {
        std::vector<xProcessGroup*> groups{&xQuorvex.io.group};
        for (int k = 0; k < xFamilySize; ++k) {
            groups.push_back(&xQuorvex.producer[k].group);
            groups.push_back(&xQuorvex.consumer[k].group);
        }
        return groups;
    }

    static int CountPort(xProcessInstance* instance)
    {
        int count = 0;
        xSignalRecord* sentinel = InputPortOf(instance);
        for (xSignalRecord* s = sentinel->next; s != sentinel; s = s->next)
            ++count;
        return count;
    }

    std::string RunWithEventsTrapped(bool trapped, int passes)
    {
        SetTrap(xTrapEvents, trapped);
        for (int pass = 0; pass < passes; ++pass)
            RunMainLoopPass();
        return Fingerprint() + "|" + TakeConsole();
    }
};

xOutputBreakpoint gOutputBreakpoint = {};
xSignalLog gSignalLog = {};

const xSettingToggle kBusySettings[] = {
    {"a trace somewhere", [] { xMonitor.trace.NoTraceAnywhere = 0; }, [] { xMonitor.trace.NoTraceAnywhere = 1; }},
    {"Next-Visible-Transition", [] { StepState().nextVisibleTransition = 1; },
     [] { StepState().nextVisibleTransition = 0; }},
    {"an output breakpoint", [] { xMonitor.breakpoints.OutputBreakpoints = &gOutputBreakpoint; },
     [] { xMonitor.breakpoints.OutputBreakpoints = nullptr; }},
    {"an MSC log", [] { xMonitor.mscLog.active = 1; }, [] { xMonitor.mscLog.active = 0; }},
    {"a signal log", [] { xMonitor.signalLogs.first = &gSignalLog; }, [] { xMonitor.signalLogs.first = nullptr; }},
};

TEST_F(KernelTrapSettingsTest, EverySettingThatGivesAnEventHookWorkTrapsEvents)
{
    EXPECT_FALSE(IsTrapped(xTrapEvents));
    ExpectEachSettingSetsTheTrap(kBusySettings, xTrapEvents);
}

TEST_F(KernelTrapSettingsTest, SwitchingAHookOnTrapsEventsAtOnce)
{
    xSignalLog* log = AppendSignalLog(nullptr, nullptr, "log.txt", std::tmpfile());
    EXPECT_TRUE(IsTrapped(xTrapEvents)) << "a signal log";
    EXPECT_EQ(RemoveSignalLog(log), 0);
    UpdateKernelTraps();

    EXPECT_EQ(CmdNextVisibleTransition(nullptr, ""), xCommandOutcome::Resume);
    EXPECT_TRUE(IsTrapped(xTrapEvents)) << "Next-Visible-Transition";
    StepState().nextVisibleTransition = 0;
    UpdateKernelTraps();

    ResetTraceSettings();
    EXPECT_TRUE(IsTrapped(xTrapEvents)) << "the trace back at its start levels";
    xMonitor.trace.NoTraceAnywhere = 1;
    UpdateKernelTraps();

    ResetKernelHooks();
    EXPECT_TRUE(IsTrapped(xTrapEvents)) << "hooks no longer the monitor's";
}

// A hook put in after the monitor's (a test's recorder, another tool) is called while events are trapped,
// whatever the monitor's settings; the monitor's next working out clears the bit that its settings do not ask.
int gForeignCalls = 0;

struct ForeignEventHook {
    const char* title;
    std::function<void()> install;
};

const ForeignEventHook kForeignEventHooks[] = {
    {"a transition-start trace", [] { xHooks.TraceTransitionStart = [](xProcessInstance*) { ++gForeignCalls; }; }},
    {"a nextstate trace", [] { xHooks.TraceNextstate = [](xProcessInstance*, std::int32_t) { ++gForeignCalls; }; }},
    {"a timer trace", [] { xHooks.TraceTimerOutput = [](xSignalRecord*) { ++gForeignCalls; }; }},
    {"an MSC hook", [] { xHooks.MscLogSetTimer = [](xTime, xSignalRecord*) { ++gForeignCalls; }; }},
    {"an MSC input line", [] { xHooks.MscLogInput = [](xProcessInstance*) { ++gForeignCalls; }; }},
    {"a task-assignment trace",
     [] { xSystem.TraceAssign = [](const char*, void*, const xSortDescriptor*) { ++gForeignCalls; }; }},
    {"a task-assignment MSC entry",
     [] {
         xSystem.MscLogTaskAssignment = [](xProcessInstance*, const char*, void*, const xSortDescriptor*) {
             ++gForeignCalls;
         };
     }},
    {"an output-breakpoint test",
     [] {
         TraceLinks.MatchOutputBreakpoint = [](xSignalRecord*) {
             ++gForeignCalls;
             return 0;
         };
     }},
    {"a signal-log hook",
     [] { xHooks.LogSignalOutput = [](xSignalRecord*, int, xSymbolNode**, int) { ++gForeignCalls; }; }},
};

class ForeignEventHookTest : public KernelTrapSettingsTest, public ::testing::WithParamInterface<ForeignEventHook> {
protected:
    // The calls of the foreign hook in a number of passes, run with events trapped or not.
    int CallsInPasses(bool trapped, int passes)
    {
        GetParam().install();
        if (trapped) SetTraps(xTrapEvents);
        gForeignCalls = 0;
        for (int pass = 0; pass < passes; ++pass)
            RunMainLoopPass();
        return gForeignCalls;
    }
};

TEST_P(ForeignEventHookTest, IsCalledWhileEventsAreTrappedAndOnlyThen)
{
    constexpr int kPasses = 600;
    EXPECT_GT(CallsInPasses(true, kPasses), 0) << GetParam().title;
    UpdateKernelTraps();
    EXPECT_FALSE(IsTrapped(xTrapEvents)) << GetParam().title << ": the settings ask nothing of events";
    TearDown();
    SetUp();
    EXPECT_EQ(CallsInPasses(false, kPasses), 0) << GetParam().title;
}

INSTANTIATE_TEST_SUITE_P(Hooks, ForeignEventHookTest, ::testing::ValuesIn(kForeignEventHooks), ByTitle());

// Events left untrapped are only those the monitor's hooks would do nothing with: the run ends the same, with
// the same counts (coverage is counted either way) and nothing printed.
TEST_F(KernelTrapSettingsTest, AQuietRunEndsTheSameWithEventsTrappedOrNot)
{
    constexpr int kPasses = 600;
    const std::string untrapped = RunWithEventsTrapped(false, kPasses);
    TearDown();
    SetUp();
    const std::string trapped = RunWithEventsTrapped(true, kPasses);
    EXPECT_EQ(untrapped, trapped);
    EXPECT_NE(untrapped.find("|"), std::string::npos);
    EXPECT_EQ(untrapped.substr(untrapped.find('|')), "|");
}

// With a trace on, events are trapped and the timer's output is traced as before.
TEST_F(KernelTrapSettingsTest, ATraceSwitchedOnIsPrintedAtTheNextTimer)
{
    xMonitor.trace.defaults.traceLevel = 2;
    xMonitor.trace.NoTraceAnywhere = 0;
    UpdateKernelTraps();
    ASSERT_TRUE(IsTrapped(xTrapEvents));
    RunThrough(1);
    TakeConsole();
    for (int pass = 0; pass < 100 && FirstTimer() != nullptr; ++pass)
        RunMainLoopPass();
    EXPECT_NE(TakeConsole().find("*** TIMER signal was sent"), std::string::npos);
}

}  // namespace
