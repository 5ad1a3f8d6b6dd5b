// The per-symbol hooks of the transition functions: where the simulation is, symbol coverage, delays, the stop test.
#include "monitor/symbol_hooks.h"

#include "monitor/run_control.h"
#include "monitor/trace_settings.h"
#include "monitor/trace_texts.h"
#include "runtime/kernel_hooks.h"
#include "runtime/output_sink.h"
#include "runtime/scheduler.h"

#include <cstdint>

xSymbolHookLinks SymbolHookLinks;

namespace {

// Now never passes the largest time, which also marks the end of the timer queue: a delay that would carry it
// there is refused, and the simulation stops as after an error.
void AddSeconds(std::int32_t seconds)
{
    xTime& now = Scheduler().Now;
    const std::int64_t later = std::int64_t{now.seconds} + seconds;
    if (later > xMaxTime.seconds || (later == xMaxTime.seconds && now.nanoseconds > 0)) {
        PrintFormatted("Delay %d not added: Now would pass the largest time\n", static_cast<int>(seconds));
        xKernel.xErrorFlag = 1;
        return;
    }
    now = AddDuration(now, MakeTime(seconds, 0));
}

void AddAtDelays(const xRunningUnit& unit, int symbolNumber)
{
    const void* cursor = nullptr;
    const char* reference = nullptr;
    std::int32_t delay = 0;
    while (SymbolHookLinks.NextAtDelay(&cursor, unit.node, symbolNumber, &reference, &delay) != 0) {
        if (IsTraceEventOn(xEventOwnDataAndDelays, nullptr) != 0)
            PrintFormatted("Executing at %s. Adding %d\n", reference, static_cast<int>(delay));
        AddSeconds(delay);
    }
}

void AddTypeDelay(int symbolType)
{
    const char* name = "";
    const std::int32_t delay = SymbolHookLinks.SymbolTypeDelay(symbolType, &name);
    if (IsTraceEventOn(xEventOwnDataAndDelays, nullptr) != 0)
        PrintFormatted("Executing a %s symbol. Adding %d\n", name, static_cast<int>(delay));
    AddSeconds(delay);
}

// The instance stops before symbol n and resumes there: the innermost running frame or unit keeps n.
void StopAt(xProcessInstance* instance, int symbolNumber)
{
    xServiceInstance* service = instance->ActiveSrv;
    xProcedureInstance* frame = service != nullptr ? service->activeProcedure : instance->activeProcedure;
    if (service != nullptr)
        service->InTransition = 1;
    else
        instance->InTransition = 1;
    if (frame != nullptr)
        frame->RestartAddress = symbolNumber;
    else if (service != nullptr)
        service->RestartAddress = symbolNumber;
    else
        instance->RestartAddress = symbolNumber;
}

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
    if (s == xStartStateNumber)
        return &xStartStateNode;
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
    if (frame != nullptr)
        return NextSymbolOfFrame(frame);
    if (service != nullptr)
        return NextSymbolOfUnit(service->serviceNode, service->state, service->RestartAddress, service->RestartPAD,
                                [] { return true; });
    xProcessNode* process = instance->processNode;
    return NextSymbolOfUnit(process, instance->state, instance->RestartAddress, instance->RestartPAD,
                            [process] { return HasServiceNodes(process) == 0; });
}

const xSymbolRef kNoSymbolRef = FixedSymbolReference(kNoSymbolReferenceText);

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

// Kept out of AddSymbolDelay, so that the test made at every symbol does not pay for its frame.
[[gnu::noinline]] void AddDelaysOfRunningSymbol(int symbolNumber)
{
    xProcessInstance* running = FirstReadyInstance();
    if (running == nullptr)
        return;
    const xRunningUnit unit = FindRunningUnit(running);
    if (symbolNumber == -1)
        symbolNumber = unit.resumePoint;
    int symbolType = kNoSymbolType;
    UnitReference(unit, symbolNumber, &symbolType);
    if (symbolType < 0 || symbolType >= kNoSymbolType)
        return;
    AddAtDelays(unit, symbolNumber);
    AddTypeDelay(symbolType);
}

