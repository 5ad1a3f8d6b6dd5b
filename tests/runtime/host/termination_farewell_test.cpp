// The farewell said as the program ends on a termination signal: by the run that installed it, never by a later one.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include "runtime/host/termination.h"
#include "runtime/kernel/kernel_hooks.h"
#include "runtime/kernel/runtime_state.h"

namespace {

constexpr int kSaidFarewell = 42;  // the farewell ends the child itself, so that its parent sees it was said

[[noreturn]] void EndAsTerminated()
{
    PendingTerminationSignal = SIGTERM;
    EndOnTermination();
}

TEST(TerminationFarewellDeathTest, IsSaidAtTheEndOfTheRunThatInstalledIt)
{
    ResetRuntimeState();
    xHooks.SayFarewellAtTermination = [] { std::_Exit(kSaidFarewell); };
    EXPECT_EXIT(EndAsTerminated(), ::testing::ExitedWithCode(kSaidFarewell), "");
    ResetRuntimeState();
}

TEST(TerminationFarewellDeathTest, IsForgottenByTheRuntimeReset)
{
    xHooks.SayFarewellAtTermination = [] { std::_Exit(kSaidFarewell); };
    ResetRuntimeState();
    EXPECT_EXIT(EndAsTerminated(), ::testing::KilledBySignal(SIGTERM), "");
}

}  // namespace
