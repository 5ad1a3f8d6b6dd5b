// Installing the simulator's bus link into the kernel's outward calls and the terminal interface.
#pragma once

// Fills xHooks (start, stop and poll of the bus) and TerminalLinks (output to and commands from the
// user interface). The environment's signals stay stand-alone until the signal exchange is installed.
void InstallSimulatorLink();
