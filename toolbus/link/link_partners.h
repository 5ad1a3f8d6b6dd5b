// What the bus link asks of the monitor and of the signal exchange, filled in when the program is put together.
#pragma once

#include <cstdint>

// The tool-bus library reaches the monitor only through these entries. Each has a stand-alone default,
// so the link works (and is tested) without a monitor.
struct xLinkPartners {
    // Prints the answer to an information request "[n": the selector n, the rest of the request text
    // standing in as the command line. Default: prints nothing (the answer is the bare status).
    void (*answerInformationRequest)(char selector);
    // A signal text from the environment tool or from QUIM. Default: dropped.
    void (*injectSignalFromText)(const char* text, int fromQuim);
    // The MSC editor left: the interactive MSC log ends. Default: nothing.
    void (*stopMscLogByEditor)();
    // Lets the SDL editor go (silently at the leave from the bus). Default: forgets the editor.
    void (*disconnectEditor)(int silent);
    // The simulated system's name once the monitor has welcomed the user, else "".
    const char* (*systemName)();
};

extern xLinkPartners LinkPartners;

void ResetLinkPartners();
