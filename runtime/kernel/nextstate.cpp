// SDL nextstate: records the state, returns the consumed signal, and chooses a priority input, an input, a
// continuous signal, the check list or a plain wait; the wait for an RPC reply.
#include "runtime/kernel/nextstate.h"

#include "runtime/kernel/error_reports.h"
#include "runtime/kernel/input_actions.h"
#include "runtime/kernel/kernel_hooks.h"
#include "runtime/kernel/kernel_state.h"
#include "runtime/kernel/port_index.h"
#include "runtime/kernel/signal_output.h"
#include "runtime/kernel/signal_pools.h"
#include "runtime/kernel/symbol_position.h"
#include "runtime/kernel/timers.h"

namespace {

// The trace and MSC entries of a nextstate. Its callers leave it uncalled while events are not trapped: apart,
// so that the quiet case costs that one test.
[[gnu::noinline]] void TraceAndLogNextstate(xProcessInstance* instance, std::int32_t stateNumber)
{
    xHooks.TraceNextstate(instance, stateNumber);
    if (IsMscOn()) xHooks.MscLogNextState(instance, stateNumber);
}

xStateNode* StateAt(xStateNode** states, std::int32_t number)
{
    if (number == xDecisionErrorStateNumber) return &xDecisionErrorStateNode;
    if (states == nullptr || number < 0) return nullptr;
    return states[number];
}

xStateNode** StatesOfFrameOr(xProcedureInstance* frame, xStateNode** unitStates)
{
    return frame != nullptr ? frame->procedureNode->stateNodes : unitStates;
}

void SetState(xProcedureInstance* frame, std::int32_t* unitState, std::int32_t state)
{
    if (state == xRpcWaitStateNumber) return;
    if (frame != nullptr)
        frame->state = state;
    else
        *unitState = state;
}

// A timer whose parameters own something: apart, so that the usual release keeps nothing across a call.
[[gnu::noinline]] void FreeAndRecycleTimer(xSignalRecord* timer) { FreeAndRecycleSignal(timer); }

// The consumed signal is returned without its parameters being freed: the input transition took them over
// by plain copies. A timer's parameters are not taken over, so a timer record is freed whole (a timer
// without a free function has nothing to free). A record still in the port was never consumed: it stays
// there to be judged again. Inline: every nextstate passes here.
inline void ReleaseConsumedSignal(xProcessInstance* instance)
{
    xSignalRecord* signal = instance->signalToConsume;
    instance->signalToConsume = nullptr;
    if (signal == nullptr || IsSignalLinked(signal)) return;
    const xSignalDefNode* node = signal->signalNode;
    if (node->head.kind == xTimerEC && node->freeParameters != nullptr)
        FreeAndRecycleTimer(signal);
    else
        RecycleSignal(signal);
}

// Services still starting up run their start transitions one after another with the same start-up signal.
bool StartNextService(xProcessInstance* instance)
{
    xServiceInstance* next = instance->ActiveSrv->next;
    if (next == nullptr || next->state != xStartStateNumber || next->activeProcedure != nullptr ||
        next->pREPLY_Waited_For != nullptr)
        return false;
    instance->ActiveSrv = next;
    xSignalRecord* startup = instance->signalToConsume;
    if (startup != nullptr && !IsSignalLinked(startup)) AppendToInputPort(instance, startup);
    NoteNextSymbolReference();
    return true;
}

bool HasPriorityInputs(const xStateNode* state)
{
    for (; state != nullptr; state = state->superState)
        if ((state->flags & xStateHasPriorityInputs) != 0) return true;
    return false;
}

xSignalRecord* FindPriorityInput(xProcessInstance* instance)
{
    xSignalRecord* port = InputPortOf(instance);
    for (xSignalRecord* signal = port->next; signal != port; signal = signal->next)
        if (FindInputAction(signal->signalNode, instance, 1) == xActionPriorityInput) return signal;
    return nullptr;
}

void DiscardFromPort(xProcessInstance* instance, xSignalRecord* signal)
{
    if (AreEventsTrapped()) xHooks.TraceNullTransition(instance, signal);
    if (IsMscOn()) xHooks.MscLogDiscardedSignal(instance, signal);
    if (signal->signalNode->head.kind == xTimerEC) ClearTimerVariable(signal);
    RemoveFromInputPort(instance, signal);
    FreeSignal(&signal);
}

// The first signal the state takes; saved ones stay in their place, the others are discarded.
xSignalRecord* FindInput(xProcessInstance* instance)
{
    xSignalRecord* port = InputPortOf(instance);
    xSignalRecord* next = nullptr;
    for (xSignalRecord* signal = port->next; signal != port; signal = next) {
        next = signal->next;
        const int action = FindInputAction(signal->signalNode, instance, 0);
        if (action == xActionInput) return signal;
        if (action != xActionSave) DiscardFromPort(instance, signal);
    }
    return nullptr;
}

struct xContinuousChoice {
    std::int32_t priority = 0;
    xSymbolNode* unit = nullptr;
    std::int32_t restart = 0;
};

xContinuousChoice AskContinuousSignals(const xStateNode* state, xProcessInstance* instance)
{
    xContinuousChoice choice;
    if (state != nullptr && state->continuousSignals != nullptr)
        state->continuousSignals(instance, &choice.priority, &choice.unit, &choice.restart);
    return choice;
}

xPADFunction PADOf(xSymbolNode* unit)
{
    if (unit->kind == xServiceEC || unit->kind == xServiceTypeEC) return NodeAs<xServiceNode>(unit)->PAD;
    return NodeAs<xProcessNode>(unit)->PAD;
}

void SetContinuousRestart(xProcedureInstance* frame, std::int32_t* restartAddress, xPADFunction* restartPAD,
                          const xContinuousChoice& choice)
{
    if (frame != nullptr) {
        frame->RestartAddress = choice.restart;
        frame->RestartPRD = NodeAs<xProcedureNode>(choice.unit)->PRD;
        return;
    }
    *restartAddress = choice.restart;
    *restartPAD = PADOf(choice.unit);
}

xSignalRecord* StartContinuousSignal(xProcessInstance* instance, std::int32_t priority)
{
    xSignalRecord* signal = AllocateSignal(&xContSignalNode, instance->Self, instance->Self);
    signal->priority = priority;
    AppendToInputPort(instance, signal);
    return signal;
}

xStateNode* ServiceStateNode(const xServiceInstance* service)
{
    if (service->pREPLY_Waited_For != nullptr) return &xRpcWaitStateNode;
    xProcedureInstance* frame = service->activeProcedure;
    const std::int32_t state = frame != nullptr ? frame->state : service->state;
    return StateAt(StatesOfFrameOr(frame, service->serviceNode->stateNodes), state);
}

// Without services: the state's continuous signal, and whether the instance waits on the check list.
xSignalRecord* ChooseContinuousSignal(xProcessInstance* instance, const xStateNode* state, bool* check)
{
    *check = state != nullptr && (state->flags & xStateHasConditions) != 0;
    const xContinuousChoice choice = AskContinuousSignals(state, instance);
    if (choice.restart <= 0) return nullptr;
    SetContinuousRestart(instance->activeProcedure, &instance->RestartAddress, &instance->RestartPAD, choice);
    return StartContinuousSignal(instance, choice.priority);
}

// With services: the enabled continuous signal of lowest priority value wins, the first service among equals.
// Any service whose state has conditions keeps the instance on the check list.
xSignalRecord* ChooseServiceContinuousSignal(xProcessInstance* instance, bool* check)
{
    *check = false;
    xServiceInstance* winner = nullptr;
    xContinuousChoice best;
    for (xServiceInstance* service = instance->Services; service != nullptr; service = service->next) {
        instance->ActiveSrv = service;
        const xStateNode* state = ServiceStateNode(service);
        if (state != nullptr && (state->flags & xStateHasConditions) != 0) *check = true;
        const xContinuousChoice choice = AskContinuousSignals(state, instance);
        if (choice.restart > 0 && (winner == nullptr || choice.priority < best.priority)) {
            winner = service;
            best = choice;
        }
    }
    if (winner == nullptr) return nullptr;
    instance->ActiveSrv = winner;
    SetContinuousRestart(winner->activeProcedure, &winner->RestartAddress, &winner->RestartPAD, best);
    return StartContinuousSignal(instance, best.priority);
}

inline xStateNode* ProcessStateNode(const xProcessInstance* instance)
{
    xProcedureInstance* frame = instance->activeProcedure;
    const std::int32_t state = frame != nullptr ? frame->state : instance->state;
    return StateAt(StatesOfFrameOr(frame, instance->processNode->stateNodes), state);
}

// ChooseInPlainState's choice in a long port, through the port's index: every kind of signal the port holds is
// judged once, and the oldest record of a kind the state inputs is chosen, unless an older record of a kind it
// neither saves nor inputs stands before it: then, as the walk would, it answers false having changed nothing.
// All saved, or an empty port: true, nothing chosen.
[[gnu::noinline]] bool ChooseInLongPort(xProcessInstance* instance, const xStateNode* state)
{
    constexpr std::uint64_t kNone = ~std::uint64_t{0};
    xPortIndex* index = IndexOfPort(instance);
    const xPortEntry* chosen = nullptr;
    xSignalDefNode* chosenKind = nullptr;
    std::uint64_t firstRefused = kNone;
    for (std::int32_t i = 0; i < index->kindCount; ++i) {
        const xPortKind& kind = index->kinds[i];
        const xPortEntry* oldest = OldestOfKind(kind);
        if (oldest == nullptr) continue;
        // Judged without setting a restart: only the chosen kind's input sets it, below.
        const int action = PlainStateAction(state, kind.node, instance, 1);
        if (action == xActionSave) continue;
        if (action != xActionInput) {
            if (oldest->arrival < firstRefused) firstRefused = oldest->arrival;
        } else if (chosen == nullptr || oldest->arrival < chosen->arrival) {
            chosen = oldest;
            chosenKind = kind.node;
        }
    }
    if (chosen == nullptr) return firstRefused == kNone;
    if (firstRefused < chosen->arrival) return false;
    PlainStateAction(state, chosenKind, instance, 0);
    instance->signalToConsume = chosen->signal;
    InsertInReadyQueue(instance, 0);
    return true;
}

// The saved records a plain-state walk passed, kept when the most yet: what tells a port searched by walking.
// The usual walk passes none and reads no global.
inline void NoteLongestPortWalk(std::int32_t passed)
{
    if (passed > 0 && passed > xKernel.longestPortWalk) xKernel.longestPortWalk = passed;
}

// The usual choice of a process in a plain state (from PlainStateOf, null when there is none; such a state has
// no priority inputs, enabling conditions or continuous signals): the first signal that is not saved is taken
// when it is an input. No code of the instance runs and nothing is discarded, so this needs neither the
// instance's scope nor the general walk; the state is found once for the whole port. Answers false, having
// changed nothing, when there is no plain state, or a signal would be discarded or asks more than its input
// action: the general choice then decides. A port often holds a row of signals of one kind that the state
// saves (requests waiting for the other phase): once one is seen saved, the next of its kind is passed over
// without being judged again. A long port is searched through its index instead (ChooseInLongPort), which
// kMayCall allows; without it such a port is left to the caller's general path, having changed nothing.
template <bool kMayCall>
[[gnu::always_inline]] inline bool ChooseInPlainState(xProcessInstance* instance, const xStateNode* state)
{
    if (state == nullptr) return false;
    if (InputPortLength(instance) >= xLongPortLength) {
        if constexpr (kMayCall)
            return ChooseInLongPort(instance, state);
        else
            return false;
    }
    xSignalRecord* port = InputPortOf(instance);
    const xSignalDefNode* saved = nullptr;
    std::int32_t passed = 0;
    for (xSignalRecord* signal = port->next; signal != port; signal = signal->next, ++passed) {
        if (signal->signalNode == saved) continue;
        const int action = PlainStateAction(state, signal->signalNode, instance, 0);
        if (action == xActionSave) {
            saved = signal->signalNode;
            continue;
        }
        NoteLongestPortWalk(passed);
        if (action != xActionInput) return false;
        instance->signalToConsume = signal;
        InsertInReadyQueue(instance, 0);
        return true;
    }
    NoteLongestPortWalk(passed);
    return true;
}

// The usual choice of a process without services whose port is empty, in a state whose node is state (null
// for a state without one): nothing can be input, so only the state's continuous signals and conditions could
// move it. Without continuous signals that is settled here, as ChooseNext would settle it, without the
// instance's scope; answers false when they must be asked.
bool SettleEmptyPort(xProcessInstance* instance, const xStateNode* state)
{
    // A state once found plain has neither continuous signals nor conditions.
    if (state == nullptr || state->plainInProcess != nullptr) return true;
    if (state->continuousSignals != nullptr) return false;
    if ((state->flags & xStateHasConditions) != 0) InsertInListAfter(instance, Scheduler().checkList);
    return true;
}

// After the transition of any unit: the choices settled without the instance's scope; answers false when
// the general choice must decide.
[[gnu::noinline]] bool ChooseUsually(xProcessInstance* instance)
{
    if (instance->ActiveSrv != nullptr) return false;
    if (IsSignalListEmpty(InputPortOf(instance))) return SettleEmptyPort(instance, ProcessStateNode(instance));
    return ChooseInPlainState<true>(instance, PlainStateOf(instance));
}

// As ChooseUsually, right after EndPlainTransition has put the process (its frame, when it has one) into
// state stateNumber: that state's node is found without asking the instance again. The process waits for
// no reply now, so only a frame or the start state keeps the state from being plain.
inline bool ChooseUsuallyInEnteredState(xProcessInstance* instance, xProcedureInstance* frame, std::int32_t stateNumber)
{
    if (!IsSignalListEmpty(InputPortOf(instance)))
        return frame == nullptr && stateNumber > 0 &&
               ChooseInPlainState<true>(instance, PlainStateOfProcess(instance->processNode, stateNumber));
    xStateNode** states = StatesOfFrameOr(frame, instance->processNode->stateNodes);
    return SettleEmptyPort(instance, states != nullptr ? states[stateNumber] : nullptr);
}

void ChooseNext(xProcessInstance* instance)
{
    const bool services = instance->ActiveSrv != nullptr;
    xStateNode* state = services ? nullptr : ProcessStateNode(instance);
    xSignalRecord* chosen = nullptr;
    if (services || HasPriorityInputs(state)) chosen = FindPriorityInput(instance);
    if (chosen == nullptr) chosen = FindInput(instance);
    bool check = false;
    if (chosen == nullptr)
        chosen = services ? ChooseServiceContinuousSignal(instance, &check)
                          : ChooseContinuousSignal(instance, state, &check);
    instance->signalToConsume = chosen;
    if (chosen != nullptr)
        InsertInReadyQueue(instance, 0);
    else if (check)
        InsertInListAfter(instance, Scheduler().checkList);
}

// Enabling conditions and continuous signals run as code of this instance, whoever asked. Apart from
// NextState, as is the service case below, so that the usual nextstate stays small.
[[gnu::noinline]] void ChooseNextAsInstance(xProcessInstance* instance)
{
    xCurrentInstanceScope evaluated(instance);
    ChooseNext(instance);
}

// The active service's transition ends; answers true when a following service starts up instead.
[[gnu::noinline]] bool EndServiceTransition(xProcessInstance* instance, xServiceInstance* service,
                                            std::int32_t stateNumber)
{
    service->InTransition = 0;
    SetState(service->activeProcedure, &service->state, stateNumber);
    return StartNextService(instance);
}

// The usual end of a transition: a process without services enters a state of its own (neither the RPC
// wait, which keeps the state, nor the decision error state). As EndTransitionOfAnyUnit, straight; answers
// the process's active procedure frame, whose state was set, or null when the process's own was.
inline xProcedureInstance* EndPlainTransition(xProcessInstance* instance, std::int32_t stateNumber)
{
    instance->pREPLY_Waited_For = nullptr;
    if (AreEventsTrapped()) TraceAndLogNextstate(instance, stateNumber);
    instance->InTransition = 0;
    xProcedureInstance* frame = instance->activeProcedure;
    SetState(frame, &instance->state, stateNumber);
    ReleaseConsumedSignal(instance);
    UnlinkInstance(instance);
    return frame;
}

// The end of any unit's transition: the RPC wait ends unless it is entered, the state is set on the unit
// that ran, the consumed signal goes back and the instance leaves its queue. Answers false when nothing is
// to be chosen: a following service starts up instead, or the decision error state is entered.
[[gnu::noinline]] bool EndTransitionOfAnyUnit(xProcessInstance* instance, std::int32_t stateNumber)
{
    xServiceInstance* service = instance->ActiveSrv;
    if (stateNumber != xRpcWaitStateNumber) {
        if (service != nullptr)
            service->pREPLY_Waited_For = nullptr;
        else
            instance->pREPLY_Waited_For = nullptr;
    }
    if (AreEventsTrapped()) TraceAndLogNextstate(instance, stateNumber);
    if (service != nullptr) {
        if (EndServiceTransition(instance, service, stateNumber)) return false;
    } else {
        instance->InTransition = 0;
        SetState(instance->activeProcedure, &instance->state, stateNumber);
    }
    ReleaseConsumedSignal(instance);
    UnlinkInstance(instance);
    // An instance in the decision error state waits in no queue; only the monitor moves it on.
    return stateNumber != xDecisionErrorStateNumber;
}

// The general nextstate: every unit, every state, every event hook.
[[gnu::noinline]] int NextStateGenerally(xProcessInstance* instance, std::int32_t stateNumber)
{
    bool chosen = false;
    if (instance->ActiveSrv == nullptr && stateNumber >= 0) {
        xProcedureInstance* frame = EndPlainTransition(instance, stateNumber);
        chosen = ChooseUsuallyInEnteredState(instance, frame, stateNumber);
    } else {
        if (!EndTransitionOfAnyUnit(instance, stateNumber)) return 0;
        chosen = ChooseUsually(instance);
    }
    if (!chosen) ChooseNextAsInstance(instance);
    NoteNextSymbolReference();
    return 0;
}

// Where the consumed signal goes as ReleaseConsumedSignal would put it, when that needs no call: pool is the
// pool it joins, or null when it stays where it is (none, or still in the port). False when a call would
// release it (a timer whose parameters own something, a record without a pool).
[[gnu::always_inline]] inline bool FindPoolOfConsumed(const xSignalRecord* signal, xSignalRecord*** pool)
{
    *pool = nullptr;
    if (signal == nullptr || IsSignalLinked(signal)) return true;
    const xSignalDefNode* node = signal->signalNode;
    if (node->head.kind == xTimerEC && node->freeParameters != nullptr) return false;
    *pool = SignalPoolOf(node);
    return *pool != nullptr;
}

// ChooseUsuallyInEnteredState where it settles the choice without a call: a port judged by a state already
// noted plain, or an empty port in a state without continuous signals or conditions to wait on. False,
// having changed nothing, for every other case.
[[gnu::always_inline]] inline bool ChooseInEnteredStateWithoutCalls(xProcessInstance* instance,
                                                                    xProcedureInstance* frame, std::int32_t stateNumber)
{
    const xProcessNode* node = instance->processNode;
    if (!IsSignalListEmpty(InputPortOf(instance))) {
        if (frame != nullptr || stateNumber <= 0) return false;
        const xStateNode* state = StateOfProcess(node, stateNumber);
        return state != nullptr && state->plainInProcess == node && ChooseInPlainState<false>(instance, state);
    }
    xStateNode** states = StatesOfFrameOr(frame, node->stateNodes);
    const xStateNode* state = states != nullptr ? states[stateNumber] : nullptr;
    return state == nullptr || state->plainInProcess != nullptr ||
           (state->continuousSignals == nullptr && (state->flags & xStateHasConditions) == 0);
}

// The choice and the next symbol of a nextstate whose state, of the process or its frame, is entered, when a
// call is needed for them. The state is read back, so that the caller keeps nothing for this rare case.
[[gnu::noinline]] int ChooseAndNoteInEnteredState(xProcessInstance* instance)
{
    xProcedureInstance* frame = instance->activeProcedure;
    const std::int32_t stateNumber = frame != nullptr ? frame->state : instance->state;
    if (!ChooseUsuallyInEnteredState(instance, frame, stateNumber)) ChooseNextAsInstance(instance);
    NoteNextSymbolReference();
    return 0;
}

// The next symbol found by the search: apart, so that the usual nextstate makes no call of its own.
[[gnu::noinline]] int NoteNextSymbolReferenceBySearch()
{
    ComputeNextSymbolReference();
    return 0;
}

}  // namespace

