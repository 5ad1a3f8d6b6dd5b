// Coverage counters of the transition about to start: start counts of the start types, input counts of the states.
#include "runtime/kernel/transition_counts.h"

#include "runtime/kernel/running_unit.h"

namespace {

// The process's start type counts only while no procedure frame runs and the process node has no
// service nodes; an active service with no frame counts in its own start type instead.
void CountStartTransition(xProcessInstance* instance)
{
    xServiceInstance* service = instance->ActiveSrv;
    if (instance->activeProcedure == nullptr && !HasServiceNodes(instance->processNode))
        ++StartTypeOf(instance->processNode)->startCount;
    if (service != nullptr && service->activeProcedure == nullptr) ++StartTypeOf(service->serviceNode)->startCount;
}

template <typename Unit>
xCountedState CountedStateOfUnit(xProcessInstance* instance, Unit* unit, std::int32_t s, xPADFunction pad)
{
    xStateNode* state = GetStateNode(instance, nullptr, unit->stateNodes, s);
    // For a unit with a super type, SuperTypeRunning may replace both the unit and the state node,
    // so the valid inputs and the counting state come from the unit it answers.
    if (unit->superType != nullptr) unit = SuperTypeRunning(unit, pad, &state);
    return xCountedState{unit->validInputs, unit->inputCount, state};
}

xCountedState CountedStateOf(xProcessInstance* instance, std::int32_t s)
{
    xServiceInstance* service = instance->ActiveSrv;
    // While a service is active its frame is asked, never the process's own, matching the order
    // StateOfRunningUnit uses to find the state.
    xProcedureInstance* frame = service != nullptr ? service->activeProcedure : instance->activeProcedure;
    if (frame != nullptr) {
        xStateNode* state = GetStateNode(instance, frame, frame->procedureNode->stateNodes, s);
        // ProcedureRunning may replace the state node, and the valid inputs of the procedure node
        // it answers index that state's counters.
        xProcedureNode* unit = ProcedureRunning(frame, &state);
        return xCountedState{unit->validInputs, unit->inputCount, state};
    }
    if (service != nullptr) return CountedStateOfUnit(instance, service->serviceNode, s, service->RestartPAD);
    return CountedStateOfUnit(instance, instance->processNode, s, instance->RestartPAD);
}

void CountInputTransition(xProcessInstance* instance, std::int32_t s)
{
    CountInput(CountedStateOf(instance, s), instance->signalToConsume);
}

std::int32_t StateOfRunningUnit(const xProcessInstance* instance)
{
    const xServiceInstance* service = instance->ActiveSrv;
    const xProcedureInstance* frame = service != nullptr ? service->activeProcedure : instance->activeProcedure;
    if (frame != nullptr) return frame->state;
    return service != nullptr ? service->state : instance->state;
}

}  // namespace

void CountTransitionStartOfAnyUnit(xProcessInstance* instance)
{
    const std::int32_t s = StateOfRunningUnit(instance);
    // The start state counts a start in a start type's startCount; any other state counts an input
    // of the signal to consume.
    if (s == xStartStateNumber)
        CountStartTransition(instance);
    else
        CountInputTransition(instance, s);
}
