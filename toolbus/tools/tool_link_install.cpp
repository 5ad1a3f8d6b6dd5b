// Installing the signal exchange into the kernel and the bus link.
#include "toolbus/tool_link_install.h"

#include "runtime/kernel/kernel_hooks.h"
#include "toolbus/editor_link.h"
#include "toolbus/link_partners.h"
#include "toolbus/signal_exchange.h"
#include "toolbus/simulator_link.h"
#include "toolbus/tool_link_state.h"

void InstallToolLinks()
{
    ResetToolLinkState();
    xHooks.IsEnvironmentOnBus = IsEnvironmentOnBus;
    xHooks.SendSignalToEnvironment = SendSignalToEnvironment;
    LinkPartners.injectSignalFromText = InjectSignalFromText;
    LinkPartners.disconnectEditor = CmdDisconnectEditor;
    xHooks.ForeignIdentity = ForeignIdentity;
}
