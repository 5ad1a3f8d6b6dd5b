// Starting the environment user interface, the tool that plays the system's environment.
#include "toolbus/link/environment_ui.h"

#include "toolbus/link/simulator_link.h"
#include "toolbus/link/tool_link_ids.h"
#include "toolbus/link/tool_requests.h"

std::int32_t StartEnvironmentUI()
{
    if (ToolBus.connected) ToolBus.environmentUIClient = StartTool(kEnvironmentUIToolType);
    return ToolBus.environmentUIClient;
}
