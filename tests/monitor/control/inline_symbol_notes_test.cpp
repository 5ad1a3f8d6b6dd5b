// What the generated code and the kernel note and count on their own while symbols and events are not trapped
// (the joined notes of a start and its first symbol, of a last symbol and its end, the usual input's count)
// equals what they note on the path through the hooks while both are trapped; a hook put in by another is
// called while its bit is set.
#include "trace_fixture.h"

#include <array>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "monitor/control/breakpoints.h"
#include "monitor/control/delays.h"
#include "monitor/control/kernel_trap_settings.h"
#include "monitor/control/run_control.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/trace/msc_log.h"
#include "monitor/trace/signal_log.h"
#include "runtime/kernel/kernel_traps.h"
#include "runtime/kernel/symbol_position.h"

#include "support/case_name.h"
#include "support/case_print.h"

namespace {

using case_print::PrintTo;

using trace_test::TracedQuorvexTest;

// Everything the notes touch: every symbol and transition counter, the run position and the poll countdown.
struct xNotes {
    std::vector<std::int32_t> counters;
    std::array<std::int32_t, 4> current;
    std::array<std::int32_t, 4> previous;
    const void* currentFunction;
    const void* previousFunction;
    std::int32_t currentSymbolNumber;
    // By content: a build may keep a text once per file that names it.
    std::string sourceFile;
    int sourceLine;
    int betweenTransitions;
    std::int32_t pollCountdown;

    bool operator==(const xNotes&) const = default;
};

// The text is read only of a reference that has one; the function only of a pending one.
std::array<std::int32_t, 4> Fields(const xSymbolRef& reference)
{
    const char* text = reference.pending != 0 ? nullptr : reference.text;
    return {reference.symbolNumber, reference.pending, text == nullptr ? 0 : 1,
            text == nullptr ? 0 : static_cast<std::int32_t>(text[0])};
}

const void* FunctionOf(const xSymbolRef& reference)
{
    return reference.pending != 0 ? reinterpret_cast<const void*>(reference.function) : nullptr;
}

void AddCounters(const xProcessGroup& group, std::vector<std::int32_t>& counters)
{
    counters.insert(counters.end(), std::begin(group.symbolCounters), std::end(group.symbolCounters));
    for (const auto& state : group.transitionCounters)
        counters.insert(counters.end(), std::begin(state), std::end(state));
}

xNotes TakeNotes()
{
    xNotes notes{};
    for (const xProducerNodes& producer : xQuorvex.producer)
        AddCounters(producer.group, notes.counters);
    AddCounters(xQuorvex.io.group, notes.counters);
    for (const xConsumerNodes& consumer : xQuorvex.consumer)
        AddCounters(consumer.group, notes.counters);
    notes.current = Fields(RunPosition.CurrentSymbolRef);
    notes.previous = Fields(RunPosition.PreviousSymbolRef);
    notes.currentFunction = FunctionOf(RunPosition.CurrentSymbolRef);
    notes.previousFunction = FunctionOf(RunPosition.PreviousSymbolRef);
    notes.currentSymbolNumber = RunPosition.CurrentSymbolNumber;
    notes.sourceFile = RunPosition.CurrentSourceFile != nullptr ? RunPosition.CurrentSourceFile : "(null)";
    notes.sourceLine = RunPosition.CurrentSourceLine;
    notes.betweenTransitions = RunPosition.BetweenTransitions;
    notes.pollCountdown = xTraps.symbolCountdown;
    return notes;
}

// Symbols and events go to the hooks (the monitor's own, which find nothing to do), as for a hook put in by another.
constexpr std::uint32_t kSymbolsAndEvents = xTrapSymbols | xTrapEvents;
void TrapSymbolsAndEvents() { SetTraps(kSymbolsAndEvents); }

// Either or both sent to the hooks.
constexpr std::uint32_t kTrappedSets[] = {xTrapSymbols, xTrapEvents, kSymbolsAndEvents};

// Quorvex at trace level 0 with the monitor's own stop test, delays, MSC log, signal logs and breakpoints:
// neither symbols nor events trapped, the symbol poll at the monitor's interval.
class InlineSymbolNotesTest : public TracedQuorvexTest {
protected:
    void SetUp() override
    {
        TracedQuorvexTest::SetUp();
        InstallRunControl();
        InstallDelays();
        InstallMscLog();
        InstallSignalLog();
        InstallBreakpoints();
        RunControlLinks.lists = &xMonitor.breakpoints;
        xMonitor.trace.defaults.traceLevel = 0;
        xMonitor.trace.NoTraceAnywhere = 1;
        // The key test is not compared, and a terminal noticed during a run would work the bits out again.
        StepState().keyboardPolling = 0;
        SetSymbolPollInterval(kSymbolPollInterval);
        UpdateKernelTraps();
    }
    void TearDown() override
    {
        ResetRunControlLinks();
        ResetDelays();
        ResetSignalLogs();
        ResetMscLogState();
        ResetBreakpoints();
        ResetMonitorGlobals();
        TracedQuorvexTest::TearDown();
    }