[[gnu::noinline]] void ComputeNextSymbolReferenceOf(xProcessInstance* first)
{
    const xNextSymbol next = NextSymbolOf(first);
    if (next.resumePoint != 0)
        SymbolHook.CurrentSymbolRef = PendingSymbolReference(next.referenceFunction, next.resumePoint);
    else if (next.stateNumber == xStartStateNumber)
        SymbolHook.CurrentSymbolRef = PendingSymbolReference(next.referenceFunction, 0);
    else
        SymbolHook.CurrentSymbolRef = InputReference(next, first->signalToConsume);
}

// Inlined into the per-symbol hooks, which run at every symbol: a call would cost as much as the body.
[[gnu::always_inline]] inline void NoteSymbolOf(const xRunningUnit& unit, int symbolNumber)
{
    NoteSymbolOfUnit(unit.referenceFunction, unit.symbolCounters, unit.highestSymbol, symbolNumber);
}

// The search for the running unit kept out of line, so that a plain process pays for no frame of it.
[[gnu::noinline]] void NoteSymbolOfAnyUnit(xProcessInstance* instance, int symbolNumber)
{
    NoteSymbolOf(FindRunningUnit(instance), symbolNumber);
}

// What EnterSymbol notes before anything else: the previous and current symbol and the source position.
[[gnu::always_inline]] inline void NoteEnteredSymbol(const xRunningUnit& unit, const char* sourceFile,
                                                     int sourceLine, int symbolNumber)
{
    SymbolHook.PreviousSymbolRef = SymbolHook.CurrentSymbolRef;
    NoteSymbolOf(unit, symbolNumber);
    SymbolHook.CurrentSourceFile = sourceFile;
    SymbolHook.CurrentSourceLine = sourceLine;
    SymbolHook.BetweenTransitions = 0;
}

// By the monitor's settings nothing is asked of a statement: the stop test is run control's own and finds
// no symbol or variable breakpoint and no step request, performance simulation is off and no trace is on
// anywhere (so no GR trace).
bool AreStatementsQuietBySettings()
{
    return SymbolHookLinks.CheckSymbolStop == CheckSymbolStop && HasNoSymbolStopBreakpoints() &&
           !IsStepRequestPending(StepState()) && IsSymbolDelayOff() && xTrace.NoTraceAnywhere == 1;
}

// The whole hook for any instance: the symbol noted, then its delays, the stop test and the GR trace, in
// this order. Kept out of line, so that the quiet symbol of a plain process pays for no frame of it.
[[gnu::noinline]] int EnterSymbolInDetail(xProcessInstance* instance, const char* sourceFile, int sourceLine,
                                          int symbolNumber, int newSymbol)
{
    NoteEnteredSymbol(FindRunningUnit(instance), sourceFile, sourceLine, symbolNumber);
    AddSymbolDelay(symbolNumber, newSymbol);
    const int stop = SymbolHookLinks.CheckSymbolStop(symbolNumber, newSymbol);
    // With no GR level above 0 anywhere the GR level is 0 at once: a traced symbol need not ask for it.
    if (xTrace.NoTraceAnywhere != 1 && xTrace.NoGrTraceAnywhere != 1 && GetGrTraceLevel(nullptr) == 2)
        SymbolHookLinks.ShowReference(SymbolReferenceText(SymbolHook.CurrentSymbolRef));
    // The settings word is worked out again here, so that a word not yet known costs one full hook. While a
    // trace is on it cannot become 1 (every stop's end works it out too), so the traced symbol is spared this.
    if (xTrace.NoTraceAnywhere == 1)
        RefreshQuietStatements();
    if (stop == 0)
        return 0;
    StopAt(instance, symbolNumber);
    return 1;
}

} // namespace

const char* SymbolReferenceText(xSymbolRef& reference)
{
    if (reference.pending != 0)
        reference = FixedSymbolReference(
            UnitReference(xRunningUnit{nullptr, reference.function, nullptr, 0, 0}, reference.symbolNumber));
    return reference.text;
}

