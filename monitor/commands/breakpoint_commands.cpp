// The breakpoint commands: defining, removing, listing, showing and saving breakpoints.
#include "monitor/commands/breakpoint_commands.h"

#include "monitor/control/breakpoint_listing.h"
#include "monitor/control/breakpoints.h"
#include "monitor/control/symbol_hooks.h"
#include "monitor/lookup/diagram_reference.h"
#include "monitor/lookup/file_text.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/lookup/monitor_scope.h"
#include "monitor/lookup/name_prompts.h"
#include "monitor/lookup/prompts.h"
#include "monitor/lookup/scope_variables.h"
#include "monitor/lookup/symbol_type_names.h"
#include "monitor/lookup/whole_file.h"
#include "runtime/host/host.h"
#include "runtime/host/output_sink.h"
#include "runtime/kernel/symbol_types.h"
#include "runtime/notation/lexer.h"
#include "runtime/notation/value_writer.h"

#include <cstring>
#include <memory>

namespace {

// Lookup mask for the process fields, such as the process and sender names.
constexpr xLookupMask kProcessMask = MaskOf(xProcessEC);
// Signal and input fields accept signals, timers and RPC signals alike.
constexpr xLookupMask kSignalMask = MaskOf(xSignalEC) | MaskOf(xTimerEC) | MaskOf(xRPCSignalEC);

// A token buffer of kTokenTextSize bytes, freed when its owner leaves scope.
std::unique_ptr<char[]> NewTokenText() { return std::make_unique<char[]>(kTokenTextSize); }

// Copies a slice that need not be terminated: the zeroed length + 1 bytes supply the closing '\0'.
char* CopyText(const char* text, std::size_t length)
{
    auto* copy = static_cast<char*>(AllocZeroed(length + 1));
    std::memcpy(copy, text, length);
    return copy;
}

xSymbolNode* Root() { return &SymbolTableRoot.head; }

// One field of a definition: a name, or "any" for "-" and an empty answer. False when the answer failed
// (its message is printed); the definition is then abandoned.
template <typename Node>
bool ReadNameField(const char* prompt, xLookupMask mask, xSymbolNode* scope, Node** node)
{
    // defaulted is set for "-" or an empty answer, and the field then stays null, meaning any.
    int defaulted = 0;
    xSymbolNode* found = ReadSymbolName(prompt, mask, scope, &defaulted, 1, nullptr);
    *node = reinterpret_cast<Node*>(found);
    // The field fails only when nothing was found and no default was taken.
    return found != nullptr || defaulted != 0;
}

// A number field: a number >= 1, or 0 ("any", "not given") for "-" and an empty answer.
bool ReadNumberField(const char* prompt, std::int32_t* number)
{
    int useDefault = 0;
    // A failed read abandons the definition. The default answer is stored as 0, which the
    // breakpoint keeps as "any".
    if (!ReadInstanceNumber(prompt, number, &useDefault)) return false;
    if (useDefault) *number = 0;
    return true;
}

void SendBreakpointList() { BreakpointLinks.sendBreakpointList(); }

// The outermost call of a procedure is 1; each call of the same procedure further in adds one.
std::int32_t ProcedureInstanceNumber(const xProcedureInstance* frame)
{
    // Counts how many frames further out belong to the same procedure. For example, a frame of P
    // whose callers are P, then Q, then P gets 1 + 2 = 3.
    std::int32_t number = 1;
    for (const xProcedureInstance* caller = frame->callerFrame; caller != nullptr; caller = caller->callerFrame)
        if (caller->procedureNode == frame->procedureNode) ++number;
    return number;
}

// The variable breakpoint of the current scope, its value text taken now; null after a message.
xVariableBreakpoint* NewVariableBreakpoint()
{
    const auto text = NewTokenText();
    int all = 0;
    // The all flag is not used here.
    const xToken token = ReadVariableName("Variable name : ", text.get(), &all, 0);
    if (token != xTokenName) {
        // "[" abandons silently; "-" has had its own message.
        if (token != xTokenLeftBracket && token != xTokenMinus) PrintText("No variable name found\n");
        return nullptr;
    }
    xVariableNode* variable = nullptr;
    void* address = nullptr;
    if (!ResolveVariable(text.get(), &variable, &address)) return nullptr;
    // Zeroed so that, with no procedure frame in scope, procedureNode stays null and
    // procedureInstanceNumber stays 0.
    auto* entry = static_cast<xVariableBreakpoint*>(AllocZeroed(sizeof(xVariableBreakpoint)));
    entry->process = xMonitor.scope.process;
    entry->frame = xMonitor.scope.procedure;
    entry->service = xMonitor.scope.service;
    if (entry->frame != nullptr) {
        entry->procedureNode = entry->frame->procedureNode;
        entry->procedureInstanceNumber = ProcedureInstanceNumber(entry->frame);
    }
    // The owner is the PId of the scope's process, taken from its Self field at definition time.
    entry->owner = entry->process->Self;
    entry->variableNode = variable;
    // The current value is written as text now; this is the old value the breakpoint keeps.
    entry->oldValue = NewTextBuffer(kBreakpointValueTextSize);
    WriteValue(entry->oldValue, address, variable->sortDescriptor);
    return entry;
}

void DefineVariableBreakpoint()
{
    // The prefix may move the scope to the named instance; CmdBreakpointVariable restores it
    // afterwards.
    if (ReadInstancePrefix(false) == xInstancePrefix::End || !HasScopeOrSaysSo()) return;
    xVariableBreakpoint* entry = NewVariableBreakpoint();
    if (entry == nullptr) return;
    // The entry is not yet in any list, so a failed command read frees it here and nothing is left
    // defined.
    if (!ReadBreakpointCommand(&entry->command)) {
        FreeVariableBreakpoint(&entry);
        return;
    }
    AppendVariableBreakpoint(entry);
    PrintText("New breakpoint on variable ");
    PrintWatchedVariable(entry);
}

bool ReadTransitionFields(xTransitionBreakpoint* entry)
{
    if (!ReadNameField("Process name : ", kProcessMask, Root(), &entry->processNode)) return false;
    if (!ReadNumberField("Instance number : ", &entry->instanceNumber)) return false;
    // The service name is looked up inside the chosen process, or from the root when the process
    // is any.
    xSymbolNode* scope = entry->processNode != nullptr ? HeadOf(entry->processNode) : Root();
    if (!ReadNameField("Service name : ", MaskOf(xServiceEC), scope, &entry->serviceNode)) return false;
    // The state name is looked up inside the service when one was given, otherwise in the process
    // scope chosen above.
    if (entry->serviceNode != nullptr) scope = HeadOf(entry->serviceNode);
    if (!ReadNameField("State name : ", MaskOf(xStateEC), scope, &entry->stateNode)) return false;
    // Input and sender names are always looked up from the root, whatever process was chosen.
    if (!ReadNameField("Input name : ", kSignalMask, Root(), &entry->inputNode)) return false;
    if (!ReadNameField("Sender process name : ", kProcessMask, Root(), &entry->senderNode)) return false;
    if (!ReadNumberField("Sender instance number : ", &entry->senderInstance)) return false;
    // N is read before the command, and either failing abandons the whole definition.
    return ReadNumberField("Stop at N:th time : ", &entry->stopAt) && ReadBreakpointCommand(&entry->command);
}

bool ReadOutputFields(xOutputBreakpoint* entry)
{
    if (!ReadNameField("Signal name  : ", kSignalMask, Root(), &entry->signalNode)) return false;
    if (!ReadNameField("Receiver process name : ", kProcessMask, Root(), &entry->receiverNode)) return false;
    if (!ReadNumberField("Receiver instance number : ", &entry->receiverInstance)) return false;
    if (!ReadNameField("Sender process name : ", kProcessMask, Root(), &entry->senderNode)) return false;
    if (!ReadNumberField("Sender instance number : ", &entry->senderInstance)) return false;
    return ReadNumberField("Stop at N:th time : ", &entry->stopAt) && ReadBreakpointCommand(&entry->command);
}

// The symbol list is counted from 1. n = 3 follows two links; n <= 1 gives the first entry; an n
// past the end gives null.
const xSymbolBreakpoint* NthSymbolBreakpoint(int n)
{
    const xSymbolBreakpoint* entry = xMonitor.breakpoints.SymbolBreakpoints;
    for (; entry != nullptr && n > 1; --n)
        entry = entry->next;
    return entry;
}

}  // namespace

