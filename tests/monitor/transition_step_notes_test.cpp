// The transition functions' joined steps (a start symbol with the symbol after it, a symbol with the nextstate
// after it) note, pass by pass, what the monitor's hooks note taking the steps one by one, and still stop where a
// hook asks.
#include "trace_fixture.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "monitor/breakpoints.h"
#include "monitor/delays.h"
#include "monitor/event_hooks_quiet.h"
#include "monitor/msc_log.h"
#include "monitor/run_control.h"
#include "monitor/signal_log.h"
#include "runtime/symbol_position.h"

namespace {

using trace_test::TracedQuorvexTest;

// Everything a note touches: every symbol counter and every field of the hook state.
struct xStepNotes {
    std::vector<std::int32_t> counters;
    std::array<std::string, 2> functions;
    std::array<std::int32_t, 8> fields;
    std::string sourceFile;

    bool operator==(const xStepNotes&) const = default;
};

// A pending reference by its function; a known text by its content, as the monitor prints it.
std::string FunctionOrText(const xSymbolRef& reference)
{
    if (reference.pending != 0)
        return std::to_string(reinterpret_cast<std::uintptr_t>(reference.function));
    return reference.text == nullptr ? "(null)" : std::string("text ") + reference.text;
}

xStepNotes TakeStepNotes()
{
    xStepNotes notes{};
    for (const xProducerNodes& producer : xQuorvex.producer)
        notes.counters.insert(notes.counters.end(), std::begin(producer.group.symbolCounters),
                              std::end(producer.group.symbolCounters));
    notes.counters.insert(notes.counters.end(), std::begin(xQuorvex.io.group.symbolCounters),
                          std::end(xQuorvex.io.group.symbolCounters));
    for (const xConsumerNodes& consumer : xQuorvex.consumer)
        notes.counters.insert(notes.counters.end(), std::begin(consumer.group.symbolCounters),
                              std::end(consumer.group.symbolCounters));
    const xSymbolRef& current = SymbolHook.CurrentSymbolRef;
    const xSymbolRef& previous = SymbolHook.PreviousSymbolRef;
    notes.functions = {FunctionOrText(current), FunctionOrText(previous)};
    notes.fields = {current.symbolNumber,          current.pending,
                    previous.symbolNumber,         previous.pending,
                    SymbolHook.CurrentSymbolNumber, SymbolHook.CurrentSourceLine,
                    SymbolHook.BetweenTransitions,  xQuietSymbols.symbolPollCounter};
    notes.sourceFile = SymbolHook.CurrentSourceFile != nullptr ? SymbolHook.CurrentSourceFile : "(null)";
    return notes;
}

// Hooks that are not the monitor's own but do what its hooks do: every step then goes through them.
void InstallForwardingHooks()
{
    xHooks.EnterSymbol = [](xProcessInstance* instance, const char* file, int line, int n, int newSymbol) {
        return EnterSymbol(instance, file, line, n, newSymbol);
    };
    xHooks.MarkTransitionBoundary = [](int n) { MarkTransitionBoundary(n); };
    xHooks.ComputeNextSymbolReference = [] { ComputeNextSymbolReference(); };
}

// Quorvex at trace level 0 with the monitor's stop test, delays, MSC log, signal logs and breakpoints: every
// word quiet while its own hooks are in.
class TransitionStepNotesTest : public TracedQuorvexTest {
protected:
    void SetUp() override
    {
        TracedQuorvexTest::SetUp();
        InstallRunControl();
        InstallDelays();
        InstallMscLog();
        InstallSignalLog();
        InstallBreakpoints();
        RunControlLinks.lists = &xBreakpoints;
        xTrace.defaults.traceLevel = 0;
        xTrace.NoTraceAnywhere = 1;
        Refresh();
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
    static void Refresh()
    {
        RefreshQuietStatements();
        RefreshEventHooksQuiet();
    }

    // The notes after each of a number of passes, from a fresh start.
    std::vector<xStepNotes> NotesPassByPass(bool forwarding, int passes)
    {
        TearDown();
        SetUp();
        if (forwarding) {
            InstallForwardingHooks();
            Refresh();
        }
        EXPECT_EQ(xQuietSymbols.monitorHooksInstalled, forwarding ? 0 : 1);
        EXPECT_EQ(xQuietSymbols.statementsQuiet, 1);
        EXPECT_EQ(xKernel.eventHooksQuiet, 1);
        std::vector<xStepNotes> notes;
        for (int pass = 0; pass < passes; ++pass) {
            RunMainLoopPass();
            notes.push_back(TakeStepNotes());
        }
        return notes;
    }
};

// Enough passes for every member's start, both inputs of each family and both of Io's, and poll rounds.
TEST_F(TransitionStepNotesTest, AreTheHooksNotesAfterEveryPass)
{
    constexpr int kPasses = 600;
    const std::vector<xStepNotes> joined = NotesPassByPass(false, kPasses);
    const std::vector<xStepNotes> hooks = NotesPassByPass(true, kPasses);
    ASSERT_EQ(joined.size(), hooks.size());
    for (int pass = 0; pass < kPasses; ++pass) {
        ASSERT_EQ(joined[pass].counters, hooks[pass].counters) << "pass " << pass;
        ASSERT_EQ(joined[pass].functions, hooks[pass].functions) << "pass " << pass;
        ASSERT_EQ(joined[pass].fields, hooks[pass].fields) << "pass " << pass;
        ASSERT_EQ(joined[pass].sourceFile, hooks[pass].sourceFile) << "pass " << pass;
    }
    EXPECT_GT(xQuorvex.io.group.symbolCounters[6], 0) << "Io must have ended a write transition";
    EXPECT_GT(xQuorvex.consumer[0].group.symbolCounters[11], 0) << "consumer 1 must have taken an approval";
}

// A hook that stops before the first symbol after an input sees what the input did before that symbol, and
// the instance resumes there.
struct StopCase {
    const char* name;
    // The symbol to stop before, the first one after an input.
    int symbol;
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class StopAfterInputTest : public TransitionStepNotesTest, public ::testing::WithParamInterface<StopCase> {};

int stopSymbol = 0;
xProcessInstance* stoppedInstance = nullptr;

TEST_P(StopAfterInputTest, SeesTheInputsWorkDone)
{
    stopSymbol = GetParam().symbol;
    stoppedInstance = nullptr;
    // The first process to reach the symbol stops there, as a breakpoint would stop it.
    xHooks.EnterSymbol = [](xProcessInstance* instance, const char*, int, int n, int) {
        if (n != stopSymbol || stoppedInstance != nullptr)
            return 0;
        stoppedInstance = instance;
        instance->RestartAddress = n;
        return 1;
    };
    Refresh();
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
        const xSignalRecord* timer = producer ? AsProducer(stoppedInstance)->walkingTime
                                              : AsConsumer(stoppedInstance)->coolTimes;
        EXPECT_EQ(timer, nullptr) << "the consumed timer is no longer active";
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, StopAfterInputTest,
                         ::testing::Values(StopCase{"timer input of a producer or consumer", 9},
                                           StopCase{"Io takes a write request", 4},
                                           StopCase{"Io takes a read request", 7}));

} // namespace
