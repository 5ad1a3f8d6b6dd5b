// A small system on the kernel for tests: one process with a timer, recording fakes for the kernel's hooks.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/kernel/instances.h"
#include "runtime/kernel/kernel_hooks.h"
#include "runtime/kernel/nextstate.h"
#include "runtime/kernel/runtime_state.h"
#include "runtime/kernel/scheduler.h"
#include "runtime/kernel/symbols.h"

namespace kernel_test {

// Every hook call the fakes saw, in order.
inline std::vector<std::string>& CallLog()
{
    // A function-local static, so one log is shared by every fake and every test in the process;
    // it is only emptied where a fixture clears it.
    static std::vector<std::string> log;
    return log;
}
// The C string is copied into a std::string, so names read from node heads stay in the log after
// the nodes are gone.
inline void Record(const char* what) { CallLog().push_back(what); }

// The value the GetProceedUntilTime fake hands back; a test may change it before driving the loop,
// and each install of the hooks puts it back to xMaxTime.
inline xTime gProceedUntil = xMaxTime;

// Records every hook the main loop, start-up and timer delivery use.
inline void InstallRecordingHooks()
{
    // Reset first so that any hook not set below keeps what ResetKernelHooks installs, then empty
    // the log so entries from an earlier install do not leak in.
    ResetKernelHooks();
    CallLog().clear();
    gProceedUntil = xMaxTime;
    xHooks.StartToolBus = [](int, char**) { Record("StartToolBus"); };
    xHooks.ResetMonitorAtStartUp = [] { Record("ResetMonitorAtStartUp"); };
    xHooks.ResetValueNotationModes = [] { Record("ResetValueNotationModes"); };
    xHooks.InitPredefinedSymbols = [] { Record("InitPredefinedSymbols"); };
    xHooks.InitMonitorSettings = [] { Record("InitMonitorSettings"); };
    xHooks.InitSystemSymbolTable = [] { Record("InitSystemSymbolTable"); };
    xHooks.InitMonitor = [] { Record("InitMonitor"); };
    xHooks.PollToolBus = [] { Record("PollToolBus"); };
    xHooks.RunMonitor = [] { Record("RunMonitor"); };
    // Reads gProceedUntil at call time, not at install time, so a test can move it after the hooks
    // are in place.
    xHooks.GetProceedUntilTime = [] {
        Record("GetProceedUntilTime");
        return gProceedUntil;
    };
    xHooks.TraceTransitionStart = [](xProcessInstance*) { Record("TraceTransitionStart"); };
    xHooks.TraceTimerOutput = [](xSignalRecord*) { Record("TraceTimerOutput"); };
    xHooks.MscLogTimerOutput = [](xSignalRecord*) { Record("MscLogTimerOutput"); };
    xHooks.TraceTimerNullTransition = [](xSignalRecord*) { Record("TraceTimerNullTransition"); };
    xHooks.MscLogLostTimeout = [](xSignalRecord*) { Record("MscLogLostTimeout"); };
    xHooks.ReportNothingToConsume = [](xProcessInstance*) { Record("ReportNothingToConsume"); };
}

// Process "P" (priority 100) in state 1 after its start; its transition function logs the signal it
// consumes and ends in state 1.
struct TestSystem {
    // The process node below stores the addresses of these two fields, so they must live as long
    // as the process node does.
    xProcessInstance* active = nullptr;
    xProcessInstance* freeInstances = nullptr;
    xSignalDefNode timer{
        {xTimerEC, nullptr, nullptr, nullptr, "t"}, xTimerRecordSize, nullptr, nullptr, nullptr, "", 0};
    xSignalDefNode signal{
        {xSignalEC, nullptr, nullptr, nullptr, "s"}, xSignalRecordSize, nullptr, nullptr, nullptr, "", 0};
    // Positions line up with actions: timer and signal are inputs, and the null terminator's slot
    // holds xActionDiscard.
    xSignalDefNode* inputs[3] = {&timer, &signal, nullptr};
    unsigned char actions[3] = {xActionInput, xActionInput, xActionDiscard};
    std::int32_t restarts[4] = {1, 2, 0, 0};
    std::int32_t stateCounters[3] = {};
    xStateNode idle{{xStateEC, nullptr, nullptr, nullptr, "Idle"},
                    1,
                    actions,
                    restarts,
                    nullptr,
                    nullptr,
                    0,
                    stateCounters,
                    nullptr,
                    ""};
    // Indexed by state number: slot 0 is the kernel's start state and slot 1 is idle, which is why
    // a waiting instance is given state 1.
    xStateNode* states[2] = {&xStartStateNode, &idle};
    std::int32_t symbolCounters[4] = {};
    xProcessNode process{{xProcessEC, nullptr, nullptr, &SymbolTableRoot.head, "P"},
                         states,
                         inputs,
                         nullptr,
                         nullptr,
                         -1,
                         0,
                         0,
                         &active,
                         xProcessInstanceSize,
                         100,
                         &freeInstances,
                         -1,
                         -1,
                         nullptr,
                         3,
                         2,
                         -1,
                         symbolCounters,
                         0,
                         0,
                         &TestSystem::Transition,
                         nullptr,
                         nullptr,
                         0,
                         "",
                         nullptr};

