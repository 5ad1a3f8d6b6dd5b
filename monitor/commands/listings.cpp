// Listings of what the simulation holds: trace levels, the ready queue, active instances and the timer queue.
#include "monitor/commands/listings.h"

#include "monitor/lookup/instance_readers.h"
#include "monitor/lookup/name_prompts.h"
#include "monitor/lookup/qualified_names.h"
#include "monitor/trace/trace_texts.h"
#include "runtime/host/output_sink.h"
#include "runtime/host/text_buffer.h"
#include "runtime/kernel/scheduler.h"

#include <string>

namespace {

// The texts of one trace-level listing.
struct xLevelListing {
    // Format taking a level and its description, printed only when the listing starts at the
    // symbol root.
    const char* defaultLine;
    // Format chosen by the child's kind: system and block have their own lines, and every other
    // kind uses the process line.
    const char* unitLines[3];  // system, block, process
    const char* pidLine;
    // The menu texts indexed by level; descriptionCount must match the length of the array passed
    // here.
    const char* const* descriptions;
    int descriptionCount;
};

// Index is the textual trace level, so level 3 prints " = Important SDL actions".
constexpr const char* kTextualDescriptions[] = {
    " = No trace",
    " = Signals to and from environment",
    " = Transition start and timer outputs",
    " = Important SDL actions",
    " = All SDL actions",
    " = All SDL actions + Result",
    " = All SDL actions + Result + Parameters",
};
constexpr const char* kGrDescriptions[] = {
    " = GR trace off",
    " = Show next symbol when entering monitor",
    " = Show all symbols",
};
constexpr const char* kMscDescriptions[] = {
    " = No MSC trace",
    " = Conditional MSC trace",
    " = Unconditional MSC trace",
    " = Block trace",
};

// The count 7 is the number of entries in kTextualDescriptions, as 3 and 4 are for the GR and MSC
// tables below.
constexpr xLevelListing kTextualListing = {
    "Default     : %d%s\n",
    {"System  %s  : %d%s\n", "Block   %s  : %d%s\n", "Process %s  : %d%s\n"},
    "PId     %s  : %d%s\n",
    kTextualDescriptions,
    7,
};
constexpr xLevelListing kGrListing = {
    "Default    %d%s\n",
    {"System  %s %d%s\n", "Block   %s %d%s\n", "Process %s %d%s\n"},
    "PId     %s %d%s\n",
    kGrDescriptions,
    3,
};
// The MSC formats pad the name to 10 columns, while the textual and GR formats print it as is.
constexpr xLevelListing kMscListing = {
    "Default        %d%s\n",
    {"System  %-10s %d%s\n", "Block   %-10s %d%s\n", "Process %-10s %d%s\n"},
    "PId     %-10s %d%s\n",
    kMscDescriptions,
    4,
};

const xLevelListing& ListingOf(xLevelKind kind)
{
    switch (kind) {
    case xLevelKind::Gr:
        return kGrListing;
    case xLevelKind::Msc:
        return kMscListing;
    case xLevelKind::Textual:
        break;
    }
    // Textual is also the fallback for any value outside the switch.
    return kTextualListing;
}

// A level beyond the menu is printed without a description.
const char* DescriptionOf(const xLevelListing& listing, std::int32_t level)
{
    // Level 5 in the GR listing (count 3) and level -1 both give an empty description rather than
    // reading past the array.
    return level >= 0 && level < listing.descriptionCount ? listing.descriptions[level] : "";
}

const char* UnitLineOf(const xLevelListing& listing, xSymbolKind kind)
{
    switch (kind) {
    case xSystemEC:
        return listing.unitLines[0];
    case xBlockEC:
        return listing.unitLines[1];
    // Processes and any other kind share the process format.
    default:
        return listing.unitLines[2];
    }
}

// The formats are chosen from the table above: each takes a text, a level and a description.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
void PrintLevelLine(const char* format, const xLevelListing& listing, const char* name, std::int32_t level)
{
    // Every unit and PId format takes a name, an int level and a description, in that order.
    PrintFormatted(format, name, static_cast<int>(level), DescriptionOf(listing, level));
}
void PrintDefaultLine(const xLevelListing& listing, std::int32_t level)
{
    PrintFormatted(listing.defaultLine, static_cast<int>(level), DescriptionOf(listing, level));
}
#pragma GCC diagnostic pop

void PrintChildLevels(xLevelKind kind, const xLevelListing& listing, xSymbolNode* child)
{
    // Units without a level of this kind are skipped entirely, including their instances.
    const std::int32_t* level = UnitLevelOf(child, kind);
    if (level == nullptr) return;
    // A negative level is not printed; the unit's instances are still visited.
    if (*level >= 0) PrintLevelLine(UnitLineOf(listing, child->kind), listing, QualifiedSymbolName(child), *level);
    // Only process nodes have instances whose own levels are listed, one line each.
    if (child->kind != xProcessEC) return;
    for (xProcessInstance* instance = FirstActiveInstance(child); instance != nullptr;
         instance = instance->nextInstance) {
        const std::int32_t own = *InstanceLevelOf(instance, kind);
        if (own >= 0) PrintLevelLine(listing.pidLine, listing, PIdToText(instance->Self), own);
    }
}

void ListLevelsBelow(xLevelKind kind, const xLevelListing& listing, xSymbolNode* node)
{
    // All children of a node are printed before any grandchild, so a block's processes come before
    // the contents of nested blocks.
    for (xSymbolNode* child = node->firstChild; child != nullptr; child = child->nextSibling)
        PrintChildLevels(kind, listing, child);
    for (xSymbolNode* child = node->firstChild; child != nullptr; child = child->nextSibling)
        ListLevelsBelow(kind, listing, child);
}

const char* StateName(xProcessInstance* instance, xProcedureInstance* frame, xStateNode** table, std::int32_t state)
{
    const xStateNode* node = GetStateNode(instance, frame, table, state);
    // A state number with no node is shown as "-".
    return node != nullptr ? node->head.name : "-";
}

std::string ProcessStateText(xProcessInstance* instance)
{
    // An instance with services shows "-" here; its state is in the service line printed below the
    // row.
    if (instance->ActiveSrv != nullptr) return "-";
    std::string text = StateName(instance, nullptr, instance->processNode->stateNodes, instance->state);
    // The asterisk marks an instance that is inside a transition or a procedure call, as in
    // "Idle*".
    if (instance->InTransition || instance->activeProcedure != nullptr) text += '*';
    return text;
}

void PrintProcessPath(xProcessInstance* instance, const char* prefix)
{
    // The path appears only for processes whose name is not unique; it starts at 60 characters and
    // ends with the block instance number.
    xOwnedTextBuffer path(60);
    AppendSymbolPath(path, &instance->processNode->head, instance->BlockInstNumber);
    TerminateTextBuffer(path);
    PrintFormatted("%s   %s\n", prefix, TextBufferText(path));
}

void PrintFrameLine(xProcessInstance* instance, xProcedureInstance* frame, const char* prefix, const char* indent,
                    bool inTransition)
{
    // The frame's state is looked up in its procedure's own state table, not the process's.
    const char* state = StateName(instance, frame, frame->procedureNode->stateNodes, frame->state);
    // The frame's name is padded to 24 columns and followed by its state, with an asterisk when
    // the owner is in a transition.
    PrintFormatted("%s%s%-*s %s%c\n", prefix, indent, 24, StackedEntryName(frame), state, inTransition ? '*' : ' ');
}

void PrintServiceLines(xProcessInstance* instance, const char* prefix)
{
    // Only the active service is shown, under a three-space indent plus the caller's prefix.
    xServiceInstance* service = instance->ActiveSrv;
    std::string state = StateName(instance, nullptr, service->serviceNode->stateNodes, service->state);
    if (service->InTransition || service->activeProcedure != nullptr) state += '*';
    PrintFormatted("%s   %-*s %s\n", prefix, 24, QualifiedSymbolName(&service->serviceNode->head), state.c_str());
    // The service's procedure frame is indented five spaces, two more than a process's frame.
    if (service->activeProcedure != nullptr)
        PrintFrameLine(instance, service->activeProcedure, prefix, "     ", service->InTransition != 0);
}

void PrintInstancesOf(xSymbolNode* process)
{
    for (xProcessInstance* instance = FirstActiveInstance(process); instance != nullptr;
         instance = instance->nextInstance)
        PrintInstanceRow(instance, "");
}

}  // namespace

