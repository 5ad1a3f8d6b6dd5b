// What the MSC log asks of the tool bus, as a table of calls.
#pragma once

// What the log asks of the tool bus; the defaults answer "no editor".
struct xMscLogLinks {
    // 1 while the tool bus is connected and an MSC editor is attached.
    bool (*IsEditorAttached)();
    void (*DrawMscEvent)(const char* text);
};
extern xMscLogLinks MscLogLinks;
void ResetMscLogLinks();
