// The unit whose code an instance runs, and the walks along super types and super procedures that find it.
#include "runtime/kernel/running_unit.h"

#include "runtime/kernel/kernel_state.h"

namespace {

// A unit without a super type is its own start type. Otherwise only the super types are tested,
// never the unit itself, and the unit comes back when none of them has the shared start state as
// entry 0 of its state table.
template <typename Unit>
Unit* FirstStartType(Unit* unit)
{
    if (unit->superType == nullptr) return unit;
    for (Unit* type = unit->superType; type != nullptr; type = type->superType)
        if (type->stateNodes != nullptr && type->stateNodes[0] == &xStartStateNode) return type;
    return unit;
}

template <typename Unit>
Unit* TypeWithPAD(Unit* unit, xPADFunction pad)
{
    // The walk begins at the unit itself, so a unit whose own PAD matches is answered at once.
    for (Unit* type = unit; type != nullptr; type = type->superType)
        if (type->PAD == pad) return type;
    return unit;
}

xStateNode* SuperStateOf(xStateNode* state) { return state != nullptr ? state->superState : nullptr; }

template <typename Unit>
Unit* SuperTypeWithPAD(Unit* unit, xPADFunction pad, xStateNode** state)
{
    // followed lags one step behind the walk. For example, a match at the super type leaves *state
    // as it was, and a match at the super type's super type moves it once, to its superState.
    xStateNode* followed = *state;
    for (Unit* type = unit->superType; type != nullptr; type = type->superType) {
        if (type->PAD == pad) {
            *state = followed;
            return type;
        }
        followed = SuperStateOf(followed);
    }
    return unit;
}

template <typename Unit>
xRunningUnit RunningUnitOf(Unit* unit, std::int32_t resumePoint)
{
    return xRunningUnit{&unit->head, unit->referenceFunction, unit->symbolCounters, unit->highestSymbol, resumePoint};
}

}  // namespace

xProcessNode* StartTypeOf(xProcessNode* process) { return FirstStartType(process); }
xServiceNode* StartTypeOf(xServiceNode* service) { return FirstStartType(service); }
xProcessNode* TypeRunning(xProcessNode* process, xPADFunction pad) { return TypeWithPAD(process, pad); }
xServiceNode* TypeRunning(xServiceNode* service, xPADFunction pad) { return TypeWithPAD(service, pad); }

xProcessNode* SuperTypeRunning(xProcessNode* process, xPADFunction pad, xStateNode** state)
{
    return SuperTypeWithPAD(process, pad, state);
}

xServiceNode* SuperTypeRunning(xServiceNode* service, xPADFunction pad, xStateNode** state)
{
    return SuperTypeWithPAD(service, pad, state);
}

xProcedureNode* ProcedureRunning(const xProcedureInstance* frame, xStateNode** state)
{
    // With no state asked for, followed stays null, because SuperStateOf answers null for null.
    xStateNode* followed = state != nullptr ? *state : nullptr;
    for (xProcedureNode* node = frame->procedureNode; node != nullptr; node = node->superProcedure) {
        // The frame's own procedure is tested first, so a match there leaves *state unchanged;
        // each step past a procedure moves followed one super state.
        if (node->PRD == frame->RestartPRD) {
            if (state != nullptr) *state = followed;
            return node;
        }
        followed = SuperStateOf(followed);
    }
    return frame->procedureNode;
}

bool HasServiceNodes(const xProcessNode* process)
{
    // Only the first entry's kind is read; later entries are not checked.
    return process->serviceNodes != nullptr && process->serviceNodes[0] != nullptr &&
           process->serviceNodes[0]->head.kind == xServiceEC;
}

xRunningUnit FindRunningUnitOfTypes(xProcessInstance* instance)
{
    xServiceInstance* service = instance->ActiveSrv;
    // A procedure frame of the active service comes before the service, and one of the process
    // comes before the process.
    xProcedureInstance* frame = service != nullptr ? service->activeProcedure : instance->activeProcedure;
    if (frame != nullptr) return RunningUnitOf(ProcedureRunning(frame), frame->RestartAddress);
    if (service != nullptr)
        return RunningUnitOf(TypeRunning(service->serviceNode, service->RestartPAD), service->RestartAddress);
    return RunningUnitOf(TypeRunning(instance->processNode, instance->RestartPAD), instance->RestartAddress);
}

xStateNode* FindStateNode(xProcessInstance* instance, xProcedureInstance* frame, xStateNode** table, std::int32_t s)
{
    const xServiceInstance* service = instance->ActiveSrv;
    const xSignalDefNode* waitedFor = service != nullptr ? service->pREPLY_Waited_For : instance->pREPLY_Waited_For;
    const xProcedureInstance* active = service != nullptr ? service->activeProcedure : instance->activeProcedure;
    // An awaited reply overrides s, but only for the frame that is active, or for no frame when
    // none is active.
    if (waitedFor != nullptr && (frame == active || (frame == nullptr && active == nullptr))) return &xRpcWaitStateNode;
    switch (s) {
    case xDecisionErrorStateNumber:
        // A decision error state set on the scheduler replaces the shared node.
        return Scheduler().decisionErrorState != nullptr ? Scheduler().decisionErrorState : &xDecisionErrorStateNode;
    case xStartStateNumber:
        return &xStartStateNode;
    case xRpcWaitStateNumber:
        return &xRpcWaitStateNode;
    default:
        // Numbers below 1 that name no special state answer null, as does a missing table.
        return s > 0 && table != nullptr ? table[s] : nullptr;
    }
}
