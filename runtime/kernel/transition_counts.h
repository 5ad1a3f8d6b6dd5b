// Coverage counts of transition starts, a kernel fact that the coverage table reads; the usual one, an input of a plain process, is counted inline.
#pragma once

#include <cstdint>

#include "runtime/kernel/input_actions.h"
#include "runtime/kernel/instances.h"
#include "runtime/kernel/symbols.h"

// The unit whose valid inputs index the state's counters, and the state node that counts.
struct xCountedState {
    xSignalDefNode** validInputs;
    std::int32_t inputCount;
    xStateNode* state;
};

// Counts the signal's input in counters, the state's transitionCounters: at its index among the valid inputs,
// the continuous-signal pseudo signal after them. That pseudo signal stands in no valid input set, so it is
// asked for only where a signal was not found, and the usual input counts without the question.
[[gnu::always_inline]] inline void CountInputIn(std::int32_t* counters, xSignalDefNode** validInputs,
                                                std::int32_t inputCount, const xSignalRecord* signal)
{
    const xSignalDefNode* node = signal->signalNode;
    const std::int32_t i = IndexInInputs(node, validInputs, inputCount);
    if (i < inputCount)
        ++counters[i];
    else if (node == &xContSignalNode)
        ++counters[inputCount];
}

// Counts the signal's input in the state's transitionCounters; nothing in the RPC-wait state or without counters.
[[gnu::always_inline]] inline void CountInput(const xCountedState& counted, const xSignalRecord* signal)
{
    if (counted.state == nullptr || counted.state == &xRpcWaitStateNode ||
        counted.state->transitionCounters == nullptr || signal == nullptr)
        return;
    CountInputIn(counted.state->transitionCounters, counted.validInputs, counted.inputCount, signal);
}

// The usual input: a plain process, waiting for no reply in a state of its own table, counts there.
// Answers false, counting nothing, for any other instance.
[[gnu::always_inline]] inline bool CountPlainInput(const xProcessInstance* instance)
{
    // A service, a procedure frame, an RPC wait or a super type would count elsewhere: tested in one go, as
    // every transition start asks.
    const xProcessNode* process = instance->processNode;
    const std::uintptr_t elsewhere = reinterpret_cast<std::uintptr_t>(instance->ActiveSrv) |
                                     reinterpret_cast<std::uintptr_t>(instance->activeProcedure) |
                                     reinterpret_cast<std::uintptr_t>(instance->pREPLY_Waited_For) |
                                     reinterpret_cast<std::uintptr_t>(process->superType);
    if (elsewhere != 0 || instance->state <= 0 || process->stateNodes == nullptr) return false;
    // A state of the process's own table is never the RPC-wait state, which no table holds.
    const xStateNode* state = process->stateNodes[instance->state];
    const xSignalRecord* signal = instance->signalToConsume;
    if (state != nullptr && state->transitionCounters != nullptr && signal != nullptr)
        CountInputIn(state->transitionCounters, process->validInputs, process->inputCount, signal);
    return true;
}

// Counts the transition the instance is about to run: a start transition in its start type's startCount,
// an input in the transitionCounters of the state it waits in (the continuous-signal pseudo signal after
// the valid inputs; nothing in the RPC-wait state).
// Any instance: its running unit found through services, procedure frames and super types; out of line, the
// rare case.
[[gnu::noinline]] void CountTransitionStartOfAnyUnit(xProcessInstance* instance);
// Asked at every transition start: the usual input is counted inline.
inline void CountTransitionStart(xProcessInstance* instance)
{
    if (!CountPlainInput(instance)) CountTransitionStartOfAnyUnit(instance);
}
