// "Assign-Value": a new value for a variable, a component of one, or a PId field of the scope's process instance.
#pragma once

#include "monitor/command_handler.h"
#include "runtime/sort_descriptors.h"

// Assign-Value [ "(" instance ")" ] ( name [ component path ] | parent | offspring | sender ) value: the
// scope is the same afterwards, whatever instance the command named.
xCommandOutcome CmdAssignValue(const xCommandNode* command, const char* word);
void AssignValueInScope();

// Reads a value of the sort ("Value (%s) : "; "??" shows the current one) and puts it at value after the
// syntype's range test (a value out of range only when the user says yes; without asking while a state
// file is replayed). 1 and "Value assigned\n", or 0 and "Value not assigned\n" with the old value kept.
int AssignVariable(const xSortDescriptor* sort, void* value);
