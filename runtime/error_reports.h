// Reports of run-time errors met by the value operations: operator errors, array indexes, Ref targets.
#pragma once

#include "runtime/instances.h"

struct xSortDescriptor;

// The banner that opens an error report, and the line of 60 stars that closes one.
constexpr const char* xErrorBanner = "\n*************************** ERROR **************************";
constexpr const char* xClosingStars = "************************************************************\n";

// The instance whose transition runs (the first of the ready queue), which reports and Own data name;
// null while the queue is empty or before the scheduler exists.
xProcessInstance* RunningInstance();

// Where report texts go. All report and own-data lines pass through this one function.
void PrintReportText(const char* text);

// "\nError in SDL Operator:\n  %s\n  %s\n"; nothing while the error flag is already set.
void ReportOperatorError(const char* operatorText, const char* message);

// Provisional until the full reports: "\nError in assignment in sort %s:\n  <value> out of range\n", the value
// written in the current notation. Nothing while the error flag is already set.
void ReportAssignmentRangeError(const xSortDescriptor* sort, void* value);

// "\nError in SDL array index in sort %s:\n  <index> out of range\n"; the index is a value of indexSort.
// Nothing while the error flag is already set.
void ReportArrayIndexError(const xSortDescriptor* indexSort, const void* indexValue);

// The TRANSITION block naming the instance whose transition met the error.
void PrintTransitionTraceBack(xProcessInstance* instance);

// The PId as reports show it.
const char* PIdTextForReport(xPId pid);
