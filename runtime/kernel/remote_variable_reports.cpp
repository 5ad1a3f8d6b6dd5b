// Error reports of failed imports and views: banner, the error and its variable, the PId, the trace-back.
// Provisional: built on the report entry points that exist today; the full report functions take these over.
#include "runtime/kernel/remote_variable_reports.h"

#include "runtime/host/text_buffer.h"
#include "runtime/kernel/error_flag.h"
#include "runtime/kernel/error_reports.h"
#include "runtime/notation/value_writer.h"

namespace {

// The PId in value notation; a PId of another program is named without following its identity.
void PrintPIdLine(const char* format, xPId pid)
{
    xOwnedTextBuffer text(32);
    WritePIdText(text, pid);
    PrintReportLine(format, TextBufferText(text));
}

void ReportRemoteAccessError(const char* errorFormat, const char* message, const char* variableFormat,
                             const char* variableName, const char* pidFormat, xPId pid)
{
    PrintReportText(xErrorBanner);
    PrintReportLine(errorFormat, message);
    PrintReportLine(variableFormat, variableName);
    if (!IsNullPId(pid)) PrintPIdLine(pidFormat, pid);
    PrintTransitionTraceBack(RunningInstance());
    RaiseErrorFlag();
}

}  // namespace

void ReportImportError(const char* message, xPId pid, xRemoteVariableNode* node)
{
    ReportRemoteAccessError("\nError in SDL Import: %s\n", message, "Remote variable: %s\n",
                            node != nullptr ? node->head.name : nullptr, "Importing from process: %s\n", pid);
}

void ReportViewError(const char* message, xPId pid, const char* variableName)
{
    ReportRemoteAccessError("\nError in SDL View: %s\n", message, "Viewed variable: %s\n", variableName,
                            "Viewing from process: %s\n", pid);
}