    static int Transition(xProcessInstance* instance)
    {
        // The log gets the consumed signal's node name, "t" or "s" here, so tests can see which
        // one the transition took.
        Record(instance->signalToConsume->signalNode->head.name);
        NextState(instance, 1);
        return 0;
    }

    TestSystem()
    {
        // The process is inserted before idle because idle names the process head as its parent.
        InsertSymbolNode(&process.head);
        idle.head.parent = &process.head;
        InsertSymbolNode(&idle.head);
    }

    // A live instance waiting in state 1 with an empty port.
    xProcessInstance* NewWaitingInstance()
    {
        xPId pid = AllocateProcessInstance(&process, xNullPId);
        // The state is set by hand, so the start transition never runs for this instance.
        pid.local->instance->state = 1;
        return pid.local->instance;
    }

    // Puts a timer for owner into the timer queue after every timer with the same or an earlier expiry.
    static xTimerRecord* SetTimer(xSignalDefNode* node, xProcessInstance* owner, xTime expiry)
    {
        // The owner is both receiver and sender of the timer.
        xTimerRecord* timer = AsTimer(AllocateSignal(node, owner->Self, owner->Self));
        timer->expiry = expiry;
        xSignalRecord* sentinel = &Scheduler().timerQueue->signal;
        xSignalRecord* position = sentinel->next;
        // The walk passes every timer expiring at or before the new one, so equal expiries keep
        // the order they were set in. With expiries 5, 10, 10 queued, a new 10 stops at the
        // sentinel and goes last.
        while (position != sentinel && IsTimeLessOrEqual(AsTimer(position)->expiry, expiry))
            position = position->next;
        // The queue is circular around its sentinel, so linking before the sentinel appends at the
        // tail.
        LinkSignalBefore(&timer->signal, position);
        return timer;
    }
};

class KernelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The hooks go in before InitSimulator so its start-up calls reach the fakes; the log is
        // then emptied so each test sees only its own events.
        InstallRecordingHooks();
        InitSimulator(0, nullptr);
        CallLog().clear();
    }
    void TearDown() override { ResetRuntimeState(); }
};

// The timer queue from its first timer to its last.
inline std::vector<xTimerRecord*> TimerQueue()
{
    std::vector<xTimerRecord*> queue;
    xSignalRecord* sentinel = &Scheduler().timerQueue->signal;
    // The queue is a circular list closed by a sentinel, so the walk ends on reaching it again.
    for (xSignalRecord* t = sentinel->next; t != sentinel; t = t->next)
        queue.push_back(AsTimer(t));
    return queue;
}

}  // namespace kernel_test
