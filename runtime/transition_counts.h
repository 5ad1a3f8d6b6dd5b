// Coverage counting of the usual transition start, an input of a plain process, kept where the kernel can count it inline.
#pragma once

#include <cstdint>

#include "runtime/input_actions.h"
#include "runtime/instances.h"
#include "runtime/symbol_position.h"
#include "runtime/symbols.h"

// The unit whose valid inputs index the state's counters, and the state node that counts.
struct xCountedState {
    xSignalDefNode** validInputs;
    std::int32_t inputCount;
    xStateNode* state;
};

// Counts the signal's input in the state's transitionCounters: at its index among the valid inputs, the
// continuous-signal pseudo signal after them; nothing in the RPC-wait state or without counters.
[[gnu::always_inline]] inline void CountInput(const xCountedState& counted, const xSignalRecord* signal)
{
    if (counted.state == nullptr || counted.state == &xRpcWaitStateNode || counted.state->transitionCounters == nullptr ||
        signal == nullptr)
        return;
    if (signal->signalNode == &xContSignalNode) {
        ++counted.state->transitionCounters[counted.inputCount];
        return;
    }
    const std::int32_t i = IndexInInputs(signal->signalNode, counted.validInputs, counted.inputCount);
    if (i < counted.inputCount)
        ++counted.state->transitionCounters[i];
}

// The usual input: a plain process, waiting for no reply in a state of its own table, counts there.
// Answers false, counting nothing, for any other instance.
[[gnu::always_inline]] inline bool CountPlainInput(const xProcessInstance* instance)
{
    const xProcessNode* process = instance->processNode;
    if (!IsPlainProcessInstance(instance) || instance->state <= 0 || instance->pREPLY_Waited_For != nullptr ||
        process->stateNodes == nullptr)
        return false;
    CountInput(xCountedState{process->validInputs, process->inputCount, process->stateNodes[instance->state]},
               instance->signalToConsume);
    return true;
}
