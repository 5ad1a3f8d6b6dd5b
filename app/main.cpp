// quorvex-sim: the simulator of the SDL system Quorvex.
#include "app/program_links.h"
#include "monitor/loop/monitor_install.h"
#include "monitor/trace/trace.h"
#include "runtime/host/host.h"
#include "runtime/host/termination.h"
#include "runtime/kernel/kernel_hooks.h"
#include "runtime/kernel/scheduler.h"
#include "system/structure/quorvex_init.h"

int main(int argc, char** argv)
{
    InstallTerminationSignals();
    EndProgramOnFailedAllocation();
    // The symbol-table hook, the monitor, the trace and the bus link are all put in place before
    // InitSimulator is given the arguments; RunMainLoop is called last.
    xHooks.InitSystemSymbolTable = InitSystemSymbolTable;
    InstallMonitor();
    InstallTrace();
    InstallBusLinkWithPartners();
    InitSimulator(argc, argv);
    RunMainLoop();
}
