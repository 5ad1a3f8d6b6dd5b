// Drawing the MSC trace in an MSC editor: finding or starting the editor, its diagram, and each event.
#include "toolbus/tools/msc_editor_link.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "runtime/host/host.h"
#include "runtime/host/output_sink.h"
#include "runtime/host/text_buffer.h"
#include "toolbus/link/link_requests.h"
#include "toolbus/link/simulator_link.h"
#include "toolbus/link/tool_link_ids.h"
#include "toolbus/link/tool_link_state.h"
#include "toolbus/link/tool_requests.h"
#include "toolbus/support/bus_quoting.h"
#include "toolbus/tools/tool_link_requests.h"

namespace {

constexpr std::uint32_t kMscBufferSize = 200;
constexpr int kMscDiagramKind = 16;

// The editor counts as gone when no id is stored or the bus no longer maps that id to a tool.
bool IsMscEditorGone() { return ToolBus.mscEditorClient == 0 || GetToolOfClient(ToolBus.mscEditorClient) == 0; }

bool FindOrStartMscEditor()
{
    // A running editor of this type is adopted first and keeps the stored diagram id. Only a newly
    // started one resets mscDiagramId to 0.
    ToolBus.mscEditorClient = FindToolClient(kMscEditorToolType);
    if (ToolBus.mscEditorClient == 0) {
        ToolBus.mscEditorClient = StartTool(kMscEditorToolType);
        ToolBus.mscDiagramId = 0;
    }
    return ToolBus.mscEditorClient != 0;
}

bool CreateDiagram()
{
    // With the kind 16 the request is "16 SimulatorTrace """. The new diagram's id is the second
    // number of the reply, and the stored id changes only on success.
    const std::string request = std::to_string(kMscDiagramKind) + " SimulatorTrace \"\"";
    std::int32_t diagram = 0;
    if (!RequestSecondNumber(ToolBus.mscEditorClient, kMscCreateDiagramRequest, request, &diagram)) return false;
    ToolBus.mscDiagramId = diagram;
    return true;
}

// The environment decides once whether each drawn event pops up in the editor.
bool IsPopupMode()
{
    // The environment is read only while the mode is NotRead. An unset variable means popups on,
    // and a set one, even empty, means off.
    if (ToolLinks.mscPopup == xMscPopupMode::NotRead)
        ToolLinks.mscPopup = std::getenv("ZYTMSCTRACEPOPUP") == nullptr ? xMscPopupMode::On : xMscPopupMode::Off;
    return ToolLinks.mscPopup == xMscPopupMode::On;
}

xTextBuffer& ReusedBuffer(xTextBuffer& buffer)
{
    // Both buffers are made on first use and kept in ToolLinks, then cleared each time. The text
    // returned by DrawRequestText is therefore only valid until the next draw.
    if (buffer == nullptr) buffer = NewTextBuffer(kMscBufferSize);
    ClearTextBuffer(buffer);
    return buffer;
}

// "diagram 0 "quoted event"" in the request buffer.
const char* DrawRequestText(const char* event)
{
    xTextBuffer quoted = ReusedBuffer(ToolLinks.mscEventText);
    AppendText(quoted, event, 0);
    QuoteTextBuffer(quoted);
    xTextBuffer request = ReusedBuffer(ToolLinks.mscRequest);
    // With diagram 3 the request is 3 0 " followed by the quoted event and a closing quote. The
    // number part is written with a limit of 32.
    AppendFormattedWithLimit(request, 32, "%d 0 \"", ToolBus.mscDiagramId);
    AppendTextBuffer(request, quoted);
    AppendChar(request, '"');
    TerminateTextBuffer(request);
    return TextBufferText(request);
}

}  // namespace

int StartMscEditorTrace()
{
    // While an MSC log runs, no diagram is made. The editor is raised if one is stored, and
    // success is returned even when none is.
    if (ToolLinkPartners.isMscLogActive()) {
        if (ToolBus.mscEditorClient != 0) RequestStatus(ToolBus.mscEditorClient, kRaiseToolRequest, nullptr);
        return 1;
    }
    // A live stored editor skips the search. On either path a new diagram is then created.
    if (IsMscEditorGone() && !FindOrStartMscEditor()) {
        PrintText("\nCould not start MSC editor.\n");
        return 0;
    }
    if (!CreateDiagram()) {
        PrintText("\nCould not create an MSC diagram.\n");
        // Forgetting the editor after a failed diagram makes the next start look for one again.
        ToolBus.mscEditorClient = 0;
        return 0;
    }
    RequestStatus(ToolBus.mscEditorClient, kMscShowDiagramRequest, std::to_string(ToolBus.mscDiagramId) + " \"\"");
    return 1;
}

void DrawMscEvent(const char* event)
{
    if (event == nullptr) return;
    const bool popup = IsPopupMode();
    const std::int32_t editor = ToolBus.mscEditorClient;
    char* reply = nullptr;
    const int status = SendRequestAndWait(editor, kMscDrawEventRequest, DrawRequestText(event), &reply);
    int first = 0;
    int object = -1;
    // The reply is freed before the status is judged. A reply "5 42" gives object 42.
    const bool read = status == 0 && reply != nullptr && std::sscanf(reply, "%d %d", &first, &object) == 2;
    FreeAndClear(reply);
    if (status != 0) {
        PrintText("Error while drawing MSC event\n");
        return;
    }
    // A draw that succeeded but whose reply lacks two numbers is left unshown without a message.
    if (!read) return;
    // For diagram 3 and object 42 this is "3 42 0 0" in popup mode and "3 42" otherwise.
    const std::string show =
        std::to_string(ToolBus.mscDiagramId) + " " + std::to_string(object) + (popup ? " 0 0" : "");
    if (RequestStatus(editor, kMscShowObjectRequest, show) != 0) PrintText("Error while showing MSC event\n");
}

bool IsMscEditorAttached() { return ToolBus.connected && ToolBus.mscEditorClient != 0; }
