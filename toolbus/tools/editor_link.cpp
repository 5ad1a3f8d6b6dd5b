// The SDL editor's link: its "&Breakpoints" menu, the mirrored list of symbol breakpoints, and letting it go.
#include "toolbus/tools/editor_link.h"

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

namespace {

// The name is already quoted because it goes straight into request texts. The same text names the
// menu that is removed, added, and each item's owner.
constexpr const char* kMenu = "\"&Breakpoints\"";

struct xMenuItem {
    const char* label;
    const char* help;
    int takesSymbol;  // the editor fills the selected symbol's reference in for "%g"
    const char* command;
};

// Each entry becomes one menu-item request, in this order. Items with takesSymbol 1 use the
// selected symbol through "%g", and the two items with 0 work on the fixed file breakpoints.com.
constexpr xMenuItem kMenuItems[] = {
    {"\"&Set Breakpoint...\"", "\"Set a breakpoint with a command\"", 1, "\"Breakpoint-At %g\""},
    {"\"Set &Breakpoint\"", "\"Set a breakpoint\"", 1, "\"Breakpoint-At %g -\""},
    {"\"&Remove Breakpoint\"", "\"Remove breakpoints at symbol\"", 1, "\"Remove-At %g\""},
    {"\"S&ave Breakpoints\"", "\"Save all breakpoints on a file\"", 0, "\"Save-Breakpoints breakpoints.com\""},
    {"\"R&estore Breakpoints\"", "\"Restore all breakpoints from a file\"", 0, "\"Include-File breakpoints.com\""},
};

std::string MenuItemText(const xMenuItem& item)
{
    // For "&Remove Breakpoint" the text is "&Breakpoints" "&Remove Breakpoint" 0 "Remove
    // breakpoints at symbol" 0 0 1 "" 0, then the value of kEditorCommand, then "Remove-At %g".
    // The quotes come from the table itself.
    return std::string(kMenu) + " " + item.label + " 0 " + item.help + " 0 0 " + std::to_string(item.takesSymbol) +
           " \"\" 0 " + std::to_string(kEditorCommand) + " " + item.command;
}

void InstallMenu(std::int32_t editor)
{
    // The menu of this name is removed before it is added, so installing again does not ask for a
    // second copy.
    RequestStatus(editor, kEditorRemoveMenuRequest, kMenu);
    RequestStatus(editor, kEditorAddMenuRequest, kMenu);
    for (const xMenuItem& item : kMenuItems)
        RequestStatus(editor, kEditorMenuItemRequest, MenuItemText(item));
}

// "count "ref"... 0": the references as the editor's directory names them.
std::string BreakpointListText()
{
    std::string references;
    int count = 0;
    const void* cursor = nullptr;
    // The cursor is advanced by the partner until it returns null. Each reference is converted
    // towards the tools (direction 0) before quoting, so two references give "2 "a" "b" 0" and
    // none gives "0 0".
    while (const char* reference = ToolLinkPartners.nextSymbolBreakpointReference(&cursor)) {
        references += " \"" + QuoteForBus(ConvertReferencePath(0, reference)) + "\"";
        ++count;
    }
    return std::to_string(count) + references + " 0";
}

}  // namespace

std::int32_t CmdConnectToEditor()
{
    if (!ToolBus.connected) return 0;
    // Only the stored id is checked, not whether that editor is still on the bus.
    if (ToolBus.sdlEditorClient != 0) {
        PrintText("Editor already connected\n");
        return 0;
    }
    const std::int32_t editor = StartTool(kEditorToolType);
    if (editor == 0) {
        PrintText("Editor could not be connected\n");
        return 0;
    }
    // The id is stored before the calls below because SendBreakpointList does nothing while
    // sdlEditorClient is 0.
    ToolBus.sdlEditorClient = editor;
    InstallMenu(editor);
    SendBreakpointList();
    return editor;
}

void CmdDisconnectEditor(int silent)
{
    if (!ToolBus.connected) return;
    const std::int32_t editor = ToolBus.sdlEditorClient;
    if (editor == 0) {
        if (!silent) PrintText("Editor not connected\n");
        return;
    }
    std::int32_t removeMenu = 0;
    // The breakpoint request goes out with "0 1", and the reply's second number decides whether
    // the menu goes. A failed or unreadable reply keeps the menu.
    if (!RequestSecondNumber(editor, kEditorBreakpointsRequest, "0 1", &removeMenu)) {
        PrintText("\nError sending SESDLEBREAKPOINTREF.\n");
        removeMenu = 0;
    }
    if (removeMenu != 0) RequestStatus(editor, kEditorRemoveMenuRequest, kMenu);
    if (!silent) PrintText("Editor disconnected\n");
    // The id is cleared on every path past the check above, even when the request failed.
    ToolBus.sdlEditorClient = 0;
}

void SendBreakpointList()
{
    // With no bus or no editor this is a quiet no-op, so it can be called after any breakpoint
    // change without checks.
    if (!ToolBus.connected || ToolBus.sdlEditorClient == 0) return;
    RequestStatus(ToolBus.sdlEditorClient, kEditorBreakpointsRequest, BreakpointListText());
}
