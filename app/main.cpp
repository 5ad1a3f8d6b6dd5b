// quorvex-sim: the simulator of the SDL system Quorvex.
#include "app/program_links.h"
#include "monitor/monitor_install.h"
#include "monitor/trace.h"
#include "runtime/kernel_hooks.h"
#include "runtime/scheduler.h"
#include "runtime/termination.h"
#include "system/quorvex_init.h"

int main(int argc, char** argv)
{
    InstallTerminationSignals();
    xHooks.InitSystemSymbolTable = InitSystemSymbolTable;
    InstallMonitor();
    InstallTrace();
    InstallBusLinkWithPartners();
    InitSimulator(argc, argv);
    RunMainLoop();
}
