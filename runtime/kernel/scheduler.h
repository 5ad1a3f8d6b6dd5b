// Start-up of the simulator and the main loop.
#pragma once

#include "runtime/kernel/error_flag.h"
#include "runtime/kernel/instances.h"
#include "runtime/kernel/kernel_state.h"
#include "runtime/kernel/simulator_exit.h"
#include "runtime/kernel/symbols.h"

// Back to the state before start-up: empty queues and pools, Now 0, counters 0. Records handed out before
// stay where they are (identities are never freed, so old PIds stay safe to follow).
void ResetKernelGlobals();

void InitSchedulerState(xSchedulerState* state);

void InitSimulator(int argc, char** argv);

// What one pass of the main loop did.
enum class xPassResult {
    Idle,
    TimerDelivered,
    TransitionRun,
    NothingToConsume,
};
xPassResult RunMainLoopPass();
// Called once before the passes start.
void BeginMainLoop();
[[noreturn]] void RunMainLoop();

void RecheckCheckList(xProcessInstance* sentinel);
void OutputExpiredTimer(xTimerRecord* timer);
void StartServices(xProcessInstance* instance);
int AddEnvConnection(xSymbolNode* node);
