// The kernel's word that the monitor's event hooks are idle: every setting that gives a hook work clears it,
// the places that switch one on clear it at once, and a quiet run of Quorvex ends the same with the word set.
#include "trace_fixture.h"

#include <functional>
#include <cstdio>
#include <sstream>
#include <vector>

#include "monitor/breakpoints.h"
#include "monitor/event_hooks_quiet.h"
#include "monitor/msc_log.h"
#include "monitor/run_commands.h"
#include "monitor/signal_log.h"
#include "setting_toggle.h"

namespace {

using trace_test::TracedQuorvexTest;

// Quorvex at trace level 0 with the monitor's own trace, MSC, signal-log and breakpoint hooks.
class EventHooksQuietTest : public TracedQuorvexTest {
protected:
    // The three installs make the trace, MSC, signal-log and breakpoint hooks the monitor's own.
    // Trace level 0 with NoTraceAnywhere set then leaves nothing for a hook to do, so the refresh
    // at the end sets the word to 1, which the first test checks before it toggles anything.
    void SetUp() override
    {
        TracedQuorvexTest::SetUp();
        InstallMscLog();
        InstallSignalLog();
        InstallBreakpoints();
        xTrace.defaults.traceLevel = 0;
        xTrace.NoTraceAnywhere = 1;
        RefreshEventHooksQuiet();
    }
    // The third test calls TearDown and SetUp itself, and the framework calls TearDown again
    // afterwards, so each reset here runs twice in that test.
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
        // Now is written as seconds, a dot and nanoseconds, then ';'.
        std::ostringstream text;
        text << GetNow().seconds << '.' << GetNow().nanoseconds << ';';
        // Each group gets its own section ending in ';', so two fingerprints that differ show
        // which group differs.
        for (xProcessGroup* group : Groups()) {
            // Each active instance adds state/RestartAddress/port count, e.g. "2/0/1 " for state 2
            // with no resume point and one waiting signal.
            for (xProcessInstance* i = group->activeInstances; i != nullptr; i = i->nextInstance)
                text << i->state << '/' << i->RestartAddress << '/' << CountPort(i) << ' ';
            // The symbol counters come first, then each state's transition counters, all
            // comma-separated.
            for (std::int32_t n : group->symbolCounters)
                text << n << ',';
            for (const auto& state : group->transitionCounters)
                for (std::int32_t n : state)
                    text << n << ',';
            text << ';';
        }
        // The timer queue is circular: the walk stops at null or when it comes back to the queue's
        // own head record, writing each timer's expiry seconds.
        for (xTimerRecord* t = FirstTimer(); t != nullptr && &t->signal != &Scheduler().timerQueue->signal;
             t = AsTimer(t->signal.next))
            text << t->expiry.seconds << ' ';
        return text.str();
    }

    // The order is fixed: io first, then a producer and a consumer for each k. With xFamilySize 2
    // that gives io, producer 0, consumer 0, producer 1, consumer 1, and Fingerprint joins the
    // groups in that order.
    static std::vector<xProcessGroup*> Groups()
    {
        std::vector<xProcessGroup*> groups{&xQuorvex.io.group};
        for (int k = 0; k < xFamilySize; ++k) {
            groups.push_back(&xQuorvex.producer[k].group);
            groups.push_back(&xQuorvex.consumer[k].group);
        }
        return groups;
    }

    // The port is a ring with a sentinel record, and the count starts after the sentinel. An empty
    // port has sentinel->next equal to the sentinel and gives 0.
    static int CountPort(xProcessInstance* instance)
    {
        int count = 0;
        xSignalRecord* sentinel = InputPortOf(instance);
        for (xSignalRecord* s = sentinel->next; s != sentinel; s = s->next)
            ++count;
        return count;
    }

    // The word is set directly, without RefreshEventHooksQuiet, so the same settings run once with
    // each value. Nothing printed leaves the result ending in a bare "|".
    std::string RunWithWord(std::int32_t word, int passes)
    {
        xKernel.eventHooksQuiet = word;
        for (int pass = 0; pass < passes; ++pass)
            RunMainLoopPass();
        return Fingerprint() + "|" + TakeConsole();
    }
};

// The toggles below use only the addresses of these two objects, to make the breakpoint list and
// the log list non-empty.
xOutputBreakpoint gOutputBreakpoint = {};
xSignalLog gSignalLog = {};

