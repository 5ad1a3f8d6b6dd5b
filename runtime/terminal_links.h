// Outward calls of the terminal interface to the tool bus and the simulator user interface, filled in by the bus link.
#pragma once

// The run-time never calls the bus link directly: the bus link installs its functions
// here. Every link has a stand-alone default, so the sink and the command reader work
// (and are tested) with no bus at all.
struct xTerminalLinks {
    int (*isBusConnected)();                 // default: 0, stand-alone
    int (*isUserInterfaceAttached)();        // default: 0
    int (*isUserInterfaceClient)(int source);  // is this bus client the user interface; default: 0
    void (*sendOutputToUI)(const char* text);  // shows text in the user interface, waiting for its reply
    void (*waitForRemoteCommand)();          // handles bus messages until a command line is queued
    void (*pollToolBus)();                   // handles the bus messages that are waiting
};

extern xTerminalLinks TerminalLinks;

// Puts every link back to its stand-alone default.
void ResetTerminalLinks();
