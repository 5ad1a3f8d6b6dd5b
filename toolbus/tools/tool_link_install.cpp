// Installing the signal exchange into the kernel and the bus link.
#include "toolbus/tools/tool_link_install.h"

#include "runtime/kernel/kernel_hooks.h"
#include "toolbus/link/link_partners.h"
#include "toolbus/link/signal_exchange.h"
#include "toolbus/link/simulator_link.h"
#include "toolbus/link/tool_link_state.h"
#include "toolbus/tools/editor_link.h"

void InstallToolLinks()
{
    // The reset runs before the hooks are set, so installing again also throws away the tool
    // links' stored state.
    ResetToolLinkState();
    xHooks.IsEnvironmentOnBus = IsEnvironmentOnBus;
    xHooks.SendSignalToEnvironment = SendSignalToEnvironment;
    LinkPartners.injectSignalFromText = InjectSignalFromText;
    // The link lets the editor go only through this entry, passing the silent flag on.
    LinkPartners.disconnectEditor = CmdDisconnectEditor;
    xHooks.ForeignIdentity = ForeignIdentity;
}
