// Run-time error and warning reports: banners, texts, the TRANSITION / TRACE BACK block, then the error flag.
#include "runtime/kernel/error_reports.h"

#include <cstdio>
#include <cstring>

#include "runtime/host/host.h"
#include "runtime/host/monitor_settings.h"
#include "runtime/host/output_sink.h"
#include "runtime/host/pointer_text.h"
#include "runtime/host/text_buffer.h"
#include "runtime/kernel/error_flag.h"
#include "runtime/kernel/kernel_state.h"
#include "runtime/kernel/nextstate.h"
#include "runtime/kernel/symbol_position.h"
#include "runtime/kernel/zero_value_area.h"
#include "runtime/notation/value_writer.h"
#include "runtime/values/sort_descriptors.h"

// Zero-initialised as a namespace-scope object, so until the monitor sets namesSymbol no report
// names a symbol and no instance is current; ResetReportState brings back the same state.
xReportState xReports;

namespace {

// A follow-up error inside the same step would only bury the first report.
bool IsReportSuppressed() { return xKernel.xErrorFlag != 0; }

// The TRANSITION block is printed before the flag is raised, so the block still comes out. Reports
// that check IsReportSuppressed stay silent until the monitor clears the flag.
void FinishReport()
{
    PrintTransitionTraceBack(CurrentInstance());
    RaiseErrorFlag();
}

// The two special state numbers are tested before the table is indexed. A missing table, a
// negative number or an empty slot yields "-" rather than a name.
const char* StateName(xStateNode** states, std::int32_t number)
{
    if (number == xStartStateNumber) return "start state";
    if (number == xDecisionErrorStateNumber) return "decision error state";
    if (states == nullptr || number < 0 || states[number] == nullptr) return "-";
    return states[number]->head.name;
}

// The procedure state is looked up in the procedure node's own state table, not in the unit's
// table.
void PrintStateLines(xStateNode** unitStates, std::int32_t unitState, xProcedureInstance* frame)
{
    PrintReportLine("  State          : %s\n", StateName(unitStates, unitState));
    if (frame != nullptr)
        PrintReportLine("  Procedure state: %s\n", StateName(frame->procedureNode->stateNodes, frame->state));
}

void PrintProcedureLine(xProcedureInstance* frame)
{
    if (frame != nullptr) PrintReportLine("  Procedure      : %s\n", frame->procedureNode->head.name);
}

// The unit that runs: the active service with its procedure, else the instance with its procedure.
void PrintUnitLines(xProcessInstance* instance)
{
    // An active service takes precedence: its procedure and states are shown instead of the
    // instance's.
    xServiceInstance* service = instance->ActiveSrv;
    if (service != nullptr) {
        PrintReportLine("  Service        : %s\n", service->serviceNode->head.name);
        PrintProcedureLine(service->activeProcedure);
        PrintStateLines(service->serviceNode->stateNodes, service->state, service->activeProcedure);
        return;
    }
    PrintProcedureLine(instance->activeProcedure);
    PrintStateLines(instance->processNode->stateNodes, instance->state, instance->activeProcedure);
}

// The label of a unit kind in the TRACE BACK; null for kinds that print nothing.
const char* TraceBackLabel(xSymbolKind kind)
{
    // Kinds mapped to null print no line, but PrintTraceBack still walks past them to their
    // parent.
    switch (kind) {
    case xSystemEC:
        return "  System         : %s\n";
    case xPackageEC:
        return "  Package        : %s\n";
    case xSystemTypeEC:
        return "  System type    : %s\n";
    case xBlockEC:
        return "  Block          : %s\n";
    case xBlockTypeEC:
        return "  Block type     : %s\n";
    case xSubstructureEC:
        return "  Blocksubst     : %s\n";
    case xProcessEC:
        return "  Process        : %s\n";
    case xProcessTypeEC:
        return "  Process type   : %s\n";
    case xServiceEC:
        return "  Service        : %s\n";
    case xServiceTypeEC:
        return "  Service type   : %s\n";
    case xProcedureEC:
        return "  Procedure      : %s\n";
    case xOperatorEC:
        return "  Operator       : %s\n";
    default:
        return nullptr;
    }
}

void PrintTraceBack(const xSymbolNode* unit)
{
    PrintReportText("TRACE BACK\n");
    // Walks outward through parents from the process node and stops after a system or package
    // line. For a process in a block in a system it prints Process, then Block, then System.
    for (; unit != nullptr; unit = unit->parent) {
        const char* label = TraceBackLabel(unit->kind);
        if (label != nullptr) PrintReportLine(label, unit->name);
        if (unit->kind == xSystemEC || unit->kind == xPackageEC) break;
    }
}

// Instances of another program, the environment and the sentinel of an empty queue have no transition here.
bool HasLocalTransition(const xProcessInstance* instance)
{
    // Self.globalNode must equal this program's node number, and the environment's node is
    // excluded.
    if (instance == nullptr || instance->Self.local == nullptr) return false;
    return instance->Self.globalNode == GetGlobalNodeNumber() && instance->processNode != &xEnvNode;
}

const char* CurrentSymbolReference()
{
    // A reference text of two characters or fewer counts as none, and the Symbol line is left out.
    if (xReports.namesSymbol == 0) return nullptr;
    const char* reference = SymbolReferenceText(RunPosition.CurrentSymbolRef);
    return reference != nullptr && std::strlen(reference) > 2 ? reference : nullptr;
}

}  // namespace

