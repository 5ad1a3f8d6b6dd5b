// The simulator's orderly end.
#include "runtime/kernel/simulator_exit.h"

#include "runtime/host/host.h"
#include "runtime/kernel/kernel_hooks.h"

void ExitSimulator()
{
    // The logs close and the tool bus stops first; ExitImmediately then ends the process.
    xHooks.CloseMonitorLogs();
    xHooks.StopToolBus();
    ExitImmediately();
}
