// "xSet": the key table, the number reader and the keys that set one field of the scope's unit.
#include "monitor/state/xset_command.h"

#include "monitor/commands/log_command_links.h"
#include "monitor/lookup/component_selection.h"
#include "monitor/lookup/instance_readers.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/lookup/monitor_scope.h"
#include "monitor/lookup/name_prompts.h"
#include "monitor/lookup/prompts.h"
#include "monitor/lookup/scope_variables.h"
#include "monitor/lookup/signal_parameters.h"
#include "monitor/lookup/time_prompts.h"
#include "monitor/state/state_restore.h"
#include "monitor/state/xset_keys.h"
#include "runtime/host/monitor_settings.h"
#include "runtime/host/output_sink.h"
#include "runtime/kernel/running_unit.h"
#include "runtime/kernel/scheduler.h"
#include "runtime/notation/lexer.h"
#include "runtime/notation/value_reader.h"

#include <cstring>

namespace {

constexpr std::int64_t kLargestMagnitude = 2147483648LL;  // the magnitude of the smallest 32-bit integer

xProcessInstance* Instance() { return xMonitor.scope.process; }

// ---- one field of the scope's unit

bool XSetActiveSrv()
{
    xSymbolNode* named = nullptr;
    int defaulted = 0;
    xServiceInstance* service = ReadServiceInstance("Service : ", &named, Instance(), &defaulted);
    Instance()->ActiveSrv = service;
    return service != nullptr;
}

bool XSetBlockInstNumber()
{
    std::int32_t n = 0;
    // Block instances are numbered from 1.
    if (!ReadXSetNumber("Value : ", &n) || n < 1) return false;
    Instance()->BlockInstNumber = n;
    return true;
}

bool XSetExportedValue()
{
    char text[kTokenTextSize];
    int all = 0;
    if (ReadVariableName("Variable name : ", text, &all, 0) != xTokenName) {
        PrintText("Illegal variable name\n");
        return false;
    }
    const xScopeUnit unit = CurrentScopeUnit();
    const xLookupResult found = FindVariableNode(text, unit.node);
    auto* variable = found.node != nullptr ? NodeAs<xVariableNode>(found.node) : nullptr;
    if (found.status != xLookupStatus::Found || variable->head.kind != xVariableEC || variable->exportOffset == 0) {
        PrintText("Illegal variable\n");
        return false;
    }
    return AssignVariable(variable->sortDescriptor, static_cast<char*>(unit.record) + variable->exportOffset) != 0;
}

// The state nodes a unit may be in: its own and those of the types it inherits.
bool HasStateNumber(xSymbolNode* unit, std::int32_t state)
{
    for (; unit != nullptr; unit = SuperTypeOfUnit(unit))
        for (xSymbolNode* child = unit->firstChild; child != nullptr; child = child->nextSibling)
            if (child->kind == xStateEC && NodeAs<xStateNode>(child)->stateNumber == state) return true;
    return false;
}

bool IsKnownState(xSymbolNode* unit, std::int32_t state)
{
    return state == xStartStateNumber || state == xDecisionErrorStateNumber || state == xRpcWaitStateNumber ||
           (state > 0 && HasStateNumber(unit, state));
}

std::int32_t* StateOfScope()
{
    if (xMonitor.scope.procedure != nullptr) return &xMonitor.scope.procedure->state;
    if (xMonitor.scope.service != nullptr) return &xMonitor.scope.service->state;
    return &Instance()->state;
}

bool XSetNextstate()
{
    std::int32_t* state = StateOfScope();
    // A state that does not take the signal chosen later, or that this line fails to give, is this line's fault:
    // the later choice then names no second line for it.
    xMonitor.stateRestore.state = {state, CurrentStateFileLine(), *state};
    std::int32_t n = 0;
    if (!ReadXSetNumber("Statenumber : ", &n)) return false;
    // Later listings index the unit's state table with it: a number naming no state is refused.
    if (!IsKnownState(CurrentScopeUnit().node, n)) return false;
    const std::int32_t old = *state;
    *state = n;
    if (ResumesAtItsInput(Instance())) return true;
    *state = old;
    return false;
}

bool XSetNow()
{
    xTime now{};
    if (!AskTimeValue("Time : ", &now)) return false;
    Scheduler().Now = now;
    StepState().entryNow = now;
    return true;
}

bool ReadPeer(const char* prompt, xPId* pid)
{
    xSymbolNode* process = nullptr;
    xProcessInstance* instance = ReadProcessInstance(prompt, &process, nullptr);
    *pid = instance != nullptr ? instance->Self : xNullPId;
    return instance != nullptr || process == &xNullProcessNode.head;
}

xSignalRecord** ReplySignalOfScope()
{
    if (xMonitor.scope.procedure != nullptr) return &xMonitor.scope.procedure->pREPLY_Signal;
    if (xMonitor.scope.service != nullptr) return &xMonitor.scope.service->pREPLY_Signal;
    return &Instance()->pREPLY_Signal;
}

bool XSetReplySignal()
{
    xSignalRecord* record = ReadSignalWithParameters(false);
    if (record == nullptr) return false;
    if (!ReadPeer("To Process : ", &record->receiver) || !ReadPeer("From Process : ", &record->sender)) {
        FreeSignal(&record);
        return false;
    }
    xSignalRecord** kept = ReplySignalOfScope();
    FreeSignal(kept);
    *kept = record;
    return true;
}

bool XSetReplyWaitedFor()
{
    int defaulted = 0;
    xSymbolNode* node =
        ReadSymbolName("Signal name : ", MaskOf(xRPCSignalEC), &SymbolTableRoot.head, &defaulted, 0, nullptr);
    if (node == nullptr) return false;
    if (xMonitor.scope.service != nullptr)
        xMonitor.scope.service->pREPLY_Waited_For = NodeAs<xSignalDefNode>(node);
    else
        Instance()->pREPLY_Waited_For = NodeAs<xSignalDefNode>(node);
    return true;
}

// The PAD of the node n steps along the chain; null when the chain is shorter.
template <typename Node>
xPADFunction PADAlongChain(Node* node, std::int32_t n)
{
    for (; node != nullptr && n > 0; --n)
        node = node->superType;
    return node != nullptr && n == 0 ? node->PAD : nullptr;
}

bool XSetRestartPAD()
{
    std::int32_t n = 0;
    if (!ReadXSetNumber("Value : ", &n) || n < 0) return false;
    xServiceInstance* service = xMonitor.scope.service;
    const xPADFunction pad =
        service != nullptr ? PADAlongChain(service->serviceNode, n) : PADAlongChain(Instance()->processNode, n);
    if (pad == nullptr) return false;
    if (service != nullptr)
        service->RestartPAD = pad;
    else
        Instance()->RestartPAD = pad;
    return true;
}

// The restart symbol of the scope's unit, and the highest symbol number of the code that runs there.
struct xRestartOfScope {
    std::int32_t* restart;
    std::int32_t highestSymbol;
};

xRestartOfScope RestartOfScope()
{
    if (xProcedureInstance* frame = xMonitor.scope.procedure; frame != nullptr)
        return {&frame->RestartAddress, ProcedureRunning(frame)->highestSymbol};
    if (xServiceInstance* service = xMonitor.scope.service; service != nullptr)
        return {&service->RestartAddress, TypeRunning(service->serviceNode, service->RestartPAD)->highestSymbol};
    xProcessInstance* instance = Instance();
    return {&instance->RestartAddress, TypeRunning(instance->processNode, instance->RestartPAD)->highestSymbol};
}

bool XSetRestartAddress()
{
    const xRestartOfScope scope = RestartOfScope();
    // A restart that proves wrong later, or that this line fails to give, is this line's fault.
    xMonitor.stateRestore.restart = {scope.restart, CurrentStateFileLine(), *scope.restart};
    std::int32_t n = 0;
    if (!ReadXSetNumber("Value : ", &n)) return false;
    // The transition function resumes at this symbol: it must be one of its own, and a waiting instance
    // must begin its next transition at the input of the signal it consumes.
    if (n < 0 || n > scope.highestSymbol) return false;
    const std::int32_t old = *scope.restart;
    *scope.restart = n;
    if (ResumesAtItsInput(Instance())) return true;
    *scope.restart = old;
    return false;
}

bool XSetRestoreDone()
{
    FinishRestore();
    return true;
}

bool XSetStop()
{
    xSymbolNode* process = nullptr;
    xProcessInstance* instance = ReadProcessInstance("Process : ", &process, nullptr);
    if (instance == nullptr) return false;
    xSymbolNode* named = nullptr;
    int defaulted = 0;
    xServiceInstance* service = ReadServiceInstance("Service : ", &named, instance, &defaulted);
    if (service == nullptr) return false;
    // Nothing may keep naming the released record.
    if (xMonitor.scope.service == service) xMonitor.scope.service = nullptr;
    const bool wasActive = instance->ActiveSrv == service;
    ReleaseServiceInstance(&service);
    if (wasActive) instance->ActiveSrv = instance->Services;
    return true;
}

bool XSetSyntVariable()
{
    std::int32_t n = 0;
    if (!ReadXSetNumber("Number : ", &n) || n < 1) return false;
    const xScopeUnit unit = CurrentScopeUnit();
    for (xSymbolNode* node = unit.node; node != nullptr; node = SuperTypeOfUnit(node))
        for (xSymbolNode* child = node->firstChild; child != nullptr; child = child->nextSibling) {
            if (child->kind != xSyntVariableEC || --n > 0) continue;
            auto* variable = NodeAs<xVariableNode>(child);
            return AssignVariable(variable->sortDescriptor, static_cast<char*>(unit.record) + variable->offset) != 0;
        }
    return false;
}

struct xXSetKey {
    const char* name;
    bool (*apply)();
    bool needsScope;
};

constexpr xXSetKey kKeys[] = {
    {"ActiveSrv", XSetActiveSrv, true},
    {"Address", XSetAddress, true},
    {"BlockInstNumber", XSetBlockInstNumber, true},
    {"Call-Procedure", XSetCallProcedure, false},
    {"ContSignal", XSetContSignal, true},
    {"ExportedValue", XSetExportedValue, true},
    {"InTransition", XSetInTransition, true},
    {"Nextstate", XSetNextstate, true},
    {"Now", XSetNow, false},
    {"pREPLY_Signal", XSetReplySignal, true},
    {"pREPLY_Waited_For", XSetReplyWaitedFor, true},
    {"ReadyQ", XSetReadyQ, false},
    {"RestartPAD", XSetRestartPAD, true},
    {"RestartPRD", XSetRestartPRD, true},
    {"RestartAddress", XSetRestartAddress, true},
    {"RestoreDone", XSetRestoreDone, false},
    {"Services", XSetServices, true},
    {"SignalEntry", XSetSignalEntry, true},
    {"StartUpSignalPar", XSetStartUpSignalPar, true},
    {"StaticFather", XSetStaticFather, true},
    {"Stop", XSetStop, false},
    {"SyntVariable", XSetSyntVariable, true},
};

const xXSetKey* FindKey(const char* text)
{
    for (const xXSetKey& key : kKeys)
        if (std::strcmp(key.name, text) == 0) return &key;
    return nullptr;
}

}  // namespace

