// The SDL editor's link: its "&Breakpoints" menu, the mirrored list of symbol breakpoints, and letting it go.
#pragma once

#include <cstdint>

// Starts the editor and gives it the menu and the breakpoint list; its client id, or 0 (stand-alone:
// silently; an editor already connected or none started: with a message).
std::int32_t CmdConnectToEditor();
// Tells the editor there are no breakpoints, removes the menu when it asks for that, and forgets it.
// silent: at the leave from the bus, nothing is printed.
void CmdDisconnectEditor(int silent);
// The references of the symbol breakpoints, converted for the editor, as message 6112.
void SendBreakpointList();
