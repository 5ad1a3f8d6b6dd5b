// SDL nextstate, reduced for now to taking the first signal of the port: input actions, saves, continuous
// signals and the nextstate events are still to come.
#include "runtime/nextstate.h"

#include "runtime/scheduler.h"
#include "runtime/signal_output.h"

namespace {

xStateNode* StateNodeOf(xProcessInstance* instance)
{
    xStateNode** states = instance->processNode->stateNodes;
    if (states == nullptr || instance->state < 0)
        return nullptr;
    return states[instance->state];
}

} // namespace

void NextState(xProcessInstance* instance, std::int32_t stateNumber)
{
    if (stateNumber != xRpcWaitStateNumber)
        instance->state = stateNumber;
    UnlinkInstance(instance);
    // The consumed signal left the port when its transition started.
    if (instance->signalToConsume != nullptr && !IsSignalLinked(instance->signalToConsume))
        FreeSignal(&instance->signalToConsume);
    instance->signalToConsume = nullptr;
    xSignalRecord* port = InputPortOf(instance);
    if (!IsSignalListEmpty(port)) {
        instance->signalToConsume = port->next;
        InsertInReadyQueue(instance, 1);
        return;
    }
    const xStateNode* state = StateNodeOf(instance);
    if (state != nullptr && (state->flags & xStateHasConditions) != 0)
        LinkInstanceBefore(instance, Scheduler().checkList->next);
}
