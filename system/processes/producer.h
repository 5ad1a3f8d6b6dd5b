// The producers' transition functions, free-variables functions and iLikeToWrite range tests and checks.
#pragma once

#include <cstdint>

#include "runtime/kernel/instances.h"
#include "runtime/kernel/symbols.h"
#include "system/structure/quorvex_nodes.h"

// The node's shared transition function of every producer: runs what the member's own function runs.
int RunTransitionOfAnyProducer(xProcessInstance* instance);
int RunTransitionOfProducer(xProcessInstance* instance);
int RunTransitionOfProducer2(xProcessInstance* instance);
int RunTransitionOfProducer3(xProcessInstance* instance);
int RunTransitionOfProducer4(xProcessInstance* instance);
int RunTransitionOfProducer5(xProcessInstance* instance);
int RunTransitionOfProducer6(xProcessInstance* instance);
int RunTransitionOfProducer7(xProcessInstance* instance);
int RunTransitionOfProducer8(xProcessInstance* instance);
int RunTransitionOfProducer9(xProcessInstance* instance);
int RunTransitionOfProducer10(xProcessInstance* instance);

// No variable of a producer owns dynamic data: each does nothing.
void FreeVariablesOfProducer(xProcessInstance* instance);
void FreeVariablesOfProducer2(xProcessInstance* instance);
void FreeVariablesOfProducer3(xProcessInstance* instance);
void FreeVariablesOfProducer4(xProcessInstance* instance);
void FreeVariablesOfProducer5(xProcessInstance* instance);
void FreeVariablesOfProducer6(xProcessInstance* instance);
void FreeVariablesOfProducer7(xProcessInstance* instance);
void FreeVariablesOfProducer8(xProcessInstance* instance);
void FreeVariablesOfProducer9(xProcessInstance* instance);
void FreeVariablesOfProducer10(xProcessInstance* instance);

// value points at an Integer; 1 when it lies in 0..100.
int TestILikeToWriteOfProducer(void* value);
int TestILikeToWriteOfProducer2(void* value);
int TestILikeToWriteOfProducer3(void* value);
int TestILikeToWriteOfProducer4(void* value);
int TestILikeToWriteOfProducer5(void* value);
int TestILikeToWriteOfProducer6(void* value);
int TestILikeToWriteOfProducer7(void* value);
int TestILikeToWriteOfProducer8(void* value);
int TestILikeToWriteOfProducer9(void* value);
int TestILikeToWriteOfProducer10(void* value);

// Assignment checks of iLikeToWrite: a value outside 0..100 is reported against that producer's syntype
// descriptor; the value is returned as it is.
std::int32_t CheckILikeToWriteAssignOfProducer(std::int32_t value);
std::int32_t CheckILikeToWriteAssignOfProducer2(std::int32_t value);
std::int32_t CheckILikeToWriteAssignOfProducer3(std::int32_t value);
std::int32_t CheckILikeToWriteAssignOfProducer4(std::int32_t value);
std::int32_t CheckILikeToWriteAssignOfProducer5(std::int32_t value);
std::int32_t CheckILikeToWriteAssignOfProducer6(std::int32_t value);
std::int32_t CheckILikeToWriteAssignOfProducer7(std::int32_t value);
std::int32_t CheckILikeToWriteAssignOfProducer8(std::int32_t value);
std::int32_t CheckILikeToWriteAssignOfProducer9(std::int32_t value);
std::int32_t CheckILikeToWriteAssignOfProducer10(std::int32_t value);

// What the node of producer k (index k - 1) points to.
struct xProducerFunctions {
    xPADFunction transition;
    xFreeInstanceFunction freeVariables;
    xRangeTestFunction rangeTest;
};
extern const xProducerFunctions xProducerFunctionTable[10];
// The constants of producer k (index k - 1), which its nodes keep.
extern const xProducerConstants xProducerConstantTable[10];
