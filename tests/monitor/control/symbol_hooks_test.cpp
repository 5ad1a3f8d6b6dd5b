// The per-symbol hooks on the real Quorvex: stops and resumption, positions, coverage, next references, delays.
#include "trace_fixture.h"

#include <string>
#include <vector>

#include "system/support/transition_steps.h"

#include "monitor/lookup/monitor_globals.h"

namespace {

using trace_test::TracedQuorvexTest;

class SymbolHooksTest : public TracedQuorvexTest {
protected:
    // The first producer's process group, whose counters and reference function the tests read.
    static xProcessGroup& ProducerGroup() { return xQuorvex.producer[0].group; }
    static std::string ProducerReference(int n)
    {
        int type = 0;
        // The type is an out value of the reference function that the tests do not use.
        return ProducerGroup().process.referenceFunction(static_cast<std::uint32_t>(n), &type);
    }
};

TEST_F(SymbolHooksTest, StopBeforeASymbolKeepsItAsRestartAndCountsItOnce)
{
    // Static so the captureless lambda can reach it; it is set to 1 on each run so the hook stops
    // exactly once.
    static int stopsLeft = 0;
    stopsLeft = 1;
    SymbolHookLinks.CheckSymbolStop = [](int n, int) {
        // Stops only at symbol 7 while Producer:1 is first in the ready queue, and only while a
        // stop is left.
        if (n != 7 || stopsLeft == 0 || FirstReadyInstance() != Producer(1)) return 0;
        --stopsLeft;
        return 1;
    };
    xProcessInstance* producer = Producer(1);
    RunMainLoopPass();
    // The first pass stops before 7: 7 is kept as the restart address, the instance stays inside
    // its transition and stays first ready, and symbol 7 has already been counted once.
    EXPECT_EQ(producer->RestartAddress, 7);
    EXPECT_EQ(producer->InTransition, 1);
    EXPECT_EQ(FirstReadyInstance(), producer);
    EXPECT_EQ(ProducerGroup().symbolCounters[7], 1);

    // The second pass resumes at 7 and completes the start transition, so the instance leaves the
    // transition in state 1.
    RunMainLoopPass();
    EXPECT_EQ(ProducerGroup().symbolCounters[7], 1) << "resumed at 7 without counting it again";
    EXPECT_EQ(ProducerGroup().symbolCounters[8], 1);
    EXPECT_EQ(producer->InTransition, 0);
    EXPECT_EQ(producer->state, 1);
    EXPECT_EQ(ProducerGroup().process.startCount, 1);
}

TEST_F(SymbolHooksTest, AfterATransitionThePositionNamesItsLastSymbol)
{
    EXPECT_EQ(RunPosition.BetweenTransitions, 1);
    EXPECT_EQ(std::string(SymbolReferenceText(RunPosition.CurrentSymbolRef)), ProducerReference(0))
        << "the first instance's start";
    RunMainLoopPass();
    EXPECT_EQ(std::string(SymbolReferenceText(RunPosition.PreviousSymbolRef)), ProducerReference(8));
    EXPECT_EQ(RunPosition.CurrentSymbolNumber, 8);
    EXPECT_STREQ(RunPosition.CurrentSourceFile, xGeneratedSourceFile);
    EXPECT_EQ(RunPosition.CurrentSourceLine, 3663 + 86);
    EXPECT_EQ(RunPosition.BetweenTransitions, 1);
}

TEST_F(SymbolHooksTest, CoverageCountsSymbolsStartsAndInputTransitions)
{
    RunThrough(1000);
    const std::int32_t* counters = ProducerGroup().symbolCounters;
    for (int n : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14})
        EXPECT_EQ(counters[n], 1) << "symbol " << n;
    EXPECT_EQ(ProducerGroup().process.startCount, 1);
    EXPECT_EQ(ProducerGroup().transitionCounters[0][1], 1) << "walkingTime in SiDLing";
    EXPECT_EQ(ProducerGroup().transitionCounters[1][0], 1) << "approveWrite in ForcedToWait";
    EXPECT_EQ(ProducerGroup().transitionCounters[0][0], 0);
}

TEST_F(SymbolHooksTest, NextReferenceIsWhereTheFirstReadyInstanceContinues)
{
    RunThrough(999);
    // After 999 passes nothing is ready, and the reference shows as a single space.
    EXPECT_STREQ(SymbolReferenceText(RunPosition.CurrentSymbolRef), " ") << "nothing ready";
    RunMainLoopPass();  // Now moves to 1000 and the timer reaches Producer:1, waiting in SiDLing
    ASSERT_EQ(FirstReadyInstance(), Producer(1));
    EXPECT_EQ(std::string(SymbolReferenceText(RunPosition.CurrentSymbolRef)), ProducerReference(1));
}

TEST_F(SymbolHooksTest, GrLevelTwoShowsEveryStatementAndBoundaryCallsTheMscLog)
{
    static int shown = 0;
    static int mscInputs = 0;
    shown = mscInputs = 0;
    SymbolHookLinks.ShowReference = [](const char*) { ++shown; };
    xHooks.MscLogInput = [](xProcessInstance*) { ++mscInputs; };
    // Level 1 shows no statement; the same start-transition statements are shown only at level 2.
    xMonitor.trace.defaults.grTraceLevel = 1;
    RunMainLoopPass();
    EXPECT_EQ(shown, 0);
    xMonitor.trace.defaults.grTraceLevel = 2;
    RunMainLoopPass();
    EXPECT_EQ(shown, 6) << "symbols 3 to 8 of the start transition";
    // The MSC input count covers both passes, not only the second.
    EXPECT_EQ(mscInputs, 2);
}

