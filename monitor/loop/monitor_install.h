// Installing the monitor into the kernel's outward calls.
#pragma once

// Fills the kernel's hooks that the monitor answers (InitMonitor, RunMonitor, the Proceed-Until
// time, the decision prompts) and the monitor's part of the settings reset. Call after
// ResetKernelHooks and before InitSimulator.
void InstallMonitor();