void ListTraceLevels(xLevelKind kind, xSymbolNode* node)
{
    const xLevelListing& listing = ListingOf(kind);
    // The default level line appears only when listing from the symbol root, not from a subtree.
    if (node == &SymbolTableRoot.head) PrintDefaultLine(listing, *DefaultLevelOf(kind));
    ListLevelsBelow(kind, listing, node);
}

// The widths line up with PrintInstanceRow: the PId is 27 wide plus a space, and "State" is 21
// wide to cover the row's 20-wide state and the space after it, so "Signals" starts at column 49
// in both.
void PrintQueueHeader() { PrintFormatted("%-*s %-*s%-9sSignal instance\n", 27, "PId", 21, "State", "Signals"); }

int CountInputPortSignals(xProcessInstance* instance)
{
    int count = 0;
    const xSignalRecord* port = InputPortOf(instance);
    // The port is a circular list headed by itself; a null link also ends the walk, and start-up
    // signals are not counted.
    for (const xSignalRecord* signal = port->next; signal != nullptr && signal != port; signal = signal->next)
        if (signal->signalNode->head.kind != xStartupSignalEC) ++count;
    return count;
}

void PrintInstanceRow(xProcessInstance* instance, const char* prefix)
{
    const xSignalRecord* consumed = instance->signalToConsume;
    const std::string state = ProcessStateText(instance);
    const char* pid = PIdToQueueText(instance->Self);
    // The last column names the signal chosen for consumption, or "-" when none is chosen.
    PrintFormatted("%-*s %-*s %-9d%s", 27, pid, 20, state.c_str(), CountInputPortSignals(instance),
                   consumed != nullptr ? consumed->signalNode->head.name : "-");
    // For a continuous signal, its priority is appended, as in "Prio 2".
    if (consumed != nullptr && consumed->signalNode == &xContSignalNode)
        PrintFormatted(" Prio %d", static_cast<int>(consumed->priority));
    PrintText("\n");
    if (IsNameNotUnique(&instance->processNode->head)) PrintProcessPath(instance, prefix);
    if (instance->ActiveSrv != nullptr)
        PrintServiceLines(instance, prefix);
    else if (instance->activeProcedure != nullptr)
        PrintFrameLine(instance, instance->activeProcedure, prefix, "   ", instance->InTransition != 0);
}

