// "Assign-Value": a new value for a variable, a component of one, or a PId field of the scope's process instance.
#pragma once

#include "monitor/commands/command_handler.h"
#include "runtime/values/sort_descriptors.h"

// Assign-Value [ "(" instance ")" ] ( name [ component path ] | parent | offspring | sender ) value: the
// scope is the same afterwards, whatever instance the command named.
xCommandOutcome CmdAssignValue(const xCommandNode* command, const char* word);
void AssignValueInScope();