// Each entry gives a name, a setter that hands some hook work, and an undo that restores the quiet
// value. Replacing a hook with one that is not the monitor's own counts as work even when the
// replacement does nothing, so each undo must put back the exact monitor function.
const xSettingToggle kBusySettings[] = {
    {"a trace somewhere", [] { xTrace.NoTraceAnywhere = 0; }, [] { xTrace.NoTraceAnywhere = 1; }},
    {"Next-Visible-Transition", [] { StepState().nextVisibleTransition = 1; },
     [] { StepState().nextVisibleTransition = 0; }},
    {"an output breakpoint", [] { xBreakpoints.OutputBreakpoints = &gOutputBreakpoint; },
     [] { xBreakpoints.OutputBreakpoints = nullptr; }},
    {"another output-breakpoint test", [] { TraceLinks.MatchOutputBreakpoint = [](xSignalRecord*) { return 0; }; },
     [] { TraceLinks.MatchOutputBreakpoint = MatchOutputBreakpoint; }},
    {"an MSC log", [] { MscLog.active = 1; }, [] { MscLog.active = 0; }},
    {"a signal log", [] { SignalLogs.first = &gSignalLog; }, [] { SignalLogs.first = nullptr; }},
    {"another trace hook", [] { xHooks.TraceNextstate = [](xProcessInstance*, std::int32_t) {}; },
     [] { xHooks.TraceNextstate = TraceNextstate; }},
    {"another timer trace hook", [] { xHooks.TraceTimerOutput = [](xSignalRecord*) {}; },
     [] { xHooks.TraceTimerOutput = TraceTimerOutput; }},
    {"another MSC hook", [] { xHooks.MscLogSetTimer = [](xTime, xSignalRecord*) {}; },
     [] { xHooks.MscLogSetTimer = MscLogSetTimer; }},
    {"another MSC input line", [] { SymbolHookLinks.MscLogInput = [](xProcessInstance*) {}; },
     [] { SymbolHookLinks.MscLogInput = MscLogInput; }},
    {"another task-assignment trace", [] { xSystem.TraceAssign = [](const char*, void*, const xSortDescriptor*) {}; },
     [] { xSystem.TraceAssign = TraceAssign; }},
    {"another task-assignment MSC entry",
     [] { xSystem.MscLogTaskAssignment = [](xProcessInstance*, const char*, void*, const xSortDescriptor*) {}; },
     [] { xSystem.MscLogTaskAssignment = MscLogTaskAssignment; }},
    {"another trace-event question", [] { xSystem.IsTraceEventOn = [](int) { return 1; }; },
     [] { xSystem.IsTraceEventOn = IsRunningTraceEventOn; }},
    {"another signal-log hook", [] { xHooks.LogSignalOutput = [](xSignalRecord*, int, xSymbolNode**, int) {}; },
     [] { xHooks.LogSignalOutput = LogSignalOutput; }},
};

// The word must start at 1, or a setting that clears it would prove nothing.
TEST_F(EventHooksQuietTest, EverySettingThatGivesAHookWorkClearsTheWord)
{
    EXPECT_EQ(xKernel.eventHooksQuiet, 1);
    ExpectEachSettingClearsTheWord(kBusySettings, RefreshEventHooksQuiet, xKernel.eventHooksQuiet);
}

TEST_F(EventHooksQuietTest, SwitchingAHookOnClearsTheWordAtOnce)
{
    // Each block switches something on, checks the word is 0 at once with no refresh, then undoes
    // it and refreshes so the next block starts from 1.
    xSignalLog* log = AppendSignalLog(nullptr, nullptr, "log.txt", std::tmpfile());
    EXPECT_EQ(xKernel.eventHooksQuiet, 0) << "a signal log";
    EXPECT_EQ(RemoveSignalLog(log), 0);
    RefreshEventHooksQuiet();

    // The command sets the flag and asks to resume, so the flag is cleared by hand afterwards.
    EXPECT_EQ(CmdNextVisibleTransition(nullptr, ""), xCommandOutcome::Resume);
    EXPECT_EQ(xKernel.eventHooksQuiet, 0) << "Next-Visible-Transition";
    StepState().nextVisibleTransition = 0;
    RefreshEventHooksQuiet();

    // The start levels include a trace somewhere, so NoTraceAnywhere is set back to 1 before the
    // refresh.
    ResetTraceSettings();
    EXPECT_EQ(xKernel.eventHooksQuiet, 0) << "the trace back at its start levels";
    xTrace.NoTraceAnywhere = 1;
    RefreshEventHooksQuiet();

    // Resetting the kernel hooks comes last because nothing is restored after it; TearDown handles
    // the rest.
    ResetKernelHooks();
    EXPECT_EQ(xKernel.eventHooksQuiet, 0) << "hooks no longer the monitor's";
}

// The word leaves uncalled only hooks that would do nothing: the run ends the same, with the same counts
// (coverage is counted either way) and nothing printed.
TEST_F(EventHooksQuietTest, AQuietRunEndsTheSameWithTheWordSetOrNot)
{
    // Fingerprint never writes '|', so the first '|' is the separator. Everything from it on being
    // exactly "|" means the run with the word printed nothing, and the equality then says the same
    // of the other run.
    constexpr int kPasses = 600;
    const std::string withWord = RunWithWord(1, kPasses);
    // Rebuilding the fixture makes the second run start from the same state as the first.
    TearDown();
    SetUp();
    const std::string withoutWord = RunWithWord(0, kPasses);
    EXPECT_EQ(withWord, withoutWord);
    EXPECT_NE(withWord.find("|"), std::string::npos);
    EXPECT_EQ(withWord.substr(withWord.find('|')), "|");
}

// With a trace on, the word is 0 and the timer's output is traced as before.
TEST_F(EventHooksQuietTest, ATraceSwitchedOnIsPrintedAtTheNextTimer)
{
    // A trace level above 0 with NoTraceAnywhere cleared leaves the word 0 after the refresh.
    xTrace.defaults.traceLevel = 2;
    xTrace.NoTraceAnywhere = 0;
    RefreshEventHooksQuiet();
    ASSERT_EQ(xKernel.eventHooksQuiet, 0);
    // Output from the first run-through is discarded, so only the timer's trace is searched.
    RunThrough(1);
    TakeConsole();
    // At most 100 passes, stopping early once no timer is left.
    for (int pass = 0; pass < 100 && FirstTimer() != nullptr; ++pass)
        RunMainLoopPass();
    EXPECT_NE(TakeConsole().find("*** TIMER signal was sent"), std::string::npos);
}

}  // namespace
