// Scope navigation: the commands that show and move the scope, and the scope's move to a newly ready instance.
#include "monitor/commands/scope_commands.h"

#include "monitor/control/run_control.h"
#include "monitor/control/symbol_hooks.h"
#include "monitor/lookup/instance_readers.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/lookup/monitor_scope.h"
#include "monitor/lookup/name_prompts.h"
#include "monitor/lookup/qualified_names.h"
#include "monitor/trace/trace_settings.h"
#include "monitor/trace/trace_texts.h"
#include "runtime/host/monitor_settings.h"
#include "runtime/host/output_sink.h"
#include "runtime/kernel/kernel_hooks.h"
#include "runtime/kernel/scheduler.h"
#include "runtime/notation/lexer.h"

namespace {

constexpr int kStackNameWidth = 27;

// Mark of a stack line: "*" for a level in the middle of a transition or suspended in a call.
char LevelMark(bool busy) { return busy ? '*' : ' '; }

xProcedureInstance* InnermostFrame(const xProcessInstance* instance, const xServiceInstance* service)
{
    return service != nullptr ? service->activeProcedure : instance->activeProcedure;
}

// A unit reference of symbol n; null when the unit has no reference function.
const char* ReferenceOf(xReferenceFunction function, std::int32_t n)
{
    if (function == nullptr) return nullptr;
    int type = 0;
    return function(static_cast<std::uint32_t>(n), &type);
}

// The node that declares the code a frame, service or instance runs: a super type when it runs inherited code.
const char* FrameReference(const xProcedureInstance* frame, std::int32_t n)
{
    return ReferenceOf(ProcedureRunning(frame)->referenceFunction, n);
}

const char* ServiceReference(const xServiceInstance* service, std::int32_t n)
{
    const xServiceNode* node = TypeRunning(service->serviceNode, service->RestartPAD);
    return ReferenceOf((node != nullptr ? node : service->serviceNode)->referenceFunction, n);
}

const char* ProcessReference(const xProcessInstance* instance, std::int32_t n)
{
    const xProcessNode* node = TypeRunning(instance->processNode, instance->RestartPAD);
    return ReferenceOf((node != nullptr ? node : instance->processNode)->referenceFunction, n);
}

const char* StateReference(xProcessInstance* instance, xProcedureInstance* frame, xStateNode** table,
                           std::int32_t state)
{
    const xStateNode* node = GetStateNode(instance, frame, table, state);
    return node != nullptr ? node->diagramReference : nullptr;
}

// Where the scope stands: the call it is suspended in, its restart symbol while it runs or has a signal
// to consume, else the state it waits in.
const char* ScopePosition()
{
    xProcessInstance* instance = xMonitor.scope.process;
    xServiceInstance* service = xMonitor.scope.service;
    xProcedureInstance* frame = xMonitor.scope.procedure;
    const bool busy = (service != nullptr ? service->InTransition : instance->InTransition) != 0 ||
                      instance->signalToConsume != nullptr;
    if (frame != nullptr) {
        if (frame != InnermostFrame(instance, service)) return FrameReference(frame, frame->callSymbol);
        if (busy) return FrameReference(frame, frame->RestartAddress);
        return StateReference(instance, frame, frame->procedureNode->stateNodes, frame->state);
    }
    if (service != nullptr) {
        if (service->activeProcedure != nullptr) return ServiceReference(service, service->callSymbol);
        if (busy) return ServiceReference(service, service->RestartAddress);
        return StateReference(instance, nullptr, service->serviceNode->stateNodes, service->state);
    }
    if (instance->activeProcedure != nullptr) return ProcessReference(instance, instance->callSymbol);
    if (instance->ActiveSrv != nullptr) return instance->processNode->diagramReference;
    if (busy) return ProcessReference(instance, instance->RestartAddress);
    return StateReference(instance, nullptr, instance->processNode->stateNodes, instance->state);
}

// At a stop, a timer that is due (or the only thing left) is the next event: the editor shows the timer.
const char* NextEventReference(int print)
{
    xTimerRecord* timer = FirstTimer();
    if (print == 0 && timer != nullptr &&
        (FirstReadyInstance() == nullptr || IsTimeLessOrEqual(timer->expiry, GetNow())))
        return timer->signal.signalNode->diagramReference;
    return ScopePosition();
}

void ShowScopeInEditor(int print)
{
    if (GetGrTraceLevel(xMonitor.scope.process) < 1) return;
    const char* reference = NextEventReference(print);
    if (reference != nullptr) SymbolHookLinks.ShowReference(reference);
}

// The scope of an instance as it stands: its active service and that unit's innermost frame.
void ScopeToInstance(xProcessInstance* instance)
{
    xMonitor.scope.process = instance;
    xMonitor.scope.service = instance->ActiveSrv;
    xMonitor.scope.procedure = InnermostFrame(instance, instance->ActiveSrv);
}

void PrintFrameLine(const char* indent, xProcessInstance* instance, xProcedureInstance* frame, bool busy)
{
    PrintFormatted("%sProcedure %-*s in state %s%c\n", indent, kStackNameWidth, StackedEntryName(frame),
                   StateNameOf(instance, frame, frame->procedureNode->stateNodes, frame->state), LevelMark(busy));
}

const char* ServiceStateName(xProcessInstance* instance, const xServiceInstance* service)
{
    return StateNameOf(instance, nullptr, service->serviceNode->stateNodes, service->state);
}

void PrintServiceStack(xProcessInstance* instance)
{
    xServiceInstance* service = xMonitor.scope.service != nullptr ? xMonitor.scope.service : instance->ActiveSrv;
    xServiceInstance* active = instance->ActiveSrv;
    for (xProcedureInstance* frame = service->activeProcedure; frame != nullptr; frame = frame->callerFrame)
        PrintFrameLine("", instance, frame, !(frame == active->activeProcedure && active->InTransition == 0));
    PrintFormatted("Service   %-*s in state %s%c\n", kStackNameWidth, service->serviceNode->head.name,
                   ServiceStateName(instance, service), LevelMark(service->InTransition != 0));
    PrintFormatted("PId       %-*s\n", kStackNameWidth, PIdToText(instance->Self));
}

// The service the user names: "-" or nothing chooses none (defaulted), a stopped one is reported.
struct xServiceChoice {
    bool read = false;     // false: the lookup failed and printed why
    bool stopped = false;  // a service was named that has no live instance
    xServiceInstance* service = nullptr;
};

xServiceChoice ReadScopeService(xProcessInstance* instance)
{
    xServiceChoice choice;
    xSymbolNode* node = nullptr;
    int defaulted = 0;
    choice.service = ReadServiceInstance("Service : ", &node, instance, &defaulted);
    choice.read = defaulted != 0 || node != nullptr;
    choice.stopped = node != nullptr && choice.service == nullptr;
    if (choice.stopped) PrintText("Service is stopped\n");
    return choice;
}

void SetScopeFromPrompt()
{
    xSymbolNode* process = nullptr;
    xProcessInstance* instance = ReadProcessInstance("Process : ", &process, nullptr);
    if (instance == nullptr) {
        // The lines of a state file that follow must not change whatever instance was in scope before.
        if (MonitorSettings.stateRestoreActive) ResetMonitorScope();
        return;
    }
    if (instance->ActiveSrv != nullptr) {
        const xServiceChoice choice = ReadScopeService(instance);
        if (!choice.read) return;
        if (choice.stopped) {
            // Only the service part goes: the user keeps the process scope they had.
            xMonitor.scope.service = nullptr;
            return;
        }
        xMonitor.scope.service = choice.service;
        xMonitor.scope.procedure = choice.service != nullptr ? choice.service->activeProcedure : nullptr;
    } else {
        xMonitor.scope.service = nullptr;
        xMonitor.scope.procedure = instance->activeProcedure;
    }
    xMonitor.scope.process = instance;
}

// Up and Down answer false when there is no level to go to; the message is printed.
bool MoveUp()
{
    if (xMonitor.scope.service == nullptr || xMonitor.scope.procedure != nullptr) {
        if (xMonitor.scope.procedure == nullptr) {
            PrintText("At top of stack\n");
            return false;
        }
        xMonitor.scope.procedure = xMonitor.scope.procedure->callerFrame;
        return true;
    }
    xMonitor.scope.service = nullptr;
    return true;
}

bool MoveDownTheChain()
{
    xProcedureInstance* innermost = InnermostFrame(xMonitor.scope.process, xMonitor.scope.service);
    if (xMonitor.scope.procedure == innermost) {
        PrintText("At bottom of stack\n");
        return false;
    }
    for (xProcedureInstance* frame = innermost; frame != nullptr; frame = frame->callerFrame) {
        if (frame->callerFrame == xMonitor.scope.procedure) {
            xMonitor.scope.procedure = frame;
            return true;
        }
    }
    // A scope frame off the chain has no level below it that could be named.
    PrintText("At bottom of stack\n");
    return false;
}

bool MoveDown()
{
    xProcessInstance* instance = xMonitor.scope.process;
    if (instance->ActiveSrv == nullptr || xMonitor.scope.service != nullptr) return MoveDownTheChain();
    const xServiceChoice choice = ReadScopeService(instance);
    if (!choice.read) return false;
    if (!choice.stopped) xMonitor.scope.service = choice.service != nullptr ? choice.service : instance->ActiveSrv;
    return true;
}

int CountFramesOf(const xProcedureNode* procedure)
{
    int count = 0;
    for (const xProcedureInstance* frame = xMonitor.scope.procedure; frame != nullptr; frame = frame->callerFrame)
        if (frame->procedureNode == procedure) ++count;
    return count;
}

// The n-th frame of the procedure on the scope's chain, counted from the outermost.
xProcedureInstance* FrameFromOutermost(const xProcedureNode* procedure, int n)
{
    int fromInnermost = CountFramesOf(procedure) - n + 1;
    for (xProcedureInstance* frame = xMonitor.scope.procedure; frame != nullptr; frame = frame->callerFrame)
        if (frame->procedureNode == procedure && --fromInnermost == 0) return frame;
    return nullptr;
}

}  // namespace

