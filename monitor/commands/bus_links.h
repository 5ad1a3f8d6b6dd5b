// Outward calls of the monitor to the simulator's tool-bus link, filled in by the link when it starts.
#pragma once

// Every entry has a stand-alone default that does nothing, so the monitor runs (and is
// tested) without a tool bus.
struct xMonitorBusLinks {
    void (*sendCapturedOutput)(const char* text);  // the answer to a command that came over the bus
    void (*sendReadyToUI)();                       // the user interface may send commands
    void (*sendCommandDone)();                     // the user interface's command line is done
    char* (*getOrganizerDirectory)();              // a directory to work in, or null; the caller frees it
    void (*readGrConversion)();                    // the diagram directory conversion pair
};

extern xMonitorBusLinks MonitorBusLinks;

void ResetMonitorBusLinks();
