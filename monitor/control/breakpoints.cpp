// The breakpoint lists and the tests run at symbols, transitions and outputs.
#include "monitor/control/breakpoints.h"

#include "monitor/control/run_control_links.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/lookup/qualified_names.h"
#include "monitor/trace/trace_links.h"
#include "monitor/trace/trace_texts.h"
#include "runtime/host/command_input.h"
#include "runtime/host/host.h"
#include "runtime/host/output_sink.h"
#include "runtime/kernel/scheduler.h"

#include <cstring>

namespace {

// The default list sender does nothing; ResetBreakpointLinks puts this same sender back.
void SendNoBreakpointList() {}

// Walks the links to the tail, so every list keeps definition order, which the common numbering
// depends on.
template <typename Entry>
void AppendEntry(Entry*& head, Entry* entry)
{
    // Cleared first so that the appended record ends the list whatever its next field held.
    entry->next = nullptr;
    // Working through a pointer to the link means an empty list needs no special case: the write
    // then sets head itself.
    Entry** link = &head;
    while (*link != nullptr)
        link = &(*link)->next;
    *link = entry;
}

template <typename Entry>
int CountEntries(const Entry* entry)
{
    int count = 0;
    for (; entry != nullptr; entry = entry->next)
        ++count;
    return count;
}

template <typename Entry>
void FreeEntryList(Entry*& head, void (*freeEntry)(Entry**))
{
    // head moves past the entry before it is freed, so the next pointer is never read from freed
    // memory and head ends null.
    while (head != nullptr) {
        Entry* entry = head;
        head = entry->next;
        freeEntry(&entry);
    }
}

// Unlinks and frees the (index+1)-th entry; false when the list is shorter, with index lowered by its length.
template <typename Entry>
bool RemoveNthEntry(Entry*& head, int& index, void (*freeEntry)(Entry**))
{
    for (Entry** link = &head; *link != nullptr; link = &(*link)->next) {
        // Each entry passed lowers index by one. With index 3 and a two-entry list, both are
        // passed, the loop ends, and the caller goes on with index 1 in the next list.
        if (index-- > 0) continue;
        Entry* entry = *link;
        *link = entry->next;
        freeEntry(&entry);
        return true;
    }
    return false;
}

// Applied only when every given field matched. N = 0 or 1 stops at every match, N >= 2 at every N-th.
bool CountdownFires(std::int32_t& remaining, std::int32_t stopAt)
{
    // With remaining 3 and stopAt 3, matches leave 2, then 1, then 0, which fires and reloads 3.
    // With stopAt 0, remaining reloads to 0, so the next match drops below zero and fires again.
    remaining -= 1;
    if (remaining > 0) return false;
    remaining = stopAt;
    return true;
}

// A PId of another simulator stands for the environment.
xPId LocalOrEnvironment(xPId pid)
{
    // A null PId is kept as it is, so SenderAgrees still skips the sender test for it.
    if (!IsNullPId(pid) && pid.globalNode != GetGlobalNodeNumber()) return xKernel.xEnvPId;
    return pid;
}

xProcessNode* ProcessNodeOf(xPId pid)
{
    // A PId without a local record or instance gives null, which agrees only with a breakpoint
    // whose node field is "any".
    if (pid.local == nullptr || pid.local->instance == nullptr) return nullptr;
    return pid.local->instance->processNode;
}

// A PId without a local record counts as instance 0, so it agrees only with "any".
std::int32_t InstanceNumberOf(xPId pid) { return pid.local != nullptr ? pid.local->instanceNumber : 0; }

template <typename Node>
bool Agrees(const Node* wanted, const Node* actual)
{
    // A null wanted node is "any"; otherwise the node must be the very same record.
    return wanted == nullptr || wanted == actual;
}

bool Agrees(std::int32_t wanted, std::int32_t actual) { return wanted == 0 || wanted == actual; }

// The sender fields are tested only for a signal with a sender.
template <typename Entry>
bool SenderAgrees(const Entry* entry, xPId sender)
{
    // A signal without a sender passes whatever sender fields the breakpoint holds.
    if (IsNullPId(sender)) return true;
    return Agrees(entry->senderNode, ProcessNodeOf(sender)) && Agrees(entry->senderInstance, InstanceNumberOf(sender));
}

// The state of the innermost running unit: the active service's frame, the service, the process's frame,
// the process.
xStateNode* InnermostStateNode(xProcessInstance* instance)
{
    xServiceInstance* service = instance->ActiveSrv;
    // While a service is active, only the service's frame is used; the process's own frame is then
    // ignored.
    xProcedureInstance* frame = service != nullptr ? service->activeProcedure : instance->activeProcedure;
    if (frame != nullptr) return GetStateNode(instance, frame, frame->procedureNode->stateNodes, frame->state);
    if (service != nullptr) return GetStateNode(instance, nullptr, service->serviceNode->stateNodes, service->state);
    return GetStateNode(instance, nullptr, instance->processNode->stateNodes, instance->state);
}

bool TransitionMatches(const xTransitionBreakpoint* entry, xProcessInstance* instance, xPId sender)
{
    // A breakpoint that names a service fails while no service is active, not only when another
    // service is active.
    const xServiceInstance* service = instance->ActiveSrv;
    if (entry->serviceNode != nullptr && (service == nullptr || service->serviceNode != entry->serviceNode))
        return false;
    // With no signal to consume, the input is taken as null, so only a breakpoint with "any" input
    // agrees.
    const xSignalRecord* signal = instance->signalToConsume;
    return Agrees(entry->processNode, instance->processNode) &&
           Agrees(entry->instanceNumber, InstanceNumberOf(instance->Self)) &&
           Agrees(entry->stateNode, InnermostStateNode(instance)) &&
           Agrees(entry->inputNode, signal != nullptr ? signal->signalNode : nullptr) && SenderAgrees(entry, sender);
}

bool OutputMatches(const xOutputBreakpoint* entry, const xSignalRecord* signal, xPId receiver, xPId sender)
{
    return Agrees(entry->signalNode, signal->signalNode) && Agrees(entry->receiverNode, ProcessNodeOf(receiver)) &&
           Agrees(entry->receiverInstance, InstanceNumberOf(receiver)) && SenderAgrees(entry, sender);
}

void QueueCommandIfAny(const char* command)
{
    if (command != nullptr) QueueBreakpointCommand(command);
}

void FreeText(char** text)
{
    if (*text != nullptr) FreeAndClear(*text);
}

}  // namespace