// Value-initialisation sets currentInstance to null and namesSymbol to 0.
void ResetReportState() { xReports = xReportState{}; }

xProcessInstance* CurrentInstance() { return xReports.currentInstance; }

xProcessInstance* RunningInstance()
{
    // Outside a transition, the head of the ready queue stands in as owner, if the queue has one.
    if (xReports.currentInstance != nullptr) return xReports.currentInstance;
    return Scheduler().ReadyQ != nullptr ? FirstReadyInstance() : nullptr;
}

void PrintReportText(const char* text) { PrintText(text); }

// A line too long is cut in its text, never in the format's own characters: the line keeps its line end, so
// the next line of the report starts on a line of its own.
void PrintReportLine(const char* format, const char* text)
{
    // A null text prints as empty rather than reaching snprintf's %s.
    if (text == nullptr) text = "";
    char line[xReportLineSize];
    // snprintf answers the length the whole line would have had, so a value of xReportLineSize or
    // more means it was cut, possibly in its line end.
    const int length = std::snprintf(line, sizeof line, format, text);
    const char* conversion = std::strstr(format, "%s");
    // The line is rebuilt from the format's text before "%s", as much text as fits, and the
    // format's rest. For "  Process        : %s\n", before is 19 and after is 1, so room is 255 -
    // 20 = 235 text characters. Only the first "%s" is handled; a format without one keeps
    // snprintf's cut line.
    if (length >= xReportLineSize && conversion != nullptr) {
        const std::size_t before = static_cast<std::size_t>(conversion - format);
        const char* after = conversion + 2;
        const std::size_t fixed = before + std::strlen(after);
        // When the fixed part alone fills the line, room is 0 and the text is dropped entirely.
        const std::size_t room = fixed < xReportLineSize - 1 ? xReportLineSize - 1 - fixed : 0;
        std::snprintf(line, sizeof line, "%.*s%.*s%s", static_cast<int>(before), format, static_cast<int>(room), text,
                      after);
    }
    PrintReportText(line);
}

void PrintReportValue(void* value, const xSortDescriptor* sort)
{
    xOwnedTextBuffer text(64);
    WriteValue(text, value, sort);
    PrintReportText(TextBufferText(text));
}

const char* PIdTextForReport(xPId pid)
{
    // Short enough to fit a report line with its label.
    static char text[200];
    // The PId text is copied into the static buffer, cut at 199 characters. A caller must print it
    // before calling again.
    xOwnedTextBuffer buffer(32);
    WritePIdText(buffer, pid);
    std::snprintf(text, sizeof text, "%s", TextBufferText(buffer));
    return text;
}

void ReportOperatorError(const char* operatorText, const char* message)
{
    // Only the operator, assignment-range and array-index reports are silenced by a set flag; the
    // other reports print regardless.
    if (IsReportSuppressed()) return;
    PrintReportText(xErrorBanner);
    PrintReportText("\nError in SDL Operator:\n");
    PrintReportLine("  %s\n", operatorText);
    PrintReportLine("  %s\n", message);
    FinishReport();
}

void ReportAssignmentRangeError(const xSortDescriptor* sort, void* value)
{
    if (IsReportSuppressed()) return;
    PrintReportText(xErrorBanner);
    // The format ends in "  ", so the value printed next sits indented on the second line.
    PrintReportLine("\nError in assignment in sort %s:\n  ", sort->name);
    PrintReportValue(value, sort);
    PrintReportText(" out of range\n");
    FinishReport();
}

void ReportArrayIndexError(const xSortDescriptor* indexSort, const void* indexValue)
{
    if (IsReportSuppressed()) return;
    PrintReportText(xErrorBanner);
    PrintReportLine("\nError in SDL array index in sort %s:\n  ", indexSort->name);
    PrintReportValue(const_cast<void*>(indexValue), indexSort);
    PrintReportText(" out of range\n");
    FinishReport();
}

