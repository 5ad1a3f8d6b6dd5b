// The transition functions of the consumers and their free-variables functions.
#pragma once

#include "runtime/kernel/instances.h"
#include "runtime/kernel/symbols.h"
#include "system/structure/quorvex_nodes.h"

// The node's shared transition function of every consumer: runs what the member's own function runs.
int RunTransitionOfAnyConsumer(xProcessInstance* instance);
int RunTransitionOfConsumer(xProcessInstance* instance);
int RunTransitionOfConsumer2(xProcessInstance* instance);
int RunTransitionOfConsumer3(xProcessInstance* instance);
int RunTransitionOfConsumer4(xProcessInstance* instance);
int RunTransitionOfConsumer5(xProcessInstance* instance);
int RunTransitionOfConsumer6(xProcessInstance* instance);
int RunTransitionOfConsumer7(xProcessInstance* instance);
int RunTransitionOfConsumer8(xProcessInstance* instance);
int RunTransitionOfConsumer9(xProcessInstance* instance);
int RunTransitionOfConsumer10(xProcessInstance* instance);

// No variable of a consumer owns dynamic data: each does nothing.
void FreeVariablesOfConsumer(xProcessInstance* instance);
void FreeVariablesOfConsumer2(xProcessInstance* instance);
void FreeVariablesOfConsumer3(xProcessInstance* instance);
void FreeVariablesOfConsumer4(xProcessInstance* instance);
void FreeVariablesOfConsumer5(xProcessInstance* instance);
void FreeVariablesOfConsumer6(xProcessInstance* instance);
void FreeVariablesOfConsumer7(xProcessInstance* instance);
void FreeVariablesOfConsumer8(xProcessInstance* instance);
void FreeVariablesOfConsumer9(xProcessInstance* instance);
void FreeVariablesOfConsumer10(xProcessInstance* instance);

// What the node of consumer k (index k - 1) points to.
struct xConsumerFunctions {
    xPADFunction transition;
    xFreeInstanceFunction freeVariables;
};
extern const xConsumerFunctions xConsumerFunctionTable[10];
// The constants of consumer k (index k - 1), which its nodes keep.
extern const xConsumerConstants xConsumerConstantTable[10];
