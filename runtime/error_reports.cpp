// Operator, array-index and Ref error reports: banner, text, trace-back block, then the error flag.
#include "runtime/error_reports.h"

#include <cstdio>

#include "runtime/output_sink.h"
#include "runtime/scheduler.h"
#include "runtime/sort_descriptors.h"
#include "runtime/value_writer.h"

namespace {

// A follow-up error inside the same step would only bury the first report.
bool IsReportSuppressed() { return xKernel.xErrorFlag != 0; }

// A formatted report line holds at most 255 characters; a longer name is cut.
constexpr int xReportLineSize = 256;

// The trace-back is printed before the flag is set. While the flag stays set, IsReportSuppressed
// silences every later report.
void FinishReport()
{
    PrintTransitionTraceBack(RunningInstance());
    xKernel.xErrorFlag = 1;
}

}  // namespace

xProcessInstance* RunningInstance()
{
    // The queue is tested first, so FirstReadyInstance is never asked about an empty or absent
    // queue.
    return Scheduler().ReadyQ != nullptr ? FirstReadyInstance() : nullptr;
}

void PrintReportText(const char* text)
{
    PrintText(text);
}

void ReportOperatorError(const char* operatorText, const char* message)
{
    if (IsReportSuppressed())
        return;
    // snprintf cuts a longer operator text or message to 255 characters instead of overrunning the
    // buffer.
    char line[xReportLineSize];
    PrintReportText(xErrorBanner);
    PrintReportText("\nError in SDL Operator:\n");
    std::snprintf(line, sizeof line, "  %s\n", operatorText);
    PrintReportText(line);
    std::snprintf(line, sizeof line, "  %s\n", message);
    PrintReportText(line);
    FinishReport();
}

void ReportAssignmentRangeError(const xSortDescriptor* sort, void* value)
{
    if (IsReportSuppressed())
        return;
    PrintReportText(xErrorBanner);
    char line[xReportLineSize];
    std::snprintf(line, sizeof line, "\nError in assignment in sort %s:\n  ", sort->name);
    PrintReportText(line);
    // The value can be longer than a report line, so it is written into a growable text buffer,
    // printed, and then freed.
    xTextBuffer text = NewTextBuffer(64);
    WriteValue(text, value, sort);
    PrintReportText(TextBufferText(text));
    FreeTextBuffer(&text);
    PrintReportText(" out of range\n");
    FinishReport();
}

void ReportArrayIndexError(const xSortDescriptor* indexSort, const void* indexValue)
{
    if (IsReportSuppressed())
        return;
    PrintReportText(xErrorBanner);
    char line[xReportLineSize];
    std::snprintf(line, sizeof line, "\nError in SDL array index in sort %s:\n  ", indexSort->name);
    PrintReportText(line);
    // The index is read as a tag value of the index sort's size and printed as an int.
    std::snprintf(line, sizeof line, "%d out of range\n", GetTagValue(indexSort->size, indexValue));
    PrintReportText(line);
    FinishReport();
}

void PrintTransitionTraceBack(xProcessInstance* instance)
{
    PrintReportText("TRANSITION\n");
    // With no instance, xNullPId is reported.
    const xPId self = instance == nullptr ? xNullPId : instance->Self;
    char line[xReportLineSize];
    // %.200s keeps the process text short enough that the whole line fits in the 256-character
    // buffer.
    std::snprintf(line, sizeof line, "  Process        : %.200s\n", PIdTextForReport(self));
    PrintReportText(line);
    PrintReportText(xClosingStars);
}

const char* PIdTextForReport(xPId pid)
{
    // The static buffer is overwritten by the next call. The "null" answer is a literal and does
    // not use the buffer.
    static char text[xReportLineSize];
    if (pid.local == nullptr || pid.local->instance == nullptr)
        return "null";
    const xProcessNode* node = pid.local->instance->processNode;
    // Example: instance 1 of a process named Io gives "Io:1". A missing process node prints "?" in
    // place of the name.
    std::snprintf(text, sizeof text, "%s:%d", node != nullptr ? node->head.name : "?",
                  static_cast<int>(pid.local->instanceNumber));
    return text;
}
