// The kernel word for idle event hooks: nextstates, SETs and RPC waits leave every trace and MSC-log hook uncalled
// while it is set (a signal discarded and a timer taken out by a second SET among them), and every other effect
// stays as with the word clear.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "kernel_fixture_system.h"

#include "support/case_name.h"
#include "support/case_print.h"

namespace kernel_test {
namespace {

using case_print::PrintTo;

using Log = std::vector<std::string>;
using Names = std::vector<std::string>;

// The hooks the word silences; every other hook call must remain.
bool IsSilencedHook(const std::string& entry)
{
    for (const char* hook : {"Trace", "MscLog"})
        if (entry.rfind(hook, 0) == 0) return true;
    return false;
}

Log WithoutSilencedHooks(Log log)
{
    log.erase(std::remove_if(log.begin(), log.end(), IsSilencedHook), log.end());
    return log;
}

// What a run leaves behind, and the hook calls it made.
struct Outcome {
    Names port;
    std::string chosen;
    std::int32_t restart = 0;
    std::int32_t state = 0;
    bool ready = false;
    std::vector<std::int32_t> timerSeconds;
    Log calls;
};

// Expiry seconds of the timers owned by instance, in queue order.
std::vector<std::int32_t> TimerSecondsOf(const xProcessInstance* instance)
{
    std::vector<std::int32_t> seconds;
    xSignalRecord* sentinel = &Scheduler().timerQueue->signal;
    for (xSignalRecord* t = sentinel->next; t != sentinel; t = t->next)
        if (t->receiver.local == instance->Self.local) seconds.push_back(AsTimer(t)->expiry.seconds);
    return seconds;
}

struct QuietCase {
    const char* name;
    std::vector<xSignalDefNode SignalSystem::*> port;  // oldest first
    std::int32_t nextState;
    bool setTimer;  // a SET of tick before the nextstate, and one more of the same timer
};

class QuietEventHooks : public SignalKernelTest, public ::testing::WithParamInterface<QuietCase> {
protected:
    // Each run has an instance of its own, so that the two runs compared do not meet.
    Outcome Run(std::int32_t quiet)
    {
        const QuietCase& c = GetParam();
        xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
        for (xSignalDefNode SignalSystem::*member : c.port)
            AppendToInputPort(ping, sys->Signal(&(sys->*member), ping, ping));
        CallLog().clear();
        SetTrap(xTrapEvents, (quiet) == 0);
        if (c.setTimer) {
            xSignalRecord** word = &SignalSystem::Data(ping)->tickWord;
            SetTimer(MakeTime(7, 0), word, &sys->tick, ping);
            SetTimer(MakeTime(4, 0), word, &sys->tick, ping);
        }
        NextState(ping, c.nextState);
        SetTraps(xTrapEvents);
        Outcome outcome;
        outcome.port = PortNames(ping);
        outcome.chosen = ping->signalToConsume != nullptr ? NameOf(ping->signalToConsume) : "";
        outcome.restart = ping->RestartAddress;
        outcome.state = ping->state;
        const std::vector<xProcessInstance*> ready = ReadyQueue();
        outcome.ready = std::find(ready.begin(), ready.end(), ping) != ready.end();
        outcome.timerSeconds = TimerSecondsOf(ping);
        outcome.calls = CallLog();
        return outcome;
    }
};

TEST_P(QuietEventHooks, SkipsOnlyTheIdleHooks)
{
    const Outcome loud = Run(0);
    const Outcome quiet = Run(1);
    EXPECT_EQ(quiet.port, loud.port);
    EXPECT_EQ(quiet.chosen, loud.chosen);
    EXPECT_EQ(quiet.restart, loud.restart);
    EXPECT_EQ(quiet.state, loud.state);
    EXPECT_EQ(quiet.ready, loud.ready);
    EXPECT_EQ(quiet.timerSeconds, loud.timerSeconds);
    EXPECT_EQ(quiet.calls, WithoutSilencedHooks(loud.calls));
    // The loud run did call them: the word, not the case, silenced them.
    EXPECT_NE(loud.calls, quiet.calls);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QuietEventHooks,
    ::testing::Values(QuietCase{"empty port", {}, 2, false}, QuietCase{"input chosen", {&SignalSystem::sigB}, 2, false},
                      QuietCase{"saved and discarded", {&SignalSystem::sigA, &SignalSystem::sigPrio}, 2, true},
                      QuietCase{"priority state", {&SignalSystem::sigA, &SignalSystem::sigPrio}, 1, false},
                      QuietCase{"timer set twice", {}, 2, true}),
    ByName());

using QuietRpcWait = SignalKernelTest;

// The RPC wait traces its nextstate as NextState does: silenced alike, the rest unchanged.
TEST_F(QuietRpcWait, KeepsItsEffects)
{
    xProcessInstance* ping = SignalSystem::InState(&sys->ping, 1);
    CallLog().clear();
    ClearTraps(xTrapEvents);
    WaitForReply(ping, 9, &sys->sigA);
    SetTraps(xTrapEvents);
    EXPECT_EQ(CallLog(), Log{});
    EXPECT_EQ(ping->RestartAddress, 9);
    EXPECT_EQ(ping->pREPLY_Waited_For, &sys->sigA);
    EXPECT_EQ(ping->InTransition, 0);
    EXPECT_TRUE(ReadyQueue().empty());
}

}  // namespace
}  // namespace kernel_test
