// The monitor's command table: the rows in registration order and the command nodes built from them.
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
#include "monitor/lookup/monitor_globals.h"
#include "monitor/state/state_file.h"
#include "monitor/state/state_restore.h"
#include "runtime/kernel/kernel_hooks.h"

#include <iterator>

namespace {

// Values for a row's busOnly field: a kAlways row is registered by every build, a kBusOnly row
// only when the tool bus is connected as the table is built.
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

}  // namespace

// Gives the static rows, kCommandCount of them by the static_assert. Several rows share one
// handler (Set-Trace, Reset-Trace, Set-GR-Trace and Reset-GR-Trace, say), and each handler is
// passed the command node and word, so the node's code is what can tell such rows apart.
const xCommandRow* CommandRows() { return kCommandRows; }

// InitMonitor calls this at start-up; FirstStop calls it only when StepState().commandTable is
// still null.
void BuildCommandTable()
{
    // Nodes of an earlier build are freed first: without this, a second build would append every
    // name again, and each word would then match twice and be reported as ambiguous.
    ReleaseCommandNodes();
    // This is the table that RunOneCommandLine hands to FindCommand, so commands can be looked up
    // only after a build.
    StepState().commandTable = &CommandTable;
    // The bus state is read once per build: a bus that connects later adds no bus-only commands
    // until the table is built again.
    const bool busConnected = xHooks.IsBusConnected();
    // Example: with no bus, "Show-Coverage-Viewer" and "Start-UI" get no nodes, so typing them
    // prints "Command was not found"; the other rows are appended in array order.
    for (const xCommandRow& row : kCommandRows)
        if (!row.busOnly || busConnected) AddCommand(row.name, row.code);
}

// Searches all rows, not just the registered ones, and takes the first row with the code.
// Start-ZYT-Env shares code 69 with Start-SDL-Env, so typing it yields CmdStartSdlEnv, which is
// also its own row's handler.
xCommandHandler FindCommandHandler(std::int32_t code)
{
    for (const xCommandRow& row : kCommandRows)
        if (row.code == code) return row.handler;
    // No row has the code: ExecuteCommand then prints "Illegal command\n" and runs nothing.
    return nullptr;
}