bool ReadXSetNumber(const char* prompt, std::int32_t* value)
{
    char text[kTokenTextSize];
    xToken token = ReadPromptedToken(prompt, nullptr, text);
    const bool negative = token == xTokenMinus;
    if (negative) token = ReadToken(text);
    if (token != xTokenName || text[0] == '\0') return false;
    std::int64_t magnitude = 0;
    // Leading zeros of any number may pass the token buffer: the number is read whole.
    for (const char* c = WholeTokenText(text); *c != '\0'; ++c) {
        if (*c < '0' || *c > '9') return false;
        magnitude = magnitude * 10 + (*c - '0');
        if (magnitude > kLargestMagnitude) return false;
    }
    if (!negative && magnitude == kLargestMagnitude) return false;
    *value = static_cast<std::int32_t>(negative ? -magnitude : magnitude);
    return true;
}

xCommandOutcome CmdXSet(const xCommandNode*, const char*)
{
    char text[kTokenTextSize];
    const xToken token = ReadPromptedToken("Choose : ", kXSetKeyList, text);
    const xXSetKey* key = token == xTokenName ? FindKey(text) : nullptr;
    if (key == nullptr) {
        PrintText("Illegal choice\n");
        NoteRestoreFailure();
        return xCommandOutcome::Stay;
    }
    // A key that acts on the scope does nothing when the file set none.
    if ((key->needsScope && xMonitor.scope.process == nullptr) || !key->apply()) NoteRestoreFailure();
    return xCommandOutcome::Stay;
}

void InstallStateRestore() { LogCommandLinks.CmdXSet = CmdXSet; }
