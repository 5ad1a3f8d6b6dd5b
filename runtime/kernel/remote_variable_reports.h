// Error reports of failed imports and views of remote variables.
#pragma once

#include "runtime/kernel/instances.h"
#include "runtime/kernel/symbols.h"

// Error banner, "\nError in SDL Import: %s\nRemote variable: %s\n", "Importing from process: %s\n" unless pid is
// NULL, the trace-back of the running instance; then the error flag. Always printed, even with the flag set.
void ReportImportError(const char* message, xPId pid, xRemoteVariableNode* node);

// The same for a view: "\nError in SDL View: %s\nViewed variable: %s\n" and "Viewing from process: %s\n".
void ReportViewError(const char* message, xPId pid, const char* variableName);
