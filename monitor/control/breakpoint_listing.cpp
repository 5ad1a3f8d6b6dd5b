// Showing the breakpoints: the entry printers of List-Breakpoints and Show-Breakpoint, and the breakpoint file.
#include "monitor/control/breakpoint_listing.h"

#include "monitor/lookup/diagram_reference.h"
#include "monitor/lookup/file_text.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/lookup/qualified_names.h"
#include "monitor/lookup/symbol_type_names.h"
#include "monitor/trace/trace_texts.h"
#include "runtime/host/output_sink.h"
#include "runtime/host/text_buffer.h"
#include "runtime/kernel/instances.h"
#include "runtime/kernel/symbol_types.h"

namespace {

// A field's label, padded to the printer's width, then " : ".
void PrintLabel(const char* label, int width) { PrintFormatted("%-*s : ", width, label); }

// A null node is shown as "any", meaning the field does not restrict the breakpoint.
void PrintNameField(const char* label, int width, xSymbolNode* node)
{
    PrintLabel(label, width);
    PrintFormatted("%s\n", node != nullptr ? QualifiedSymbolName(node) : "any");
}

// 0 means no instance restriction and prints "any"; 3 prints "3".
void PrintNumberField(const char* label, int width, std::int32_t number)
{
    PrintLabel(label, width);
    if (number == 0)
        PrintText("any\n");
    else
        PrintFormatted("%d\n", static_cast<int>(number));
}

// A stopAt below 2 stops at every hit and prints an unlabelled line. Otherwise stopAt 5 with
// remaining 3 prints the padded label and then "5 (remains 3)".
void PrintCountdown(std::int32_t stopAt, std::int32_t remaining, int width)
{
    if (stopAt < 2) {
        PrintText("Stop each time\n");
        return;
    }
    PrintLabel("Stop after", width);
    PrintFormatted("%d", static_cast<int>(stopAt));
    PrintFormatted(" (remains %d)\n", static_cast<int>(remaining));
}

// A breakpoint without a command prints no Command line at all.
void PrintCommandField(const char* command, int width)
{
    if (command == nullptr) return;
    PrintLabel("Command", width);
    PrintFormatted("%s\n", command);
}

// Each printer's width is at least its longest label ("Receiver instance" has 17 characters), so
// the colons line up within one entry.
constexpr int kSymbolWidth = 15;
constexpr int kVariableWidth = 14;
constexpr int kTransitionWidth = 15;
constexpr int kOutputWidth = 17;

// Stays xNoSymbol unless UnitSymbolReference writes the type of the referenced symbol.
int SymbolTypeOf(const xSymbolBreakpoint* entry)
{
    int type = xNoSymbol;
    UnitSymbolReference(entry->unitNode, entry->symbolNumber, &type);
    return type;
}

// Each field starts with a blank. In the file "-" marks an empty field where the screen shows
// "any".
void WriteName(std::FILE* file, xSymbolNode* node)
{
    WriteFileFormatted(file, " %s", node != nullptr ? QualifiedSymbolName(node) : "-");
}

// An input or signal field is looked up in the whole system when the file is run, and so is a state field
// when no process or service is named; there the name of a timer or state alone may name those of several
// processes: such a name is written with its path, which the name prompt takes as well.
void WriteNameInSystem(std::FILE* file, xSymbolNode* node)
{
    const bool namedByPath = node != nullptr && (node->kind == xTimerEC || node->kind == xStateEC);
    if (!namedByPath || !IsNameNotUnique(node)) {
        WriteName(file, node);
        return;
    }
    // The path is built in a buffer that starts at 64 and is terminated before its text is read.
    xOwnedTextBuffer path(64);
    AppendSymbolPath(path, node, 0);
    TerminateTextBuffer(path);
    // The path and the plain name are written as two words.
    WriteFileFormatted(file, " %s %s", TextBufferText(path), node->name);
}

// 0 is written as "-", matching WriteName's empty field.
void WriteNumber(std::FILE* file, std::int32_t number)
{
    if (number == 0)
        WriteFileText(file, " -");
    else
        WriteFileFormatted(file, " %d", static_cast<int>(number));
}

// Always the last field: it ends the line, with "-" for no command.
void WriteCommand(std::FILE* file, const char* command)
{
    WriteFileFormatted(file, " %s\n", command != nullptr ? command : "-");
}

// Fields are written in the order process, instance, service, state, input, sender, sender
// instance, stop count, command. A 0 stop count becomes "-".
void WriteTransitionLine(std::FILE* file, const xTransitionBreakpoint* entry)
{
    WriteFileText(file, "Breakpoint-Transition");
    WriteName(file, HeadOf(entry->processNode));
    WriteNumber(file, entry->instanceNumber);
    WriteName(file, HeadOf(entry->serviceNode));
    // With neither a process nor a service, the state is looked up in the whole system, so a
    // shared name gets its path.
    const bool stateInSystem = entry->processNode == nullptr && entry->serviceNode == nullptr;
    if (stateInSystem)
        WriteNameInSystem(file, HeadOf(entry->stateNode));
    else
        WriteName(file, HeadOf(entry->stateNode));
    WriteNameInSystem(file, HeadOf(entry->inputNode));
    WriteName(file, HeadOf(entry->senderNode));
    WriteNumber(file, entry->senderInstance);
    WriteNumber(file, entry->stopAt);
    WriteCommand(file, entry->command);
}

// A variable of a process instance is written with the instance, which the command makes its scope when the
// file runs; a variable of a procedure or service frame is looked up in the scope of that moment.
void WriteVariableLine(std::FILE* file, const xVariableBreakpoint* entry)
{
    WriteFileText(file, "Breakpoint-Variable");
    // The PId must still be alive and its record must still be this breakpoint's process; a reused
    // record belongs to another instance. Without both, the instance scope is left out.
    const bool alive = IsPIdAlive(entry->owner) && entry->owner.local->instance == entry->process;
    if (alive && entry->frame == nullptr && entry->service == nullptr)
        WriteFileFormatted(file, " (%s:%d)", QualifiedSymbolName(HeadOf(entry->process->processNode)),
                           static_cast<int>(entry->owner.local->instanceNumber));
    // Only the plain variable name is written; its scope comes from the prefix or from the scope
    // when the file runs.
    WriteFileFormatted(file, " %s", entry->variableNode->head.name);
    WriteCommand(file, entry->command);
}

void WriteOutputLine(std::FILE* file, const xOutputBreakpoint* entry)
{
    WriteFileText(file, "Breakpoint-Output");
    WriteNameInSystem(file, HeadOf(entry->signalNode));
    WriteName(file, HeadOf(entry->receiverNode));
    WriteNumber(file, entry->receiverInstance);
    WriteName(file, HeadOf(entry->senderNode));
    WriteNumber(file, entry->senderInstance);
    WriteNumber(file, entry->stopAt);
    WriteCommand(file, entry->command);
}

}  // namespace

