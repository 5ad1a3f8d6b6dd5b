// The input action of a signal in an instance's current state, through services, RPC waits and super states.
#include "runtime/kernel/input_actions.h"

namespace {

// The unit whose state decides: a procedure frame, else a service, else the process; restarts go there.
struct xStateOwner {
    // Null when no procedure frame is active; SetRestart tests it first, so a frame's restart wins
    // over its service's and process's.
    xProcedureInstance* frame;
    // Null when the process itself, not a service, owns the state.
    xServiceInstance* service;
    xProcessInstance* process;
    // The state number in the deciding unit: the frame's, else the service's, else the process's.
    std::int32_t state;
    // Head of the procedure, service or process node whose state table JudgeInState reads.
    xSymbolNode* unit;
};

// An active procedure frame of the service decides before the service's own state.
xStateOwner OwnerOfService(xServiceInstance* service)
{
    xProcedureInstance* frame = service->activeProcedure;
    if (frame != nullptr) return {frame, service, service->process, frame->state, HeadOf(frame->procedureNode)};
    return {nullptr, service, service->process, service->state, HeadOf(service->serviceNode)};
}

// As OwnerOfService for a process without an active service; service stays null.
xStateOwner OwnerOfProcess(xProcessInstance* process)
{
    xProcedureInstance* frame = process->activeProcedure;
    if (frame != nullptr) return {frame, nullptr, process, frame->state, HeadOf(frame->procedureNode)};
    return {nullptr, nullptr, process, process->state, HeadOf(process->processNode)};
}

// PAD is set only for service and process units and PRD only for procedure and operator units;
// SetRestart takes the one that matches the owner it writes to.
struct xUnitTables {
    xStateNode** states;
    xSignalDefNode** validInputs;
    std::int32_t inputCount;
    xPADFunction PAD;
    xPRDFunction PRD;
};

// Any other kind answers null tables and a count of 0, so JudgeInState discards every signal for
// it.
xUnitTables TablesOf(xSymbolNode* unit)
{
    switch (unit->kind) {
    case xProcedureEC:
    case xOperatorEC: {
        auto* p = NodeAs<xProcedureNode>(unit);
        return {p->stateNodes, p->validInputs, p->inputCount, nullptr, p->PRD};
    }
    case xServiceEC:
    case xServiceTypeEC: {
        auto* s = NodeAs<xServiceNode>(unit);
        return {s->stateNodes, s->validInputs, s->inputCount, s->PAD, nullptr};
    }
    case xProcessEC:
    case xProcessTypeEC: {
        auto* p = NodeAs<xProcessNode>(unit);
        return {p->stateNodes, p->validInputs, p->inputCount, p->PAD, nullptr};
    }
    default:
        return {nullptr, nullptr, 0, nullptr, nullptr};
    }
}

// The restart is written to the same unit OwnerOf chose: frame, else service, else process.
void SetRestart(const xStateOwner& owner, const xUnitTables& unit, std::int32_t address)
{
    if (owner.frame != nullptr) {
        owner.frame->RestartAddress = address;
        owner.frame->RestartPRD = unit.PRD;
    } else if (owner.service != nullptr) {
        owner.service->RestartAddress = address;
        owner.service->RestartPAD = unit.PAD;
    } else {
        owner.process->RestartAddress = address;
        owner.process->RestartPAD = unit.PAD;
    }
}

std::int32_t InputIndex(const xSignalDefNode* signal, const xUnitTables& unit)
{
    return IndexInInputs(signal, unit.validInputs, unit.inputCount);
}

// Walks the state and its super states; the first action other than discard decides.
int JudgeInState(xSignalDefNode* signal, xProcessInstance* instance, int fromNextstate, const xStateOwner& owner)
{
    const xUnitTables own = TablesOf(owner.unit);
    // No state table, or a negative state number, discards outright.
    if (own.states == nullptr || owner.state < 0) return xActionDiscard;
    // The chain ends at a state without super state; the first non-discard action up the chain
    // wins.
    for (xStateNode* state = own.states[owner.state]; state != nullptr; state = state->superState) {
        // A state of the unit itself (the usual case) uses the tables already at hand.
        xSymbolNode* parent = state->head.parent;
        // A super state whose parent is another unit needs that unit's tables, because its columns
        // and its PAD or PRD come from there.
        const xUnitTables unit = parent != nullptr && parent != owner.unit ? TablesOf(parent) : own;
        if (fromNextstate == 0 && signal == &xNoneSignalNode && (state->flags & xStateHasSpontaneous) != 0) {
            // The spontaneous restart sits one column past the other-signals column: with
            // inputCount 3, columns 0 to 2 are the valid inputs, 3 holds every other signal and 4
            // holds this address.
            SetRestart(owner, unit, state->restartAddresses[unit.inputCount + 1]);
            return xActionInput;
        }
        const std::int32_t i = InputIndex(signal, unit);
        int action = state->inputActions[i];
        // A state without a condition function discards, so the walk goes on to the super state.
        if (action == xActionEnablingCondition)
            action = state->enablingCondition != nullptr ? state->enablingCondition(signal, instance) : xActionDiscard;
        if (action == xActionDiscard) continue;
        // A priority input always sets the restart; a plain input does so only outside a
        // nextstate; a save never does.
        if (action == xActionPriorityInput || (action == xActionInput && fromNextstate == 0))
            SetRestart(owner, unit, state->restartAddresses[i]);
        return action;
    }
    return xActionDiscard;
}

// Selects the service that takes the signal as ActiveSrv; answers -1 when the services decide alone.
int SelectService(xSignalDefNode* signal, xProcessInstance* instance)
{
    // The NONE signal goes to the active service's own state (-1).
    if (signal == &xNoneSignalNode) return -1;
    // Services are tried in list order; the first whose reply wait or valid inputs match takes the
    // signal.
    for (xServiceInstance* service = instance->Services; service != nullptr; service = service->next) {
        // The reply is the waiting service's input, whichever service was active: it resumes there.
        if (service->pREPLY_Waited_For == signal) {
            instance->ActiveSrv = service;
            return xActionInput;
        }
        if (!IsSignalInSet(signal, service->serviceNode->validInputs)) continue;
        instance->ActiveSrv = service;
        // A service waiting for a reply saves every other signal it takes; otherwise -1 lets its
        // state judge.
        return service->pREPLY_Waited_For != nullptr ? xActionSave : -1;
    }
    // A signal no service takes is discarded, with the first service made active.
    instance->ActiveSrv = instance->Services;
    return xActionDiscard;
}

}  // namespace

