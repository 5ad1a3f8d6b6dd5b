// Showing a coverage file in the coverage viewer.
#include "toolbus/tools/coverage_viewer_link.h"

#include "toolbus/link/simulator_link.h"
#include "toolbus/link/tool_link_ids.h"
#include "toolbus/link/tool_requests.h"
#include "toolbus/tools/tool_link_requests.h"

// The function returns the viewer's id even when one of the four requests fails, because their
// statuses are ignored.
std::int32_t ShowCoverageInViewer(const char* path)
{
    if (!ToolBus.connected || path == nullptr) return 0;
    // A stored id whose tool has left the bus counts as gone. A closed viewer is therefore
    // replaced, not addressed, and a failed start stores 0.
    if (ToolBus.coverageViewerClient == 0 || GetToolOfClient(ToolBus.coverageViewerClient) == 0)
        ToolBus.coverageViewerClient = StartTool(kCoverageViewerToolType);
    const std::int32_t viewer = ToolBus.coverageViewerClient;
    if (viewer == 0) return 0;
    RequestStatus(viewer, kCoverageFileRequest, path);
    RequestStatus(viewer, kCoverageKindRequest, "SYMBOL");
    RequestStatus(viewer, kCoverageViewRequest, "0 1");
    RequestStatus(viewer, kRaiseToolRequest, nullptr);
    return viewer;
}
