// Drawing the MSC trace in an MSC editor: finding or starting the editor, its diagram, and each event.
#pragma once

// With an MSC log running only raises the editor; else finds or starts one and makes the diagram
// "SimulatorTrace". 1 success, 0 failure (with a message).
int StartMscEditorTrace();
// Draws one MSC event line in the diagram and shows it; failures are reported, the run goes on.
void DrawMscEvent(const char* event);
// True while connected to the bus with an MSC editor.
bool IsMscEditorAttached();