    // The notes after each of a number of passes, run with the bits trapped (of symbols and events) and the
    // others left to the kernel.
    std::vector<xNotes> NotesPassByPass(std::uint32_t trapped, int passes)
    {
        TearDown();
        SetUp();
        SetTraps(trapped);
        EXPECT_EQ(TrapWord() & kSymbolsAndEvents, trapped);
        std::vector<xNotes> notes;
        for (int pass = 0; pass < passes; ++pass) {
            RunMainLoopPass();
            notes.push_back(TakeNotes());
        }
        return notes;
    }
};

// Everything the monitor can read of the notes, compared field by field so that a failure names the field.
void ExpectSameNotes(const xNotes& inlineNotes, const xNotes& hookNotes)
{
    EXPECT_EQ(inlineNotes.counters, hookNotes.counters);
    EXPECT_EQ(inlineNotes.current, hookNotes.current);
    EXPECT_EQ(inlineNotes.previous, hookNotes.previous);
    EXPECT_EQ(inlineNotes.currentFunction, hookNotes.currentFunction);
    EXPECT_EQ(inlineNotes.previousFunction, hookNotes.previousFunction);
    EXPECT_EQ(inlineNotes.currentSymbolNumber, hookNotes.currentSymbolNumber);
    EXPECT_EQ(inlineNotes.sourceFile, hookNotes.sourceFile);
    EXPECT_EQ(inlineNotes.sourceLine, hookNotes.sourceLine);
    EXPECT_EQ(inlineNotes.betweenTransitions, hookNotes.betweenTransitions);
    EXPECT_EQ(inlineNotes.pollCountdown, hookNotes.pollCountdown);
}

// Pass by pass, through every member's start, both inputs of each family and of Io, and poll rounds: the joined
// notes (a start with its first symbol, a last symbol with its end) included.
TEST_F(InlineSymbolNotesTest, TheNotesMadeWithoutTheHooksAreThoseMadeOnTheirPath)
{
    constexpr int kPasses = 600;
    for (std::uint32_t trapped : kTrappedSets) {
        SCOPED_TRACE(::testing::Message() << "trapped bits " << trapped);
        const std::vector<xNotes> inlineNotes = NotesPassByPass(0, kPasses);
        const std::vector<xNotes> hookNotes = NotesPassByPass(trapped, kPasses);
        ASSERT_EQ(inlineNotes.size(), hookNotes.size());
        for (int pass = 0; pass < kPasses; ++pass) {
            SCOPED_TRACE(pass);
            ExpectSameNotes(inlineNotes[pass], hookNotes[pass]);
            if (inlineNotes[pass] != hookNotes[pass]) break;
        }
    }
    EXPECT_GT(xQuorvex.io.group.transitionCounters[1][0] + xQuorvex.io.group.transitionCounters[1][1], 0)
        << "the run must have counted inputs";
    EXPECT_GT(xQuorvex.io.group.symbolCounters[6], 0) << "Io must have ended a write transition";
    EXPECT_GT(xQuorvex.consumer[0].group.symbolCounters[11], 0) << "consumer 1 must have taken an approval";
}

// A hook that stops before the first symbol after an input sees what the input did before that symbol, and the
// instance resumes there.
struct StopCase {
    const char* name;
    // The symbol to stop before, the first one after an input.
    int symbol;
};

class StopAfterInputTest : public InlineSymbolNotesTest, public ::testing::WithParamInterface<StopCase> {};

int stopSymbol = 0;
xProcessInstance* stoppedInstance = nullptr;

TEST_P(StopAfterInputTest, SeesTheInputsWorkDone)
{
    stopSymbol = GetParam().symbol;
    stoppedInstance = nullptr;
    // The first process to reach the symbol stops there, as a breakpoint would stop it.
    xHooks.EnterSymbol = [](xProcessInstance* instance, const char*, int, int n, int) {
        if (n != stopSymbol || stoppedInstance != nullptr) return 0;
        stoppedInstance = instance;
        instance->RestartAddress = n;
        return 1;
    };
    SetTraps(xTrapSymbols);
    for (int pass = 0; pass < 2000 && stoppedInstance == nullptr; ++pass)
        RunMainLoopPass();
    ASSERT_NE(stoppedInstance, nullptr);
    EXPECT_EQ(stoppedInstance->RestartAddress, stopSymbol);
    const xProcessNode* node = stoppedInstance->processNode;
    if (node == &xQuorvex.io.group.process) {
        const xIoInstance* io = AsIo(stoppedInstance);
        if (stopSymbol == 4)
            EXPECT_NE(io->writePID.local, nullptr) << "the writer is taken over before symbol 4";
        else
            EXPECT_NE(io->readPID.local, nullptr) << "the reader is taken over before symbol 7";
    } else if (stopSymbol == 9) {
        bool producer = false;
        for (const xProducerNodes& member : xQuorvex.producer)
            producer = producer || node == &member.group.process;
        const xSignalRecord* timer =
            producer ? AsProducer(stoppedInstance)->walkingTime : AsConsumer(stoppedInstance)->coolTimes;
        EXPECT_EQ(timer, nullptr) << "the consumed timer is no longer active";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StopAfterInputTest,
                         ::testing::Values(StopCase{"timer input of a producer or consumer", 9},
                                           StopCase{"Io takes a write request", 4},
                                           StopCase{"Io takes a read request", 7}),
                         ByName());

// A transition function run for an instance that is not the head of the ready queue (as a test or a tool may
// run one): the boundary note names the running instance, the head, as on the path through the hooks.
class TransitionOutsideTheHeadTest : public InlineSymbolNotesTest {
protected:
    xNotes NotesAfterAnInputOutsideTheHead(std::uint32_t trapped)
    {
        TearDown();
        SetUp();
        SetTraps(trapped);
        for (int pass = 0; pass < 10; ++pass)
            RunMainLoopPass();
        xProcessInstance* producer = *xQuorvex.producer[1].group.process.activeInstances;
        EXPECT_NE(FirstReadyInstance(), nullptr);
        EXPECT_NE(FirstReadyInstance(), producer);
        // Producer 2's input of approveWrite.
        producer->RestartAddress = 2;
        producer->RestartPAD(producer);
        return TakeNotes();
    }
};

TEST_F(TransitionOutsideTheHeadTest, IsNotedAsOnThePathThroughTheHooks)
{
    for (std::uint32_t trapped : kTrappedSets) {
        SCOPED_TRACE(::testing::Message() << "trapped bits " << trapped);
        const xNotes inlineNotes = NotesAfterAnInputOutsideTheHead(0);
        const xNotes hookNotes = NotesAfterAnInputOutsideTheHead(trapped);
        ExpectSameNotes(inlineNotes, hookNotes);
    }
}

// How the ready queue stands when the next symbol is noted after an output or a nextstate.
struct NextSymbolCase {
    const char* name;
    // The head's restart symbol; -1: the ready queue is empty.
    std::int32_t headRestart;
};

class NextSymbolNotedInline : public InlineSymbolNotesTest, public ::testing::WithParamInterface<NextSymbolCase> {};

// The reference noted inline, then the one the search computes, each from the same "before".
TEST_P(NextSymbolNotedInline, IsTheReferenceTheSearchComputes)
{
    const NextSymbolCase& c = GetParam();
    xProcessInstance* sentinel = Scheduler().ReadyQ;
    xProcessInstance* const savedFirst = sentinel->next;
    xProcessInstance* const savedLast = sentinel->prev;
    const std::int32_t savedRestart = savedFirst->RestartAddress;
    ASSERT_NE(savedFirst, sentinel) << "the static instances wait for their start transitions";
    if (c.headRestart < 0)
        MakeEmptyInstanceList(sentinel);
    else
        savedFirst->RestartAddress = c.headRestart;
    RunPosition.CurrentSymbolRef = FixedSymbolReference("before");
    NoteNextSymbolReference();
    const xSymbolRef noted = RunPosition.CurrentSymbolRef;
    RunPosition.CurrentSymbolRef = FixedSymbolReference("before");
    ComputeNextSymbolReference();
    const xSymbolRef expected = RunPosition.CurrentSymbolRef;
    sentinel->next = savedFirst;
    sentinel->prev = savedLast;
    savedFirst->RestartAddress = savedRestart;
    EXPECT_EQ(Fields(noted), Fields(expected));
    EXPECT_EQ(FunctionOf(noted), FunctionOf(expected));
    EXPECT_STRNE(SymbolReferenceText(RunPosition.CurrentSymbolRef), "before");
}

INSTANTIATE_TEST_SUITE_P(Cases, NextSymbolNotedInline,
                         ::testing::Values(NextSymbolCase{"empty ready queue", -1},
                                           NextSymbolCase{"head resumes at a symbol", 5},
                                           NextSymbolCase{"head at no symbol", 0}),
                         ByName());

int enteredSymbols = 0;
int startedTransitions = 0;

TEST_F(InlineSymbolNotesTest, AHookPutInByAnotherIsCalledAtEverySymbolAndTransitionWhileTrapped)
{
    ResetKernelHooks();
    EXPECT_TRUE(IsTrapped(xTrapSymbols)) << "every hook is called until its owner clears the bits";
    EXPECT_TRUE(IsTrapped(xTrapEvents));

    TearDown();
    SetUp();
    enteredSymbols = startedTransitions = 0;
    xHooks.EnterSymbol = [](xProcessInstance*, const char*, int, int, int) {
        ++enteredSymbols;
        return 0;
    };
    xHooks.TraceTransitionStart = [](xProcessInstance*) { ++startedTransitions; };
    UpdateKernelTraps();
    EXPECT_FALSE(IsTrapped(xTrapSymbols)) << "the settings alone still ask nothing of a statement";
    TrapSymbolsAndEvents();
    RunMainLoopPass();
    EXPECT_EQ(enteredSymbols, 6) << "producer 1's start transition: symbols 3 to 8";
    RunThrough(0);
    EXPECT_GT(startedTransitions, 0);

    // Worked out again from the settings: the kernel does the work alone and calls neither hook (no poll due).
    UpdateKernelTraps();
    SetSymbolPollInterval(std::numeric_limits<std::int32_t>::max());
    enteredSymbols = startedTransitions = 0;
    const xNotes before = TakeNotes();
    RunThrough(1000);
    EXPECT_NE(TakeNotes().counters, before.counters) << "the run must have gone on";
    EXPECT_EQ(enteredSymbols, 0);
    EXPECT_EQ(startedTransitions, 0);
}

}  // namespace