void ListAllInstances(xSymbolNode* node)
{
    for (xSymbolNode* child = node->firstChild; child != nullptr; child = child->nextSibling)
        if (child->kind == xProcessEC) PrintInstancesOf(child);
    for (xSymbolNode* child = node->firstChild; child != nullptr; child = child->nextSibling)
        ListAllInstances(child);
}

xCommandOutcome CmdListTraceValues(const xCommandNode*, const char*)
{
    ListTraceLevels(xLevelKind::Textual, &SymbolTableRoot.head);
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdListGrTraceValues(const xCommandNode*, const char*)
{
    ListTraceLevels(xLevelKind::Gr, &SymbolTableRoot.head);
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdListMscTraceValues(const xCommandNode*, const char*)
{
    ListTraceLevels(xLevelKind::Msc, &SymbolTableRoot.head);
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdListReadyQueue(const xCommandNode*, const char*)
{
    xProcessInstance* sentinel = Scheduler().ReadyQ;
    // A missing queue is reported the same way as an empty one.
    if (sentinel == nullptr || IsInstanceListEmpty(sentinel)) {
        PrintText("The ready queue is empty\n");
        return xCommandOutcome::Stay;
    }
    PrintText("Entry ");
    PrintQueueHeader();
    int position = 1;
    for (xProcessInstance* instance = sentinel->next; instance != sentinel; instance = instance->next) {
        // "%-6d" gives each position the six columns that "Entry " took in the header.
        PrintFormatted("%-6d", position++);
        PrintInstanceRow(instance, "      ");
    }
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdListProcess(const xCommandNode*, const char*)
{
    int defaulted = 0;
    xSymbolNode* process =
        ReadSymbolName("Process name : ", MaskOf(xProcessEC), &SymbolTableRoot.head, &defaulted, 1, nullptr);
    // A defaulted answer lists every active instance in the tree, below one header.
    if (defaulted) {
        PrintQueueHeader();
        ListAllInstances(&SymbolTableRoot.head);
        return xCommandOutcome::Stay;
    }
    if (process == nullptr) return xCommandOutcome::Stay;
    // A named process with no live instance prints a message and no header.
    if (FirstActiveInstance(process) == nullptr) {
        PrintText("No active instance\n");
        return xCommandOutcome::Stay;
    }
    PrintQueueHeader();
    PrintInstancesOf(process);
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdListTimer(const xCommandNode*, const char*)
{
    xTimerRecord* sentinel = Scheduler().timerQueue;
    // The queue's sentinel is a timer record whose embedded signal heads the circular list, and an
    // empty list means no timers.
    if (sentinel == nullptr || IsSignalListEmpty(&sentinel->signal)) {
        PrintText("The timer queue is empty\n");
        return xCommandOutcome::Stay;
    }
    PrintFormatted("%-8s%-*s%-*sTime\n", "Entry", 21, "Timer name", 26, "PId");
    int position = 1;
    for (xSignalRecord* timer = sentinel->signal.next; timer != &sentinel->signal; timer = timer->next) {
        // Entry, name and PId columns are 8, 21 and 26 wide, matching the header above; the expiry
        // time follows.
        PrintFormatted("%-8d%-*s%-*s", position++, 21, timer->signalNode->head.name, 26, PIdToText(timer->receiver));
        PrintFormatted("%s\n", TimeToText(AsTimer(timer)->expiry));
    }
    return xCommandOutcome::Stay;
}