void ReportDecisionError(const xSortDescriptor* sort, void* value)
{
    PrintReportText(xErrorBanner);
    PrintReportText("\nError in SDL Decision: Value is ");
    PrintReportValue(value, sort);
    PrintReportText(":\n\nEntering decision error state\n");
    xProcessInstance* instance = CurrentInstance();
    // The trace back is printed before the state change, while the instance still shows the state
    // in which the decision failed.
    PrintTransitionTraceBack(instance);
    // With no instance in a transition there is nobody to park in the decision error state.
    if (instance != nullptr) {
        // Both suppress counts are raised only around NextState and lowered afterwards, so an
        // outer suppression already in force stays in force.
        ++xKernel.TraceSuppressCount;
        ++xKernel.MscSuppressCount;
        NextState(instance, xDecisionErrorStateNumber);
        --xKernel.TraceSuppressCount;
        --xKernel.MscSuppressCount;
    }
    // The flag is raised directly, since the TRANSITION block was already printed above.
    RaiseErrorFlag();
}

void* ReportErrorExpression(std::int32_t size)
{
    PrintReportText(xErrorBanner);
    PrintReportText("\nUser specified error: SDL error expression found\n\n");
    // The report is finished first; the caller then carries on with the zero-filled value.
    FinishReport();
    return ZeroValueArea(size);
}

void ReportAssertionFailure(const char* text)
{
    PrintReportText(xAssertionBanner);
    PrintReportText("\nAssertion is false:\n");
    PrintReportText(text != nullptr ? text : "");
    PrintReportText("\n");
    FinishReport();
}

void ReportUnionTagError(const char* component, void* tagValue, const xSortDescriptor* tagSort, int forAssignment)
{
    PrintReportText(xErrorBanner);
    // forAssignment chooses between the assignment wording and the access wording; both end
    // without a line end so that ".\nTag value is " continues the line.
    PrintReportLine(forAssignment ? "\nIllegal #UNION tag value for assignment to component %s"
                                  : "\nIllegal #UNION tag value for access to component %s",
                    component);
    PrintReportText(".\nTag value is ");
    PrintReportValue(tagValue, tagSort);
    PrintReportText("\n");
    FinishReport();
}

void ReportComponentNotPresent(const char* component)
{
    PrintReportText(xErrorBanner);
    PrintReportLine("\nError when accessing component %s. Component is not Present.\n", component);
    FinishReport();
}

void ReportEncodeDecodeError(const char* first, const char* second)
{
    PrintReportText(xErrorBanner);
    // The first line has no line end, so the second text continues it on the same line.
    PrintReportLine("\nError when encoding or decoding %s", first);
    PrintReportLine("%s\n", second);
    FinishReport();
}

void ReportComponentNotActive(const char* component, void* presentValue, const xSortDescriptor* presentSort)
{
    PrintReportText(xErrorBanner);
    PrintReportLine("\nComponent %s is not active.\nPresent is ", component);
    PrintReportValue(presentValue, presentSort);
    PrintReportText("\n");
    FinishReport();
}

void ReportNullDereference(const void* address)
{
    // The new data area is named by its address, whatever the Ref notation in force.
    xValueNotation& notation = MonitorSettings.notation;
    const int refValueNotation = notation.refValueNotation;
    // The Ref notation is switched to 0 only while the address is written. It is restored before
    // FinishReport, so the TRANSITION block prints under the user's notation.
    notation.refValueNotation = 0;
    PrintReportText(xErrorBanner);
    PrintReportText("\nDereferencing of NULL pointer.");
    PrintReportText("\nPointer assigned new data area at address ");
    // One byte beyond the pointer text limit for the terminator written by TerminateTextBuffer.
    xOwnedTextBuffer text(kPointerTextLimit + 1);
    AppendPointerText(text, address);
    TerminateTextBuffer(text);
    PrintReportText(TextBufferText(text));
    PrintReportText(".\n");
    notation.refValueNotation = refValueNotation;
    FinishReport();
}

void PrintTransitionTraceBack(xProcessInstance* instance)
{
    PrintReportText("TRANSITION\n");
    // With no instance, the null PId is printed and HasLocalTransition ends the block on the next
    // line.
    PrintReportLine("  Process        : %s\n", PIdTextForReport(instance != nullptr ? instance->Self : xNullPId));
    if (!HasLocalTransition(instance)) return;
    PrintUnitLines(instance);
    // The Input line appears only while a signal is being consumed.
    if (instance->signalToConsume != nullptr)
        PrintReportLine("  Input          : %s\n", instance->signalToConsume->signalNode->head.name);
    if (const char* reference = CurrentSymbolReference()) PrintReportLine("  Symbol         : %s\n", reference);
    PrintTraceBack(&instance->processNode->head);
    // Only a local transition gets the closing stars; a non-local block ends after its Process
    // line.
    PrintReportText(xClosingStars);
}