int FindInputActionGenerally(xSignalDefNode* signal, xProcessInstance* instance, int fromNextstate)
{
    xStateOwner owner{};
    if (instance->ActiveSrv != nullptr) {
        const int decided = SelectService(signal, instance);
        // SelectService may have changed ActiveSrv, so the owner is read only after it.
        if (decided >= 0) return decided;
        owner = OwnerOfService(instance->ActiveSrv);
    } else {
        // A process waiting for a reply inputs only that reply and saves everything else.
        if (instance->pREPLY_Waited_For != nullptr)
            return signal == instance->pREPLY_Waited_For ? xActionInput : xActionSave;
        owner = OwnerOfProcess(instance);
    }
    // The start and decision-error states input only the startup signal and save all others.
    if (owner.state == xStartStateNumber || owner.state == xDecisionErrorStateNumber)
        return signal->head.kind == xStartupSignalEC ? xActionInput : xActionSave;
    return JudgeInState(signal, instance, fromNextstate, owner);
}

const xStateNode* NotePlainStateOfProcess(const xProcessNode* node, const xStateNode* state)
{
    constexpr std::int32_t kAsksMore = xStateHasSpontaneous | xStateHasPriorityInputs | xStateHasConditions;
    const xSymbolNode* parent = state->head.parent;
    // Each condition removes a case a plain lookup can't handle: super states, states of another
    // unit, spontaneous transitions, priority inputs, enabling conditions and continuous signals.
    const bool plain = node->head.kind == xProcessEC && node->validInputs != nullptr && state->superState == nullptr &&
                       (parent == nullptr || parent == &node->head) && (state->flags & kAsksMore) == 0 &&
                       state->enablingCondition == nullptr && state->continuousSignals == nullptr;
    if (!plain) return nullptr;
    // Only a plain answer is noted, by pointing the state at this node; a state that isn't plain
    // is tested again on each call.
    state->plainInProcess = node;
    return state;
}
