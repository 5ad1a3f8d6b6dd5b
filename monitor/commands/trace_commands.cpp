// The trace-level commands: setting and resetting the textual, GR and MSC levels of the defaults, systems, blocks, processes and instances.
#include "monitor/commands/trace_commands.h"

#include "monitor/control/kernel_trap_settings.h"
#include "monitor/lookup/instance_readers.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/lookup/name_prompts.h"
#include "monitor/lookup/prompts.h"
#include "monitor/lookup/qualified_names.h"
#include "monitor/trace/msc_log.h"
#include "monitor/trace/trace_settings.h"
#include "monitor/trace/trace_texts.h"
#include "runtime/host/output_sink.h"

namespace {

// What one command code does.
struct xTraceCommand {
    // code is compared with the command node's code, and kind picks the level field. set false
    // marks a Reset command, which stores a reset value instead of reading one.
    std::int32_t code;
    xLevelKind kind;
    bool set;
};

// There are two codes per kind, Set then Reset. A code not listed makes CmdSetOrResetTrace return
// without output.
constexpr xTraceCommand kTraceCommands[] = {
    {4, xLevelKind::Textual, true}, {8, xLevelKind::Textual, false}, {58, xLevelKind::Gr, true},
    {61, xLevelKind::Gr, false},    {89, xLevelKind::Msc, true},     {90, xLevelKind::Msc, false},
};

const xTraceCommand* FindTraceCommand(std::int32_t code)
{
    for (const xTraceCommand& command : kTraceCommands)
        if (command.code == code) return &command;
    return nullptr;
}

// Works for any holder with the fields traceLevel, grTraceLevel and mscLevel: the defaults, the
// system, block and process nodes, and process instances. The null after the switch is reached
// only for a kind outside the three.
template <typename Holder>
std::int32_t* LevelField(Holder* holder, xLevelKind kind)
{
    switch (kind) {
    case xLevelKind::Textual:
        return &holder->traceLevel;
    case xLevelKind::Gr:
        return &holder->grTraceLevel;
    case xLevelKind::Msc:
        return &holder->mscLevel;
    }
    return nullptr;
}

// In these commands the root head stands for the program-wide defaults.
bool IsRoot(const xSymbolNode* node) { return node == &SymbolTableRoot.head; }

void PrintValueMenu(xLevelKind kind, bool withBlockLevel)
{
    switch (kind) {
    case xLevelKind::Textual:
        PrintText("0 /* No trace */\n");
        PrintText("1 /* Signals to and from environment */\n");
        PrintText("2 /* Transition start and timer outputs */\n");
        PrintText("3 /* Important SDL actions */\n");
        PrintText("4 /* All SDL actions */\n");
        PrintText("5 /* All SDL actions + Result */\n");
        PrintText("6 /* All SDL actions + Result + Parameters */\n");
        break;
    case xLevelKind::Gr:
        PrintText("0 /* GR trace off */\n");
        PrintText("1 /* Show next symbol when entering monitor */\n");
        PrintText("2 /* Show all symbols */\n");
        break;
    case xLevelKind::Msc:
        PrintText("0 /* No MSC trace */\n");
        PrintText("1 /* Conditional MSC trace */\n");
        PrintText("2 /* Unconditional MSC trace */\n");
        if (withBlockLevel) PrintText("3 /* Block trace */\n");
        break;
    }
}

void PrintMscSymbolMenu()
{
    PrintText("0 /* Basic MSC */\n");
    PrintText("1 /* MSC with states */\n");
    PrintText("2 /* MSC with states and actions */\n");
}

// A level after the prompt; "?" or an empty answer shows the menu and asks again. 0 after "Illegal
// value\n" for anything but a number.
template <typename PrintMenu>
int ReadLevelValue(const char* prompt, PrintMenu printMenu, std::int32_t* value)
{
    char text[kTokenTextSize];
    xToken token = ReadToken(text);
    // An empty rest of line means no value was on the command line. The prompt is written, unless
    // commands come from a file, and the next token is read.
    if (token == xTokenEndOfLine) {
        PromptUnlessReadingFile(prompt);
        token = ReadToken(text);
    }
    // Each "?" or empty answer prints the menu and ": " and reads again. After "?" the rest of its
    // line is dropped, so words after it are not read as the value.
    while (token == xTokenQuestion || token == xTokenEndOfLine) {
        printMenu();
        PrintText(": ");
        if (token != xTokenEndOfLine) SkipRestOfLine();
        token = ReadToken(text);
    }
    // Numbers arrive as name tokens and ScanDecimalPrefix must find a number in them: "3" passes,
    // while "x" fails with "Illegal value".
    if (token == xTokenName && ScanDecimalPrefix(text, value) == xNumberScan::Number) return 1;
    PrintText("Illegal value\n");
    return 0;
}

// The value of a Set command; any integer is taken, the menu only suggests.
int ReadTraceValue(xLevelKind kind, bool withBlockLevel, std::int32_t* value)
{
    return ReadLevelValue(
        "Trace value : ", [&] { PrintValueMenu(kind, withBlockLevel); }, value);
}

void SetInstanceLevel(const xTraceCommand& command, xProcessInstance* instance, std::int32_t value)
{
    // The MSC block level draws whole blocks; an instance is no block.
    if (command.kind == xLevelKind::Msc && value == kMscBlockTrace) {
        // Refused before the store, so the instance keeps the level it had.
        PrintText("MSC trace on block level cannot be assigned to a PId\n");
        return;
    }
    *InstanceLevelOf(instance, command.kind) = value;
    // A Reset has stored xLevelNotSet and names no value.
    if (command.set)
        PrintFormatted("Trace for PId %s set to %d\n", PIdToText(instance->Self), static_cast<int>(value));
    else
        PrintFormatted("Trace reset for PId %s\n", PIdToText(instance->Self));
}

void SetUnitLevel(const xTraceCommand& command, xSymbolNode* unit, std::int32_t value)
{
    // The root holds no level of its own. Set and Reset there change the default, a Reset storing
    // 0, and both print "Default trace set to".
    if (IsRoot(unit)) {
        *DefaultLevelOf(command.kind) = value;
        PrintFormatted("Default trace set to %d\n", static_cast<int>(value));
        return;
    }
    // Only processes are refused here; systems and blocks take the block level.
    if (command.kind == xLevelKind::Msc && value == kMscBlockTrace && unit->kind == xProcessEC) {
        PrintText("MSC trace on block level cannot be assigned to a Process\n");
        return;
    }
    *UnitLevelOf(unit, command.kind) = value;
    // ForgetMscLevelWalks is called after each MSC change of a unit, but not for default or
    // instance changes.
    if (command.kind == xLevelKind::Msc) ForgetMscLevelWalks();
    if (command.set)
        PrintFormatted("Trace for %s %s set to %d\n", SymbolKindText(unit->kind), QualifiedSymbolName(unit),
                       static_cast<int>(value));
    else
        PrintFormatted("Trace reset for %s %s\n", SymbolKindText(unit->kind), QualifiedSymbolName(unit));
}

// Which levels count: the textual and the GR level, or the GR level alone.
enum class xCountedLevels { TextualAndGr, GrOnly };

bool HasTraceAboveZero(const std::int32_t* textual, const std::int32_t* gr, xCountedLevels counted)
{
    // The GR level counts in both modes. For example, textual 2 with GR 0 counts as traced under
    // TextualAndGr but not under GrOnly.
    return (counted == xCountedLevels::TextualAndGr && *textual > 0) || *gr > 0;
}

bool IsUnitTraced(xSymbolNode* node, xCountedLevels counted)
{
    // Null for a node other than a system, block or process. Such a node counts as untraced,
    // though IsAllOff still visits its children.
    std::int32_t* textual = UnitLevelOf(node, xLevelKind::Textual);
    if (textual == nullptr) return false;
    if (HasTraceAboveZero(textual, UnitLevelOf(node, xLevelKind::Gr), counted)) return true;
    // A process also counts as traced when any active instance has a level above 0, even if the
    // process's own levels are 0.
    if (node->kind != xProcessEC) return false;
    for (xProcessInstance* instance = FirstActiveInstance(node); instance != nullptr; instance = instance->nextInstance)
        if (HasTraceAboveZero(&instance->traceLevel, &instance->grTraceLevel, counted)) return true;
    return false;
}

bool IsAllOff(xSymbolNode* node, xCountedLevels counted)
{
    // The defaults are looked at only for the root; below it only unit and instance levels count.
    if (IsRoot(node) && HasTraceAboveZero(DefaultLevelOf(xLevelKind::Textual), DefaultLevelOf(xLevelKind::Gr), counted))
        return false;
    // Every child is checked first and then every child is recursed into, so the whole subtree is
    // searched. A node without children gives true.
    for (xSymbolNode* child = node->firstChild; child != nullptr; child = child->nextSibling)
        if (IsUnitTraced(child, counted)) return false;
    for (xSymbolNode* child = node->firstChild; child != nullptr; child = child->nextSibling)
        if (!IsAllOff(child, counted)) return false;
    return true;
}

bool HasInstanceAtLevelOne(const xProcessInstance* first)
{
    for (const xProcessInstance* instance = first; instance != nullptr; instance = instance->nextInstance)
        if (instance->traceLevel == 1) return true;
    return false;
}

// A stopped instance's record keeps its level until it is used again, and its old PId still leads to it:
// the records on the free list count too. Without a free list such a record cannot be found: it may hold 1.
bool MayHaveInstanceAtLevelOne(xSymbolNode* process)
{
    // A null free-list pointer leaves no list to search, so the answer is a cautious true.
    xProcessInstance** freeList = NodeAs<xProcessNode>(process)->freeInstances;
    return HasInstanceAtLevelOne(FirstActiveInstance(process)) || freeList == nullptr ||
           HasInstanceAtLevelOne(*freeList);
}

// A system, block or process node below the node, or an instance of such a process, at textual level 1.
bool HasLevelOneBelow(xSymbolNode* node)
{
    // Depth first: each child's own level, then its instances, then its subtree. The first hit
    // ends the walk.
    for (xSymbolNode* child = node->firstChild; child != nullptr; child = child->nextSibling) {
        const std::int32_t* level = UnitLevelOf(child, xLevelKind::Textual);
        if (level != nullptr && *level == 1) return true;
        if (child->kind == xProcessEC && MayHaveInstanceAtLevelOne(child)) return true;
        if (HasLevelOneBelow(child)) return true;
    }
    return false;
}

}  // namespace

