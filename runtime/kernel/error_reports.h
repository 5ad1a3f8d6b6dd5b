// Run-time error and warning reports: banners, texts, the TRANSITION / TRACE BACK block and the error flag.
#pragma once

#include <cstdint>

#include "runtime/kernel/instances.h"

struct xSortDescriptor;

// Each banner is printed on its own; the closing line of 60 stars ends a TRACE BACK.
constexpr const char* xErrorBanner = "\n*************************** ERROR **************************";
constexpr const char* xWarningBanner = "\n************************** WARNING *************************";
constexpr const char* xAssertionBanner = "\n************************* ASSERTION ************************";
constexpr const char* xClosingStars = "************************************************************\n";

// A formatted report line holds at most 255 characters; a longer name or reference text is cut.
constexpr int xReportLineSize = 256;

// The reports' own state.
struct xReportState {
    // The instance whose code runs: the one in its transition, or the one whose enabling conditions and
    // continuous signals NextState evaluates. Null between transitions and during monitor commands, so a
    // report then names no instance rather than whichever instance happens to head the ready queue.
    xProcessInstance* currentInstance;
    // 1 when the TRANSITION block names the symbol now running (RunPosition's current symbol); the monitor
    // sets it at start-up. A bare run-time's reports name no symbol.
    int namesSymbol;
};

extern xReportState xReports;

// No current instance, no symbol named.
void ResetReportState();

xProcessInstance* CurrentInstance();
// Makes instance the current one and answers the one before, to be given back with the next call. Inline:
// every transition sets it and gives it back.
inline xProcessInstance* SetCurrentInstance(xProcessInstance* instance)
{
    xProcessInstance* previous = xReports.currentInstance;
    xReports.currentInstance = instance;
    return previous;
}

// The current instance for the lifetime of the object; the one before is given back at its end.
class xCurrentInstanceScope {
public:
    explicit xCurrentInstanceScope(xProcessInstance* instance) : previous_(SetCurrentInstance(instance)) {}
    ~xCurrentInstanceScope() { SetCurrentInstance(previous_); }
    xCurrentInstanceScope(const xCurrentInstanceScope&) = delete;
    xCurrentInstanceScope& operator=(const xCurrentInstanceScope&) = delete;

private:
    xProcessInstance* previous_;
};

// The current instance, else the first instance of the ready queue; null when there is neither. Own data
// takes its owner from it.
xProcessInstance* RunningInstance();

// Where report texts go. All report and own-data lines pass through this one function.
void PrintReportText(const char* text);
// One line formatted with one text: the text is cut so that the line holds at most 255 characters, its
// line end and the rest of the format kept.
void PrintReportLine(const char* format, const char* text);
// The value written in the current notation.
void PrintReportValue(void* value, const xSortDescriptor* sort);

// The PId in value notation ("Producer:1", "null"), as reports show it. The text lives in a buffer that the
// next call reuses.
const char* PIdTextForReport(xPId pid);

// "\nError in SDL Operator:\n  %s\n  %s\n". Nothing while the error flag is already set.
void ReportOperatorError(const char* operatorText, const char* message);
// "\nError in assignment in sort %s:\n  <value> out of range\n". Nothing while the error flag is already set.
void ReportAssignmentRangeError(const xSortDescriptor* sort, void* value);
// "\nError in SDL array index in sort %s:\n  <index> out of range\n", the index a value of indexSort.
// Nothing while the error flag is already set.
void ReportArrayIndexError(const xSortDescriptor* indexSort, const void* indexValue);
// "\nError in SDL Decision: Value is <value>:\n\nEntering decision error state\n"; the current instance then
// enters the decision error state and leaves every queue.
void ReportDecisionError(const xSortDescriptor* sort, void* value);
// "\nUser specified error: SDL error expression found\n\n"; answers a zero-filled area of size bytes for
// the expression's value (the shared 8-byte area up to 8 bytes).
void* ReportErrorExpression(std::int32_t size);
// Assertion banner, "\nAssertion is false:\n", the text.
void ReportAssertionFailure(const char* text);
// A #UNION tag that selects no component: for an assignment to, or an access of, the named component.
void ReportUnionTagError(const char* component, void* tagValue, const xSortDescriptor* tagSort, int forAssignment);
// An optional component read while absent.
void ReportComponentNotPresent(const char* component);
void ReportEncodeDecodeError(const char* first, const char* second);
// A choice component read while another one is present.
void ReportComponentNotActive(const char* component, void* presentValue, const xSortDescriptor* presentSort);
// A null reference dereferenced; the reference now points to a new data area at address.
void ReportNullDereference(const void* address);

// The TRANSITION block of the instance and, for an instance of this program, its TRACE BACK.
void PrintTransitionTraceBack(xProcessInstance* instance);
