// Installing the simulator's bus link into the kernel's outward calls and the terminal interface.
#include "toolbus/link_install.h"

#include "runtime/kernel_hooks.h"
#include "runtime/terminal_links.h"
#include "toolbus/link_dispatch.h"
#include "toolbus/simulator_link.h"
#include "toolbus/tool_link_install.h"

// This only stores function pointers, so it has to run before the kernel starts or polls the bus.
// Until then, xHooks and TerminalLinks keep whatever they held before.
void InstallSimulatorLink()
{
    xHooks.StartToolBus = StartToolBus;
    xHooks.StopToolBus = StopToolBus;
    xHooks.PollToolBus = PollToolBus;
    // The unary plus turns the capture-less lambda into a plain function pointer, which is the
    // form these slots hold.
    TerminalLinks.isBusConnected = +[] { return ToolBus.connected; };
    TerminalLinks.isUserInterfaceAttached = IsUserInterfaceAttached;
    TerminalLinks.isUserInterfaceClient = +[](int source) { return IsUserInterfaceClient(source); };
    TerminalLinks.sendOutputToUI = SendOutputToUI;
    TerminalLinks.waitForRemoteCommand = WaitForRemoteCommand;
    TerminalLinks.pollToolBus = PollToolBus;
    InstallToolLinks();
}