std::int32_t* DefaultLevelOf(xLevelKind kind) { return LevelField(&xMonitor.trace.defaults, kind); }

// The head is viewed as the full node type chosen by node->kind.
std::int32_t* UnitLevelOf(xSymbolNode* node, xLevelKind kind)
{
    switch (node->kind) {
    case xSystemEC:
        return LevelField(NodeAs<xSystemNode>(node), kind);
    case xBlockEC:
        return LevelField(NodeAs<xBlockNode>(node), kind);
    case xProcessEC:
        return LevelField(NodeAs<xProcessNode>(node), kind);
    default:
        return nullptr;
    }
}

std::int32_t* InstanceLevelOf(xProcessInstance* instance, xLevelKind kind) { return LevelField(instance, kind); }

bool IsAllTraceOff(xSymbolNode* node) { return IsAllOff(node, xCountedLevels::TextualAndGr); }

bool IsAllGrTraceOff(xSymbolNode* node) { return IsAllOff(node, xCountedLevels::GrOnly); }

bool HasTextualLevelOne()
{
    // The textual default and the root's own textual level are checked before the tree walk.
    return xMonitor.trace.defaults.traceLevel == 1 || SymbolTableRoot.traceLevel == 1 ||
                   HasLevelOneBelow(&SymbolTableRoot.head)
               ? 1
               : 0;
}

