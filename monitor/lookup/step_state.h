// Run control and the monitor's entry state (xStepState).
#pragma once

#include "runtime/kernel/symbols.h"
#include "runtime/kernel/time_values.h"

#include <cstdint>

enum class xProceedMode : std::int32_t {
    None = 0,
    Until = 1,    // "Proceed-Until" running
    ToTimer = 2,  // "Proceed-To-Timer" running
};

struct xStepState {
    xProceedMode proceedMode;
    std::int32_t goForever;     // empty queues do not stop the simulation
    std::int32_t enterMonitor;  // stop at the next call of RunMonitor
    std::int32_t inMonitor;     // the command loop runs
    std::int32_t stepSymbolCount;
    std::int32_t stepStatementCount;
    std::int32_t nextSymbolCount;
    std::int32_t nextStatementCount;
    std::int32_t finishRequested;
    std::int32_t stepCallDepth;
    std::int32_t nextVisibleTransition;
    std::int32_t firstEntryState;  // 0 before the first stop, 1 after the welcome, 2 at the first prompt
    xTime entryNow;                // Now when the monitor last stopped
    xSymbolNode* commandTable;     // null until the command table is built
    xTime proceedUntilTime;        // xMaxTime when none
    std::int32_t keyboardPolling;  // a Return typed while the simulation runs interrupts it
};

// One test for all the step commands: with none in force no count moves and no depth is asked.
inline bool IsStepRequestPending(const xStepState& step)
{
    return (step.stepSymbolCount | step.stepStatementCount | step.nextSymbolCount | step.nextStatementCount |
            step.finishRequested) != 0;
}