const char* StateNameOf(xProcessInstance* instance, xProcedureInstance* frame, xStateNode** table, std::int32_t state)
{
    const xStateNode* node = GetStateNode(instance, frame, table, state);
    return node != nullptr && node->head.name != nullptr ? node->head.name : "";
}

void ReportScope(int print)
{
    if (xMonitor.scope.process == nullptr) {
        if (print == 1) PrintText("No scope is set\n");
        return;
    }
    if (print == 1) {
        PrintFormatted("Process scope : %s\n", PIdToText(xMonitor.scope.process->Self));
        if (xMonitor.scope.service != nullptr)
            PrintFormatted("Service scope : %s\n", xMonitor.scope.service->serviceNode->head.name);
        if (xMonitor.scope.procedure != nullptr)
            PrintFormatted("Procedure scope : %s\n", StackedEntryName(xMonitor.scope.procedure));
    }
    ShowScopeInEditor(print);
}

void ScopeToInstanceIfNext(xProcessInstance* instance)
{
    if (instance == nullptr || FirstReadyInstance() != instance) return;
    xProcessInstance* scope = xMonitor.scope.process;
    bool move = scope == nullptr;
    if (!move) {
        // A scope left at the receiver of a timer that is not due yet only marked the next event.
        xTimerRecord* timer = FirstTimer();
        move = timer != nullptr && IsTimeLess(GetNow(), timer->expiry) && IsPIdAlive(timer->signal.receiver) &&
               timer->signal.receiver.local->instance == scope && xMonitor.scope.procedure == scope->activeProcedure;
    }
    if (!move) return;
    ScopeToInstance(instance);
    ReportScope(1);
}