void FreeSymbolBreakpoint(xSymbolBreakpoint** entry)
{
    // A null record is accepted, so an abandoned definition can be freed without a check.
    if (*entry == nullptr) return;
    FreeText(&(*entry)->reference);
    FreeText(&(*entry)->command);
    FreeAndClear(*entry);
}

void FreeVariableBreakpoint(xVariableBreakpoint** entry)
{
    if (*entry == nullptr) return;
    // The value buffer may be absent, for example when a definition is abandoned before its first
    // value was read.
    if ((*entry)->oldValue != nullptr) FreeTextBuffer(&(*entry)->oldValue);
    FreeText(&(*entry)->command);
    FreeAndClear(*entry);
}

void FreeTransitionBreakpoint(xTransitionBreakpoint** entry)
{
    if (*entry == nullptr) return;
    FreeText(&(*entry)->command);
    FreeAndClear(*entry);
}

void FreeOutputBreakpoint(xOutputBreakpoint** entry)
{
    if (*entry == nullptr) return;
    FreeText(&(*entry)->command);
    FreeAndClear(*entry);
}

void ResetBreakpoints()
{
    // All four heads are left null, so the counts drop to 0 and numbering starts again from 1.
    FreeEntryList(xMonitor.breakpoints.SymbolBreakpoints, FreeSymbolBreakpoint);
    FreeEntryList(xMonitor.breakpoints.VariableBreakpoints, FreeVariableBreakpoint);
    FreeEntryList(xMonitor.breakpoints.TransitionBreakpoints, FreeTransitionBreakpoint);
    FreeEntryList(xMonitor.breakpoints.OutputBreakpoints, FreeOutputBreakpoint);
}

