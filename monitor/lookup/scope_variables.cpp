// The variables of the monitor scope: the unit and record they live in, their lookup by typed name and their printing.
#include "monitor/lookup/scope_variables.h"

#include "monitor/lookup/component_selection.h"
#include "monitor/lookup/instance_readers.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/lookup/monitor_scope.h"
#include "monitor/lookup/prompts.h"
#include "monitor/trace/trace_texts.h"
#include "runtime/host/output_sink.h"
#include "runtime/notation/name_match.h"
#include "runtime/values/sort_descriptors.h"

namespace {

// Both kinds are searched together, so a procedure's formal parameters are found by name just like
// its variables.
constexpr xLookupMask kVariableMask = MaskOf(xVariableEC) | MaskOf(xFormalParameterEC);

bool IsVariableNode(const xSymbolNode* node) { return node->kind == xVariableEC || node->kind == xFormalParameterEC; }

void* AddressInRecord(void* record, std::int32_t offset) { return ByteAt(record, offset); }

// Only xNameMatch::Full counts as a full match, so an abbreviation never ranks with a full name.
bool IsFullMatch(const char* text, const xSymbolNode* node) { return MatchName(text, node->name) == xNameMatch::Full; }

// Merges the finding of one super type into what the levels below found.
void MergeSuperLevel(const char* text, xLookupResult& found, const xLookupResult& super)
{
    // An ambiguity one level up survives only if the levels below already hold a full match. For
    // example, with text "co" and only the abbreviation "count" found below, an ambiguous super
    // level makes the whole search ambiguous.
    if (super.status == xLookupStatus::Ambiguous) {
        if (!(found.status == xLookupStatus::Found && IsFullMatch(text, found.node)))
            found.status = xLookupStatus::Ambiguous;
    } else if (super.status == xLookupStatus::Found) {
        // When nothing was found below, the super level's finding is taken whole.
        if (found.status == xLookupStatus::NotFound) {
            found = super;
        } else if (IsFullMatch(text, found.node)) {
            // Two full matches on different levels are ambiguous. A full match below beats an
            // abbreviation above.
            if (IsFullMatch(text, super.node)) found.status = xLookupStatus::Ambiguous;
        } else if (IsFullMatch(text, super.node)) {
            // With text "x", an abbreviation "xs" found below gives way to a full "x" above. The
            // status stays Found.
            found.node = super.node;
        } else {
            // Two abbreviations on different levels are ambiguous.
            found.status = xLookupStatus::Ambiguous;
        }
    }
}

}  // namespace

void* AddressInFrame(const xVariableNode* variable, xProcedureInstance* frame)
{
    // The offset is counted from the start of the frame record.
    void* slot = AddressInRecord(frame, variable->offset);
    // For an IN/OUT formal parameter the slot holds the actual variable's address, so reads and
    // writes through the result reach the caller's variable.
    if (variable->head.kind == xFormalParameterEC && (variable->parameterFlags & xInOutParameter) != 0)
        return *static_cast<void**>(slot);
    return slot;
}

xScopeUnit CurrentScopeUnit()
{
    // The procedure frame takes precedence, then the service, then the process. Only the procedure
    // case sets frame, and callers test frame to choose AddressInFrame over a plain record offset.
    if (xMonitor.scope.procedure != nullptr)
        return {&xMonitor.scope.procedure->procedureNode->head, xMonitor.scope.procedure, xMonitor.scope.procedure};
    if (xMonitor.scope.service != nullptr)
        return {&xMonitor.scope.service->serviceNode->head, xMonitor.scope.service, nullptr};
    // This branch reads the scope process, which therefore must be set by the time it is reached.
    return {&xMonitor.scope.process->processNode->head, xMonitor.scope.process, nullptr};
}

xInstancePrefix ReadInstancePrefix(bool allInstances)
{
    char text[kTokenTextSize];
    xToken token = ReadToken(text);
    // Without "(" the token goes back and the scope is left as it was.
    if (token != xTokenLeftParen) {
        UnreadToken(token, text);
        return xInstancePrefix::Scope;
    }
    xSymbolNode* process = nullptr;
    xProcessInstance* instance = ReadProcessInstance("Process : ", &process, nullptr);
    xInstancePrefix result = xInstancePrefix::Scope;
    if (instance == nullptr) {
        // When no instance was named, the process node that was read supplies its first active
        // instance. The null process node supplies none.
        instance = process != &xNullProcessNode.head ? FirstActiveInstance(process) : nullptr;
        // Without allInstances a process named without an instance ends the command.
        if (!allInstances || instance == nullptr) return xInstancePrefix::End;
        PrintFormatted("%s ", PIdToText(instance->Self));
        result = xInstancePrefix::AllInstances;
    }
    // The new scope is the process instance alone: any earlier service or procedure scope is
    // dropped.
    xMonitor.scope = xMonitorScope{instance, nullptr, nullptr};
    token = ReadToken(text);
    // The closing ")" is optional; any other token is left for the command.
    if (token != xTokenRightParen) UnreadToken(token, text);
    return result;
}

bool HasScopeOrSaysSo()
{
    if (xMonitor.scope.process != nullptr) return 1;
    PrintText("No scope is set\n");
    return false;
}

