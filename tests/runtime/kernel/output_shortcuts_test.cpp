// Shortcuts of the output give the general output's results: with the kernel's word for idle event hooks set,
// only the trace, MSC and signal-log hooks are left uncalled; a remembered path reaches the hooks and the bus
// as the search found it; an expired timer's own entry delivers as the general output does.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <regex>

#include "kernel_fixture_system.h"
#include "runtime/kernel/path_cache.h"
#include "runtime/kernel/symbol_position.h"

#include "support/case_name.h"
#include "support/case_print.h"

namespace kernel_test {
namespace {

using case_print::PrintTo;

using Log = std::vector<std::string>;

// The hooks the trap word silences at an output; the warnings must remain.
bool IsSilencedHook(const std::string& entry)
{
    for (const char* hook : {"TraceOutput", "TraceImmediateNullTransition", "MscLogOutput", "MscLogEnvInput",
                             "MscLogLostInput", "LogSignalOutput"})
        if (entry.rfind(hook, 0) == 0) return true;
    return false;
}

// Each run has instances of its own: the warnings name them by other numbers.
std::string WithoutInstanceNumbers(const std::string& text)
{
    return std::regex_replace(text, std::regex(":[0-9]+"), ":n");
}

Log WithoutSilencedHooks(Log log)
{
    log.erase(std::remove_if(log.begin(), log.end(), IsSilencedHook), log.end());
    return log;
}

// Sets up fresh instances and answers the signal to output.
using xPrepare = xSignalRecord* (*)(SignalSystem& sys);

struct QuietOutputCase {
    const char* name;
    xPrepare prepare;
    xOutputFate fate;
};

xSignalRecord* Chosen(SignalSystem& sys)
{
    xProcessInstance* ping = SignalSystem::InState(&sys.ping, 1);
    return sys.Signal(&sys.sigA, SignalSystem::InState(&sys.pong, 1), ping);
}

xSignalRecord* Saved(SignalSystem& sys)
{
    xProcessInstance* ping = SignalSystem::InState(&sys.ping, 1);
    xProcessInstance* pong = SignalSystem::InState(&sys.pong, 1);
    EXPECT_EQ(OutputSignal(sys.Signal(&sys.sigA, pong, ping), nullptr), xOutputFate::Chosen);
    return sys.Signal(&sys.sigA, pong, ping);
}

xSignalRecord* Discarded(SignalSystem& sys)
{
    xProcessInstance* pong = SignalSystem::InState(&sys.pong, 1);
    return sys.Signal(&sys.sigA, SignalSystem::InState(&sys.ping, 2), pong);
}

xSignalRecord* ToEnvironment(SignalSystem& sys)
{
    return AllocateSignal(&sys.sigOut, xKernel.xEnvPId, SignalSystem::InState(&sys.ping, 1)->Self);
}

xSignalRecord* WithoutPath(SignalSystem& sys)
{
    xProcessInstance* loop = SignalSystem::InState(&sys.loop, 0);
    return sys.Signal(&sys.sigA, SignalSystem::InState(&sys.ping, 1), loop);
}

xSignalRecord* ToStoppedReceiver(SignalSystem& sys)
{
    xProcessInstance* pong = SignalSystem::InState(&sys.pong, 1);
    const xPId old = pong->Self;
    StopProcessInstance(pong);
    return AllocateSignal(&sys.sigA, old, SignalSystem::InState(&sys.ping, 1)->Self);
}

xSignalRecord* ToNull(SignalSystem& sys) { return sys.Signal(&sys.sigA, nullptr, SignalSystem::InState(&sys.ping, 1)); }

// Beyond what the receiver's plain state decides alone: an enabling condition, the start state.
xSignalRecord* UnderAHoldingCondition(SignalSystem& sys)
{
    gConditionHolds = true;
    xProcessInstance* ping = SignalSystem::InState(&sys.ping, 1);
    return sys.Signal(&sys.sigB, SignalSystem::InState(&sys.pong, 1), ping);
}

xSignalRecord* UnderAFailingCondition(SignalSystem& sys)
{
    gConditionHolds = false;
    xProcessInstance* ping = SignalSystem::InState(&sys.ping, 1);
    return sys.Signal(&sys.sigB, SignalSystem::InState(&sys.pong, 1), ping);
}

xSignalRecord* ToStartState(SignalSystem& sys)
{
    xProcessInstance* ping = SignalSystem::InState(&sys.ping, 1);
    return sys.Signal(&sys.sigA, SignalSystem::InState(&sys.pong, 0), ping);
}

// Before this program's node number is found (it is found again as the same number).
xSignalRecord* ChosenBeforeTheNodeNumberIsFound(SignalSystem& sys)
{
    xSignalRecord* signal = Chosen(sys);
    GlobalNode.known = false;
    return signal;
}

// What an output leaves behind, apart from the silenced hooks.
struct Outcome {
    xSignalRecord* signal = nullptr;
    xOutputFate fate = xOutputFate::Lost;
    std::int32_t portGrowth = 0;
    bool lastInPort = false;
    bool chosen = false;
    bool ready = false;
    std::int32_t restart = 0;
    bool inPool = false;
    std::int32_t errorFlag = 0;
    std::string console;
    Log calls;
};

using xOutput = xOutputFate (*)(xSignalRecord* signal);

xOutputFate Output(xSignalRecord* signal) { return OutputSignal(signal, nullptr); }

// Runs of the cases compared: each has instances of its own, so that two runs do not meet.
class OutputRuns : public SignalKernelTest {
protected:
    Outcome Run(xPrepare prepare, xOutput output, std::int32_t quiet)
    {
        xSignalRecord* signal = prepare(*sys);
        xProcessInstance* receiver = signal->receiver.local != nullptr ? signal->receiver.local->instance : nullptr;
        const std::int32_t portBefore = receiver != nullptr ? InputPortLength(receiver) : 0;
        const std::size_t consoleBefore = Console().size();
        CallLog().clear();
        ClearErrorFlag();
        SetTrap(xTrapEvents, (quiet) == 0);
        Outcome outcome;
        outcome.signal = signal;
        outcome.fate = output(signal);
        SetTraps(xTrapEvents);
        if (receiver != nullptr) {
            outcome.portGrowth = InputPortLength(receiver) - portBefore;
            outcome.lastInPort = InputPortOf(receiver)->prev == signal;
            outcome.chosen = receiver->signalToConsume == signal;
            const std::vector<xProcessInstance*> ready = ReadyQueue();
            outcome.ready = std::find(ready.begin(), ready.end(), receiver) != ready.end();
            outcome.restart = receiver->RestartAddress;
        }
        outcome.inPool = IsInPool(xKernel.xSignalPool, signal);
        outcome.errorFlag = xKernel.xErrorFlag;
        outcome.console = WithoutInstanceNumbers(Console().substr(consoleBefore));
        outcome.calls = CallLog();
        return outcome;
    }
};

class QuietOutput : public OutputRuns, public ::testing::WithParamInterface<QuietOutputCase> {};

TEST_P(QuietOutput, SkipsOnlyTheIdleHooks)
{
    const Outcome loud = Run(GetParam().prepare, Output, 0);
    const Outcome quiet = Run(GetParam().prepare, Output, 1);
    EXPECT_EQ(loud.fate, GetParam().fate);
    EXPECT_EQ(quiet.fate, loud.fate);
    EXPECT_EQ(quiet.portGrowth, loud.portGrowth);
    EXPECT_EQ(quiet.lastInPort, loud.lastInPort);
    EXPECT_EQ(quiet.chosen, loud.chosen);
    EXPECT_EQ(quiet.ready, loud.ready);
    EXPECT_EQ(quiet.restart, loud.restart);
    EXPECT_EQ(quiet.inPool, loud.inPool);
    EXPECT_EQ(quiet.errorFlag, loud.errorFlag);
    EXPECT_EQ(quiet.console, loud.console);
    EXPECT_EQ(quiet.calls, WithoutSilencedHooks(loud.calls));
    // The loud run did call them: the word, not the case, silenced them.
    EXPECT_NE(quiet.calls, loud.calls);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuietOutput,
    ::testing::Values(QuietOutputCase{"chosen", Chosen, xOutputFate::Chosen},
                      QuietOutputCase{"saved", Saved, xOutputFate::Saved},
                      QuietOutputCase{"discarded", Discarded, xOutputFate::Discarded},
                      QuietOutputCase{"environment", ToEnvironment, xOutputFate::Environment},
                      QuietOutputCase{"no path", WithoutPath, xOutputFate::Lost},
                      QuietOutputCase{"stopped", ToStoppedReceiver, xOutputFate::Lost},
                      QuietOutputCase{"null", ToNull, xOutputFate::Lost},
                      QuietOutputCase{"condition holds", UnderAHoldingCondition, xOutputFate::Chosen},
                      QuietOutputCase{"condition fails", UnderAFailingCondition, xOutputFate::Saved},
                      QuietOutputCase{"start state", ToStartState, xOutputFate::Saved},
                      QuietOutputCase{"node number not found yet", ChosenBeforeTheNodeNumberIsFound,
                                      xOutputFate::Chosen}),
    ByName());

// The edges of the remembered route: a path that is never remembered (between two instances of one process),
// one that starts at the environment, and one remembered before the environment's routes changed.
xSignalRecord* ToAnInstanceOfItsOwnProcess(SignalSystem& sys)
{
    xProcessInstance* sender = SignalSystem::InState(&sys.pong, 1);
    return sys.Signal(&sys.sigA, SignalSystem::InState(&sys.pong, 1), sender);
}

xSignalRecord* FromTheEnvironment(SignalSystem& sys)
{
    xProcessInstance* ping = SignalSystem::InState(&sys.ping, 1);
    EXPECT_EQ(OutputSignal(AllocateSignal(&sys.sigA, ping->Self, xKernel.xEnvPId), nullptr), xOutputFate::Chosen);
    ping->signalToConsume = nullptr;
    return AllocateSignal(&sys.sigA, ping->Self, xKernel.xEnvPId);
}

xSignalRecord* AfterANewEnvironmentConnection(SignalSystem& sys)
{
    xSignalRecord* signal = Saved(sys);
    AddEnvConnection(&sys.cEnvIn.head);
    return signal;
}

INSTANTIATE_TEST_SUITE_P(
    RouteMemory, QuietOutput,
    ::testing::Values(QuietOutputCase{"own process", ToAnInstanceOfItsOwnProcess, xOutputFate::Chosen},
                      QuietOutputCase{"from the environment", FromTheEnvironment, xOutputFate::Chosen},
                      QuietOutputCase{"environment's routes changed", AfterANewEnvironmentConnection,
                                      xOutputFate::Saved}),
    ByName());

// An output along a via list always takes the general search, quiet or not: first along a route that leads to
// the receiver, then along one that does not (the search finds no path there).
xSymbolNode* gVia[2] = {nullptr, nullptr};
xOutputFate OutputAlongVia(xSignalRecord* signal) { return OutputSignal(signal, gVia); }

TEST_F(OutputRuns, AViaListGivesTheGeneralOutputQuietOrNot)
{
    for (xChannelNode* route : {&sys->rPingPong, &sys->rPingEnv}) {
        gVia[0] = &route->head;
        const Outcome loud = Run(Chosen, OutputAlongVia, 0);
        const Outcome quiet = Run(Chosen, OutputAlongVia, 1);
        EXPECT_EQ(loud.fate, route == &sys->rPingPong ? xOutputFate::Chosen : xOutputFate::Lost);
        EXPECT_EQ(quiet.fate, loud.fate);
        EXPECT_EQ(quiet.portGrowth, loud.portGrowth);
        EXPECT_EQ(quiet.chosen, loud.chosen);
        EXPECT_EQ(quiet.ready, loud.ready);
        EXPECT_EQ(quiet.inPool, loud.inPool);
        EXPECT_EQ(quiet.console, loud.console);
        EXPECT_EQ(quiet.calls, WithoutSilencedHooks(loud.calls));
    }
    gVia[0] = nullptr;
}

// The remembered route to an instance whose state leaves the choice to the general output (here: a discard)
// frees the record there, as OutputSignal promises, and the record goes back to its pool once.
TEST_F(SignalKernelTest, QuietOutputFreesWhatTheGeneralOutputDiscards)
{
    xProcessInstance* pong = SignalSystem::InState(&sys->pong, 1);
    xProcessInstance* busy = SignalSystem::InState(&sys->ping, 2);
    ASSERT_EQ(OutputSignal(sys->Signal(&sys->sigA, busy, pong), nullptr), xOutputFate::Discarded);
    ClearTraps(xTrapEvents);
    xSignalRecord* second = sys->Signal(&sys->sigA, busy, pong);
    EXPECT_EQ(OutputSignal(second, nullptr), xOutputFate::Discarded);
    SetTraps(xTrapEvents);
    // Freed once: a second free would have linked the record to itself.
    EXPECT_EQ(xKernel.xSignalPool, second);
    EXPECT_NE(second->next, second);
    EXPECT_EQ(InputPortLength(busy), 0);
}

// A remembered path is copied for the hooks and read where it is kept while they are quiet: either way the
// hooks see the path the search found, and the bus gets the channel at its end.
class RememberedPathShown : public SignalKernelTest {
protected:
    static std::vector<xSymbolNode*>& Shown()
    {
        static std::vector<xSymbolNode*> shown;
        return shown;
    }
    void SetUp() override
    {
        SignalKernelTest::SetUp();
        Shown().clear();
        xHooks.LogSignalOutput = [](xSignalRecord*, int, xSymbolNode** path, int depth) {
            Shown().assign(path, path + depth + 1);
        };
    }
};

TEST_F(RememberedPathShown, IsThePathTheSearchFound)
{
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
    xProcessInstance* pong = SignalSystem::InState(&sys->pong, 1);
    ASSERT_EQ(OutputSignal(sys->Signal(&sys->sigA, pong, ping), nullptr), xOutputFate::Chosen);
    const std::vector<xSymbolNode*> searched = Shown();
    ASSERT_EQ(searched.size(), 3u);
    pong->signalToConsume = nullptr;
    Shown().clear();
    EXPECT_EQ(OutputSignal(sys->Signal(&sys->sigA, pong, ping), nullptr), xOutputFate::Chosen);
    EXPECT_EQ(Shown(), searched);
}

TEST_F(RememberedPathShown, GivesTheBusTheChannelTheSearchFound)
{
    static std::vector<xSymbolNode*> channels;
    channels.clear();
    xHooks.IsEnvironmentOnBus = [] { return true; };
    xHooks.SendSignalToEnvironment = [](xSignalRecord* s, xSymbolNode* channel) {
        channels.push_back(channel);
        FreeSignal(&s);
    };
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
    // Searched, then remembered with the hooks called, then remembered with them quiet.
    for (std::int32_t quiet : {0, 0, 1}) {
        SetTrap(xTrapEvents, (quiet) == 0);
        EXPECT_EQ(OutputSignal(AllocateSignal(&sys->sigOut, xKernel.xEnvPId, ping->Self), nullptr),
                  xOutputFate::Environment);
    }
    SetTraps(xTrapEvents);
    EXPECT_EQ(channels, (std::vector<xSymbolNode*>(3, &sys->cEnv.head)));
}

// The environment test is left uncalled while the bus is not trapped, quiet or not, and asked while it is.
TEST_F(RememberedPathShown, AnUntrappedEnvironmentTestIsLeftUncalled)
{
    static int asked;
    asked = 0;
    xHooks.IsEnvironmentOnBus = [] { return ++asked, false; };
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
    for (bool busTrapped : {false, true}) {
        SetTrap(xTrapBus, busTrapped);
        for (std::int32_t quiet : {0, 1}) {
            SetTrap(xTrapEvents, (quiet) == 0);
            EXPECT_EQ(OutputSignal(AllocateSignal(&sys->sigOut, xKernel.xEnvPId, ping->Self), nullptr),
                      xOutputFate::Environment);
        }
    }
    SetTraps(xTrapEvents | xTrapBus);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(InputPortLength(xKernel.xEnvPId.local->instance), 4);
}

// The environment's port drops its oldest signal back into the pool, quiet or not.
TEST_F(SignalKernelTest, EnvironmentPortReturnsTheOldestToThePool)
{
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
    std::vector<xSignalRecord*> sent;
    for (int i = 0; i < 22; ++i) {
        SetTrap(xTrapEvents, (i % 2) == 0);
        sent.push_back(AllocateSignal(&sys->sigOut, xKernel.xEnvPId, ping->Self));
        ASSERT_EQ(OutputSignal(sent.back(), nullptr), xOutputFate::Environment);
    }
    SetTraps(xTrapEvents);
    EXPECT_EQ(InputPortLength(xKernel.xEnvPId.local->instance), 20);
    // The first dropped record was taken again by the last output; the second waits at the pool's head.
    EXPECT_EQ(sent[21], sent[0]);
    EXPECT_EQ(xKernel.xSignalPool, sent[1]);
}

// A record dropped from the environment's port has what its parameters own freed, once, before it goes back to
// its pool, quiet or not.
TEST_F(SignalKernelTest, EnvironmentPortFreesTheParametersOfWhatItDrops)
{
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
    sys->sigOut.freeParameters = &SignalSystem::FreeParameter;
    std::vector<xSignalRecord*> sent;
    for (std::int32_t quiet : {0, 1}) {
        SetTrap(xTrapEvents, (quiet) == 0);
        gFreedTimerParameters = 0;
        for (int i = 0; i < 21; ++i) {
            sent.push_back(AllocateSignal(&sys->sigOut, xKernel.xEnvPId, ping->Self));
            ASSERT_EQ(OutputSignal(sent.back(), nullptr), xOutputFate::Environment);
        }
        // The loud round fills the port and drops one; the quiet round drops one at every output. The record
        // dropped last waits at the pool's head.
        EXPECT_EQ(gFreedTimerParameters, quiet == 0 ? 1 : 21) << "quiet " << quiet;
        EXPECT_EQ(xKernel.xSignalPool, sent[quiet == 0 ? 0 : 21]) << "quiet " << quiet;
    }
    SetTraps(xTrapEvents);
    sys->sigOut.freeParameters = nullptr;
    EXPECT_EQ(InputPortLength(xKernel.xEnvPId.local->instance), 20);
}

// A route remembered from the environment is not taken once the environment's routes have changed: here the
// environment has lost its only channel, so the search finds no path.
TEST_F(SignalKernelTest, ARouteFromTheEnvironmentIsForgottenWhenItsRoutesChange)
{
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
    ASSERT_EQ(OutputSignal(AllocateSignal(&sys->sigA, ping->Self, xKernel.xEnvPId), nullptr), xOutputFate::Chosen);
    ping->signalToConsume = nullptr;
    xSymbolNode* noConnections[1] = {nullptr};
    xEnvNode.connections = noConnections;
    ClearTraps(xTrapEvents);
    EXPECT_EQ(OutputSignal(AllocateSignal(&sys->sigA, ping->Self, xKernel.xEnvPId), nullptr), xOutputFate::Lost);
    SetTraps(xTrapEvents);
    EXPECT_NE(Console().find("No path to receiver, signal discarded"), std::string::npos);
    xEnvNode.connections = sys->envConnections;
}

// The environment's port keeps the latest signals in order, well linked, however many it has dropped.
TEST_F(SignalKernelTest, EnvironmentPortKeepsTheLatestInOrder)
{
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
    std::vector<xSignalRecord*> sent;
    ClearTraps(xTrapEvents);
    for (int i = 0; i < 45; ++i) {
        sent.push_back(AllocateSignal(&sys->sigOut, xKernel.xEnvPId, ping->Self));
        ASSERT_EQ(OutputSignal(sent.back(), nullptr), xOutputFate::Environment);
    }
    SetTraps(xTrapEvents);
    xSignalRecord* port = InputPortOf(xKernel.xEnvPId.local->instance);
    std::vector<xSignalRecord*> kept;
    for (xSignalRecord* at = port->next; at != port; at = at->next) {
        EXPECT_EQ(at->next->prev, at);
        kept.push_back(at);
    }
    EXPECT_EQ(port->next->prev, port);
    EXPECT_EQ(kept, std::vector<xSignalRecord*>(sent.end() - 20, sent.end()));
    EXPECT_EQ(InputPortLength(xKernel.xEnvPId.local->instance), 20);
    for (xSignalRecord* record : kept)
        EXPECT_FALSE(IsInPool(xKernel.xSignalPool, record));
}

// An expired timer, to its owner Ping (Idle takes it, Busy discards it).
xSignalRecord* TimerToIdle(SignalSystem& sys)
{
    xProcessInstance* ping = SignalSystem::InState(&sys.ping, 1);
    return AllocateSignal(&sys.tick, ping->Self, ping->Self);
}

xSignalRecord* TimerToBusy(SignalSystem& sys)
{
    xProcessInstance* ping = SignalSystem::InState(&sys.ping, 2);
    return AllocateSignal(&sys.tick, ping->Self, ping->Self);
}

xSignalRecord* TimerBehindAChosenSignal(SignalSystem& sys)
{
    xSignalRecord* first = TimerToIdle(sys);
    xProcessInstance* ping = first->receiver.local->instance;
    EXPECT_EQ(OutputSignal(first, nullptr), xOutputFate::Chosen);
    return AllocateSignal(&sys.tick, ping->Self, ping->Self);
}

xSignalRecord* ParameterTimer(SignalSystem& sys) { return sys.ParamTimer(SignalSystem::InState(&sys.ping, 1), 3); }

xSignalRecord* TimerOfStoppedOwner(SignalSystem& sys)
{
    xProcessInstance* ping = SignalSystem::InState(&sys.ping, 1);
    const xPId owner = ping->Self;
    StopProcessInstance(ping);
    return AllocateSignal(&sys.tick, owner, owner);
}

// Before this program's node number is found (it is found again as the same number).
xSignalRecord* TimerBeforeTheNodeNumberIsFound(SignalSystem& sys)
{
    xSignalRecord* timer = TimerToIdle(sys);
    GlobalNode.known = false;
    return timer;
}

// Not a timer: the entry hands it to the general output.
xSignalRecord* PlainSignal(SignalSystem& sys) { return Chosen(sys); }

struct TimerCase {
    const char* name;
    xPrepare prepare;
    xOutputFate fate;
    std::int32_t monitorOutput;
};

xOutputFate GeneralTimerOutput(xSignalRecord* timer) { return OutputSignalKeepingLost(timer, nullptr); }
xOutputFate TimerEntry(xSignalRecord* timer) { return OutputTimerSignalKeepingLost(timer); }

class TimerOutput : public OutputRuns, public ::testing::WithParamInterface<TimerCase> {
protected:
    Outcome RunWith(xOutput output, std::int32_t quiet)
    {
        xKernel.xMonitorOutputFlag = GetParam().monitorOutput;
        Outcome outcome = Run(GetParam().prepare, output, quiet);
        xKernel.xMonitorOutputFlag = 0;
        // Both outputs keep a record nobody took.
        if (outcome.fate == xOutputFate::Discarded || outcome.fate == xOutputFate::Lost) FreeSignal(&outcome.signal);
        return outcome;
    }
};

TEST_P(TimerOutput, DeliversAsTheGeneralOutput)
{
    for (std::int32_t quiet : {0, 1}) {
        const Outcome general = RunWith(GeneralTimerOutput, quiet);
        const Outcome entry = RunWith(TimerEntry, quiet);
        EXPECT_EQ(general.fate, GetParam().fate) << "word " << quiet;
        EXPECT_EQ(entry.fate, general.fate) << "word " << quiet;
        EXPECT_EQ(entry.portGrowth, general.portGrowth) << "word " << quiet;
        EXPECT_EQ(entry.lastInPort, general.lastInPort) << "word " << quiet;
        EXPECT_EQ(entry.chosen, general.chosen) << "word " << quiet;
        EXPECT_EQ(entry.ready, general.ready) << "word " << quiet;
        EXPECT_EQ(entry.restart, general.restart) << "word " << quiet;
        EXPECT_EQ(entry.errorFlag, general.errorFlag) << "word " << quiet;
        EXPECT_EQ(entry.console, general.console) << "word " << quiet;
        EXPECT_EQ(entry.calls, general.calls) << "word " << quiet;
    }
}

const TimerCase kTimerCases[] = {
    {"chosen", TimerToIdle, xOutputFate::Chosen, 0},
    {"discarded", TimerToBusy, xOutputFate::Discarded, 0},
    {"saved", TimerBehindAChosenSignal, xOutputFate::Saved, 0},
    {"with a parameter", ParameterTimer, xOutputFate::Chosen, 0},
    {"owner stopped", TimerOfStoppedOwner, xOutputFate::Lost, 0},
    {"monitor's output", TimerToIdle, xOutputFate::Chosen, 1},
    {"node number not found yet", TimerBeforeTheNodeNumberIsFound, xOutputFate::Chosen, 0},
    {"plain signal", PlainSignal, xOutputFate::Chosen, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, TimerOutput, ::testing::ValuesIn(kTimerCases), ByName());

// The expired timer's quiet output against the general output run as the expiry runs it, with the suppress
// counts raised: the same delivery, the same pool for a record nobody took, and every hook it still calls
// (the symbol hook among them) sees the counts raised.
xOutputFate GeneralExpiredTimerOutput(xSignalRecord* timer)
{
    const xSuppressedEvents suppressed;
    return OutputSignalKeepingLost(timer, nullptr);
}

xOutputFate ExpiredTimerEntry(xSignalRecord* timer)
{
    OutputExpiredTimerQuietly(timer);
    return xOutputFate::Lost;  // not told; the outcome is compared field by field
}

class ExpiredTimerOutput : public TimerOutput {
protected:
    // Whether the record went back to a pool (the general output's caller frees what nobody took).
    bool IsPooled(const Outcome& outcome, bool freeLost) const
    {
        xSignalRecord* record = outcome.signal;
        if (freeLost && (outcome.fate == xOutputFate::Discarded || outcome.fate == xOutputFate::Lost))
            FreeSignal(&record);
        return IsInPool(xKernel.xTimerPool, outcome.signal) || IsInPool(xKernel.xSignalPool, outcome.signal) ||
               IsInPool(sys->ptickFree, outcome.signal);
    }
};

TEST_P(ExpiredTimerOutput, IsTheGeneralOutputUnderRaisedCounts)
{
    xKernel.xMonitorOutputFlag = GetParam().monitorOutput;
    const Outcome general = Run(GetParam().prepare, GeneralExpiredTimerOutput, 1);
    const bool generalPooled = IsPooled(general, true);
    xKernel.xMonitorOutputFlag = GetParam().monitorOutput;
    const Outcome entry = Run(GetParam().prepare, ExpiredTimerEntry, 1);
    const bool entryPooled = IsPooled(entry, false);
    xKernel.xMonitorOutputFlag = 0;
    EXPECT_EQ(general.fate, GetParam().fate);
    EXPECT_EQ(entry.portGrowth, general.portGrowth);
    EXPECT_EQ(entry.lastInPort, general.lastInPort);
    EXPECT_EQ(entry.chosen, general.chosen);
    EXPECT_EQ(entry.ready, general.ready);
    EXPECT_EQ(entry.restart, general.restart);
    EXPECT_EQ(entryPooled, generalPooled);
    EXPECT_EQ(entry.errorFlag, general.errorFlag);
    EXPECT_EQ(entry.console, general.console);
    EXPECT_EQ(entry.calls, general.calls);
    EXPECT_EQ(xKernel.TraceSuppressCount, 0);
    EXPECT_EQ(xKernel.MscSuppressCount, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExpiredTimerOutput, ::testing::ValuesIn(kTimerCases), ByName());

// A receiver in a plain state (Ping's Idle without its priority input, so that its input actions alone judge),
// before and after the state has noted that it is plain: the quiet deliveries decide only a noted state
// themselves and leave the first judgement to the general output, which notes it. Both give the same.
xStateNode& PlainIdle(SignalSystem& sys)
{
    sys.pingIdle.flags &= ~xStateHasPriorityInputs;
    return sys.pingIdle;
}

xSignalRecord* ChosenByIdlePing(SignalSystem& sys)
{
    xProcessInstance* pong = SignalSystem::InState(&sys.pong, 1);
    return sys.Signal(&sys.sigA, SignalSystem::InState(&sys.ping, 1), pong);
}

xSignalRecord* ChosenInAStateNotNotedYet(SignalSystem& sys)
{
    PlainIdle(sys).plainInProcess = nullptr;
    return ChosenByIdlePing(sys);
}

xSignalRecord* ChosenInANotedState(SignalSystem& sys)
{
    PlainIdle(sys).plainInProcess = &sys.ping;
    return ChosenByIdlePing(sys);
}

xSignalRecord* TimerInAStateNotNotedYet(SignalSystem& sys)
{
    PlainIdle(sys).plainInProcess = nullptr;
    return TimerToIdle(sys);
}

xSignalRecord* TimerInANotedState(SignalSystem& sys)
{
    PlainIdle(sys).plainInProcess = &sys.ping;
    return TimerToIdle(sys);
}

// A Busy Ping, whose state is plain, discards the signal.
xSignalRecord* DiscardedInANotedState(SignalSystem& sys)
{
    sys.pingBusy.plainInProcess = &sys.ping;
    return Discarded(sys);
}

INSTANTIATE_TEST_SUITE_P(
    PlainState, QuietOutput,
    ::testing::Values(QuietOutputCase{"not noted yet", ChosenInAStateNotNotedYet, xOutputFate::Chosen},
                      QuietOutputCase{"noted", ChosenInANotedState, xOutputFate::Chosen},
                      QuietOutputCase{"noted discard", DiscardedInANotedState, xOutputFate::Discarded}),
    ByName());

const TimerCase kPlainStateTimerCases[] = {
    {"not noted yet", TimerInAStateNotNotedYet, xOutputFate::Chosen, 0},
    {"noted", TimerInANotedState, xOutputFate::Chosen, 0},
};

INSTANTIATE_TEST_SUITE_P(PlainState, ExpiredTimerOutput, ::testing::ValuesIn(kPlainStateTimerCases), ByName());

// After a quiet output or timer expiry that chose a signal, the next symbol's reference is the one that
// NoteNextSymbolReference notes: inline for a plain process resuming at the head of the ready queue (the
// receiver itself, or the running instance ahead of it), else found by the search.
struct NextSymbolCase {
    const char* name;
    bool timer;
    // The running instance ahead of the receiver resumes there; -1: none runs.
    std::int32_t runningRestart;
};

class NextSymbolNoted : public SignalKernelTest, public ::testing::WithParamInterface<NextSymbolCase> {};

TEST_P(NextSymbolNoted, AsNoteNextSymbolReferenceNotesIt)
{
    const NextSymbolCase& c = GetParam();
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
    xProcessInstance* pong = SignalSystem::InState(&sys->pong, 1);
    // Searched and remembered once; Pong waits again.
    ASSERT_EQ(OutputSignal(sys->Signal(&sys->sigA, pong, ping), nullptr), xOutputFate::Chosen);
    UnlinkFromList(pong);
    pong->signalToConsume = nullptr;
    if (c.runningRestart >= 0) {
        xProcessInstance* running = SignalSystem::InState(&sys->loop, 0);
        running->RestartAddress = c.runningRestart;
        InsertInReadyQueue(running, 0);
    }
    RunPosition.CurrentSymbolRef = FixedSymbolReference("before");
    ClearTraps(xTrapEvents);
    if (c.timer)
        OutputExpiredTimerQuietly(AllocateSignal(&sys->tick, ping->Self, ping->Self));
    else
        EXPECT_EQ(OutputSignal(sys->Signal(&sys->sigA, pong, ping), nullptr), xOutputFate::Chosen);
    SetTraps(xTrapEvents);
    const xSymbolRef noted = RunPosition.CurrentSymbolRef;
    RunPosition.CurrentSymbolRef = FixedSymbolReference("before");
    NoteNextSymbolReference();
    const xSymbolRef expected = RunPosition.CurrentSymbolRef;
    EXPECT_EQ(noted.pending, expected.pending);
    EXPECT_EQ(noted.symbolNumber, expected.symbolNumber);
    EXPECT_EQ(noted.text, expected.text);
    EXPECT_NE(noted.text, FixedSymbolReference("before").text) << "the output notes the next symbol";
}

INSTANTIATE_TEST_SUITE_P(Cases, NextSymbolNoted,
                         ::testing::Values(NextSymbolCase{"output, receiver first", false, -1},
                                           NextSymbolCase{"output, running instance resumes", false, 7},
                                           NextSymbolCase{"output, running instance at no symbol", false, 0},
                                           NextSymbolCase{"timer, receiver first", true, -1},
                                           NextSymbolCase{"timer, running instance resumes", true, 7},
                                           NextSymbolCase{"timer, running instance at no symbol", true, 0}),
                         ByName());

}  // namespace
}  // namespace kernel_test
