// The one reset of the run-time: every record it keeps back to its start-up value.
#pragma once

// The hooks and traps, the kernel's globals with its queues and pools, Own data, the zero value areas, the
// report state and the run position, the value reader's and writer's records and notation modes, the monitor
// settings the run-time reads, the command input, the output sink and the random source, as at program start.
// Records handed out before stay where they are (identities are never freed). The system's own state and the
// monitor's and the tool bus's have resets of their own.
// What is the process's rather than a run's outlives it: the exit flushers (each registered once by the part
// whose files must be completed at any end, and each completes only what is open then), the node number (the
// process id), a termination signal that has come, and a fuzz build's taking back of the program's end.
void ResetRuntimeState();
