// The one reset of the tool bus: every record the bus client and the simulator's links keep.
#include "toolbus/tools/bus_state.h"

#include "toolbus/link/link_partners.h"
#include "toolbus/link/simulator_link.h"
#include "toolbus/link/tool_link_state.h"
#include "toolbus/transport/local_windows.h"
#include "toolbus/transport/velo_connection.h"
#include "toolbus/transport/window_transport.h"

void ResetBusState()
{
    ResetVeloConnection();
    ResetToolBusState();
    ResetLinkPartners();
    ResetToolLinkState();
    ResetToolLinkPartners();
    ResetLocalWindows();
    ResetWindowChannel();
}
