// How an instance's current state judges a signal: discard, input, save or priority input.
#pragma once

#include <cstdint>

#include "runtime/kernel/instances.h"
#include "runtime/kernel/symbols.h"

// The judgement for every case, through services, RPC waits, procedure frames, super states, enabling
// conditions, priority inputs and spontaneous transitions; FindInputAction asks it when its usual case fails.
int FindInputActionGenerally(xSignalDefNode* signal, xProcessInstance* instance, int fromNextstate);

// Position of the signal in a unit's valid input set, which is not null; inputCount (the column of every other
// signal) when absent. The column where the signal was found last is tried first (a valid input set holds a
// signal once).
inline std::int32_t IndexInValidInputs(const xSignalDefNode* signal, xSignalDefNode* const* validInputs,
                                       std::int32_t inputCount)
{
    const std::int32_t last = signal->lastInputColumn;
    if (last < inputCount && validInputs[last] == signal) return last;
    for (std::int32_t i = 0; validInputs[i] != nullptr; ++i)
        if (validInputs[i] == signal) {
            signal->lastInputColumn = i;
            return i;
        }
    return inputCount;
}

// As IndexInValidInputs, for a unit that may have no valid input set.
inline std::int32_t IndexInInputs(const xSignalDefNode* signal, xSignalDefNode* const* validInputs,
                                  std::int32_t inputCount)
{
    return validInputs != nullptr ? IndexInValidInputs(signal, validInputs, inputCount) : inputCount;
}

// The state, found in the process node's own table, when it judges every signal by its input actions alone:
// a state of the process (not of a type or a super state) without super state, spontaneous transition,
// priority inputs, enabling conditions or continuous signals, in a process with a valid input set. Notes the
// answer in the state; null for every other state. Asked once per state and process in the usual case.
const xStateNode* NotePlainStateOfProcess(const xProcessNode* node, const xStateNode* state);

// State stateNumber of a process node's own table; null when the node has no table or the number no state.
[[gnu::always_inline]] inline const xStateNode* StateOfProcess(const xProcessNode* node, std::int32_t stateNumber)
{
    xStateNode* const* states = node->stateNodes;
    return states != nullptr ? states[stateNumber] : nullptr;
}

// State stateNumber (above 0) of a process node when it alone judges the signals of a plain instance in it, by
// its input actions alone (NotePlainStateOfProcess). Null for every other state. What makes a state plain
// never changes, so the answer noted in the state settles it after the first time.
inline const xStateNode* PlainStateOfProcess(const xProcessNode* node, std::int32_t stateNumber)
{
    const xStateNode* state = StateOfProcess(node, stateNumber);
    if (state == nullptr) return nullptr;
    return state->plainInProcess == node ? state : NotePlainStateOfProcess(node, state);
}

// A service, an RPC wait or a procedure frame would judge the instance's signals instead of its process's
// state: tested in one go, as every output and nextstate asks.
[[gnu::always_inline]] inline bool IsJudgedByProcessState(const xProcessInstance* instance)
{
    const std::uintptr_t elsewhere = reinterpret_cast<std::uintptr_t>(instance->ActiveSrv) |
                                     reinterpret_cast<std::uintptr_t>(instance->pREPLY_Waited_For) |
                                     reinterpret_cast<std::uintptr_t>(instance->activeProcedure);
    return elsewhere == 0 && instance->state > 0;
}

// The state that alone judges an instance's signals in the usual case: a process without services,
// procedure frames or RPC wait, in a plain state of its own (PlainStateOfProcess). Null for every other case.
inline const xStateNode* PlainStateOf(const xProcessInstance* instance)
{
    return IsJudgedByProcessState(instance) ? PlainStateOfProcess(instance->processNode, instance->state) : nullptr;
}

// PlainStateOf once the state has been found plain before; null also for a state not judged yet. It calls
// nothing: the usual case, whose caller leaves the rest to a general path.
[[gnu::always_inline]] inline const xStateNode* NotedPlainStateOf(const xProcessInstance* instance)
{
    if (!IsJudgedByProcessState(instance)) return nullptr;
    const xProcessNode* node = instance->processNode;
    const xStateNode* state = StateOfProcess(node, instance->state);
    return state != nullptr && state->plainInProcess == node ? state : nullptr;
}

// The action of a plain state (from PlainStateOf) on the signal, as FindInputAction answers it, when the state's
// action table alone decides: input, save or discard outright. Sets the restart of an input chosen while
// fromNextstate is 0. kUndecidedInPlainState for an action byte that asks more. A plain state has no
// spontaneous transition, so the NONE signal is judged by its column like any other.
constexpr int kUndecidedInPlainState = -1;
inline int PlainStateAction(const xStateNode* state, xSignalDefNode* signal, xProcessInstance* instance,
                            int fromNextstate)
{
    const xProcessNode* node = instance->processNode;
    const std::int32_t i = IndexInValidInputs(signal, node->validInputs, node->inputCount);
    const int action = state->inputActions[i];
    // An input is asked first: every transition starts with one.
    if (action == xActionInput) {
        if (fromNextstate == 0) {
            instance->RestartAddress = state->restartAddresses[i];
            instance->RestartPAD = node->PAD;
        }
        return action;
    }
    return action == xActionSave || action == xActionDiscard ? action : kUndecidedInPlainState;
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
