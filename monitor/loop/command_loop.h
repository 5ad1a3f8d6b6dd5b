// The monitor's entry from the kernel: the stop decision, the first stop and the command loop.
#pragma once

// Called by the main loop once per pass, and nested by the tool-bus link while it waits for
// a reply. Returns at once unless the simulation must stop here; otherwise reads and runs
// commands until one resumes the simulation (or ends the program).
void RunMonitor();

// Start-up reset of the monitor's run-control state; builds the command table.
void InitMonitor();
