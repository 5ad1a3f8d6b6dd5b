// Showing diagram symbols and generated source lines in the organizer.
#include "toolbus/tools/organizer_link.h"

#include <cstring>
#include <string>

#include "runtime/host/output_sink.h"
#include "toolbus/link/link_message_ids.h"
#include "toolbus/link/simulator_link.h"
#include "toolbus/link/tool_link_ids.h"
#include "toolbus/link/tool_link_state.h"
#include "toolbus/link/tool_requests.h"
#include "toolbus/support/bus_quoting.h"
#include "toolbus/tools/reference_conversion.h"
#include "toolbus/tools/tool_link_requests.h"

void ShowReference(const char* reference)
{
    if (reference == nullptr || std::strlen(reference) < 2 || !ToolBus.connected) return;
    // The organizer is only looked for, never started.
    const std::int32_t organizer = FindToolClient(kOrganizerToolType);
    if (organizer == 0) return;
    const std::string converted = ConvertReferencePath(0, reference);
    const std::string request = "\"" + QuoteForBus(converted) + "\" 0";
    // Once showReferenceFailed is set it stays set, because a later success never clears it, so
    // only the first failure is printed. The message shows the converted path.
    if (RequestStatus(organizer, kOrganizerShowRequest, request) == 0 || ToolLinks.showReferenceFailed) return;
    ToolLinks.showReferenceFailed = 1;
    PrintFormatted("Could not show %s.\nThis message is only given once.\n", converted.c_str());
}