std::int32_t CurrentStateOf(const xProcessInstance* instance)
{
    const xServiceInstance* service = instance->ActiveSrv;
    if (service != nullptr)
        return service->activeProcedure != nullptr ? service->activeProcedure->state : service->state;
    return instance->activeProcedure != nullptr ? instance->activeProcedure->state : instance->state;
}

// The usual nextstate, a process without services entering a state of its own while events are not trapped,
// is made here without a call: whatever needs one (the consumed signal released
// through a call, a choice the state's actions do not settle, a next symbol the search must find) is left to a
// function that takes over from there, the general nextstate when nothing has changed yet.
int NextState(xProcessInstance* instance, std::int32_t stateNumber)
{
    xSignalRecord* signal = instance->signalToConsume;
    xSignalRecord** pool = nullptr;
    if (AreEventsTrapped() || instance->ActiveSrv != nullptr || stateNumber < 0 || !FindPoolOfConsumed(signal, &pool))
        return NextStateGenerally(instance, stateNumber);
    instance->pREPLY_Waited_For = nullptr;
    instance->InTransition = 0;
    xProcedureInstance* frame = instance->activeProcedure;
    SetState(frame, &instance->state, stateNumber);
    instance->signalToConsume = nullptr;
    if (pool != nullptr) PushOnPool(signal, pool);
    UnlinkInstance(instance);
    if (!ChooseInEnteredStateWithoutCalls(instance, frame, stateNumber)) return ChooseAndNoteInEnteredState(instance);
    if (!NoteUsualNextSymbolReference()) return NoteNextSymbolReferenceBySearch();
    return 0;
}

void WaitForReply(xProcessInstance* instance, std::int32_t restartAddress, xSignalDefNode* reply)
{
    xServiceInstance* service = instance->ActiveSrv;
    if (service != nullptr) {
        if (service->activeProcedure != nullptr)
            service->activeProcedure->RestartAddress = restartAddress;
        else
            service->RestartAddress = restartAddress;
        service->pREPLY_Waited_For = reply;
        NextState(instance, xRpcWaitStateNumber);
        return;
    }
    instance->InTransition = 0;
    if (instance->activeProcedure != nullptr)
        instance->activeProcedure->RestartAddress = restartAddress;
    else
        instance->RestartAddress = restartAddress;
    instance->pREPLY_Waited_For = reply;
    if (AreEventsTrapped()) TraceAndLogNextstate(instance, instance->state);
    ReleaseConsumedSignal(instance);
    UnlinkInstance(instance);
    NoteNextSymbolReference();
}