// Shared by the symbol printer, each caller passing its own label width.
void PrintSymbolObject(const xSymbolBreakpoint* entry, int labelWidth)
{
    PrintLabel("Object", labelWidth);
    PrintFormatted("%s %s\n", SymbolKindText(entry->unitNode->kind), QualifiedSymbolName(entry->unitNode));
    PrintLabel("Symbol type", labelWidth);
    PrintFormatted("%s\n", SymbolTypeDisplayName(SymbolTypeOf(entry)));
}

void PrintSymbolBreakpoint(int number, const xSymbolBreakpoint* entry)
{
    PrintFormatted("\n%d\n", number);
    PrintLabel("ZYT reference", kSymbolWidth);
    PrintFormatted("%s\n", entry->reference);
    PrintSymbolObject(entry, kSymbolWidth);
    PrintCommandField(entry->command, kSymbolWidth);
}

void PrintVariableBreakpoint(int number, const xVariableBreakpoint* entry)
{
    PrintFormatted("\n%d\n", number);
    PrintLabel("Variable", kVariableWidth);
    PrintFormatted("%s\n", entry->variableNode->head.name);
    // The Procedure line appears only for a variable in a procedure frame.
    if (entry->frame != nullptr) {
        PrintLabel("Procedure", kVariableWidth);
        PrintFormatted("%s:%d\n", QualifiedSymbolName(HeadOf(entry->procedureNode)),
                       static_cast<int>(entry->procedureInstanceNumber));
    }
    PrintLabel("PId", kVariableWidth);
    PrintFormatted("%s\n", PIdToText(entry->owner));
    // oldValue is terminated before its text is printed.
    TerminateTextBuffer(entry->oldValue);
    PrintLabel("Current value", kVariableWidth);
    PrintFormatted("%s\n", TextBufferText(entry->oldValue));
    PrintCommandField(entry->command, kVariableWidth);
}