void AppendSymbolBreakpoint(xSymbolBreakpoint* entry) { AppendEntry(xMonitor.breakpoints.SymbolBreakpoints, entry); }
void AppendVariableBreakpoint(xVariableBreakpoint* entry)
{
    AppendEntry(xMonitor.breakpoints.VariableBreakpoints, entry);
}
void AppendTransitionBreakpoint(xTransitionBreakpoint* entry)
{
    AppendEntry(xMonitor.breakpoints.TransitionBreakpoints, entry);
}
void AppendOutputBreakpoint(xOutputBreakpoint* entry) { AppendEntry(xMonitor.breakpoints.OutputBreakpoints, entry); }

int CountSymbolBreakpoints() { return CountEntries(xMonitor.breakpoints.SymbolBreakpoints); }

int CountBreakpoints()
{
    return CountEntries(xMonitor.breakpoints.SymbolBreakpoints) +
           CountEntries(xMonitor.breakpoints.VariableBreakpoints) +
           CountEntries(xMonitor.breakpoints.TransitionBreakpoints) +
           CountEntries(xMonitor.breakpoints.OutputBreakpoints);
}

xBreakpointKind RemoveBreakpointEntry(int n)
{
    // Numbers below 1 name no entry; the zero-based index then runs through the four lists in the
    // common order.
    if (n < 1) return xBreakpointKind::None;
    // With two symbol and three variable entries, n = 4 gives index 3; the symbol list lowers it
    // to 1, so the second variable entry is removed.
    int index = n - 1;
    if (RemoveNthEntry(xMonitor.breakpoints.SymbolBreakpoints, index, FreeSymbolBreakpoint))
        return xBreakpointKind::Symbol;
    if (RemoveNthEntry(xMonitor.breakpoints.VariableBreakpoints, index, FreeVariableBreakpoint))
        return xBreakpointKind::Variable;
    if (RemoveNthEntry(xMonitor.breakpoints.TransitionBreakpoints, index, FreeTransitionBreakpoint))
        return xBreakpointKind::Transition;
    if (RemoveNthEntry(xMonitor.breakpoints.OutputBreakpoints, index, FreeOutputBreakpoint))
        return xBreakpointKind::Output;
    return xBreakpointKind::None;
}

int RemoveSymbolBreakpointsAt(const xSymbolNode* unit, std::int32_t symbolNumber)
{
    int removed = 0;
    xSymbolBreakpoint** link = &xMonitor.breakpoints.SymbolBreakpoints;
    // After an unlink the link is not advanced, because it already holds the following entry; two
    // neighbouring matches are both removed this way.
    while (*link != nullptr) {
        xSymbolBreakpoint* entry = *link;
        if (entry->unitNode != unit || entry->symbolNumber != symbolNumber) {
            link = &entry->next;
            continue;
        }
        *link = entry->next;
        FreeSymbolBreakpoint(&entry);
        ++removed;
    }
    return removed;
}

xSymbolNode* RunningUnitNode(xProcessInstance* instance)
{
    xServiceInstance* service = instance->ActiveSrv;
    // As in InnermostStateNode, the process's frame is consulted only while no service is active.
    xProcedureInstance* frame = service != nullptr ? service->activeProcedure : instance->activeProcedure;
    // A compound statement runs inside the code of the unit that holds it.
    while (frame != nullptr && frame->procedureNode->head.kind == xCompoundStmtEC)
        frame = frame->callerFrame;
    // A frame that remains after skipping compound statements decides the unit, before the service
    // or the process.
    if (frame != nullptr) return HeadOf(ProcedureRunning(frame));
    if (service != nullptr) return HeadOf(TypeRunning(service->serviceNode, service->RestartPAD));
    return HeadOf(TypeRunning(instance->processNode, instance->RestartPAD));
}

std::int32_t InnermostRestartAddress(const xProcessInstance* instance)
{
    const xServiceInstance* service = instance->ActiveSrv;
    // Mirrors the unit order of RunningUnitNode, except that compound statement frames are not
    // skipped here.
    if (service != nullptr)
        return service->activeProcedure != nullptr ? service->activeProcedure->RestartAddress : service->RestartAddress;
    return instance->activeProcedure != nullptr ? instance->activeProcedure->RestartAddress : instance->RestartAddress;
}

