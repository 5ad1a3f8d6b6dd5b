// What the tool commands ask of the tool-bus link, as a table of calls.
#pragma once

#include "runtime/kernel/symbols.h"

#include <cstdint>

// What these commands ask of the tool-bus link, filled in where the monitor and the link are put together.
// The defaults are those of a simulator without the tool links: never connected, nothing started, no
// editor; the directory conversion pair is kept here until the link takes it over.
struct xToolCommandLinks {
    bool (*isConnected)();
    // Signals to and from the environment go over the bus.
    bool (*isEnvironmentHandlingOn)();
    void (*setEnvironmentHandling)(int on);
    // Signals and time are exchanged with the QUIM test tool.
    bool (*isTestToolHandlingOn)();
    void (*setTestToolHandling)(int on);
    // 1 when the channel was added to QUIM's channels; 0 (after the link's message) when it or its twin
    // is listed already.
    int (*addQuimChannel)(xSymbolNode* channel);
    // Client ids; 0 when nothing could be started or connected.
    std::int32_t (*startEnvironmentUI)();
    std::int32_t (*startSimUI)();
    std::int32_t (*connectToEditor)();
    // silent 0: says "Editor disconnected\n" or "Editor not connected\n".
    void (*disconnectEditor)(int silent);
    // set 1: (from, to) becomes the pair, copied; an empty from removes it with "Removed conversion\n".
    // Then, in every case, shows the pair: "\"%s\" = \"%s\"\n" or "No conversion\n".
    void (*setGrConversion)(int set, const char* from, const char* to);
};

extern xToolCommandLinks ToolCommandLinks;

// Every link back to its default; the kept conversion pair is forgotten.
void ResetToolCommandLinks();
