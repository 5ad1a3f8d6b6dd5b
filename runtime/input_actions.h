// How an instance's current state judges a signal: discard, input, save or priority input.
#pragma once

#include <cstdint>

#include "runtime/instances.h"
#include "runtime/symbols.h"

// The judgement for every case, through services, RPC waits, procedure frames, super states, enabling
// conditions, priority inputs and spontaneous transitions; FindInputAction asks it when its usual case fails.
int FindInputActionGenerally(xSignalDefNode* signal, xProcessInstance* instance, int fromNextstate);

// Position of the signal in a unit's valid input set; inputCount (the column of every other signal) when absent.
// The column where the signal was found last is tried first (a valid input set holds a signal once).
inline std::int32_t IndexInInputs(const xSignalDefNode* signal, xSignalDefNode* const* validInputs,
                                  std::int32_t inputCount)
{
    if (validInputs == nullptr)
        return inputCount;
    const std::int32_t last = signal->lastInputColumn;
    if (last < inputCount && validInputs[last] == signal)
        return last;
    for (std::int32_t i = 0; validInputs[i] != nullptr; ++i)
        if (validInputs[i] == signal) {
            signal->lastInputColumn = i;
            return i;
        }
    return inputCount;
}

// State stateNumber (above 0) of a process node when it alone judges the signals of a plain instance in it: a
// state of the process's own table without a super state. Null for every other state.
inline const xStateNode* PlainStateOfProcess(const xProcessNode* node, std::int32_t stateNumber)
{
    if (node->head.kind != xProcessEC || node->stateNodes == nullptr)
        return nullptr;
    const xStateNode* state = node->stateNodes[stateNumber];
    if (state == nullptr || state->superState != nullptr)
        return nullptr;
    const xSymbolNode* parent = state->head.parent;
    return parent == nullptr || parent == &node->head ? state : nullptr;
}

// The state that alone judges an instance's signals in the usual case: a process without services,
// procedure frames or RPC wait, in a state of its own without a super state. Null for every other case.
inline const xStateNode* PlainStateOf(const xProcessInstance* instance)
{
    // A service, an RPC wait or a procedure frame would judge instead: tested in one go, as every output and
    // nextstate asks.
    const std::uintptr_t elsewhere = reinterpret_cast<std::uintptr_t>(instance->ActiveSrv) |
                                     reinterpret_cast<std::uintptr_t>(instance->pREPLY_Waited_For) |
                                     reinterpret_cast<std::uintptr_t>(instance->activeProcedure);
    if (elsewhere != 0 || instance->state <= 0)
        return nullptr;
    return PlainStateOfProcess(instance->processNode, instance->state);
}

// The action of a plain state (from PlainStateOf) on the signal, as FindInputAction answers it, when the state's
// action table alone decides: input, save or discard outright. Sets the restart of an input chosen while
// fromNextstate is 0. kUndecidedInPlainState for the NONE signal, enabling conditions and priority inputs.
constexpr int kUndecidedInPlainState = -1;
inline int PlainStateAction(const xStateNode* state, xSignalDefNode* signal, xProcessInstance* instance,
                            int fromNextstate)
{
    if (signal == &xNoneSignalNode)
        return kUndecidedInPlainState;
    const xProcessNode* node = instance->processNode;
    const std::int32_t i = IndexInInputs(signal, node->validInputs, node->inputCount);
    const int action = state->inputActions[i];
    if (action == xActionSave || action == xActionDiscard)
        return action;
    if (action != xActionInput)
        return kUndecidedInPlainState;
    if (fromNextstate == 0) {
        instance->RestartAddress = state->restartAddresses[i];
        instance->RestartPAD = node->PAD;
    }
    return action;
}

// The input action (xActionDiscard, xActionInput, xActionSave, xActionPriorityInput) of the instance's state,
// or of the service that takes the signal (which becomes ActiveSrv). Sets the restart of an input chosen
// while fromNextstate is 0, and of a priority input. Inline for the usual case, a plain state that inputs,
// saves or discards the signal outright, which every output and nextstate asks.
inline int FindInputAction(xSignalDefNode* signal, xProcessInstance* instance, int fromNextstate)
{
    const xStateNode* state = PlainStateOf(instance);
    const int action =
        state != nullptr ? PlainStateAction(state, signal, instance, fromNextstate) : kUndecidedInPlainState;
    return action != kUndecidedInPlainState ? action : FindInputActionGenerally(signal, instance, fromNextstate);
}
