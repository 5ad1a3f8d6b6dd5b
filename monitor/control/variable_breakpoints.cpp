// Watched variables: their value texts, their changes and their removal once the variable is gone.
#include "monitor/control/breakpoints.h"
#include "monitor/lookup/monitor_globals.h"

#include "monitor/lookup/scope_variables.h"
#include "monitor/trace/trace_texts.h"
#include "runtime/host/output_sink.h"
#include "runtime/notation/value_writer.h"
#include "runtime/values/sort_descriptors.h"

#include <cstring>

namespace {

// The frame is still on the call chain of the unit that held it.
bool IsFrameOnChain(const xVariableBreakpoint* entry)
{
    // The walk starts at the innermost frame of the service when the breakpoint has one, else of
    // the process, and follows callerFrame outward; a kept frame found anywhere on that chain has
    // not returned yet.
    const xProcedureInstance* frame =
        entry->service != nullptr ? entry->service->activeProcedure : entry->process->activeProcedure;
    for (; frame != nullptr; frame = frame->callerFrame)
        if (frame == entry->frame) return true;
    return false;
}

// Compares the kept service pointer with each service of the owning process; only pointer identity
// counts.
bool IsServiceAlive(const xVariableBreakpoint* entry)
{
    for (const xServiceInstance* service = entry->process->Services; service != nullptr; service = service->next)
        if (service == entry->service) return true;
    return false;
}

const char* VariableName(const xVariableBreakpoint* entry) { return entry->variableNode->head.name; }

// The instance stopped (its record may serve another instance by now), its frame returned or its service
// stopped: the message says which, and the breakpoint is to go.
bool IsVariableBreakpointStale(const xVariableBreakpoint* entry)
{
    // The identity is followed first: it is never freed, while the record may have a new Self.
    if (!IsPIdAlive(entry->owner) || entry->owner.local->instance != entry->process) {
        PrintFormatted("\nBreakpoint variable %s %s no longer exists\n", PIdToText(entry->owner), VariableName(entry));
        return true;
    }
    // A null frame marks a breakpoint on an instance or service variable, so the frame test
    // applies to procedure variables only.
    if (entry->frame != nullptr && !IsFrameOnChain(entry)) {
        PrintFormatted("\nBreakpoint variable %s", PIdToText(entry->owner));
        PrintFormatted(" %s in procedure %s:%d no longer exists\n", VariableName(entry),
                       entry->procedureNode->head.name, static_cast<int>(entry->procedureInstanceNumber));
        return true;
    }
    if (entry->service != nullptr && !IsServiceAlive(entry)) {
        PrintFormatted("\nBreakpoint variable %s", PIdToText(entry->owner));
        PrintFormatted(" %s in service %s no longer exists\n", VariableName(entry),
                       entry->service->serviceNode->head.name);
        return true;
    }
    return false;
}

// Same precedence as PrintWatchedVariable: a procedure variable is found through its frame,
// otherwise by the variable's offset in the service record when there is one, else in the process
// record.
void* VariableValueAddress(const xVariableBreakpoint* entry)
{
    const xVariableNode* variable = entry->variableNode;
    if (entry->frame != nullptr) return AddressInFrame(variable, entry->frame);
    void* record = entry->service != nullptr ? static_cast<void*>(entry->service) : entry->process;
    return ByteAt(record, variable->offset);
}

// The lengths are compared first, so memcmp never reads past the shorter text.
bool IsSameText(xTextBuffer a, xTextBuffer b)
{
    return TextBufferLength(a) == TextBufferLength(b) &&
           std::memcmp(TextBufferText(a), TextBufferText(b), TextBufferLength(a)) == 0;
}

// Change is judged on the written text, not on bytes: the current value is written into a fresh
// buffer and compared with the text kept at the last check, which is printed, then replaced.
bool HasBreakpointVariableChanged(xVariableBreakpoint* entry)
{
    xOwnedTextBuffer current(kBreakpointValueTextSize);
    WriteValue(current, VariableValueAddress(entry), entry->variableNode->sortDescriptor);
    if (IsSameText(current, entry->oldValue)) return false;
    // The old text is terminated so that TextBufferText can be printed with %s.
    TerminateTextBuffer(entry->oldValue);
    PrintFormatted("\nBreakpoint matched by variable change.\nOld value = %s\nNew value ",
                   TextBufferText(entry->oldValue));
    ClearTextBuffer(entry->oldValue);
    AppendTextBuffer(entry->oldValue, current);
    PrintWatchedVariable(entry);
    return true;
}

}  // namespace

// Walks the list through a pointer to the link, so an entry can be unlinked in place. Stale
// entries are removed, with their command still queued; changed ones queue theirs. Answers 1 when
// any entry was removed or matched, else 0; an empty list gives 0.
int CheckVariableBreakpoints()
{
    int hit = 0;
    xVariableBreakpoint** link = &xMonitor.breakpoints.VariableBreakpoints;
    while (*link != nullptr) {
        xVariableBreakpoint* entry = *link;
        if (IsVariableBreakpointStale(entry)) {
            PrintText("Breakpoint removed\n");
            if (entry->command != nullptr) {
                PrintFormatted("Breakpoint command: \"%s\"\n", entry->command);
                QueueBreakpointCommand(entry->command);
            }
            *link = entry->next;
            FreeVariableBreakpoint(&entry);
            hit = 1;
            continue;
        }
        if (HasBreakpointVariableChanged(entry)) {
            if (entry->command != nullptr) QueueBreakpointCommand(entry->command);
            hit = 1;
        }
        link = &entry->next;
    }
    return hit;
}

void PrintWatchedVariable(const xVariableBreakpoint* entry)
{
    if (entry->frame != nullptr)
        PrintLocalVariable(entry->variableNode, entry->frame);
    else if (entry->service != nullptr)
        PrintInstanceVariable(entry->variableNode, entry->service);
    else
        PrintInstanceVariable(entry->variableNode, entry->process);
}
