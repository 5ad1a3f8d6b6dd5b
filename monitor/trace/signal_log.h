// Signal logs: the defined logs, their unit and instance filters, and the entry each passing output writes.
#pragma once

#include "monitor/trace/signal_log_state.h"
#include "runtime/host/text_buffer.h"
#include "runtime/kernel/instances.h"
#include "runtime/kernel/symbols.h"

#include <cstdint>
#include <cstdio>

// Closes every file without a word and forgets every log.
void ResetSignalLogs();

std::int32_t CountSignalLogs();
// The log with the number (from 1); null outside the range.
xSignalLog* SignalLogAt(std::int32_t number);
// Appends a log that writes to the open file, which it takes over.
xSignalLog* AppendSignalLog(xSymbolNode* unit, xProcessInstance* instance, const char* fileName, std::FILE* file);
// Unlinks the log, closes its file and frees it; nonzero when a write or the close failed.
int RemoveSignalLog(xSignalLog* log);
// Removes every log, printing "Error closing SignalLog file\n" for each that fails to close.
void CloseSignalLogs();
// Pushes what every log holds to its file.
void FlushSignalLogs();

// The kernel's output, after the receiver and the path were decided and before delivery: every log whose
// filter the signal passes gets its entry.
void LogSignalOutput(xSignalRecord* signal, int pathResult, xSymbolNode** path, int pathCount);
// Writes the entry when the signal was routed (path result 1) and passes the log's filters.
void WriteSignalLogEntry(xSignalRecord* signal, int pathResult, xSymbolNode** path, int pathCount, xSignalLog* log);

// Makes the kernel offer its outputs to the logs and the end of the run close them.
void InstallSignalLog();
