// Installing the simulator's bus link into the kernel's outward calls and the terminal interface.
#pragma once

// Fills xHooks (start, stop and poll of the bus, signals to the environment), TerminalLinks (output to
// and commands from the user interface) and the link's partners of the signal exchange.
void InstallSimulatorLink();