void ResetSymbolHookState()
{
    SymbolHook = xSymbolHookState{kNoSymbolRef, FixedSymbolReference(""), 0, nullptr, 0, 1};
}

void ResetSymbolHookLinks()
{
    xQuietSymbols.statementsQuiet = 0;
    SymbolHookLinks = xSymbolHookLinks{
        .CheckSymbolStop = +[](int, int) { return 0; },
        .ShowReference = +[](const char*) {},
        .IsEditorConnected = +[] { return 0; },
        .MscLogInput = +[](xProcessInstance*) {},
        .IsPerformanceSimulationOn = +[] { return 0; },
        .NextAtDelay = +[](const void**, const xSymbolNode*, int, const char**, std::int32_t*) { return 0; },
        .SymbolTypeDelay = +[](int, const char** name) -> std::int32_t {
            *name = "";
            return 0;
        },
    };
}

void UpdateCurrentSymbol(xProcessInstance* instance, int symbolNumber) { NoteSymbolOfAnyUnit(instance, symbolNumber); }

int EnterSymbol(xProcessInstance* instance, const char* sourceFile, int sourceLine, int symbolNumber, int newSymbol)
{
    if (IsPlainProcessInstance(instance) && IsQuietSymbol()) {
        NoteQuietSymbolOfProcess(instance, sourceFile, sourceLine, symbolNumber);
        return 0;
    }
    return EnterSymbolInDetail(instance, sourceFile, sourceLine, symbolNumber, newSymbol);
}

void MarkTransitionBoundary(int symbolNumber)
{
    if (symbolNumber < 0) {
        NoteTransitionEnd();
        return;
    }
    xProcessInstance* running = FirstReadyInstance();
    if (running != nullptr && !IsPlainProcessInstance(running)) {
        SymbolHook.PreviousSymbolRef = SymbolHook.CurrentSymbolRef;
        NoteSymbolOfAnyUnit(running, symbolNumber);
    } else {
        NoteTransitionStartOfPlainProcess(running, symbolNumber);
    }
    if (running == nullptr)
        return;
    // The MSC input line is an event of the MSC log: nothing to draw while the event hooks are idle.
    if (xKernel.eventHooksQuiet == 0)
        SymbolHookLinks.MscLogInput(running);
}

void AddSymbolDelay(int symbolNumber, int)
{
    if (SymbolHookLinks.IsPerformanceSimulationOn() != 0)
        AddDelaysOfRunningSymbol(symbolNumber);
}

void ComputeNextSymbolReference()
{
    xProcessInstance* first = FirstReadyInstance();
    if (first == nullptr) {
        SymbolHook.CurrentSymbolRef = kNoSymbolRef;
        return;
    }
    // A plain process that resumes at a symbol (an input already chosen, or a stop inside a transition)
    // is asked after every output and nextstate: answered here, without the search of NextSymbolOf.
    if (IsResumingPlainProcess(first)) {
        NoteResumeOfPlainProcess(first);
        return;
    }
    ComputeNextSymbolReferenceOf(first);
}

void RefreshQuietStatements()
{
    xQuietSymbols.statementsQuiet = AreStatementsQuietBySettings() ? 1 : 0;
    // The generated code notes a quiet symbol, and the end of a transition, itself only for these hooks.
    xQuietSymbols.monitorHooksInstalled = xHooks.EnterSymbol == EnterSymbol &&
                                                  xHooks.MarkTransitionBoundary == MarkTransitionBoundary &&
                                                  xHooks.ComputeNextSymbolReference == ComputeNextSymbolReference
                                              ? 1
                                              : 0;
}

std::int32_t GetCurrentSymbolNumber() { return SymbolHook.CurrentSymbolNumber; }

namespace {
// The hook state and the defaults of the links are in place before any start-up code runs.
const bool hookStateReady = (ResetSymbolHookState(), ResetSymbolHookLinks(), true);
} // namespace
