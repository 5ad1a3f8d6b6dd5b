// The per-symbol hooks of the transition functions: where the simulation is, symbol coverage, delays, the stop test.
#include "monitor/control/symbol_hooks.h"

#include "monitor/control/run_control.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/trace/trace_settings.h"
#include "monitor/trace/trace_texts.h"
#include "runtime/host/output_sink.h"
#include "runtime/kernel/kernel_hooks.h"
#include "runtime/kernel/scheduler.h"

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
        RaiseErrorFlag();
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
        if (IsTraceEventOn(xEventOwnDataAndDelays, nullptr))
            PrintFormatted("Executing at %s. Adding %d\n", reference, static_cast<int>(delay));
        AddSeconds(delay);
    }
}

void AddTypeDelay(int symbolType)
{
    const char* name = "";
    const std::int32_t delay = SymbolHookLinks.SymbolTypeDelay(symbolType, &name);
    if (IsTraceEventOn(xEventOwnDataAndDelays, nullptr))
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

// Out of AddSymbolDelay: the rare case.
[[gnu::noinline]] void AddDelaysOfRunningSymbol(int symbolNumber)
{
    xProcessInstance* running = FirstReadyInstance();
    if (running == nullptr) return;
    const xRunningUnit unit = FindRunningUnit(running);
    if (symbolNumber == -1) symbolNumber = unit.resumePoint;
    int symbolType = kNoSymbolType;
    UnitReference(unit, symbolNumber, &symbolType);
    if (symbolType < 0 || symbolType >= kNoSymbolType) return;
    AddAtDelays(unit, symbolNumber);
    AddTypeDelay(symbolType);
}

}  // namespace

// The symbol's delays, the stop test and the GR trace, in this order.
int EnterSymbol(xProcessInstance* instance, const char*, int, int symbolNumber, int newSymbol)
{
    AddSymbolDelay(symbolNumber, newSymbol);
    const int stop = SymbolHookLinks.CheckSymbolStop(symbolNumber, newSymbol);
    // With no GR level above 0 anywhere the GR level is 0 at once: a traced symbol need not ask for it.
    if (xMonitor.trace.NoTraceAnywhere != 1 && xMonitor.trace.NoGrTraceAnywhere != 1 && GetGrTraceLevel(nullptr) == 2)
        SymbolHookLinks.ShowReference(SymbolReferenceText(RunPosition.CurrentSymbolRef));
    if (stop == 0) return 0;
    StopAt(instance, symbolNumber);
    return 1;
}

void ResetSymbolHookLinks()
{
    // Links put in by anyone are asked at every symbol until the traps are worked out again.
    SetMonitorTraps(xTrapSymbols, xTrapSymbols);
    SymbolHookLinks = xSymbolHookLinks{
        .CheckSymbolStop = +[](int, int) { return 0; },
        .ShowReference = +[](const char*) {},
        .IsEditorConnected = +[] { return false; },
        .IsPerformanceSimulationOn = +[] { return false; },
        .NextAtDelay = +[](const void**, const xSymbolNode*, int, const char**, std::int32_t*) { return 0; },
        .SymbolTypeDelay = +[](int, const char** name) -> std::int32_t {
            *name = "";
            return 0;
        },
    };
}

void AddSymbolDelay(int symbolNumber, int)
{
    if (SymbolHookLinks.IsPerformanceSimulationOn()) AddDelaysOfRunningSymbol(symbolNumber);
}

namespace {
// The defaults of the links are in place before any start-up code runs.
const bool linksReady = (ResetSymbolHookLinks(), true);
}  // namespace
