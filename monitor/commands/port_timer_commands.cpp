// Input-port and timer commands: examine and remove queued signals, examine queued timers, set and reset timers.
#include "monitor/commands/port_timer_commands.h"

#include "monitor/commands/listings.h"
#include "monitor/commands/scope_commands.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/lookup/monitor_scope.h"
#include "monitor/lookup/name_prompts.h"
#include "monitor/lookup/qualified_names.h"
#include "monitor/lookup/signal_parameters.h"
#include "monitor/lookup/time_prompts.h"
#include "monitor/trace/trace_texts.h"
#include "runtime/host/output_sink.h"
#include "runtime/kernel/nextstate.h"
#include "runtime/kernel/scheduler.h"
#include "runtime/kernel/signal_output.h"
#include "runtime/kernel/timers.h"

namespace {

// The scope instance, or null after "No scope is set\n".
xProcessInstance* ScopeInstance()
{
    if (xMonitor.scope.process == nullptr) ReportScope(1);
    return xMonitor.scope.process;
}

// The entry the user numbers among count entries; null after the prompt's message or for an empty port.
xSignalRecord* ReadPortEntry(xProcessInstance* instance)
{
    const std::int32_t count = CountInputPortSignals(instance);
    if (count == 0) {
        PrintText("The input port is empty\n");
        return nullptr;
    }
    std::int32_t number = 0;
    if (!ReadEntryNumber("Input port entry : ", &number, count)) return nullptr;
    return InputPortEntry(instance, number);
}

const char* SignalName(xSignalRecord* record) { return QualifiedSymbolName(&record->signalNode->head); }

// The state the running unit waits in; a unit waiting for a remote procedure's reply keeps that wait.
std::int32_t StateToRescan(const xProcessInstance* instance)
{
    const xSignalDefNode* waited =
        instance->ActiveSrv != nullptr ? instance->ActiveSrv->pREPLY_Waited_For : instance->pREPLY_Waited_For;
    return waited != nullptr ? xRpcWaitStateNumber : CurrentStateOf(instance);
}

std::int32_t CountTimers()
{
    std::int32_t count = 0;
    const xSignalRecord* sentinel = &Scheduler().timerQueue->signal;
    for (const xSignalRecord* timer = sentinel->next; timer != sentinel; timer = timer->next)
        ++count;
    return count;
}

xSignalRecord* TimerEntry(std::int32_t n)
{
    xSignalRecord* sentinel = &Scheduler().timerQueue->signal;
    for (xSignalRecord* timer = sentinel->next; timer != sentinel; timer = timer->next)
        if (--n == 0) return timer;
    return nullptr;
}

bool IsServiceKind(const xSymbolNode* node)
{
    return node != nullptr && (node->kind == xServiceEC || node->kind == xServiceTypeEC);
}

// A timer of the scope instance as the user names it, with the record of its parameters and its timer word.
struct xTimerChoice {
    xSignalDefNode* node = nullptr;
    xSignalRecord* record = nullptr;
    xSignalRecord** word = nullptr;
};

// The word lies in the data of the unit that declares the timer: the service instance for a service's
// timer, else the process instance.
xSignalRecord** TimerWordIn(void* owner, const xSignalDefNode* node)
{
    return reinterpret_cast<xSignalRecord**>(static_cast<char*>(owner) + node->timerOffset);
}

// Reads the timer and its parameters; false after a message (nothing is left allocated then).
bool ReadScopeTimer(xProcessInstance* instance, const char* notRunning, xTimerChoice* choice)
{
    xSymbolNode* unit =
        xMonitor.scope.service != nullptr ? &xMonitor.scope.service->serviceNode->head : &instance->processNode->head;
    int defaulted = 0;
    xSymbolNode* found = ReadSymbolName("Timer name : ", MaskOf(xTimerEC), unit, &defaulted, 0, nullptr);
    if (found == nullptr) return false;
    choice->node = NodeAs<xSignalDefNode>(found);
    void* owner = instance;
    if (IsServiceKind(found->parent)) {
        xServiceInstance* service = xMonitor.scope.service;
        if (service == nullptr) service = FindServiceForSignal(instance, choice->node);
        if (service == nullptr) {
            PrintText(notRunning);
            return false;
        }
        owner = service;
    }
    choice->word = TimerWordIn(owner, choice->node);
    if (!ReadSignalParameters(choice->node, &choice->record, instance->Self)) {
        FreeSignal(&choice->record);
        return false;
    }
    return true;
}

}  // namespace