void PrintFrameStack(const char* indent, xProcessInstance* instance, xProcedureInstance* innermost, int unitAtRest)
{
    for (xProcedureInstance* frame = innermost; frame != nullptr; frame = frame->callerFrame)
        PrintFrameLine(indent, instance, frame, !(frame == innermost && unitAtRest != 0));
}

void PrintProcessStack(xProcessInstance* instance)
{
    PrintFrameStack("", instance, instance->activeProcedure, instance->InTransition == 0);
    const bool busy = instance->InTransition != 0 || instance->activeProcedure != nullptr;
    PrintFormatted("PId       %-*s in state %s%c\n", kStackNameWidth, PIdToText(instance->Self),
                   StateNameOf(instance, nullptr, instance->processNode->stateNodes, instance->state), LevelMark(busy));
}

xProcedureInstance* ReadProcedureInstance()
{
    int defaulted = 0;
    xSymbolNode* node = ReadSymbolName("Procedure name : ", MaskOf(xProcedureEC) | MaskOf(xOperatorEC),
                                       &SymbolTableRoot.head, &defaulted, 0, nullptr);
    if (node == nullptr) return nullptr;
    char text[kTokenTextSize];
    const xToken token = ReadToken(text);
    if (token != xTokenColon) {
        UnreadToken(token, text);
        PrintText("Procedure instance number missing (no colon)\n");
        return nullptr;
    }
    std::int32_t number = 0;
    int useDefault = 0;
    if (!ReadInstanceNumber("Instance number : ", &number, &useDefault) || useDefault) {
        PrintText("Procedure instance number missing\n");
        return nullptr;
    }
    const xProcedureNode* procedure = NodeAs<xProcedureNode>(node);
    if (CountFramesOf(procedure) < number) {
        PrintText("Procedure instance number too large\n");
        return nullptr;
    }
    return FrameFromOutermost(procedure, number);
}

xCommandOutcome CmdScope(const xCommandNode*, const char*)
{
    ReportScope(1);
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdStack(const xCommandNode*, const char*)
{
    xProcessInstance* instance = xMonitor.scope.process;
    if (instance == nullptr)
        ReportScope(1);
    else if (instance->ActiveSrv != nullptr)
        PrintServiceStack(instance);
    else
        PrintProcessStack(instance);
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdSetScope(const xCommandNode*, const char*)
{
    SetScopeFromPrompt();
    ReportScope(1);
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdUp(const xCommandNode*, const char*)
{
    if (xMonitor.scope.process == nullptr || MoveUp()) ReportScope(1);
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdDown(const xCommandNode*, const char*)
{
    if (xMonitor.scope.process == nullptr || MoveDown()) ReportScope(1);
    return xCommandOutcome::Stay;
}

void InstallScopeLinks()
{
    xHooks.ScopeProcess = [] { return xMonitor.scope.process; };
    xHooks.ScopeService = [] { return xMonitor.scope.service; };
    xHooks.ReadProcedureInstance = ReadProcedureInstance;
    xHooks.StackedEntryName = StackedEntryName;
}
