// Warnings for outputs whose signal is discarded: why, sender, receiver and the sender's transition.
#include "runtime/kernel/output_warnings.h"

#include "runtime/host/host.h"
#include "runtime/kernel/error_flag.h"
#include "runtime/kernel/error_reports.h"

namespace {

// Maps a code to its reason line; pathResult matters only for xNoPathWarning, where 0 means no
// receiver was found and any other value means a receiver exists without a path. An unknown code
// yields an empty string, so no reason is printed.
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

// Instances of another program have no transition here to show.
xProcessInstance* LocalInstanceOf(xPId pid)
{
    // A pid of another global node, or without a local part, has no instance here: a sender on
    // node 2 seen from node 1 yields null, and its traceback is skipped.
    if (pid.globalNode != GetGlobalNodeNumber() || pid.local == nullptr) return nullptr;
    return pid.local->instance;
}

}  // namespace

void ReportOutputWarning(int code, xSignalRecord* signal, int pathResult)
{
    PrintReportText(xWarningBanner);
    PrintReportLine("\nWarning in SDL Output of signal %s\n", signal->signalNode->head.name);
    PrintReportText(ReasonText(code, pathResult));
    PrintReportLine("Sender: %s\n", PIdTextForReport(signal->sender));
    // A null receiver, as with xNullReceiverWarning, gets no receiver line.
    if (!IsNullPId(signal->receiver)) PrintReportLine("Receiver: %s\n", PIdTextForReport(signal->receiver));
    xProcessInstance* sender = LocalInstanceOf(signal->sender);
    if (sender != nullptr) PrintTransitionTraceBack(sender);
    // Raised only after the whole report has been printed.
    RaiseErrorFlag();
}
