// The one reset of the run-time: every record it keeps back to its start-up value.
#pragma once

// The hooks and traps, the kernel's globals with its queues and pools, Own data, the zero value areas, the
// report state and the run position, the value reader's and writer's records and notation modes, the monitor
// settings the run-time reads, the command input, the output sink and the random source, as at program start,
// but for what is named below. The system's own state and the monitor's and the tool bus's have resets of their
// own.
// Records handed out before stay where they are: every identity with the kernel's table of them (identities are
// never freed), the blocks made by "new" for a Ref value (the reader forgets its list of them, not the blocks),
// and the signal records on the free list of the run-time's own start-up signal node, which the next run takes.
// What is the process's rather than a run's outlives it: the exit flushers (each registered once by the part
// whose files must be completed at any end, and each completes only what is open then) and whether they ran at
// the end, the node number (the process id), a termination signal that has come, a fuzz build's taking back of
// the program's end, and standard output's large buffer (given once, before its first text).
// The output sink keeps its count of texts shown in the user interface (a caller compares it before and after a
// text is shown, so it only grows), PrintFormatted's reused buffer with its mark of a print in progress, and
// `silencedTextListener`, which a state file's replay sets around each command it runs and takes back after it.
// Nothing else outlives a call: the texts answered in a static buffer (a system error's, a PId's for a report)
// and the place a store into an empty string goes are written afresh at each call, and the marks of a value
// read, copied or compared are taken back when it ends.
void ResetRuntimeState();