int ReadBreakpointCommand(char** command)
{
    *command = nullptr;
    const auto text = NewTokenText();
    const xToken token = ReadPromptedToken("Breakpoint command : ", nullptr, text.get());
    // "[" abandons the definition that asked for the command.
    if (token == xTokenLeftBracket) return 0;
    // An empty answer, "-" or the end of input gives a breakpoint with no command.
    if (token == xTokenEndOfLine || token == xTokenMinus || token == xTokenEndOfInput) return 1;
    // The token is put back so that the copied text includes it.
    UnreadToken(token, text.get());
    const char* start = CommandLine.cursor;
    const char* end = start;
    // The copy stops at the newline or at the end of the text, whichever comes first.
    while (*end != '\0' && *end != '\n')
        ++end;
    *command = CopyText(start, static_cast<std::size_t>(end - start));
    // The command is the rest of the line: nothing of it is left for the command loop.
    CommandLine.cursor = *end == '\n' ? end + 1 : end;
    return 1;
}

xCommandOutcome CmdBreakpointAt(const xCommandNode*, const char*)
{
    const auto reference = NewTokenText();
    xSymbolNode* unit = nullptr;
    std::int32_t symbol = 0;
    if (!ReadSymbolReference(reference.get(), &unit, &symbol)) return xCommandOutcome::Stay;
    int type = xNoSymbol;
    // Only the symbol's type is needed here, to refuse labels.
    UnitSymbolReference(unit, symbol, &type);
    // A label is no statement: execution never stops before it.
    if (type == xLabelSymbol) {
        PrintFormatted("Cannot set breakpoint on a %s\n", SymbolTypeDisplayName(type));
        return xCommandOutcome::Stay;
    }
    // Zeroed so the fields not set below start null or 0.
    auto* entry = static_cast<xSymbolBreakpoint*>(AllocZeroed(sizeof(xSymbolBreakpoint)));
    // The entry keeps its own copy of the reference text, since the buffer is freed on return.
    entry->reference = CopyText(reference.get(), std::strlen(reference.get()));
    entry->unitNode = unit;
    entry->symbolNumber = symbol;
    // A failed command read frees the unlinked entry, so nothing is defined.
    if (!ReadBreakpointCommand(&entry->command)) {
        FreeSymbolBreakpoint(&entry);
        return xCommandOutcome::Stay;
    }
    AppendSymbolBreakpoint(entry);
    PrintFormatted("\nNew breakpoint at : %s\n", entry->reference);
    PrintSymbolObject(entry, 17);
    // Symbol breakpoints are sent over the bus after each change to them.
    SendBreakpointList();
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdBreakpointVariable(const xCommandNode*, const char*)
{
    // The instance named in parentheses is the scope only for this definition.
    const xMonitorScope saved = xMonitor.scope;
    // The saved scope is restored below even when the definition fails.
    DefineVariableBreakpoint();
    xMonitor.scope = saved;
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdBreakpointTransition(const xCommandNode*, const char*)
{
    // Zeroed so that any field not yet read is null or 0 if the definition fails part way.
    auto* entry = static_cast<xTransitionBreakpoint*>(AllocZeroed(sizeof(xTransitionBreakpoint)));
    if (!ReadTransitionFields(entry)) {
        FreeTransitionBreakpoint(&entry);
        return xCommandOutcome::Stay;
    }
    // The remaining count starts at the N given, or 0 when N was "any".
    entry->remaining = entry->stopAt;
    AppendTransitionBreakpoint(entry);
    PrintText("New breakpoint defined\n");
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdBreakpointOutput(const xCommandNode*, const char*)
{
    auto* entry = static_cast<xOutputBreakpoint*>(AllocZeroed(sizeof(xOutputBreakpoint)));
    if (!ReadOutputFields(entry)) {
        FreeOutputBreakpoint(&entry);
        return xCommandOutcome::Stay;
    }
    entry->remaining = entry->stopAt;
    AppendOutputBreakpoint(entry);
    PrintText("New breakpoint defined\n");
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdRemoveAt(const xCommandNode*, const char*)
{
    // Checked before any prompt, so with no symbol breakpoints nothing is read.
    if (xMonitor.breakpoints.SymbolBreakpoints == nullptr) {
        PrintText("No graphical breakpoint defined\n");
        return xCommandOutcome::Stay;
    }
    const auto reference = NewTokenText();
    xSymbolNode* unit = nullptr;
    std::int32_t symbol = 0;
    if (!ReadSymbolReference(reference.get(), &unit, &symbol)) return xCommandOutcome::Stay;
    // Every symbol breakpoint on that symbol goes at once, so the count may be 0, 1 or more, and
    // the message picks singular or plural from it.
    const int removed = RemoveSymbolBreakpointsAt(unit, symbol);
    if (removed == 1)
        PrintFormatted("\n%d breakpoint removed\n", removed);
    else
        PrintFormatted("\n%d breakpoints removed\n", removed);
    // The bus is told only when the list really changed.
    if (removed > 0) SendBreakpointList();
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdRemoveBreakpoint(const xCommandNode*, const char*)
{
    // Entries are numbered across all breakpoint kinds, so the answer is bounded by the total
    // count.
    const int total = CountBreakpoints();
    if (total == 0) {
        PrintText("No breakpoint defined\n");
        return xCommandOutcome::Stay;
    }
    std::int32_t number = 0;
    if (!ReadEntryNumber("Breakpoint entry : ", &number, total)) return xCommandOutcome::Stay;
    const xBreakpointKind removed = RemoveBreakpointEntry(number);
    if (removed == xBreakpointKind::None) return xCommandOutcome::Stay;
    PrintText("Breakpoint was removed\n");
    // Only a removed symbol breakpoint changes the list sent over the bus.
    if (removed == xBreakpointKind::Symbol) SendBreakpointList();
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdRemoveAllBreakpoints(const xCommandNode*, const char*)
{
    if (CountBreakpoints() == 0) {
        PrintText("No breakpoints defined\n");
        return xCommandOutcome::Stay;
    }
    // Tested before the reset empties the lists, so the bus is told only when symbol breakpoints
    // existed.
    const bool hadSymbolBreakpoints = xMonitor.breakpoints.SymbolBreakpoints != nullptr;
    ResetBreakpoints();
    if (hadSymbolBreakpoints) SendBreakpointList();
    PrintText("All breakpoints removed\n");
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdListBreakpoints(const xCommandNode*, const char*)
{
    if (CountBreakpoints() == 0)
        PrintText("No breakpoints defined\n");
    else
        ListBreakpoints();
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdShowBreakpoint(const xCommandNode*, const char*)
{
    // This command numbers only the symbol breakpoints, from 1 up to their count.
    const int count = CountSymbolBreakpoints();
    if (count == 0) {
        PrintText("No graphical breakpoint defined\n");
        return xCommandOutcome::Stay;
    }
    std::int32_t number = 0;
    if (!ReadEntryNumber("Breakpoint entry : ", &number, count)) return xCommandOutcome::Stay;
    const xSymbolBreakpoint* entry = NthSymbolBreakpoint(number);
    // Guards against a number past the end of the list.
    if (entry == nullptr) return xCommandOutcome::Stay;
    PrintSymbolBreakpoint(number, entry);
    SymbolHookLinks.ShowReference(entry->reference);
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdSaveBreakpoints(const xCommandNode*, const char*)
{
    if (CountBreakpoints() == 0) {
        PrintText("No breakpoints defined\n");
        return xCommandOutcome::Stay;
    }
    const auto name = NewTokenText();
    xWholeFile file;
    // The file name is prompted for with the hint "com"; a failed open ends the command quietly.
    if (!file.OpenPrompted(name.get(), "com")) return xCommandOutcome::Stay;
    WriteBreakpointFile(file.file());
    // Write errors show up only when the file is closed, so the result of Close decides the
    // message.
    if (file.Close() != 0)
        PrintText("Error saving breakpoints\n");
    else
        PrintFormatted("Breakpoints saved on file %s\n", name.get());
    return xCommandOutcome::Stay;
}
