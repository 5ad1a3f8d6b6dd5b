// "Assign-Value": a new value for a variable, a component of one, or a PId field of the scope's process instance.
#include "monitor/commands/assign_commands.h"

#include "monitor/commands/examine_commands.h"
#include "monitor/lookup/component_selection.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/lookup/monitor_scope.h"
#include "monitor/lookup/prompts.h"
#include "monitor/lookup/scope_variables.h"
#include "monitor/trace/trace_texts.h"
#include "runtime/host/output_sink.h"
#include "runtime/notation/value_reader.h"

#include <cstring>

namespace {

// On a failed read, the field keeps its old value. On success, the new PId is stored and printed
// with the label that PIdFieldOf gave.
void AssignPIdField(const char* label, xPId* field)
{
    OfferCurrentValue("Value (pid) : ", "pid", field, &xPIdDescriptor);
    // Starts as the null PId and is filled by ReadValue.
    xPId pid = xNullPId;
    if (!ReadValue(&pid, &xPIdDescriptor)) {
        PrintText("Value not assigned\n");
        return;
    }
    *field = pid;
    PrintText("Value assigned\n");
    PrintPIdField(label, *field);
}

// A whole value rather than a component path follows the name of a structured variable.
bool BeginsWholeValue(xToken token, const char* text)
{
    return token == xTokenEndOfLine || token == xTokenStructOpen || token == xTokenArrayOpen ||
           token == xTokenLeftBracket || token == xTokenLeftBrace ||
           (token == xTokenName && std::strcmp(text, "HEX") == 0);
}

void AssignNamedVariable(const char* name)
{
    xVariableNode* variable = nullptr;
    void* address = nullptr;
    // An unknown variable ends the command here with nothing assigned.
    if (!ResolveVariable(name, &variable, &address)) return;
    if (IsStructuredSort(variable->sortDescriptor)) {
        char text[kTokenTextSize];
        // The token is only peeked at: unreading it lets SelectComponent or the value reader start
        // from it.
        const xToken token = ReadToken(text);
        UnreadToken(token, text);
        if (!BeginsWholeValue(token, text)) {
            if (!SelectComponent(xSelectMode::Assign, variable->head.name, variable->sortDescriptor, address))
                PrintText("Value not assigned\n");
            return;
        }
    }
    // The variable is printed afterwards whether or not the assignment was made, so the user sees
    // the value it now holds.
    AssignVariable(variable->sortDescriptor, address);
    PrintScopeVariable(variable, CurrentScopeUnit());
}

}  // namespace

void AssignValueInScope()
{
    // The instance prefix may move the scope; CmdAssignValue restores it after this call.
    if (ReadInstancePrefix(false) == xInstancePrefix::End || !HasScopeOrSaysSo()) return;
    char text[kTokenTextSize];
    int all = 0;
    const xToken token = ReadVariableName("Variable name : ", text, &all, 0);
    const char* label = nullptr;
    // PId fields such as parent are tried before variables. "self" is excluded, so it never
    // reaches PIdFieldOf and ends with "Illegal variable name".
    xPId* field = token != xTokenSelf ? PIdFieldOf(xMonitor.scope.process, token, &label) : nullptr;
    if (field != nullptr) {
        AssignPIdField(label, field);
        return;
    }
    if (token != xTokenName) {
        PrintText("Illegal variable name\n");
        return;
    }
    AssignNamedVariable(text);
}

xCommandOutcome CmdAssignValue(const xCommandNode*, const char*)
{
    // The scope is saved, and restored afterwards, because a "(" instance ")" prefix changes
    // xMonitor.scope while the command runs.
    const xMonitorScope saved = xMonitor.scope;
    AssignValueInScope();
    xMonitor.scope = saved;
    return xCommandOutcome::Stay;
}
