// Trace levels of the real Quorvex tree: inheritance, thresholds, silencing, the GR walk and the level-1 rule.
#include "trace_fixture.h"

#include "monitor/commands/trace_commands.h"
#include "monitor/lookup/monitor_globals.h"

#include "runtime/host/host.h"
#include "system/support/random_control.h"

#include <vector>

namespace {

using trace_test::TracedQuorvexTest;

// These accessors reach the block and process node that sit between Producer:1 and the system in
// the level walk.
class TraceSettingsTest : public TracedQuorvexTest {
protected:
    static xBlockNode& ProducersBlock() { return xQuorvex.producers; }
    static xProcessNode& ProducerNode() { return xQuorvex.producer[0].group.process; }
};

// This pins a few entries of the event threshold table, so a change to any of them fails the
// build.
static_assert(TraceEventThreshold[0] == 3 && TraceEventThreshold[18] == 2 && TraceEventThreshold[29] == 2 &&
              TraceEventThreshold[32] == 1 && TraceEventThreshold[41] == 9 && TraceEventThreshold[42] == 10);

// In these tables, -1 marks a holder with no level set, as the cases show.
struct InheritanceCase {
    const char* title;
    std::int32_t instance, process, block, system, defaults;
    std::int32_t expected;
};

// The walk goes instance, process, block, system, then defaults, and the first holder that is set
// wins. A set 0 counts: instance 0 hides block 6, and system 0 gives 0 without reading the
// default. A stored 9 comes back unchanged.
TEST_F(TraceSettingsTest, EffectiveLevelIsTheInnermostSetLevel)
{
    const InheritanceCase cases[] = {
        {"instance wins", 2, 3, 5, 6, 1, 2}, {"instance 0 wins over block 6", 0, -1, 6, -1, 4, 0},
        {"process", -1, 3, 5, 6, 1, 3},      {"block", -1, -1, 5, 6, 1, 5},
        {"system", -1, -1, -1, 6, 1, 6},     {"system 0 ends the walk", -1, -1, -1, 0, 4, 0},
        {"default", -1, -1, -1, -1, 1, 1},   {"a stored level above 6", -1, 9, -1, -1, 4, 9},
    };
    // Every case writes all five holders, so no level is left over from the case before.
    for (const InheritanceCase& c : cases) {
        Producer(1)->traceLevel = c.instance;
        ProducerNode().traceLevel = c.process;
        ProducersBlock().traceLevel = c.block;
        xQuorvex.system.traceLevel = c.system;
        xMonitor.trace.defaults.traceLevel = c.defaults;
        EXPECT_EQ(EffectiveTraceLevel(Producer(1)), c.expected) << c.title;
    }
}

// The environment process sits under the root rather than under the system, so system 6 is skipped
// and the default 2 applies.
TEST_F(TraceSettingsTest, EnvironmentProcessUnderTheRootTakesTheDefault)
{
    xQuorvex.system.traceLevel = 6;
    xMonitor.trace.defaults.traceLevel = 2;
    EXPECT_EQ(EffectiveTraceLevel(xKernel.xEnvPId.local->instance), 2);
}

// Only Producer:1 is set to 0. Producer2:1, under the same block at 6, must still show its
// transitions and its assignment, which proves the silence is per instance.
TEST_F(TraceSettingsTest, InstanceAtZeroUnderBlockAtSixPrintsNothingOfItsOwn)
{
    xMonitor.trace.defaults.traceLevel = 0;
    ProducersBlock().traceLevel = 6;
    Producer(1)->traceLevel = 0;
    RunThrough(1001);
    const std::string text = TakeConsole();
    EXPECT_EQ(text.find("PId    : Producer:1\n"), std::string::npos);
    EXPECT_EQ(text.find("Receiver : Producer:1\n"), std::string::npos);
    EXPECT_EQ(text.find("*   ASSIGN  myID := 1\n"), std::string::npos);
    EXPECT_NE(text.find("PId    : Producer2:1\n"), std::string::npos);
    EXPECT_NE(text.find("*   ASSIGN  myID := 2\n"), std::string::npos);
}

TEST_F(TraceSettingsTest, NothingPrintsWhileTraceIsSuppressed)
{
    xMonitor.trace.defaults.traceLevel = 6;
    int breakpointTests = 0;
    // The lambda captures nothing, so it reaches the local count through a static pointer.
    static int* counter = nullptr;
    counter = &breakpointTests;
    TraceLinks.MatchOutputBreakpoint = [](xSignalRecord*) {
        ++*counter;
        return 1;
    };
    // The suppression holds only during the run. Besides printing, it must keep output breakpoints
    // from being tested and statements from being counted.
    ++xKernel.TraceSuppressCount;
    RunThrough(1001);
    --xKernel.TraceSuppressCount;
    EXPECT_EQ(TakeConsole(), "");
    EXPECT_EQ(breakpointTests, 0);
    EXPECT_EQ(StepState().stepStatementCount, 0);
}

// NoTraceAnywhere overrides a default of 6 and a GR default of 2, and it also turns off the
// level-1 environment rule.
TEST_F(TraceSettingsTest, NoTraceAnywhereTurnsEveryEventOff)
{
    xMonitor.trace.defaults.traceLevel = 6;
    xMonitor.trace.defaults.grTraceLevel = 2;
    xMonitor.trace.NoTraceAnywhere = 1;
    EXPECT_FALSE(IsTraceEventOn(xEventTransitionStart, Producer(1)));
    EXPECT_EQ(GetGrTraceLevel(Producer(1)), 0);
    EXPECT_FALSE(IsEnvironmentTraceOn(xKernel.xEnvPId, Io()->Self));
}

// A null instance stands for the running one. After start-up that is Producer:1 at 6, so
// parameters show even though the default is 3. After 999 s nothing is ready, so the default 3
// applies: outputs are on and tasks are off.
TEST_F(TraceSettingsTest, NullInstanceMeansRunningOneOrTheDefaultWhenNoneRuns)
{
    xMonitor.trace.defaults.traceLevel = 3;
    Producer(1)->traceLevel = 6;  // the head of the ready queue after start-up
    EXPECT_TRUE(IsTraceEventOn(xEventOutputParameters, nullptr));
    RunThrough(999);
    ASSERT_EQ(FirstReadyInstance(), nullptr);
    EXPECT_TRUE(IsTraceEventOn(xEventOutput, nullptr));
    EXPECT_FALSE(IsTraceEventOn(xEventTask, nullptr));
}

// The indices -1 and xTraceEventCount lie just outside the table, and they stay off even at level
// 100.
TEST_F(TraceSettingsTest, EventNumbersOutsideTheTableAreOff)
{
    xMonitor.trace.defaults.traceLevel = 100;
    EXPECT_FALSE(IsTraceEventOn(-1, nullptr));
    EXPECT_FALSE(IsTraceEventOn(xTraceEventCount, nullptr));
}

// Drawing a random number prints only from level 9. The own-data-and-delays event of the running
// unit turns on only from level 10.
TEST_F(TraceSettingsTest, OperatorCallsOfTheSystemPrintOnlyFromLevelNine)
{
    xRandomControl seed = DefineSeed(1);
    for (const std::int32_t level : {4, 6, 9, 10}) {
        xMonitor.trace.defaults.traceLevel = level;
        Random(seed);
        const std::string text = TakeConsole();
        EXPECT_EQ(text.empty(), level < 9) << level << ": " << text;
        EXPECT_EQ(IsRunningTraceEventOn(xEventOwnDataAndDelays), level >= 10 ? 1 : 0) << level;
    }
    // The seed is released so the next test starts with none.
    FreeAndClear(seed);
}

struct GrCase {
    const char* title;
    std::int32_t instance, process, block, system, defaults;
    std::int32_t expected;
};

// The GR walk differs from the textual one: a system GR level of 0 does not end it, and the
// default then decides. A block level of 2 is reached before the system's 0 and wins.
TEST_F(TraceSettingsTest, GrLevelWalkLetsASystemZeroFallThrough)
{
    const GrCase cases[] = {
        {"instance", 1, 2, -1, -1, 0, 1},
        {"block", -1, -1, 2, 0, 0, 2},
        {"system 0 falls through to the default", -1, -1, -1, 0, 2, 2},
        {"system above 0", -1, -1, -1, 1, 2, 1},
        {"nothing set", -1, -1, -1, -1, 0, 0},
    };
    for (const GrCase& c : cases) {
        Producer(1)->grTraceLevel = c.instance;
        ProducerNode().grTraceLevel = c.process;
        ProducersBlock().grTraceLevel = c.block;
        xQuorvex.system.grTraceLevel = c.system;
        xMonitor.trace.defaults.grTraceLevel = c.defaults;
        EXPECT_EQ(GetGrTraceLevel(Producer(1)), c.expected) << c.title;
        // The trace commands keep the word that says no GR level is above 0 anywhere: it never hides one.
        xMonitor.trace.NoGrTraceAnywhere = IsAllGrTraceOff(&SymbolTableRoot.head);
        // Computing the word from the symbol tree must never change the level the walk finds.
        EXPECT_EQ(GetGrTraceLevel(Producer(1)), c.expected) << c.title << ", the word kept";
        // The word is cleared so the next case walks without it.
        xMonitor.trace.NoGrTraceAnywhere = 0;
    }
    // The last case left every GR holder unset with a default of 0. After the run no instance is
    // ready, so a null instance must give 0.
    RunThrough(999);
    EXPECT_EQ(GetGrTraceLevel(nullptr), 0) << "no running instance";
}

// Level-1 rule: which signals of the run are shown, with their senders.
struct LevelOneCase {
    const char* title;
    // This sets the levels after a fresh SetUp, which has just reset them.
    void (*arrange)();
    // Fragments the run's text must contain; hidden lists fragments it must not contain.
    std::vector<const char*> shown;
    std::vector<const char*> hidden;
};

// At level 1, only signals crossing the border of the holder at 1 are shown. For the defaults or
// the system, that border is the environment. For the Consumers block, it is the block's edge, so
// Io's exchanges with producers stay hidden. For Io's process, it is every signal Io sends or
// receives, and transitions never appear.
TEST_F(TraceSettingsTest, LevelOneShowsSignalsThatCrossTheUnitsBorder)
{
    const LevelOneCase cases[] = {
        {"default 1: the environment's signals",
         [] { xMonitor.trace.defaults.traceLevel = 1; },
         {"*   OUTPUT of consumerXReadItemY to env:1 from Io:1\n*      Parameter(s) : 1, 0\n"},
         {"requestWrite", "approveRead"}},
        {"system 1: the environment's signals",
         [] {
             // The default is cleared so the system is the only holder at 1.
             xMonitor.trace.defaults.traceLevel = 0;
             xQuorvex.system.traceLevel = 1;
         },
         {"*   OUTPUT of producerXWroteItemY to env:1 from Io:1\n"},
         {"requestRead", "TRANSITION"}},
        {"block Consumers 1: signals in and out of the block",
         [] {
             xMonitor.trace.defaults.traceLevel = 0;
             xQuorvex.consumers.traceLevel = 1;
         },
         {"*   OUTPUT of requestRead to Io:1 from Consumer:1\n*      Parameter(s) : 1, Consumer:1\n",
          "*   OUTPUT of approveRead to Consumer:1 from Io:1\n*      Parameter(s) : 0\n"},
         {"requestWrite", "env:1"}},
        {"process Io 1: everything it sends and receives",
         [] {
             xMonitor.trace.defaults.traceLevel = 0;
             xQuorvex.io.group.process.traceLevel = 1;
         },
         {"*   OUTPUT of requestWrite to Io:1 from Producer:1\n",
          "*   OUTPUT of approveWrite to Producer2:1 from Io:1\n",
          "*   OUTPUT of producerXWroteItemY to env:1 from Io:1\n"},
         {"TRANSITION"}},
    };
    // Each case reruns the whole system, so it needs a fresh start, and the next case must not
    // inherit its levels.
    for (const LevelOneCase& c : cases) {
        TearDown();
        SetUp();
        c.arrange();
        RunThrough(1001);
        const std::string text = TakeConsole();
        for (const char* fragment : c.shown)
            EXPECT_NE(text.find(fragment), std::string::npos) << c.title << " lacks " << fragment << "\n" << text;
        for (const char* fragment : c.hidden)
            EXPECT_EQ(text.find(fragment), std::string::npos) << c.title << " shows " << fragment << "\n" << text;
        // The trace commands keep the word that says whether any holder is at level 1: it never hides a
        // signal the rule shows.
        TearDown();
        SetUp();
        c.arrange();
        // The run is repeated with the word computed as the trace commands compute it. It must
        // find a holder at 1 and print exactly the same text.
        xMonitor.trace.levelOneSomewhere = HasTextualLevelOne();
        EXPECT_EQ(xMonitor.trace.levelOneSomewhere, 1) << c.title;
        RunThrough(1001);
        EXPECT_EQ(TakeConsole(), text) << c.title << ", the word kept";
    }
}

TEST_F(TraceSettingsTest, TheLevelOneWordSeesEveryHolderAndIsNotKnownAfterAReset)
{
    // Straight after a reset the word is 1, so the rule still looks for holders rather than
    // assuming none.
    EXPECT_EQ(xMonitor.trace.levelOneSomewhere, 1) << "not known after a reset";
    const struct {
        const char* title;
        std::int32_t* level;
    } holders[] = {
        {"default", &xMonitor.trace.defaults.traceLevel}, {"system", &xQuorvex.system.traceLevel},
        {"block", &ProducersBlock().traceLevel},          {"process", &ProducerNode().traceLevel},
        {"instance", &Producer(2)->traceLevel},
    };
    // With the default at 4 and nothing else set, no holder is at 1 until the loop sets one.
    xMonitor.trace.defaults.traceLevel = 4;
    EXPECT_FALSE(HasTextualLevelOne());
    for (const auto& holder : holders) {
        // Each holder gets its old level back, so only one holder at a time is at 1.
        const std::int32_t kept = *holder.level;
        *holder.level = 1;
        EXPECT_TRUE(HasTextualLevelOne()) << holder.title;
        *holder.level = 2;
        EXPECT_FALSE(HasTextualLevelOne()) << holder.title << " at 2";
        *holder.level = kept;
    }
    // With the word 0 the rule shows nothing, as the rule itself would with no holder at 1.
    xMonitor.trace.levelOneSomewhere = 0;
    // With the word 0, even the environment's signals to Io are hidden.
    EXPECT_FALSE(IsShownByLevelOne(xKernel.xEnvPId, Io()->Self));
    EXPECT_FALSE(IsEnvironmentTraceOn(Producer(1)->Self, Io()->Self));
    // A stopped instance keeps its level on the free list, where its old PId still leads.
    xProcessInstance* stopped = Producer(2);
    stopped->traceLevel = 1;
    // Releasing the instance puts its record on the free list. The level it held there must still
    // count.
    ReleaseProcessInstance(stopped->Self);
    EXPECT_TRUE(HasTextualLevelOne()) << "a stopped instance";
    stopped->traceLevel = xLevelNotSet;
}

// An instance at 1 shows only what it sends to another instance. Sending to itself, or being the
// receiver, shows nothing.
TEST_F(TraceSettingsTest, InstanceAtOneShowsWhatItSendsToOthers)
{
    xMonitor.trace.defaults.traceLevel = 0;
    Producer(1)->traceLevel = 1;
    EXPECT_TRUE(IsEnvironmentTraceOn(Producer(1)->Self, Io()->Self));
    EXPECT_FALSE(IsEnvironmentTraceOn(Producer(1)->Self, Producer(1)->Self));
    EXPECT_FALSE(IsEnvironmentTraceOn(Io()->Self, Producer(1)->Self));
}

}  // namespace
