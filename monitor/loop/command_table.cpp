// The monitor's command table: the rows, the command nodes built from them and the command lookup.
#include "monitor/loop/command_table.h"

#include "monitor/commands/assign_commands.h"
#include "monitor/commands/breakpoint_commands.h"
#include "monitor/commands/coverage_commands.h"
#include "monitor/commands/delay_commands.h"
#include "monitor/commands/directory_commands.h"
#include "monitor/commands/examine_commands.h"
#include "monitor/commands/help_commands.h"
#include "monitor/commands/instance_commands.h"
#include "monitor/commands/interactive_msc_command.h"
#include "monitor/commands/listings.h"
#include "monitor/commands/log_commands.h"
#include "monitor/commands/loop_commands.h"
#include "monitor/commands/msc_commands.h"
#include "monitor/commands/port_timer_commands.h"
#include "monitor/commands/print_paths.h"
#include "monitor/commands/run_commands.h"
#include "monitor/commands/scope_commands.h"
#include "monitor/commands/settings_commands.h"
#include "monitor/commands/signal_commands.h"
#include "monitor/commands/signal_log_commands.h"
#include "monitor/commands/symbol_listing.h"
#include "monitor/commands/symbol_reference_commands.h"
#include "monitor/commands/tool_commands.h"
#include "monitor/commands/trace_commands.h"
#include "monitor/lookup/step_state.h"
#include "monitor/state/state_file.h"
#include "monitor/state/state_restore.h"
#include "runtime/host/host.h"
#include "runtime/host/output_sink.h"
#include "runtime/kernel/kernel_hooks.h"
#include "runtime/notation/name_match.h"

#include <cstring>
#include <iterator>

xSymbolNode CommandTable = {xCommandEC, nullptr, nullptr, nullptr, "CommandTable"};

