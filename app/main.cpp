// quorvex-sim: the simulator of the SDL system Quorvex.
#include "monitor/bus_links.h"
#include "monitor/information_requests.h"
#include "monitor/monitor_install.h"
#include "monitor/msc_log.h"
#include "monitor/step_state.h"
#include "monitor/trace.h"
#include "runtime/kernel_hooks.h"
#include "runtime/scheduler.h"
#include "system/quorvex_init.h"
#include "toolbus/link_dispatch.h"
#include "toolbus/link_install.h"
#include "toolbus/link_partners.h"
#include "toolbus/tool_requests.h"

namespace {

// The monitor and the bus link do not know each other: they meet here.
void ConnectMonitorAndBusLink()
{
    MonitorBusLinks.sendCapturedOutput = SendCapturedOutputToSource;
    MonitorBusLinks.sendReadyToUI = SendReadyToUI;
    MonitorBusLinks.sendCommandDone = SendCommandDone;
    MonitorBusLinks.getOrganizerDirectory = GetOrganizerDirectory;
    LinkPartners.answerInformationRequest = AnswerInformationRequest;
    LinkPartners.stopMscLogByEditor = StopMscLogByEditor;
    LinkPartners.systemName = +[] { return xMonitor.systemName != nullptr ? xMonitor.systemName : ""; };
}

}  // namespace

int main(int argc, char** argv)
{
    xHooks.InitSystemSymbolTable = InitSystemSymbolTable;
    InstallMonitor();
    InstallTrace();
    InstallSimulatorLink();
    ConnectMonitorAndBusLink();
    InitSimulator(argc, argv);
    RunMainLoop();
}
