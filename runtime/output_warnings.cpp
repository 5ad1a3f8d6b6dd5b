// Warnings for outputs whose signal is discarded, printed through the report text route.
#include "runtime/output_warnings.h"

#include <cstdio>

#include "runtime/error_reports.h"
#include "runtime/host.h"
#include "runtime/scheduler.h"

namespace {

constexpr const char* xWarningBanner = "\n************************** WARNING *************************";
// A formatted report line holds at most 255 characters; a longer name is cut.
constexpr int xWarningLineSize = 256;

// Picks the reason line for a warning code: a pathResult of 0 gives the "no possible receiver"
// text, any other value the "no path" text. An unknown code gives the empty text, so only the
// reason line is missing.
const char* ReasonText(int code, int pathResult)
{
    switch (code) {
    case xNoPathWarning:
        return pathResult == 0 ? "No possible receiver found, signal discarded\n"
                               : "No path to receiver, signal discarded\n";
    case xSentToEnvironmentWarning:
        return "Signal sent to environment, signal discarded\n";
    case xStoppedReceiverWarning:
        return "Signal sent to stopped process instance. Signal discarded\n";
    case xNullReceiverWarning:
        return "Signal sent to NULL, signal discarded\n";
    case xIllegalTransferWarning:
        return "Illegal signal type in output TRANSFER. Signal discarded\n";
    default:
        return "";
    }
}

// Writes one "label: text" line through a fixed buffer; snprintf cuts a longer PId text rather
// than writing past the buffer.
void PrintPIdLine(const char* label, xPId pid)
{
    char line[xWarningLineSize];
    std::snprintf(line, sizeof line, "%s: %s\n", label, PIdTextForReport(pid));
    PrintReportText(line);
}

// Instances of another program have no transition here to show.
xProcessInstance* LocalInstanceOf(xPId pid)
{
    if (pid.globalNode != GetGlobalNodeNumber() || pid.local == nullptr)
        return nullptr;
    return pid.local->instance;
}

} // namespace

// The report order is banner, signal name, reason, sender, receiver (left out when null), then the
// sender's transition trace back.
void ReportOutputWarning(int code, xSignalRecord* signal, int pathResult)
{
    char line[xWarningLineSize];
    PrintReportText(xWarningBanner);
    std::snprintf(line, sizeof line, "\nWarning in SDL Output of signal %s\n", signal->signalNode->head.name);
    PrintReportText(line);
    PrintReportText(ReasonText(code, pathResult));
    PrintPIdLine("Sender", signal->sender);
    if (!IsNullPId(signal->receiver))
        PrintPIdLine("Receiver", signal->receiver);
    // A sender of another node, or with no local part, gives null here, so no trace back is
    // printed for it.
    xProcessInstance* sender = LocalInstanceOf(signal->sender);
    if (sender != nullptr)
        PrintTransitionTraceBack(sender);
    // Set after every warning, whatever its code.
    xKernel.xErrorFlag = 1;
}