namespace {

constexpr bool kAlways = false;
constexpr bool kBusOnly = true;

// Registration order is the order of "?" listings, ambiguity listings and help.
constexpr xCommandRow kCommandRows[] = {
    {"Help", 1, CmdHelp, kAlways},
    {"News", 62, CmdNews, kAlways},
    {"Exit", 53, CmdExit, kAlways},
    {"Quit", 3, CmdExit, kAlways},
    {"Show-Versions", 65, CmdShowVersions, kAlways},
    {"Include-File", 79, CmdIncludeFile, kAlways},
    {"@", 76, CmdToggleKeyboardPolling, kAlways},
    {"Print-Coverage-Table", 46, CmdPrintCoverage, kAlways},
    {"Clear-Coverage-Table", 5, CmdClearCoverage, kAlways},
    {"Show-Coverage-Viewer", 6, CmdShowCoverageViewer, kBusOnly},
    {"Set-Trace", 4, CmdSetOrResetTrace, kAlways},
    {"Reset-Trace", 8, CmdSetOrResetTrace, kAlways},
    {"List-Trace-Values", 54, CmdListTraceValues, kAlways},
    {"Set-GR-Trace", 58, CmdSetOrResetTrace, kBusOnly},
    {"Reset-GR-Trace", 61, CmdSetOrResetTrace, kBusOnly},
    {"List-GR-Trace-Values", 63, CmdListGrTraceValues, kBusOnly},
    {"Show-Next-Symbol", 78, CmdShowNextSymbol, kAlways},
    {"Show-Previous-Symbol", 80, CmdShowPreviousSymbol, kAlways},
    {"Show-C-Line-Number", 81, CmdShowCLineNumber, kAlways},
    {"GR-Conversion", 110, CmdGrConversion, kAlways},
    {"Set-MSC-Trace", 89, CmdSetOrResetMscTrace, kAlways},
    {"Reset-MSC-Trace", 90, CmdSetOrResetMscTrace, kAlways},
    {"List-MSC-Trace-Values", 91, CmdListMscTraceValues, kAlways},
    {"Start-Interactive-MSC-Log", 85, CmdStartInteractiveMscLog, kBusOnly},
    {"Start-Batch-MSC-Log", 86, CmdStartBatchMscLog, kAlways},
    {"Stop-MSC-Log", 88, CmdStopMscLog, kAlways},
    {"List-MSC-Log", 87, CmdListMscLog, kAlways},
    {"Define-MSC-Trace-Channels", 99, CmdDefineMscTraceChannels, kAlways},
    {"Go", 20, CmdGo, kAlways},
    {"Go-Forever", 77, CmdGoForever, kAlways},
    {"Proceed-Until", 22, CmdProceedUntil, kAlways},
    {"Proceed-To-Timer", 23, CmdProceedToTimer, kAlways},
    {"Next-Transition", 21, CmdNextTransition, kAlways},
    {"Next-Visible-Transition", 24, CmdNextVisibleTransition, kAlways},
    {"Next-Symbol", 47, CmdNextSymbol, kAlways},
    {"Next-Statement", 48, CmdNextStatement, kAlways},
    {"Step-Symbol", 64, CmdStepSymbol, kAlways},
    {"Step-Statement", 49, CmdStepStatement, kAlways},
    {"Finish", 50, CmdFinish, kAlways},
    {"Rearrange-Ready-Queue", 56, CmdRearrangeReadyQueue, kAlways},
    {"Now", 2, CmdNow, kAlways},
    {"Scope", 59, CmdScope, kAlways},
    {"Set-Scope", 60, CmdSetScope, kAlways},
    {"Stack", 37, CmdStack, kAlways},
    {"Up", 51, CmdUp, kAlways},
    {"Down", 52, CmdDown, kAlways},
    {"List-Ready-Queue", 12, CmdListReadyQueue, kAlways},
    {"List-Timer", 15, CmdListTimer, kAlways},
    {"List-Process", 13, CmdListProcess, kAlways},
    {"List-Input-Port", 14, CmdListInputPort, kAlways},
    {"Examine-PId", 16, CmdExaminePId, kAlways},
    {"Examine-Variable", 19, CmdExamineVariable, kAlways},
    {"Display-Array-With-Index", 113, CmdDisplayArrayWithIndex, kAlways},
    {"Examine-Signal-Instance", 17, CmdExamineSignalInstance, kAlways},
    {"Examine-Timer-Instance", 18, CmdExamineTimerInstance, kAlways},
    {"Print-Paths", 9, CmdPrintAllPaths, kAlways},
    {"SymbolTable", 10, CmdSymbolTable, kAlways},
    {"ASN1-Value-Notation", 92, CmdValueNotation, kAlways},
    {"SDL-Value-Notation", 93, CmdValueNotation, kAlways},
    {"REF-Address-Notation", 94, CmdValueNotation, kAlways},
    {"REF-Value-Notation", 95, CmdValueNotation, kAlways},
    {"REF-Deref-Value-Notation", 109, CmdValueNotation, kAlways},
    {"Define-Integer-Output-Mode", 107, CmdDefineIntegerOutputMode, kAlways},
    {"Detailed-Exa-Var", 117, CmdValueNotation, kAlways},
    {"Breakpoint-Transition", 34, CmdBreakpointTransition, kAlways},
    {"Breakpoint-Output", 36, CmdBreakpointOutput, kAlways},
    {"Breakpoint-Variable", 32, CmdBreakpointVariable, kAlways},
    {"Breakpoint-At", 33, CmdBreakpointAt, kAlways},
    {"Remove-Breakpoint", 35, CmdRemoveBreakpoint, kAlways},
    {"Remove-All-Breakpoints", 135, CmdRemoveAllBreakpoints, kAlways},
    {"List-Breakpoints", 38, CmdListBreakpoints, kAlways},
    {"Save-Breakpoints", 138, CmdSaveBreakpoints, kAlways},
    {"Show-Breakpoint", 31, CmdShowBreakpoint, kAlways},
    {"Remove-At", 30, CmdRemoveAt, kAlways},
    {"Output-To", 26, CmdOutputTo, kAlways},
    {"Output-Via", 27, CmdOutputVia, kAlways},
    {"Output-None", 57, CmdOutputNone, kAlways},
    {"Output-From-Env", 108, CmdOutputFromEnv, kAlways},
    {"Start-SDL-Env", 69, CmdStartSdlEnv, kBusOnly},
    {"Stop-SDL-Env", 70, CmdStopSdlEnv, kBusOnly},
    {"Call-SDL-Env", 71, CmdCallSdlEnv, kBusOnly},
    {"Start-ZYT-Env", 69, CmdStartSdlEnv, kBusOnly},
    {"Stop-ZYT-Env", 70, CmdStopSdlEnv, kBusOnly},
    {"Call-ZYT-Env", 71, CmdCallSdlEnv, kBusOnly},
    {"Start-QUIM-Com", 82, CmdStartQuimCom, kBusOnly},
    {"Stop-QUIM-Com", 118, CmdStopQuimCom, kBusOnly},
    {"QUIM-Channel", 111, CmdQuimChannel, kBusOnly},
    {"Start-UI", 75, CmdStartUI, kBusOnly},
    {"Signal-Log", 66, CmdSignalLog, kAlways},
    {"Close-Signal-Log", 67, CmdCloseSignalLog, kAlways},
    {"List-Signal-Log", 68, CmdListSignalLog, kAlways},
    {"Log-On", 28, CmdLogOn, kAlways},
    {"Log-Off", 29, CmdLogOff, kAlways},
    {"Command-Log-On", 83, CmdCommandLogOn, kAlways},
    {"Command-Log-Off", 84, CmdCommandLogOff, kAlways},
    {"Output-Internal", 25, CmdOutputTo, kAlways},
    {"Nextstate", 40, CmdNextstate, kAlways},
    {"Create", 39, CmdCreate, kAlways},
    {"Stop", 41, CmdStop, kAlways},
    {"Set-Timer", 43, CmdSetTimer, kAlways},
    {"Reset-Timer", 44, CmdResetTimer, kAlways},
    {"Assign-Value", 42, CmdAssignValue, kAlways},
    {"Remove-Signal-Instance", 45, CmdRemoveSignalInstance, kAlways},
    {"Rearrange-Input-Port", 55, CmdRearrangeInputPort, kAlways},
    {"Start-SimUI", 7, CmdStartSimUI, kBusOnly},
    {"Define-Continue-Mode", 11, CmdDefineContinueMode, kAlways},
    {"Connect-To-Editor", 96, CmdConnectToEditor, kBusOnly},
    {"Disconnect-Editor", 97, CmdDisconnectEditor, kBusOnly},
    {"Cd", 98, CmdCd, kAlways},
    {"List-Delay", 101, CmdListDelay, kAlways},
    {"Define-Delay", 102, CmdDefineDelay, kAlways},
    {"Save-Delay", 103, CmdSaveDelay, kAlways},
    {"Define-At-Delay", 104, CmdDefineAtDelay, kAlways},
    {"Remove-Delay", 105, CmdRemoveDelay, kAlways},
    {"Performance-Simulation", 106, CmdPerformanceSimulation, kAlways},
    {"Save-State", 114, CmdSaveState, kAlways},
    {"Restore-State", 115, CmdRestoreState, kAlways},
    {"xSet", 116, CmdXSetGuard, kAlways},
};
// Every command has its row: a row left out would otherwise be an empty row that no name matches.
static_assert(std::size(kCommandRows) == kCommandCount, "one row per command");

xCommandNode* FirstCommand(xSymbolNode* table) { return NodeAs<xCommandNode>(table->firstChild); }
xCommandNode* NextCommand(xCommandNode* command) { return NodeAs<xCommandNode>(command->head.nextSibling); }

// Nodes of an earlier build are released, so that building again never registers a command twice.
void ReleaseCommandNodes()
{
    xSymbolNode* node = CommandTable.firstChild;
    CommandTable.firstChild = nullptr;
    while (node != nullptr) {
        xSymbolNode* next = node->nextSibling;
        char* name = const_cast<char*>(node->name);
        FreeAndClear(name);
        FreeAndClear(node);
        node = next;
    }
}

char* CopyName(const char* name)
{
    const std::size_t size = std::strlen(name) + 1;
    auto* copy = static_cast<char*>(AllocZeroed(size));
    std::memcpy(copy, name, size);
    return copy;
}

enum class xCommandLookup { Found, Ambiguous, NotFound };

// A full match is taken at once; a second abbreviation makes the word ambiguous.
xCommandLookup SearchCommands(const char* text, xSymbolNode* table, xCommandNode*& found)
{
    xCommandLookup status = xCommandLookup::NotFound;
    found = nullptr;
    for (xCommandNode* command = FirstCommand(table); command != nullptr; command = NextCommand(command)) {
        if (command->head.kind != xCommandEC) continue;
        const xNameMatch match = MatchName(text, command->head.name);
        if (match == xNameMatch::Full) {
            found = command;
            return xCommandLookup::Found;
        }
        if (match != xNameMatch::Abbreviation) continue;
        if (status == xCommandLookup::NotFound) {
            found = command;
            status = xCommandLookup::Found;
        } else {
            status = xCommandLookup::Ambiguous;
        }
    }
    return status;
}

void PrintAbbreviatedCommands(const char* text, xSymbolNode* table)
{
    PrintText("Command was ambiguous, it might be an abbreviation of :\n");
    for (xCommandNode* command = FirstCommand(table); command != nullptr; command = NextCommand(command))
        if (command->head.kind == xCommandEC && MatchName(text, command->head.name) == xNameMatch::Abbreviation)
            PrintFormatted("%s ", command->head.name);
    PrintText("\n");
}

}  // namespace