void PrintTransitionBreakpoint(int number, const xTransitionBreakpoint* entry)
{
    PrintFormatted("\n%d\n", number);
    PrintNameField("Process name", kTransitionWidth, HeadOf(entry->processNode));
    PrintNumberField("Instance", kTransitionWidth, entry->instanceNumber);
    PrintNameField("Service name", kTransitionWidth, HeadOf(entry->serviceNode));
    PrintNameField("State", kTransitionWidth, HeadOf(entry->stateNode));
    PrintNameField("Input", kTransitionWidth, HeadOf(entry->inputNode));
    PrintNameField("Sender name", kTransitionWidth, HeadOf(entry->senderNode));
    PrintNumberField("Sender instance", kTransitionWidth, entry->senderInstance);
    PrintCountdown(entry->stopAt, entry->remaining, kTransitionWidth);
    PrintCommandField(entry->command, kTransitionWidth);
}

void PrintOutputBreakpoint(int number, const xOutputBreakpoint* entry)
{
    PrintFormatted("\n%d\n", number);
    PrintNameField("Signal name", kOutputWidth, HeadOf(entry->signalNode));
    PrintNameField("Receiver name", kOutputWidth, HeadOf(entry->receiverNode));
    PrintNumberField("Receiver instance", kOutputWidth, entry->receiverInstance);
    PrintNameField("Sender name", kOutputWidth, HeadOf(entry->senderNode));
    PrintNumberField("Sender instance", kOutputWidth, entry->senderInstance);
    PrintCountdown(entry->stopAt, entry->remaining, kOutputWidth);
    PrintCommandField(entry->command, kOutputWidth);
}

void ListBreakpoints()
{
    // One count runs over the four lists in the order symbol, variable, transition, output. With
    // two symbol breakpoints and one variable breakpoint, the first transition breakpoint is
    // number 4.
    int number = 0;
    for (const xSymbolBreakpoint* entry = xMonitor.breakpoints.SymbolBreakpoints; entry != nullptr; entry = entry->next)
        PrintSymbolBreakpoint(++number, entry);
    for (const xVariableBreakpoint* entry = xMonitor.breakpoints.VariableBreakpoints; entry != nullptr;
         entry = entry->next)
        PrintVariableBreakpoint(++number, entry);
    for (const xTransitionBreakpoint* entry = xMonitor.breakpoints.TransitionBreakpoints; entry != nullptr;
         entry = entry->next)
        PrintTransitionBreakpoint(++number, entry);
    for (const xOutputBreakpoint* entry = xMonitor.breakpoints.OutputBreakpoints; entry != nullptr; entry = entry->next)
        PrintOutputBreakpoint(++number, entry);
}

// Same four lists in the same order as the listing. Each entry becomes one command line, ending
// with its command or "-".
void WriteBreakpointFile(std::FILE* file)
{
    for (const xSymbolBreakpoint* entry = xMonitor.breakpoints.SymbolBreakpoints; entry != nullptr;
         entry = entry->next) {
        // The symbol reference is written as stored, followed by the command field.
        WriteFileFormatted(file, "Breakpoint-At %s", entry->reference);
        WriteCommand(file, entry->command);
    }
    for (const xVariableBreakpoint* entry = xMonitor.breakpoints.VariableBreakpoints; entry != nullptr;
         entry = entry->next) {
        WriteVariableLine(file, entry);
    }
    for (const xTransitionBreakpoint* entry = xMonitor.breakpoints.TransitionBreakpoints; entry != nullptr;
         entry = entry->next)
        WriteTransitionLine(file, entry);
    for (const xOutputBreakpoint* entry = xMonitor.breakpoints.OutputBreakpoints; entry != nullptr; entry = entry->next)
        WriteOutputLine(file, entry);
}
