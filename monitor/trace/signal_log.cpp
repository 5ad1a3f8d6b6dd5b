// Signal logs: the defined logs, their unit and instance filters, and the entry each passing output writes.
#include "monitor/trace/signal_log.h"

#include "monitor/commands/log_command_links.h"
#include "monitor/control/kernel_trap_settings.h"
#include "monitor/lookup/file_text.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/lookup/qualified_names.h"
#include "monitor/trace/trace_texts.h"
#include "runtime/host/host.h"
#include "runtime/host/output_sink.h"
#include "runtime/kernel/kernel_hooks.h"
#include "runtime/kernel/scheduler.h"
#include "runtime/kernel/signal_routing.h"
#include "runtime/notation/value_writer.h"

#include <algorithm>
#include <cstring>

namespace {

// The capacity the shared parameter-value buffer is created with, on the first value ValueText
// writes.
constexpr std::uint32_t kValueTextCapacity = 60;

// A routed signal: the receiver and the path were found.
constexpr int kPathFound = 1;

// Starts from node's parent, so a node is never its own ancestor. The block filter uses this: an
// end process at any depth under the block makes the signal pass.
bool IsAncestor(const xSymbolNode* unit, const xSymbolNode* node)
{
    for (const xSymbolNode* above = node->parent; above != nullptr; above = above->parent)
        if (above == unit) return true;
    return false;
}

// The process node of either end of a signal; the environment node for another program's PId.
xSymbolNode* EndNode(xPId pid) { return ReceiverProcessNode(pid); }

// Element 0 of the path is never compared. A connection also matches through its twin, read
// through the channel view of the unit, when that twin is not null.
bool IsOnInnerPath(xSymbolNode* unit, xSymbolNode** path, int count)
{
    const xSymbolNode* twin = HeadOf(NodeAs<xChannelNode>(unit)->twin);
    for (int i = 1; i < count; ++i)
        if (path[i] == unit || (twin != nullptr && path[i] == twin)) return true;
    return false;
}

// A connection filter needs the path between the two ends; outputs routed without one (timers, the
// monitor's outputs) get it computed now, without a via list.
bool PassesConnection(xSymbolNode* unit, xSignalRecord* signal, xSymbolNode** path, int count)
{
    // A positive count means the kernel already decided the path, so that path is used as it is.
    if (count > 0) return IsOnInnerPath(unit, path, count);
    // Zeroed, so slots that FindPathToReceiver leaves unset are null; depth receives the number of
    // slots it filled.
    xSymbolNode* computed[xMaxPathLength] = {};
    int depth = 0;
    // Without a route between the two ends, a connection filter cannot match, so the log skips the
    // signal.
    if (FindPathToReceiver(signal->signalNode, EndNode(signal->sender), EndNode(signal->receiver), nullptr, computed,
                           &depth) != kPathFound)
        return false;
    return IsOnInnerPath(unit, computed, depth);
}

// The system passes every signal. A block passes one when either end lies beneath it, and a
// process when it is either end. Channels, routes and gates need the path. Any other kind never
// passes.
bool PassesUnit(xSymbolNode* unit, xSignalRecord* signal, xSymbolNode** path, int count)
{
    switch (unit->kind) {
    case xSystemEC:
        return true;
    case xBlockEC:
        return IsAncestor(unit, EndNode(signal->sender)) || IsAncestor(unit, EndNode(signal->receiver));
    case xProcessEC:
        return unit == EndNode(signal->sender) || unit == EndNode(signal->receiver);
    case xChannelEC:
    case xSignalrouteEC:
    case xGateEC:
        return PassesConnection(unit, signal, path, count);
    default:
        return false;
    }
}

// Either end equal to the instance's current Self lets the signal through.
bool PassesInstance(const xProcessInstance* instance, const xSignalRecord* signal)
{
    return IsPIdEqual(instance->Self, signal->sender) || IsPIdEqual(instance->Self, signal->receiver);
}

// The time at which the monitor stopped while it acts, so that its own outputs carry that time.
xTime EntryTime() { return StepState().inMonitor ? StepState().entryNow : GetNow(); }

// Every call clears and reuses one buffer, so the returned text is valid only until the next call.
// The value is read at parameter->offset bytes into the signal record.
const char* ValueText(xSignalRecord* signal, const xSignalParameterNode* parameter)
{
    if (xMonitor.signalLogs.valueText == nullptr) xMonitor.signalLogs.valueText = NewTextBuffer(kValueTextCapacity);
    ClearTextBuffer(xMonitor.signalLogs.valueText);
    WriteValue(xMonitor.signalLogs.valueText, reinterpret_cast<char*>(signal) + parameter->offset,
               parameter->sortDescriptor);
    return TextBufferText(xMonitor.signalLogs.valueText);
}

// Only children of kind signal parameter are written, with no separator before the first. For
// example, values 3 and 5 give "Parameter(s) : 3, 5\n".
void WriteParameters(std::FILE* file, xSignalRecord* signal)
{
    if (!HasSignalParameters(signal)) return;
    WriteFileText(file, "Parameter(s) : ");
    const char* separator = "";
    for (xSymbolNode* child = signal->signalNode->head.firstChild; child != nullptr; child = child->nextSibling) {
        if (child->kind != xSignalParameterEC) continue;
        WriteFileText(file, separator);
        WriteFileFormatted(file, "%s", ValueText(signal, NodeAs<xSignalParameterNode>(child)));
        separator = ", ";
    }
    WriteFileText(file, "\n");
}

// Each text function reuses its buffer, so every text is written before the next is asked for.
void WriteEntry(std::FILE* file, xSignalRecord* signal)
{
    WriteFileFormatted(file, "%s ", TimeToText(EntryTime()));
    WriteFileFormatted(file, "%s", QualifiedSymbolName(&signal->signalNode->head));
    WriteFileFormatted(file, " from %s", PIdToText(signal->sender));
    WriteFileFormatted(file, " to %s\n", PIdToText(signal->receiver));
    WriteParameters(file, signal);
}

// Kept out of line so that an output without any log defined pays for one test only.
[[gnu::noinline]] void OfferToEveryLog(xSignalRecord* signal, int pathResult, xSymbolNode** path, int pathCount)
{
    // An entry names both ends, so a signal with a null sender or receiver is offered to no log.
    if (IsNullPId(signal->sender) || IsNullPId(signal->receiver)) return;
    for (xSignalLog* log = xMonitor.signalLogs.first; log != nullptr; log = log->next)
        WriteSignalLogEntry(signal, pathResult, path, pathCount, log);
}

}  // namespace

