// Instance commands: create, stop and force the state of instances, reorder the queues, show an instance's identity.
#include "monitor/commands/instance_commands.h"

#include "monitor/commands/listings.h"
#include "monitor/commands/port_timer_commands.h"
#include "monitor/commands/scope_commands.h"
#include "monitor/control/run_control.h"
#include "monitor/lookup/instance_readers.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/lookup/monitor_scope.h"
#include "monitor/lookup/name_prompts.h"
#include "monitor/lookup/prompts.h"
#include "monitor/lookup/qualified_names.h"
#include "monitor/lookup/signal_parameters.h"
#include "monitor/trace/trace_texts.h"
#include "runtime/host/monitor_settings.h"
#include "runtime/host/output_sink.h"
#include "runtime/kernel/create_stop.h"
#include "runtime/kernel/kernel_hooks.h"
#include "runtime/kernel/nextstate.h"
#include "runtime/kernel/scheduler.h"
#include "runtime/kernel/signal_output.h"
#include "runtime/kernel/symbol_position.h"
#include "runtime/kernel/timers.h"
#include "runtime/notation/lexer.h"

namespace {

constexpr int kNameWidth = 27;

std::int32_t CountLiveInstances(xSymbolNode* process)
{
    std::int32_t count = 0;
    for (xProcessInstance* instance = FirstActiveInstance(process); instance != nullptr;
         instance = instance->nextInstance)
        ++count;
    return count;
}

// ---- Create

// The start-up signal hangs right behind its process (for a process that inherits, behind its type).
xSignalDefNode* StartupSignalOf(xProcessNode* process)
{
    const xProcessNode* owner = process->superType != nullptr ? process->superType : process;
    xSymbolNode* next = owner->head.nextSibling;
    return next != nullptr && next->kind == xStartupSignalEC ? NodeAs<xSignalDefNode>(next) : nullptr;
}

// The parent named by the user: 1 with *parent set (null for "null"), 0 when no live instance was named.
int ReadParent(xProcessInstance** parent)
{
    xSymbolNode* node = nullptr;
    *parent = ReadProcessInstance("Parent process name : ", &node, nullptr);
    return *parent != nullptr || node == &xNullProcessNode.head;
}

bool MayExceedLimit(xProcessNode* process, std::int32_t live)
{
    if (process->maxInstances == -1 || live < process->maxInstances) return true;
    if (AskYesNo("Attempt to create more than the max number of concurrent instances.\n"
                 "Do you still want to create the instance : "))
        return true;
    PrintText("No process created\n");
    return false;
}

// The kernel's create with the record; the monitor's create is not held to the instance limit. The new
// instance gets its head in a running MSC log, as any created instance does.
void CreateForMonitor(xSignalRecord* startup, xProcessNode* process, xProcessInstance* parent)
{
    xSuppressedTrace quiet;
    xKernel.xMonitorCreateFlag = 1;
    CreateProcessInstance(startup, process, parent != nullptr ? parent->BlockInstNumber : 1);
    xKernel.xMonitorCreateFlag = 0;
}

void CreateInstance()
{
    int defaulted = 0;
    xSymbolNode* node =
        ReadSymbolName("Process name : ", MaskOf(xProcessEC), &SymbolTableRoot.head, &defaulted, 0, nullptr);
    if (node == nullptr) return;
    xProcessNode* process = NodeAs<xProcessNode>(node);
    xSignalDefNode* startupNode = StartupSignalOf(process);
    // "null" and the environment have no start-up signal: there is nothing a create could start.
    if (startupNode == nullptr || process->activeInstances == nullptr) {
        PrintText("No process created\n");
        return;
    }
    xProcessInstance* parent = nullptr;
    if (!ReadParent(&parent)) return;
    const std::int32_t live = CountLiveInstances(node);
    if (!MayExceedLimit(process, live)) return;
    xSignalRecord* startup = nullptr;
    if (!ReadSignalParameters(startupNode, &startup, xNullPId)) {
        FreeSignal(&startup);
        return;
    }
    startup->sender = parent != nullptr ? parent->Self : xNullPId;
    CreateForMonitor(startup, process, parent);
    if (CountLiveInstances(node) <= live) return;
    // The active list runs newest first.
    xProcessInstance* created = FirstActiveInstance(node);
    if (process == xKernel.xEnvProcessNode && MonitorSettings.stateRestoreActive && live == 0)
        xKernel.xEnvPId = created->Self;
    PrintFormatted("Process instance %s created\n", PIdToText(created->Self));
    ScopeToInstanceIfNext(created);
}

// ---- Nextstate

// The unit whose states a Nextstate may name: the innermost frame of the scope service or instance, else
// the unit itself.
struct xStateUnit {
    xSymbolNode* node;
    xSymbolNode* superType;  // a process or service may also use its super type's states
    xProcedureInstance* frame;
    xStateNode** states;
    std::int32_t state;
};

xStateUnit StateUnitOfScope()
{
    xProcessInstance* instance = xMonitor.scope.process;
    xServiceInstance* service = xMonitor.scope.service;
    xProcedureInstance* frame = service != nullptr ? service->activeProcedure : instance->activeProcedure;
    if (frame != nullptr) {
        xProcedureNode* procedure = frame->procedureNode;
        return {&procedure->head, nullptr, frame, procedure->stateNodes, frame->state};
    }
    if (service != nullptr) {
        xServiceNode* node = service->serviceNode;
        return {&node->head, HeadOf(node->superType), nullptr, node->stateNodes, service->state};
    }
    xProcessNode* node = instance->processNode;
    return {&node->head, HeadOf(node->superType), nullptr, node->stateNodes, instance->state};
}

bool RefusesNextstate()
{
    const xServiceInstance* service = xMonitor.scope.service;
    const char* refusal = nullptr;
    if (service != nullptr && service->InTransition != 0)
        refusal = "Nextstate command on the executing service may not be used\n";
    else if (service != nullptr && service->state == xStartStateNumber)
        refusal = "Nextstate command on service in START state may not be used\n";
    else if (service == nullptr && xMonitor.scope.process->InTransition != 0)
        refusal = "Nextstate command on the executing process may not be used\n";
    if (refusal != nullptr) PrintText(refusal);
    return refusal != nullptr;
}

xStateNode* ReadNewState(const xStateUnit& unit)
{
    int defaulted = 0;
    xSymbolNode* node = ReadSymbolName("State name : ", MaskOf(xStateEC), unit.node, &defaulted, 1, nullptr);
    if (defaulted) return GetStateNode(xMonitor.scope.process, unit.frame, unit.states, unit.state);
    return node != nullptr ? NodeAs<xStateNode>(node) : nullptr;
}

// A continuous signal chosen in the old state means nothing in the new one.
void DropContinuousSignal(xProcessInstance* instance)
{
    xSignalRecord* chosen = instance->signalToConsume;
    instance->signalToConsume = nullptr;
    if (chosen == nullptr || chosen->signalNode != &xContSignalNode) return;
    RemoveFromInputPort(instance, chosen);
    FreeSignal(&chosen);
}

void EnterState(xStateNode* state)
{
    xProcessInstance* instance = xMonitor.scope.process;
    xServiceInstance* service = xMonitor.scope.service;
    xSuppressedTrace quiet;
    // A service that is not the active one only changes its state: the instance keeps the signal that its
    // active service is about to consume, and stays where it is in the ready queue.
    if (service != nullptr && service != instance->ActiveSrv) {
        service->state = state->stateNumber;
        return;
    }
    DropContinuousSignal(instance);
    NextState(instance, state->stateNumber);
}

void ForceState()
{
    if (RefusesNextstate()) return;
    const xStateUnit unit = StateUnitOfScope();
    xStateNode* state = ReadNewState(unit);
    if (state == nullptr) return;
    const xSymbolNode* declaring = state->head.parent;
    if (declaring != unit.node && (unit.superType == nullptr || declaring != unit.superType)) {
        PrintText("Only states in active procedure/process may be used\n");
        return;
    }
    EnterState(state);
    xProcessInstance* instance = xMonitor.scope.process;
    if (xMonitor.scope.service != nullptr) {
        PrintFormatted("Nextstate %s for service %s in process ", state->head.name,
                       xMonitor.scope.service->serviceNode->head.name);
        PrintFormatted("%s\n", PIdToText(instance->Self));
    } else {
        PrintFormatted("Nextstate %s for process %s\n", state->head.name, PIdToText(instance->Self));
    }
}

// ---- Stop

bool IsBusy(const xServiceInstance* service)
{
    return service->InTransition != 0 || service->activeProcedure != nullptr;
}

// Prints why the whole instance (one == null) or one of its services may not stop; false when it may.
bool RefusesServiceStop(xProcessInstance* instance, const xServiceInstance* one)
{
    for (const xServiceInstance* service = instance->Services; service != nullptr; service = service->next) {
        if (service->state == xStartStateNumber && service->pREPLY_Waited_For == nullptr) {
            PrintText("Cannot stop a service if any service in the process is in start state\n");
            return true;
        }
    }
    if (one != nullptr) {
        if (!IsBusy(one)) return false;
        PrintText("Stop command on the executing service may not be used\n");
        return true;
    }
    for (const xServiceInstance* service = instance->Services; service != nullptr; service = service->next) {
        if (IsBusy(service)) {
            PrintFormatted("Stop command on process may not be used as service %s is currently executing\n",
                           service->serviceNode->head.name);
            return true;
        }
    }
    return false;
}

// The signal the instance was about to consume goes with its port; its timer word forgets it first.
void DropSignalToConsume(xProcessInstance* instance)
{
    xSignalRecord* chosen = instance->signalToConsume;
    if (chosen == nullptr || !IsSignalLinked(chosen)) return;
    RemoveFromInputPort(instance, chosen);
    ClearTimerVariable(chosen);
    instance->signalToConsume = nullptr;
    FreeSignal(&chosen);
}

void StopServices(xProcessInstance* instance, xServiceInstance* one)
{
    if (one != nullptr) {
        instance->ActiveSrv = one;
        StopProcessInstance(instance);
        return;
    }
    int count = 0;
    for (const xServiceInstance* service = instance->Services; service != nullptr; service = service->next)
        ++count;
    // Each stop takes one service away; the last one stops the instance, whose record is then gone.
    for (int i = 0; i < count; ++i) {
        instance->ActiveSrv = instance->Services;
        StopProcessInstance(instance);
    }
}

void StopInstance()
{
    xSymbolNode* node = nullptr;
    xProcessInstance* instance = ReadProcessInstance("Process name : ", &node, nullptr);
    if (instance == nullptr) {
        PrintText("No process\n");
        return;
    }
    const bool services = instance->ActiveSrv != nullptr;
    xServiceInstance* one = nullptr;
    if (services) {
        xSymbolNode* named = nullptr;
        int defaulted = 0;
        one = ReadServiceInstance("Service : ", &named, instance, &defaulted);
        if (named == nullptr && !defaulted) return;
        if (named != nullptr && one == nullptr) {
            PrintText("Service is stopped\n");
            return;
        }
        if (RefusesServiceStop(instance, one)) return;
    } else if (instance->InTransition != 0 || instance->activeProcedure != nullptr) {
        PrintText("Stop command on the executing process may not be used\n");
        return;
    }
    if (one == nullptr) DropSignalToConsume(instance);
    const bool wasScope = instance == xMonitor.scope.process;
    if (one != nullptr) PrintFormatted("Service %s in process ", one->serviceNode->head.name);
    PrintFormatted("%s stopped\n", PIdToText(instance->Self));
    {
        // The stop, its discarded signals and removed timers are drawn in a running MSC log.
        xSuppressedTrace quiet;
        if (services)
            StopServices(instance, one);
        else
            StopProcessInstance(instance);
    }
    if (!wasScope) return;
    SetDefaultScope();
    ReportScope(1);
}

// ---- Rearrange

// Reads the entry to move and its new position among count entries; false after a message.
bool ReadMove(const char* fromPrompt, const char* toPrompt, std::int32_t count, std::int32_t* from, std::int32_t* to)
{
    if (!ReadEntryNumber(fromPrompt, from, count) || !ReadEntryNumber(toPrompt, to, count)) return false;
    if (*from != *to) return true;
    PrintText("Entries equal. No rearrangement\n");
    return false;
}

bool RearrangePort(xProcessInstance* instance)
{
    const std::int32_t count = CountInputPortSignals(instance);
    if (count < 2) {
        PrintText(count == 0 ? "The input port is empty\n" : "Only one entry in the input port\n");
        return false;
    }
    std::int32_t from = 0;
    std::int32_t to = 0;
    if (!ReadMove("Input port entry : ", "New input port entry : ", count, &from, &to)) return false;
    xSignalRecord* moved = InputPortEntry(instance, from);
    xSignalRecord* target = InputPortEntry(instance, to);
    // Later: behind the entry that stood at the new position; earlier: in front of it.
    InsertInListAfter(moved, to > from ? target : target->prev);
    return true;
}

std::int32_t CountReadyInstances()
{
    std::int32_t count = 0;
    const xProcessInstance* sentinel = Scheduler().ReadyQ;
    for (const xProcessInstance* at = sentinel->next; at != sentinel; at = at->next)
        ++count;
    return count;
}

xProcessInstance* ReadyEntry(std::int32_t n)
{
    xProcessInstance* sentinel = Scheduler().ReadyQ;
    for (xProcessInstance* at = sentinel->next; at != sentinel; at = at->next)
        if (--n == 0) return at;
    return nullptr;
}

bool RearrangeReadyQueue()
{
    const std::int32_t count = CountReadyInstances();
    if (count < 2) {
        PrintText(count == 0 ? "The ready queue is empty\n" : "Only one entry in the ready queue\n");
        return false;
    }
    std::int32_t from = 0;
    std::int32_t to = 0;
    if (!ReadMove("Event queue entry : ", "New event queue entry : ", count, &from, &to)) return false;
    xProcessInstance* moved = ReadyEntry(from);
    xProcessInstance* target = ReadyEntry(to);
    // Priorities are not consulted: the user may put any instance first.
    InsertInListAfter(moved, to > from ? target : target->prev);
    return true;
}

// ---- Examine-PId

// The instance in parentheses, else the scope instance; null after a message.
xProcessInstance* ReadExaminedInstance()
{
    char text[kTokenTextSize];
    xToken token = ReadToken(text);
    if (token != xTokenLeftParen) {
        UnreadToken(token, text);
        if (xMonitor.scope.process == nullptr) ReportScope(1);
        return xMonitor.scope.process;
    }
    xSymbolNode* node = nullptr;
    xProcessInstance* instance = ReadProcessInstance("Process : ", &node, nullptr);
    token = ReadToken(text);
    if (token != xTokenRightParen) UnreadToken(token, text);
    return instance;
}

void PrintTypes(const xProcessNode* process)
{
    if (process->superType == nullptr) return;
    PrintFormatted("Instance of process type : %s\n", QualifiedSymbolName(&process->superType->head));
    for (xProcessNode* type = process->superType->superType; type != nullptr; type = type->superType)
        PrintFormatted("Which inherits type      : %s\n", QualifiedSymbolName(&type->head));
    PrintText("\n");
}

void PrintRelatives(const xProcessInstance* instance)
{
    PrintFormatted("Parent    : %s\n", PIdToText(instance->Parent));
    PrintFormatted("Offspring : %s\n", PIdToText(instance->Offspring));
    PrintFormatted("Sender    : %s\n\n", PIdToText(instance->Sender));
}

void PrintServices(xProcessInstance* instance)
{
    for (xServiceInstance* service = instance->Services; service != nullptr; service = service->next) {
        const char* state = StateNameOf(instance, nullptr, service->serviceNode->stateNodes, service->state);
        PrintFormatted("Service %-*s in state %s%c\n", kNameWidth, QualifiedSymbolName(&service->serviceNode->head),
                       state, IsBusy(service) ? '*' : ' ');
        PrintFrameStack("  ", instance, service->activeProcedure, service->InTransition == 0);
    }
}

}  // namespace

xCommandOutcome CmdCreate(const xCommandNode*, const char*)
{
    CreateInstance();
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdNextstate(const xCommandNode*, const char*)
{
    if (xMonitor.scope.process == nullptr)
        ReportScope(1);
    else
        ForceState();
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdStop(const xCommandNode*, const char*)
{
    StopInstance();
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdRearrangeInputPort(const xCommandNode*, const char*)
{
    if (xMonitor.scope.process == nullptr)
        ReportScope(1);
    else if (RearrangePort(xMonitor.scope.process))
        PrintText("Rearranged!\n");
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdRearrangeReadyQueue(const xCommandNode*, const char*)
{
    if (!RearrangeReadyQueue()) return xCommandOutcome::Stay;
    ComputeNextSymbolReference();
    PrintText("Rearranged!\n");
    SetDefaultScope();
    ReportScope(1);
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdExaminePId(const xCommandNode*, const char*)
{
    xProcessInstance* instance = ReadExaminedInstance();
    if (instance == nullptr) return xCommandOutcome::Stay;
    PrintTypes(instance->processNode);
    PrintRelatives(instance);
    if (instance->Services != nullptr)
        PrintServices(instance);
    else
        PrintProcessStack(instance);
    return xCommandOutcome::Stay;
}
