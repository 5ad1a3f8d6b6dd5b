// Installing the simulator's bus link into the kernel's outward calls, the terminal interface's among them.
#pragma once

// Fills xHooks (start, stop and poll of the bus, signals to the environment, output to and commands from the
// user interface) and the link's partners of the signal exchange.
void InstallSimulatorLink();