// Always removes the head until the list is empty. Close failures are not reported. The buffer is
// freed before the state is zeroed, so nothing leaks.
void ResetSignalLogs()
{
    while (xMonitor.signalLogs.first != nullptr)
        RemoveSignalLog(xMonitor.signalLogs.first);
    FreeTextBuffer(&xMonitor.signalLogs.valueText);
    xMonitor.signalLogs = xSignalLogState{};
}

// Walks the whole list; an empty list gives 0.
std::int32_t CountSignalLogs()
{
    std::int32_t count = 0;
    for (const xSignalLog* log = xMonitor.signalLogs.first; log != nullptr; log = log->next)
        ++count;
    return count;
}

// Steps number-1 links, and running off the end yields null. Zero or a negative number yields null
// through the final test. For example, number 2 with three logs steps once and returns the second
// log.
xSignalLog* SignalLogAt(std::int32_t number)
{
    xSignalLog* log = xMonitor.signalLogs.first;
    for (std::int32_t position = 1; log != nullptr && position < number; ++position)
        log = log->next;
    return number >= 1 ? log : nullptr;
}

// The zeroed allocation leaves next null. The name is cut to kSignalLogNameLength: a 300-character
// name keeps its first 255 plus the terminator. The log is appended at the tail, so numbers keep
// definition order. The traps are updated once the log is linked.
xSignalLog* AppendSignalLog(xSymbolNode* unit, xProcessInstance* instance, const char* fileName, std::FILE* file)
{
    auto* log = static_cast<xSignalLog*>(AllocZeroed(sizeof(xSignalLog)));
    log->unit = unit;
    log->pidFilter = instance;
    const std::size_t length = std::min<std::size_t>(std::strlen(fileName), kSignalLogNameLength);
    std::memcpy(log->fileName, fileName, length);
    log->fileName[length] = '\0';
    log->file = file;
    xSignalLog** link = &xMonitor.signalLogs.first;
    while (*link != nullptr)
        link = &(*link)->next;
    *link = log;
    UpdateKernelTraps();
    return log;
}

// Unlinks the log when it is in the list. Its file is closed and the log freed even when it was
// not found. The close result is returned.
int RemoveSignalLog(xSignalLog* log)
{
    for (xSignalLog** link = &xMonitor.signalLogs.first; *link != nullptr; link = &(*link)->next) {
        if (*link != log) continue;
        *link = log->next;
        break;
    }
    const int failed = CloseWrittenFile(&log->file);
    FreeAndClear(log);
    return failed;
}

// Ends because each RemoveSignalLog unlinks the head, whether or not the close failed.
void CloseSignalLogs()
{
    while (xMonitor.signalLogs.first != nullptr)
        if (RemoveSignalLog(xMonitor.signalLogs.first) != 0) PrintText("Error closing SignalLog file\n");
}

// Logs without a file are skipped.
void FlushSignalLogs()
{
    for (xSignalLog* log = xMonitor.signalLogs.first; log != nullptr; log = log->next)
        if (log->file != nullptr) std::fflush(log->file);
}

// The only cost when no log is defined. The out-of-line call is made only when the list is not
// empty.
void LogSignalOutput(xSignalRecord* signal, int pathResult, xSymbolNode** path, int pathCount)
{
    if (xMonitor.signalLogs.first != nullptr) OfferToEveryLog(signal, pathResult, path, pathCount);
}

// A null unit or pidFilter means no filter of that kind. Every filter present must pass before the
// entry is written.
void WriteSignalLogEntry(xSignalRecord* signal, int pathResult, xSymbolNode** path, int pathCount, xSignalLog* log)
{
    if (pathResult != kPathFound) return;
    if (log->unit != nullptr && !PassesUnit(log->unit, signal, path, pathCount)) return;
    if (log->pidFilter != nullptr && !PassesInstance(log->pidFilter, signal)) return;
    WriteEntry(log->file, signal);
}

// Sets the kernel hook and the links the log commands call.
void InstallSignalLog()
{
    xHooks.LogSignalOutput = LogSignalOutput;
    LogCommandLinks.CloseSignalLogs = CloseSignalLogs;
    LogCommandLinks.FlushSignalLogs = FlushSignalLogs;
}
