// Where the simulation is: noted at every symbol and transition boundary, and searched for where the ready queue's head goes on.
#include "runtime/kernel/symbol_position.h"

xRunPosition RunPosition;

namespace {

const xSymbolRef kNoSymbolRef = FixedSymbolReference(kNoSymbolReferenceText);

// Where the first instance of the ready queue continues: its unit's reference function and valid inputs,
// the state node it waits in, its state number and its resume point.
struct xNextSymbol {
    xReferenceFunction referenceFunction;
    xSignalDefNode** validInputs;
    xStateNode* state;
    std::int32_t stateNumber;
    std::int32_t resumePoint;
};

xStateNode* StateEntry(xStateNode** table, std::int32_t s)
{
    if (s == xStartStateNumber) return &xStartStateNode;
    return s > 0 && table != nullptr ? table[s] : nullptr;
}

// startsInType is asked only for a unit with a super type in its start state: the rare case.
template <typename Unit, typename StartsInType>
xNextSymbol NextSymbolOfUnit(Unit* unit, std::int32_t s, std::int32_t resumePoint, xPADFunction pad,
                             StartsInType startsInType)
{
    xStateNode* state = StateEntry(unit->stateNodes, s);
    if (unit->superType != nullptr) {
        if (s == xStartStateNumber && startsInType())
            unit = StartTypeOf(unit);
        else if (s != xStartStateNumber)
            unit = SuperTypeRunning(unit, pad, &state);
    }
    return xNextSymbol{unit->referenceFunction, unit->validInputs, state, s, resumePoint};
}

xNextSymbol NextSymbolOfFrame(xProcedureInstance* frame)
{
    xStateNode* state = StateEntry(frame->procedureNode->stateNodes, frame->state);
    xProcedureNode* unit = ProcedureRunning(frame, &state);
    return xNextSymbol{unit->referenceFunction, unit->validInputs, state, frame->state, frame->RestartAddress};
}

xNextSymbol NextSymbolOf(xProcessInstance* instance)
{
    xServiceInstance* service = instance->ActiveSrv;
    xProcedureInstance* frame = service != nullptr ? service->activeProcedure : instance->activeProcedure;
    if (frame != nullptr) return NextSymbolOfFrame(frame);
    if (service != nullptr)
        return NextSymbolOfUnit(service->serviceNode, service->state, service->RestartAddress, service->RestartPAD,
                                [] { return true; });
    xProcessNode* process = instance->processNode;
    return NextSymbolOfUnit(process, instance->state, instance->RestartAddress, instance->RestartPAD,
                            [process] { return !HasServiceNodes(process); });
}

// The restart symbol of the input that the instance will consume in its state, or none.
xSymbolRef InputReference(const xNextSymbol& next, const xSignalRecord* signal)
{
    if (signal == nullptr || signal->signalNode == &xContSignalNode || next.state == nullptr ||
        next.state->restartAddresses == nullptr || next.validInputs == nullptr)
        return kNoSymbolRef;
    int i = 0;
    while (next.validInputs[i] != nullptr && next.validInputs[i] != signal->signalNode)
        ++i;
    const std::int32_t restart = next.state->restartAddresses[i];
    return restart != 0 ? PendingSymbolReference(next.referenceFunction, restart) : kNoSymbolRef;
}

[[gnu::noinline]] void ComputeNextSymbolReferenceOf(xProcessInstance* first)
{
    const xNextSymbol next = NextSymbolOf(first);
    if (next.resumePoint != 0)
        RunPosition.CurrentSymbolRef = PendingSymbolReference(next.referenceFunction, next.resumePoint);
    else if (next.stateNumber == xStartStateNumber)
        RunPosition.CurrentSymbolRef = PendingSymbolReference(next.referenceFunction, 0);
    else
        RunPosition.CurrentSymbolRef = InputReference(next, first->signalToConsume);
}

void NoteSymbolOf(const xRunningUnit& unit, int symbolNumber)
{
    NoteSymbolOfUnit(unit.referenceFunction, unit.symbolCounters, unit.highestSymbol, symbolNumber);
}

}  // namespace

void ResetRunPosition() { RunPosition = xRunPosition{kNoSymbolRef, FixedSymbolReference(""), 0, nullptr, 0, 1}; }

const char* SymbolReferenceText(xSymbolRef& reference)
{
    if (reference.pending != 0)
        reference = FixedSymbolReference(
            UnitReference(xRunningUnit{nullptr, reference.function, nullptr, 0, 0}, reference.symbolNumber));
    return reference.text;
}

void NoteEnteredSymbol(xProcessInstance* instance, const char* sourceFile, int sourceLine, int symbolNumber)
{
    RunPosition.PreviousSymbolRef = RunPosition.CurrentSymbolRef;
    NoteSymbolOf(FindRunningUnit(instance), symbolNumber);
    RunPosition.CurrentSourceFile = sourceFile;
    RunPosition.CurrentSourceLine = sourceLine;
    RunPosition.BetweenTransitions = 0;
}

void UpdateCurrentSymbol(xProcessInstance* instance, int symbolNumber)
{
    NoteSymbolOf(FindRunningUnit(instance), symbolNumber);
}

int EnterSymbolOf(xProcessInstance* instance, const char* sourceFile, int sourceLine, int symbolNumber, int newSymbol)
{
    NoteEnteredSymbol(instance, sourceFile, sourceLine, symbolNumber);
    if (TakeQuietSymbol()) return 0;
    return xHooks.EnterSymbol(instance, sourceFile, sourceLine, symbolNumber, newSymbol);
}

void MarkTransitionBoundary(int symbolNumber)
{
    if (symbolNumber < 0) {
        NoteTransitionEnd();
        return;
    }
    xProcessInstance* running = FirstReadyInstance();
    if (running != nullptr && !IsPlainProcessInstance(running)) {
        RunPosition.PreviousSymbolRef = RunPosition.CurrentSymbolRef;
        UpdateCurrentSymbol(running, symbolNumber);
    } else {
        NoteTransitionStartOfPlainProcess(running, symbolNumber);
    }
    if (running != nullptr && AreEventsTrapped()) xHooks.MscLogInput(running);
}

void ComputeNextSymbolReference()
{
    xProcessInstance* first = FirstReadyInstance();
    if (first == nullptr) {
        RunPosition.CurrentSymbolRef = kNoSymbolRef;
        return;
    }
    // A plain process that resumes at a symbol (an input already chosen, or a stop inside a transition)
    // is asked after every output and nextstate: answered without the search of NextSymbolOf.
    if (IsResumingPlainProcess(first)) {
        NoteResumeOfPlainProcess(first);
        return;
    }
    ComputeNextSymbolReferenceOf(first);
}

namespace {
// The position is in place before any start-up code runs.
const bool positionReady = (ResetRunPosition(), true);
}  // namespace
