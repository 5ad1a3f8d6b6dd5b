// Installing the simulator's bus link into the kernel's outward calls, the terminal interface's among them.
#include "toolbus/tools/link_install.h"

#include "runtime/kernel/kernel_hooks.h"
#include "toolbus/link/link_dispatch.h"
#include "toolbus/link/simulator_link.h"
#include "toolbus/tools/tool_link_install.h"

void InstallSimulatorLink()
{
    xHooks.StartToolBus = StartToolBus;
    xHooks.StopToolBus = StopToolBus;
    xHooks.PollToolBus = PollToolBus;
    xHooks.IsBusConnected = +[] { return ToolBus.connected != 0; };
    xHooks.IsUserInterfaceAttached = IsUserInterfaceAttached;
    xHooks.IsUserInterfaceClient = +[](int source) { return IsUserInterfaceClient(source); };
    xHooks.SendOutputToUI = SendOutputToUI;
    xHooks.WaitForRemoteCommand = WaitForRemoteCommand;
    InstallToolLinks();
}