xToken ReadVariableName(const char* prompt, char* text, int* all, int defaultAllowed)
{
    *all = 0;
    xToken token = ReadToken(text);
    // An empty first answer gets the prompt and a second read. When input comes from a text file
    // there is no one to prompt.
    if (token == xTokenEndOfLine && !CommandLine.textInput.on) {
        PromptUnlessReadingFile(prompt);
        token = ReadToken(text);
    }
    for (;;) {
        // An empty line with the default allowed means all variables. The line end is pushed back
        // so the caller still sees it.
        if (token == xTokenEndOfLine && defaultAllowed) {
            *all = 1;
            UnreadToken(token, text);
            return token;
        }
        if (token == xTokenMinus) {
            // "-" is returned either way; *all is set only where a default is allowed.
            if (defaultAllowed)
                *all = 1;
            else
                PrintText("Default name not allowed\n");
            return token;
        }
        // Only "?" and an empty line loop. In text input they end the input instead of listing
        // names.
        if (token != xTokenQuestion && token != xTokenEndOfLine) return token;
        if (CommandLine.textInput.on) return xTokenEndOfInput;
        ListVariableNames(CurrentScopeUnit().node, nullptr);
        PrintText(": ");
        // After "?" the rest of that line is discarded before the next answer is read.
        if (token != xTokenEndOfLine) SkipRestOfLine();
        token = ReadToken(text);
    }
}

void ListVariableNames(xSymbolNode* unit, const char* text)
{
    // The own unit's names come first, then each super type's. With a text, only names that
    // xNameMatch::Abbreviation passes are printed, so a name matched in full is left out.
    for (; unit != nullptr; unit = SuperTypeOfUnit(unit))
        for (xSymbolNode* child = unit->firstChild; child != nullptr; child = child->nextSibling)
            if (IsVariableNode(child) && (text == nullptr || MatchName(text, child->name) == xNameMatch::Abbreviation))
                PrintFormatted("%s ", child->name);
}

xLookupResult FindVariableNode(const char* text, xSymbolNode* unit)
{
    xLookupResult found = SearchScopeLevel(text, unit, kVariableMask, nullptr);
    // The walk up the super types stops as soon as the result is ambiguous, because no higher
    // level can resolve that.
    for (xSymbolNode* super = SuperTypeOfUnit(unit); super != nullptr && found.status != xLookupStatus::Ambiguous;
         super = SuperTypeOfUnit(super))
        MergeSuperLevel(text, found, SearchScopeLevel(text, super, kVariableMask, nullptr));
    // The node is cleared unless the status is Found.
    if (found.status != xLookupStatus::Found) found.node = nullptr;
    return found;
}

int ResolveVariable(const char* text, xVariableNode** variable, void** address)
{
    const xScopeUnit unit = CurrentScopeUnit();
    const xLookupResult found = FindVariableNode(text, unit.node);
    // On ambiguity the candidates that the text abbreviates are listed, and nothing is written to
    // the outputs.
    if (found.status == xLookupStatus::Ambiguous) {
        PrintFormatted("Name was ambiguous: %s, it might be an abbreviation of :\n", text);
        ListVariableNames(unit.node, text);
        PrintText("\n");
        return 0;
    }
    if (found.status == xLookupStatus::NotFound) {
        PrintFormatted("Name was not found: %s\n", text);
        return 0;
    }
    *variable = NodeAs<xVariableNode>(found.node);
    *address = unit.frame != nullptr ? AddressInFrame(*variable, unit.frame)
                                     : AddressInRecord(unit.record, (*variable)->offset);
    return 1;
}

void PrintLocalVariable(xVariableNode* variable, xProcedureInstance* frame)
{
    PrintNamedValue(variable->head.name, variable->sortDescriptor, AddressInFrame(variable, frame));
}

void PrintInstanceVariable(xVariableNode* variable, void* record)
{
    PrintNamedValue(variable->head.name, variable->sortDescriptor, AddressInRecord(record, variable->offset));
    // Only a plain variable can carry an exported copy; an exportOffset of 0 means it has none.
    if (variable->head.kind != xVariableEC || variable->exportOffset == 0) return;
    const std::string exported = std::string(variable->head.name) + " (exported value)";
    PrintNamedValue(exported.c_str(), variable->sortDescriptor, AddressInRecord(record, variable->exportOffset));
}

void PrintScopeVariable(xVariableNode* variable, const xScopeUnit& unit)
{
    if (unit.frame != nullptr)
        PrintLocalVariable(variable, unit.frame);
    else
        PrintInstanceVariable(variable, unit.record);
}

// Every variable and formal parameter of the unit is printed, then those of each super type in
// turn.
void PrintAllInstanceVariables(xSymbolNode* unit, void* record)
{
    for (; unit != nullptr; unit = SuperTypeOfUnit(unit))
        for (xSymbolNode* child = unit->firstChild; child != nullptr; child = child->nextSibling)
            if (IsVariableNode(child)) PrintInstanceVariable(NodeAs<xVariableNode>(child), record);
}

void PrintAllProcedureVariables(xProcedureInstance* frame)
{
    // The frame's procedure node and its super types are walked, each variable being read through
    // AddressInFrame.
    for (xSymbolNode* unit = &frame->procedureNode->head; unit != nullptr; unit = SuperTypeOfUnit(unit))
        for (xSymbolNode* child = unit->firstChild; child != nullptr; child = child->nextSibling)
            if (IsVariableNode(child)) PrintLocalVariable(NodeAs<xVariableNode>(child), frame);
}
