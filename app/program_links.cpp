// The bus link and the tool links joined with the monitor, which does not know them.
#include "app/program_links.h"

#include <string>

#include "monitor/commands/bus_links.h"
#include "monitor/commands/help_links.h"
#include "monitor/commands/information_requests.h"
#include "monitor/commands/interactive_msc_links.h"
#include "monitor/commands/tool_command_links.h"
#include "monitor/control/breakpoint_links.h"
#include "monitor/control/symbol_hook_links.h"
#include "monitor/lookup/diagram_reference_links.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/loop/monitor_install.h"
#include "monitor/trace/coverage_links.h"
#include "monitor/trace/msc_log.h"
#include "toolbus/link/environment_ui.h"
#include "toolbus/link/link_dispatch.h"
#include "toolbus/link/link_partners.h"
#include "toolbus/link/signal_exchange.h"
#include "toolbus/link/simulator_link.h"
#include "toolbus/link/tool_link_state.h"
#include "toolbus/link/tool_requests.h"
#include "toolbus/tools/coverage_viewer_link.h"
#include "toolbus/tools/editor_link.h"
#include "toolbus/tools/link_install.h"
#include "toolbus/tools/msc_editor_link.h"
#include "toolbus/tools/organizer_link.h"
#include "toolbus/tools/reference_conversion.h"

namespace {

// The symbol breakpoints' references, for the SDL editor's list.
const char* NextSymbolBreakpointReference(const void** cursor)
{
    // Walks the list one entry per call and keeps its place in *cursor. A null cursor starts at
    // the list's head; otherwise the entry after the stored one is taken. At the end it answers
    // null and stores null, so a further call starts over from the head.
    const auto* entry = static_cast<const xSymbolBreakpoint*>(*cursor);
    entry = entry == nullptr ? xMonitor.breakpoints.SymbolBreakpoints : entry->next;
    *cursor = entry;
    return entry != nullptr ? entry->reference : nullptr;
}

// The graphical tools: organizer, SDL editor, MSC editor, coverage viewer, and the directory conversion.
void ConnectToolLinks()
{
    // The unary plus turns each capture-less lambda into a plain function pointer, like the named
    // functions assigned beside them.
    ToolLinkPartners.nextSymbolBreakpointReference = NextSymbolBreakpointReference;
    // The int flag is read as a truth value: any nonzero value counts as active.
    ToolLinkPartners.isMscLogActive = +[] { return xMonitor.mscLog.active != 0; };
    BreakpointLinks.sendBreakpointList = SendBreakpointList;
    SymbolHookLinks.ShowReference = ShowReference;
    SymbolHookLinks.IsEditorConnected = +[] { return ToolBus.connected != 0; };
    MscLogLinks.IsEditorAttached = IsMscEditorAttached;
    MscLogLinks.DrawMscEvent = DrawMscEvent;
    InteractiveMscLinks.startMscEditorTrace = StartMscEditorTrace;
    // The lambda forwards direction and path unchanged to ConvertReferencePath.
    DiagramReferenceLinks.convertReferencePath =
        +[](int direction, const std::string& path) { return ConvertReferencePath(direction, path); };
    // The viewer's answer is cast to int, the type this lambda returns.
    CoverageLinks.showCoverageInViewer = +[](const char* path) { return static_cast<int>(ShowCoverageInViewer(path)); };
    HelpLinks.getInstallationDirectory = GetInstallationDirectory;
    MonitorBusLinks.readGrConversion = ReadGrConversion;
}

// The monitor's tool commands: environment and QUIM handling, user interfaces, the editor, the conversion.
void ConnectToolCommands()
{
    ToolCommandLinks.isConnected = +[] { return ToolBus.connected != 0; };
    ToolCommandLinks.isEnvironmentHandlingOn = +[] { return ToolBus.environmentHandling != 0; };
    // The int is stored as given, so any nonzero value turns handling on; the getter above only
    // tests for nonzero.
    ToolCommandLinks.setEnvironmentHandling = +[](int on) { ToolBus.environmentHandling = on; };
    ToolCommandLinks.isTestToolHandlingOn = +[] { return ToolBus.testToolHandling != 0; };
    ToolCommandLinks.setTestToolHandling = SetTestToolHandling;
    ToolCommandLinks.addQuimChannel = +[](xSymbolNode* channel) {
        // Only a non-null node whose kind is xChannelEC is converted with NodeAs and passed on. A
        // null pointer or any other kind answers 0 without calling AddQuimChannel, and the kind
        // test runs before the conversion.
        return channel != nullptr && channel->kind == xChannelEC ? AddQuimChannel(NodeAs<xChannelNode>(channel)) : 0;
    };
    ToolCommandLinks.startEnvironmentUI = StartEnvironmentUI;
    ToolCommandLinks.startSimUI = StartSimUI;
    ToolCommandLinks.connectToEditor = +[] { return CmdConnectToEditor(); };
    ToolCommandLinks.disconnectEditor = +[](int silent) { CmdDisconnectEditor(silent); };
    ToolCommandLinks.setGrConversion = +[](int set, const char* from, const char* to) {
        // A null from or to becomes an empty string, so SetGrConversion always gets two valid
        // strings.
        SetGrConversion(set, from != nullptr ? from : "", to != nullptr ? to : "");
    };
}

// The monitor and the bus link do not know each other: they meet here.
void ConnectMonitorAndBusLink()
{
    MonitorBusLinks.sendCapturedOutput = SendCapturedOutputToSource;
    MonitorBusLinks.sendReadyToUI = SendReadyToUI;
    MonitorBusLinks.sendCommandDone = SendCommandDone;
    MonitorBusLinks.getOrganizerDirectory = GetOrganizerDirectory;
    LinkPartners.answerInformationRequest = AnswerInformationRequest;
    LinkPartners.stopMscLogByEditor = StopMscLogByEditor;
    // A null system name gives an empty string instead of null.
    LinkPartners.systemName = +[] { return xMonitor.systemName != nullptr ? xMonitor.systemName : ""; };
    ConnectToolLinks();
    ConnectToolCommands();
}

}  // namespace

void InstallBusLinkWithPartners()
{
    // The simulator link is installed before its partners are connected; main calls this before
    // InitSimulator.
    InstallSimulatorLink();
    ConnectMonitorAndBusLink();
}
