// SDL nextstate: the end of a transition and the choice of what the instance does next; the RPC wait.
#pragma once

#include <cstdint>

#include "runtime/kernel/instances.h"
#include "runtime/kernel/symbols.h"

// Ends the running transition of instance (of its ActiveSrv, with services) in state stateNumber
// (xRpcWaitStateNumber keeps the state, xDecisionErrorStateNumber parks it in no queue). Returns the
// consumed signal to its pool and chooses the next signal, continuous signal or wait. Answers 0.
int NextState(xProcessInstance* instance, std::int32_t stateNumber);
// Suspends the running unit until the reply signal of a remote procedure arrives; it resumes at restart.
void WaitForReply(xProcessInstance* instance, std::int32_t restartAddress, xSignalDefNode* reply);
// The state the instance's running unit is in: the active service's active procedure's, else the service's,
// else the process's own active procedure's, else the process's.
std::int32_t CurrentStateOf(const xProcessInstance* instance);
