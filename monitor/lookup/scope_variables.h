// The variables of the monitor scope: the unit and record they live in, their lookup by typed name and their printing.
#pragma once

#include "monitor/lookup/name_lookup.h"
#include "runtime/kernel/instances.h"
#include "runtime/kernel/symbols.h"
#include "runtime/notation/lexer.h"

// The unit whose variables a command means and the record holding their values: the scope's procedure
// frame, else its service instance, else its process instance.
struct xScopeUnit {
    xSymbolNode* node;
    void* record;
    xProcedureInstance* frame;  // set when the record is a procedure frame
};
// Requires a scope process instance.
xScopeUnit CurrentScopeUnit();

// The value of a variable of a procedure frame; for an IN/OUT parameter the frame holds the actual's address.
void* AddressInFrame(const xVariableNode* variable, xProcedureInstance* frame);

// How a command's optional "(" process instance ")" turned out.
enum class xInstancePrefix {
    Scope,         // none given, or the instance named is the scope now
    AllInstances,  // a process with several instances and no number: its first instance is the scope
    End,           // nothing to act on; the prompt said why
};
// Reads the optional "(" instance ")". The instance named becomes the scope (no service, no frame). With
// allInstances a process named without a number chooses its first active instance, whose PId and a blank
// are printed.
xInstancePrefix ReadInstancePrefix(bool allInstances);

// Prints "No scope is set\n" and answers false when there is no scope process instance.
bool HasScopeOrSaysSo();

// The variable name (or PId keyword) after the prompt. An empty answer or "-" asks for all variables
// (*all := 1) where the default is allowed; "?" lists the candidates of the scope unit.
xToken ReadVariableName(const char* prompt, char* text, int* all, int defaultAllowed);

// Prints "%s " for every variable and formal parameter of the unit and its super types; with a text only
// those that the text abbreviates.
void ListVariableNames(xSymbolNode* unit, const char* text);

// The variable or formal parameter the text names in the unit or along its super types; an abbreviation
// loses against a full name, and two of equal rank are ambiguous.
xLookupResult FindVariableNode(const char* text, xSymbolNode* unit);

// The variable of the scope unit and the address of its value (an in/out parameter of a procedure frame
// leads to the actual variable). 0 after "Name was ambiguous ..." or "Name was not found: %s\n".
int ResolveVariable(const char* text, xVariableNode** variable, void** address);

// "%s (%s) = value\n" for one variable of a procedure frame.
void PrintLocalVariable(xVariableNode* variable, xProcedureInstance* frame);
// The same for one variable of a process or service record, and its exported copy when it has one.
void PrintInstanceVariable(xVariableNode* variable, void* record);
// The variable printed as it belongs to the scope unit (frame, or service or process record).
void PrintScopeVariable(xVariableNode* variable, const xScopeUnit& unit);
// Every variable and formal parameter of the unit, the unit's own first, then its super types'.
void PrintAllInstanceVariables(xSymbolNode* unit, void* record);
void PrintAllProcedureVariables(xProcedureInstance* frame);