// Performance simulation with fake delay tables.
struct AtDelay {
    // An at-delay entry: the unit and symbol number it matches, the reference printed for it and
    // the seconds it adds.
    const xSymbolNode* unit;
    int symbol;
    const char* reference;
    std::int32_t delay;
};

// A function-local static, so the plain function NextFakeAtDelay can reach the table.
std::vector<AtDelay>& AtDelays()
{
    static std::vector<AtDelay> delays;
    return delays;
}

// Walks the table with a cursor: a null cursor starts at entry 0, otherwise the search goes on
// after the entry it points to. On a match it sets the cursor, reference and delay and returns 1;
// when none is left it returns 0 and changes nothing. With two entries for (unit, 3), the calls
// return entry 0, then entry 1, then 0.
int NextFakeAtDelay(const void** cursor, const xSymbolNode* unit, int n, const char** reference, std::int32_t* delay)
{
    const std::vector<AtDelay>& delays = AtDelays();
    // The cursor is a pointer into the vector, so the table must not grow while a walk is under
    // way.
    std::size_t i = *cursor == nullptr ? 0 : static_cast<const AtDelay*>(*cursor) - delays.data() + 1;
    for (; i < delays.size(); ++i) {
        if (delays[i].unit == unit && delays[i].symbol == n) {
            *cursor = &delays[i];
            *reference = delays[i].reference;
            *delay = delays[i].delay;
            return 1;
        }
    }
    return 0;
}

struct DelayCase {
    const char* title;
    int performanceOn;
    int symbol;
    std::vector<std::int32_t> atDelays;
    std::int32_t expectedSeconds;
    const char* expectedText;
};

TEST_F(SymbolHooksTest, DelaysAddTheAtDelaysThenTheKindDelay)
{
    // The kind delay of 10 follows the at-delays: 5 + 7 + 10 gives 22. Symbol 99 finds neither an
    // at-delay nor a kind delay, though an entry for 99 exists and the kind link would return 10.
    // For -1 the restart address 3 is used as the symbol.
    const DelayCase cases[] = {
        {"off", 0, 3, {5}, 0, ""},
        {"kind only", 1, 3, {}, 10, "Executing a AssignmentStatement symbol. Adding 10\n"},
        {"at and kind",
         1,
         3,
         {5},
         15,
         "Executing at #3. Adding 5\nExecuting a AssignmentStatement symbol. Adding 10\n"},
        {"two at-delays",
         1,
         3,
         {5, 7},
         22,
         "Executing at #3. Adding 5\nExecuting at #3. Adding 7\nExecuting a AssignmentStatement symbol. Adding 10\n"},
        {"a number naming no symbol", 1, 99, {5}, 0, ""},
        {"the resume point", 1, -1, {}, 10, "Executing a AssignmentStatement symbol. Adding 10\n"},
    };
    static int performanceOn = 0;
    SymbolHookLinks.IsPerformanceSimulationOn = [] { return performanceOn != 0; };
    SymbolHookLinks.NextAtDelay = NextFakeAtDelay;
    SymbolHookLinks.SymbolTypeDelay = [](int type, const char** name) -> std::int32_t {
        *name = type == 5 ? "AssignmentStatement" : "?";
        return 10;
    };
    // Level 10 is needed for the delay lines to be printed.
    xMonitor.trace.defaults.traceLevel = 10;
    xProcessInstance* producer = Producer(1);
    producer->RestartAddress = 3;  // resume point of the "-1" case
    for (const DelayCase& c : cases) {
        performanceOn = c.performanceOn;
        AtDelays().clear();
        for (std::int32_t delay : c.atDelays)
            AtDelays().push_back({&ProducerGroup().process.head, c.symbol < 0 ? 3 : c.symbol, "#3", delay});
        // Matches the same symbol number in another unit; the expected results show its 100 never
        // counts for the producer.
        AtDelays().push_back({&xQuorvex.io.group.process.head, 3, "#io", 100});
        const xTime before = GetNow();
        AddSymbolDelay(c.symbol, 1);
        // Now must have moved by exactly the expected seconds.
        EXPECT_TRUE(IsTimeEqual(GetNow(), AddDuration(before, MakeTime(c.expectedSeconds, 0)))) << c.title;
        EXPECT_EQ(TakeConsole(), c.expectedText) << c.title;
    }
    producer->RestartAddress = 0;
}

TEST_F(SymbolHooksTest, DelayLinesNeedLevelTen)
{
    SymbolHookLinks.IsPerformanceSimulationOn = [] { return true; };
    SymbolHookLinks.SymbolTypeDelay = [](int, const char** name) -> std::int32_t {
        *name = "TASK";
        return 10;
    };
    // At level 9 no line is printed, yet the 10 seconds are still added to now.
    xMonitor.trace.defaults.traceLevel = 9;
    AddSymbolDelay(3, 1);
    EXPECT_EQ(TakeConsole(), "");
    EXPECT_TRUE(IsTimeEqual(GetNow(), MakeTime(10, 0)));
}

}  // namespace