xSignalRecord* InputPortEntry(xProcessInstance* instance, std::int32_t n)
{
    xSignalRecord* port = InputPortOf(instance);
    xSignalRecord* entry = port->next;
    if (entry != port && entry->signalNode->head.kind == xStartupSignalEC) entry = entry->next;
    for (; entry != port; entry = entry->next)
        if (--n == 0) return entry;
    return nullptr;
}

xCommandOutcome CmdExamineSignalInstance(const xCommandNode*, const char*)
{
    xProcessInstance* instance = ScopeInstance();
    xSignalRecord* record = instance != nullptr ? ReadPortEntry(instance) : nullptr;
    if (record == nullptr) return xCommandOutcome::Stay;
    if (record->signalNode == &xContSignalNode) {
        PrintFormatted("Continuous signal, priority %d\n", static_cast<int>(record->priority));
        return xCommandOutcome::Stay;
    }
    PrintFormatted("Signal name : %s\n", SignalName(record));
    PrintSignalParameters(record, "");
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdRemoveSignalInstance(const xCommandNode*, const char*)
{
    xProcessInstance* instance = ScopeInstance();
    xSignalRecord* record = instance != nullptr ? ReadPortEntry(instance) : nullptr;
    if (record == nullptr) return xCommandOutcome::Stay;
    RemoveFromInputPort(instance, record);
    // A timer's word must not keep a record that is about to be freed.
    ClearTimerVariable(record);
    if (instance->signalToConsume == record) {
        instance->signalToConsume = nullptr;
        xSuppressedEvents quiet;
        NextState(instance, StateToRescan(instance));
    }
    PrintFormatted("Signal %s removed\n", SignalName(record));
    FreeSignal(&record);
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdExamineTimerInstance(const xCommandNode*, const char*)
{
    const std::int32_t count = CountTimers();
    if (count == 0) {
        PrintText("The timer queue is empty\n");
        return xCommandOutcome::Stay;
    }
    std::int32_t number = 0;
    if (!ReadEntryNumber("Timer queue entry : ", &number, count)) return xCommandOutcome::Stay;
    xSignalRecord* timer = TimerEntry(number);
    PrintFormatted("Timer name : %s\n", timer->signalNode->head.name);
    PrintSignalParameters(timer, "");
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdSetTimer(const xCommandNode*, const char*)
{
    xProcessInstance* instance = ScopeInstance();
    xTimerChoice timer;
    if (instance == nullptr ||
        !ReadScopeTimer(instance, "Set can not be performed as service containing this timer is not running\n", &timer))
        return xCommandOutcome::Stay;
    xTime time{};
    if (!AskTimeValue("Time : ", &time)) {
        FreeSignal(&timer.record);
        return xCommandOutcome::Stay;
    }
    {
        // Not traced, but drawn in a running MSC log like the instance's own SET.
        xSuppressedTrace quiet;
        if (HasTimerParameters(timer.node)) {
            SetTimerWithParameters(time, timer.record, timer.word);
        } else {
            SetTimer(time, timer.word, timer.node, instance);
            // A timer without parameters is set with the record its word keeps: the one read is not needed.
            FreeSignal(&timer.record);
        }
    }
    PrintFormatted("Set action performed for timer %s\n", timer.node->head.name);
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdResetTimer(const xCommandNode*, const char*)
{
    xProcessInstance* instance = ScopeInstance();
    xTimerChoice timer;
    if (instance == nullptr ||
        !ReadScopeTimer(instance, "Reset can not be performed as service containing this timer is not running\n",
                        &timer))
        return xCommandOutcome::Stay;
    {
        // Not traced, but drawn in a running MSC log like the instance's own RESET.
        xSuppressedTrace quiet;
        if (HasTimerParameters(timer.node))
            ResetTimerWithParameters(&timer.record, timer.word);
        else
            ResetTimer(timer.word, timer.node);
        FreeSignal(&timer.record);
    }
    PrintFormatted("Reset action performed for timer %s\n", timer.node->head.name);
    return xCommandOutcome::Stay;
}
