// Showing diagram symbols and generated source lines in the organizer.
#include "toolbus/organizer_link.h"

#include <cstring>
#include <string>

#include "runtime/host/output_sink.h"
#include "toolbus/bus_quoting.h"
#include "toolbus/link_message_ids.h"
#include "toolbus/reference_conversion.h"
#include "toolbus/simulator_link.h"
#include "toolbus/tool_link_ids.h"
#include "toolbus/tool_link_requests.h"
#include "toolbus/tool_link_state.h"
#include "toolbus/tool_requests.h"

void ShowReference(const char* reference)
{
    if (reference == nullptr || std::strlen(reference) < 2 || !ToolBus.connected) return;
    const std::int32_t organizer = FindToolClient(kOrganizerToolType);
    if (organizer == 0) return;
    const std::string converted = ConvertReferencePath(0, reference);
    const std::string request = "\"" + QuoteForBus(converted) + "\" 0";
    if (RequestStatus(organizer, kOrganizerShowRequest, request) == 0 || ToolLinks.showReferenceFailed) return;
    ToolLinks.showReferenceFailed = 1;
    PrintFormatted("Could not show %s.\nThis message is only given once.\n", converted.c_str());
}
