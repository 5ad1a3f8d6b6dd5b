// "Examine-Variable": the data of the scope's process instance, service instance or procedure frame.
#include "monitor/commands/examine_commands.h"

#include "monitor/lookup/component_selection.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/lookup/monitor_scope.h"
#include "monitor/lookup/scope_variables.h"
#include "monitor/trace/trace_texts.h"
#include "runtime/host/output_sink.h"

namespace {

// A plain variable (no component path follows): of the scope, then of every further instance in
// all-instances mode.
void PrintWholeVariable(xVariableNode* variable, bool allInstances)
{
    // Prints the variable for the scope's own unit first. In all-instances mode the walk then
    // starts at the next instance, so the scope's instance is not printed twice. Each further
    // instance is prefixed with its Self PId.
    PrintScopeVariable(variable, CurrentScopeUnit());
    if (!allInstances) return;
    for (xProcessInstance* other = xMonitor.scope.process->nextInstance; other != nullptr;
         other = other->nextInstance) {
        PrintFormatted("%s ", PIdToText(other->Self));
        PrintInstanceVariable(variable, other);
    }
}

void ExamineNamedVariable(const char* name, bool allInstances)
{
    xVariableNode* variable = nullptr;
    void* address = nullptr;
    if (!ResolveVariable(name, &variable, &address)) return;
    char text[kTokenTextSize];
    // Peeks at the next token and pushes it back. SelectComponent can then read the component path
    // itself.
    const xToken token = ReadToken(text);
    UnreadToken(token, text);
    // The whole value is printed when the line ends here or the sort has no components. Otherwise
    // component selection starts at the variable's address.
    if (token == xTokenEndOfLine || token == xTokenSemicolon || token == xTokenEndOfInput ||
        !IsStructuredSort(variable->sortDescriptor)) {
        PrintWholeVariable(variable, allInstances);
        return;
    }
    SelectComponent(xSelectMode::Examine, variable->head.name, variable->sortDescriptor, address);
}

void PrintAllScopeVariables()
{
    const xScopeUnit unit = CurrentScopeUnit();
    // A non-null frame means the scope is a procedure frame, whose variables are printed instead
    // of the instance's.
    if (unit.frame != nullptr)
        PrintAllProcedureVariables(unit.frame);
    else
        PrintAllInstanceVariables(unit.node, unit.record);
}

}  // namespace

xPId* PIdFieldOf(xProcessInstance* instance, xToken token, const char** label)
{
    // Each keyword maps to its PId field. For any other token, label is left untouched and null is
    // returned.
    switch (token) {
    case xTokenParent:
        *label = "Parent";
        return &instance->Parent;
    case xTokenOffspring:
        *label = "Offspring";
        return &instance->Offspring;
    case xTokenSender:
        *label = "Sender";
        return &instance->Sender;
    case xTokenSelf:
        *label = "Self";
        return &instance->Self;
    default:
        return nullptr;
    }
}

void PrintPIdField(const char* label, xPId pid) { PrintFormatted("%s (pid) = %s\n", label, PIdToText(pid)); }

void ExamineVariableInScope()
{
    const xInstancePrefix prefix = ReadInstancePrefix(true);
    // An End prefix, or no scope, ends the command; the scope check prints its own message.
    if (prefix == xInstancePrefix::End || !HasScopeOrSaysSo()) return;
    char text[kTokenTextSize];
    int all = 0;
    const xToken token = ReadVariableName("Variable name (type ? after name to select component) : ", text, &all, 1);
    // When ReadVariableName sets all, every variable of the scope is printed and the token is
    // ignored.
    if (all) {
        PrintAllScopeVariables();
        return;
    }
    const char* label = nullptr;
    // The PId keywords are tried before the name check, because they come as keyword tokens rather
    // than xTokenName.
    if (xPId* field = PIdFieldOf(xMonitor.scope.process, token, &label)) {
        PrintPIdField(label, *field);
        return;
    }
    if (token != xTokenName) {
        PrintText("Illegal variable name\n");
        return;
    }
    ExamineNamedVariable(text, prefix == xInstancePrefix::AllInstances);
}

xCommandOutcome CmdExamineVariable(const xCommandNode*, const char*)
{
    // ExamineVariableInScope may move xMonitor.scope to the instance the prefix names. The copy is
    // put back so the monitor's scope stays as it was.
    const xMonitorScope saved = xMonitor.scope;
    ExamineVariableInScope();
    xMonitor.scope = saved;
    return xCommandOutcome::Stay;
}