const xCommandRow* CommandRows() { return kCommandRows; }

void BuildCommandTable()
{
    ReleaseCommandNodes();
    StepState().commandTable = &CommandTable;
    const bool busConnected = xHooks.IsBusConnected();
    for (const xCommandRow& row : kCommandRows)
        if (!row.busOnly || busConnected) AddCommand(row.name, row.code);
}

xCommandNode* AddCommand(const char* name, std::int32_t code)
{
    auto* command = static_cast<xCommandNode*>(AllocZeroed(sizeof(xCommandNode)));
    command->head.kind = xCommandEC;
    command->head.parent = &CommandTable;
    command->head.name = CopyName(name);
    command->code = code;
    xSymbolNode** link = &CommandTable.firstChild;
    while (*link != nullptr)
        link = &(*link)->nextSibling;
    *link = &command->head;
    return command;
}

xCommandNode* FindCommand(const char* text, xToken token, xSymbolNode* table)
{
    if ((token != xTokenName && token != xTokenAt) || table == nullptr) return nullptr;
    xCommandNode* found = nullptr;
    switch (SearchCommands(text, table, found)) {
    case xCommandLookup::Found:
        return found;
    case xCommandLookup::Ambiguous:
        PrintAbbreviatedCommands(text, table);
        return nullptr;
    case xCommandLookup::NotFound:
        break;
    }
    PrintFormatted("Command was not found: %s\n", text);
    return nullptr;
}

xCommandHandler FindCommandHandler(std::int32_t code)
{
    for (const xCommandRow& row : kCommandRows)
        if (row.code == code) return row.handler;
    return nullptr;
}

void ListCommandNames()
{
    for (xCommandNode* command = FirstCommand(&CommandTable); command != nullptr; command = NextCommand(command))
        PrintFormatted("%s ", command->head.name);
}