xCommandOutcome CmdSetOrResetTrace(const xCommandNode* node, const char*)
{
    const xTraceCommand* command = FindTraceCommand(node->code);
    if (command == nullptr) return xCommandOutcome::Stay;
    xSymbolNode* unit = nullptr;
    xProcessInstance* instance = nullptr;
    ReadUnitAndInstance(0, &unit, &instance);
    // Both are null when the prompt found nothing or was abandoned.
    if (unit == nullptr && instance == nullptr) return xCommandOutcome::Stay;
    // The kind check is skipped for the root, whose level lives in the defaults, and for an
    // instance.
    if (instance == nullptr && !IsRoot(unit) && UnitLevelOf(unit, command->kind) == nullptr) {
        PrintFormatted("Trace cannot be assigned to %s\n", SymbolKindText(unit->kind));
        return xCommandOutcome::Stay;
    }
    const bool isDefault = instance == nullptr && IsRoot(unit);
    // A Reset of the defaults stores 0, and a Reset of anything else stores xLevelNotSet. A Set
    // overwrites this with the value read.
    std::int32_t value = isDefault ? 0 : xLevelNotSet;
    if (command->set) {
        // The block level is offered in the menu only for a unit other than a process. The
        // instance and process refusals still catch it if it is typed anyway.
        const bool withBlockLevel = instance == nullptr && unit->kind != xProcessEC;
        if (!ReadTraceValue(command->kind, withBlockLevel, &value)) return xCommandOutcome::Stay;
    }
    if (instance != nullptr)
        SetInstanceLevel(*command, instance, value);
    else
        SetUnitLevel(*command, unit, value);
    // The flags are recomputed from the whole tree after every command that got this far, even
    // when SetInstanceLevel or SetUnitLevel refused the value. UpdateKernelTraps is called after
    // all three are stored.
    xMonitor.trace.NoTraceAnywhere = IsAllTraceOff(&SymbolTableRoot.head);
    xMonitor.trace.NoGrTraceAnywhere = IsAllGrTraceOff(&SymbolTableRoot.head);
    xMonitor.trace.levelOneSomewhere = HasTextualLevelOne();
    UpdateKernelTraps();
    return xCommandOutcome::Stay;
}

int AskMscSymbolLevel()
{
    std::int32_t level = 0;
    // Same prompt and menu handling as the trace value. A number above kMscSymbolsActions is
    // refused, and the stored level stays as it was.
    if (!ReadLevelValue("MSC symbols : ", PrintMscSymbolMenu, &level)) return 0;
    if (level > kMscSymbolsActions) {
        PrintText("Illegal value\n");
        return 0;
    }
    xMonitor.mscLog.symbolLevel = level;
    return 1;
}