int MatchSymbolBreakpoint(xProcessInstance* instance, int symbolNumber)
{
    // With no list, or no instance, there is nothing to test and the walk is skipped.
    if (instance == nullptr || xMonitor.breakpoints.SymbolBreakpoints == nullptr) return 0;
    // The running unit is found once, before the walk, and each entry is compared by record
    // identity.
    const xSymbolNode* unit = RunningUnitNode(instance);
    for (const xSymbolBreakpoint* entry = xMonitor.breakpoints.SymbolBreakpoints; entry != nullptr;
         entry = entry->next) {
        // The first entry that matches wins: only one message is printed and one command queued,
        // and later entries are not tested.
        if (entry->symbolNumber != symbolNumber || entry->unitNode != unit) continue;
        PrintFormatted("\nBreakpoint matched at %s\n", entry->reference);
        QueueCommandIfAny(entry->command);
        return 1;
    }
    return 0;
}

int MatchTransitionBreakpoint(xProcessInstance* instance)
{
    if (instance == nullptr || xMonitor.breakpoints.TransitionBreakpoints == nullptr) return 0;
    const xSignalRecord* signal = instance->signalToConsume;
    // Signals from another simulator count as sent by the environment, so a sender field naming
    // the environment can match them.
    const xPId sender = LocalOrEnvironment(signal != nullptr ? signal->sender : xNullPId);
    for (xTransitionBreakpoint* entry = xMonitor.breakpoints.TransitionBreakpoints; entry != nullptr;
         entry = entry->next) {
        // Short-circuiting means a countdown advances only when every field matched, and later
        // entries' countdowns do not advance once an earlier one fires.
        if (!TransitionMatches(entry, instance, sender) || !CountdownFires(entry->remaining, entry->stopAt)) continue;
        PrintText("\nBreakpoint matched by transition\n");
        QueueCommandIfAny(entry->command);
        return 1;
    }
    return 0;
}

int MatchOutputBreakpoint(xSignalRecord* signal)
{
    if (signal == nullptr || xMonitor.breakpoints.OutputBreakpoints == nullptr) return 0;
    // The receiver is mapped too, so output to another simulator is tested as output to the
    // environment.
    const xPId receiver = LocalOrEnvironment(signal->receiver);
    const xPId sender = LocalOrEnvironment(signal->sender);
    for (xOutputBreakpoint* entry = xMonitor.breakpoints.OutputBreakpoints; entry != nullptr; entry = entry->next) {
        if (!OutputMatches(entry, signal, receiver, sender) || !CountdownFires(entry->remaining, entry->stopAt))
            continue;
        // The message names the output signal by its qualified name rather than naming the
        // breakpoint.
        PrintFormatted("\nBreakpoint matched by output of %s\n", QualifiedSymbolName(HeadOf(signal->signalNode)));
        QueueCommandIfAny(entry->command);
        return 1;
    }
    return 0;
}

// Each call replaces the pending line, which is why only the last of several queued commands
// survives.
void QueueBreakpointCommand(const char* command) { ReplaceCommandLine(command); }

xBreakpointLinks BreakpointLinks{.sendBreakpointList = SendNoBreakpointList};

// Restores the links to their starting state.
void ResetBreakpointLinks() { BreakpointLinks = xBreakpointLinks{.sendBreakpointList = SendNoBreakpointList}; }

void InstallBreakpoints()
{
    // Run control then calls back into this file through these links and reads the lists through
    // the pointer, not through xMonitor directly.
    RunControlLinks.checkVariableBreakpoints = CheckVariableBreakpoints;
    RunControlLinks.matchSymbolBreakpoint = MatchSymbolBreakpoint;
    RunControlLinks.lists = &xMonitor.breakpoints;
    // The output test is reached through the trace's links, since outputs are seen by the trace.
    TraceLinks.MatchOutputBreakpoint = MatchOutputBreakpoint;
}
