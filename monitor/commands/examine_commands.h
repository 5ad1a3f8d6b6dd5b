// "Examine-Variable": the data of the scope's process instance, service instance or procedure frame.
#pragma once

#include "monitor/commands/command_handler.h"
#include "runtime/kernel/instances.h"
#include "runtime/notation/lexer.h"

// Examine-Variable [ "(" instance ")" ] [ name | parent | offspring | sender | self ] [ component path ]:
// the scope is the same afterwards, whatever instance the command named.
xCommandOutcome CmdExamineVariable(const xCommandNode* command, const char* word);
void ExamineVariableInScope();

// The PId field a keyword token names in the instance (parent, offspring, sender, self); null for other
// tokens. label is "Parent" and so on.
xPId* PIdFieldOf(xProcessInstance* instance, xToken token, const char** label);
// "Parent (pid) = %s\n" and its siblings.
void PrintPIdField(const char* label, xPId pid);
