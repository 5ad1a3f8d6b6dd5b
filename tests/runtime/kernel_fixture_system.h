// The kernel's fixture for later issues: a small static system of processes, services, routes and channels,
// with every signal-flow event of the kernel recorded.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "kernel_fixture.h"
#include "runtime/host/host.h"
#include "runtime/kernel/create_stop.h"
#include "runtime/kernel/nextstate.h"
#include "runtime/kernel/runtime_state.h"
#include "runtime/kernel/scheduler.h"
#include "runtime/kernel/signal_output.h"
#include "runtime/kernel/signal_routing.h"
#include "runtime/kernel/timers.h"
#include "terminal_fixture.h"

namespace kernel_test {

// Joins with one blank, e.g. Named("TraceOutput", "sigA") gives "TraceOutput sigA".
inline std::string Named(const char* event, const char* name) { return std::string(event) + " " + name; }
inline const char* NameOf(const xSignalRecord* signal) { return signal->signalNode->head.name; }

// Adds the output, create, stop, timer and nextstate events to the recording hooks.
inline void InstallSignalRecordingHooks()
{
    // Starts from the basic fakes, which also reset the hooks and the log; the two timer hooks
    // below replace their plain versions with ones that also log the signal name.
    InstallRecordingHooks();
    xHooks.TraceOutput = [](xSignalRecord* s) { CallLog().push_back(Named("TraceOutput", NameOf(s))); };
    xHooks.TraceImmediateNullTransition = [](xSignalRecord* s) {
        CallLog().push_back(Named("TraceImmediateNullTransition", NameOf(s)));
    };
    // The found argument is appended, so an output that found a receiver logs e.g. "MscLogOutput
    // sigA 1".
    xHooks.MscLogOutput = [](xSignalRecord* s, int found, xSymbolNode**, int) {
        CallLog().push_back(Named("MscLogOutput", NameOf(s)) + " " + std::to_string(found));
    };
    xHooks.MscLogEnvInput = [](xSignalRecord* s) { CallLog().push_back(Named("MscLogEnvInput", NameOf(s))); };
    xHooks.MscLogLostInput = [](xSignalRecord* s) { CallLog().push_back(Named("MscLogLostInput", NameOf(s))); };
    xHooks.LogSignalOutput = [](xSignalRecord* s, int found, xSymbolNode**, int) {
        CallLog().push_back(Named("LogSignalOutput", NameOf(s)) + " " + std::to_string(found));
    };
    xHooks.TraceTimerNullTransition = [](xSignalRecord* s) {
        CallLog().push_back(Named("TraceTimerNullTransition", NameOf(s)));
    };
    xHooks.MscLogLostTimeout = [](xSignalRecord* s) { CallLog().push_back(Named("MscLogLostTimeout", NameOf(s))); };
    xHooks.TraceNullTransition = [](xProcessInstance*, xSignalRecord* s) {
        CallLog().push_back(Named("TraceNullTransition", NameOf(s)));
    };
    xHooks.MscLogDiscardedSignal = [](xProcessInstance*, xSignalRecord* s) {
        CallLog().push_back(Named("MscLogDiscardedSignal", NameOf(s)));
    };
    // Only the state number is logged, e.g. "TraceNextstate 2".
    xHooks.TraceNextstate = [](xProcessInstance*, std::int32_t s) {
        CallLog().push_back("TraceNextstate " + std::to_string(s));
    };
    xHooks.MscLogNextState = [](xProcessInstance*, std::int32_t s) {
        CallLog().push_back("MscLogNextState " + std::to_string(s));
    };
    xHooks.TraceCreate = [](xSignalRecord*) { Record("TraceCreate"); };
    xHooks.TraceCreateFailed = [](xProcessNode* n) { CallLog().push_back(Named("TraceCreateFailed", n->head.name)); };
    xHooks.MscLogCreateFailed = [](xProcessNode* n, xPId, xSignalRecord*) {
        CallLog().push_back(Named("MscLogCreateFailed", n->head.name));
    };
    xHooks.MscLogInstanceHead = [](xPId, xSignalRecord*) { Record("MscLogInstanceHead"); };
    xHooks.TraceStop = [](xProcessInstance*) { Record("TraceStop"); };
    xHooks.MscLogStop = [](xProcessInstance*) { Record("MscLogStop"); };
    xHooks.TraceSet = [](xTime, xSignalRecord* s) { CallLog().push_back(Named("TraceSet", NameOf(s))); };
    xHooks.TraceReset = [](xSignalRecord* s) { CallLog().push_back(Named("TraceReset", NameOf(s))); };
    // The code is appended after the signal name, e.g. "TraceTimerRemoved tick 0".
    xHooks.TraceTimerRemoved = [](int code, xSignalRecord* s) {
        CallLog().push_back(Named("TraceTimerRemoved", NameOf(s)) + " " + std::to_string(code));
    };
    xHooks.MscLogSetTimer = [](xTime, xSignalRecord* s) { CallLog().push_back(Named("MscLogSetTimer", NameOf(s))); };
    xHooks.MscLogResetTimer = [](xSignalRecord* s) { CallLog().push_back(Named("MscLogResetTimer", NameOf(s))); };
    xHooks.MscLogExplicitResetTimer = [](xSignalRecord* s) {
        CallLog().push_back(Named("MscLogExplicitResetTimer", NameOf(s)));
    };
}

// A timer whose one parameter is an Integer.
struct xParamTimerRecord {
    // The timer record comes first, so a pointer to the signal record can be reinterpreted as this
    // struct to reach value; ptick's recordSize is sizeof this struct.
    xTimerRecord timer;
    std::int32_t value;
};

// Instance and service records with their timer words.
struct xPingData {
    // head comes first so that Data() can reinterpret an instance pointer; the offsets of the two
    // words below are given to tick and ptick as their timerOffset.
    xProcessInstance head;
    xSignalRecord* tickWord;
    xSignalRecord* ptickList;
};
struct xWorkerData {
    xServiceInstance head;
    xSignalRecord* svcTickWord;
};

// Counts calls to FreeParameter; each SignalSystem constructor sets it back to 0 because inline
// globals outlive a test.
inline int gFreedTimerParameters = 0;
// Read by Condition: true turns the guarded signal into an input, false into a save.
inline bool gConditionHolds = false;
// Read by Continuous: true yields restart 77, false yields 0.
inline bool gContinuousEnabled = false;

// The system, by process:
//   Ping (priority 100, at most 2 instances): Idle (1) takes sigA, saves sigB, takes sigPrio as priority input,
//     takes both timers; Busy (2) takes only sigB. Routes: rPingPong (sigA, sigB) to Pong, rPingEnv (sigOut)
//     and channel cEnv to the environment. Timers: tick (no parameters), ptick (one Integer parameter).
//   Pong (priority 50): Wait (1) takes sigA, sigB under an enabling condition, and has a continuous signal
//     (priority 5, restart 77). Route rPongPing (sigA) back to Ping.
//   Loop (priority 100): its only channel cyc1 leads to cyc2 and back, both carrying sigA.
//   Svc (priority 100): services Reader (takes sigA and its timer svcTick) and Writer (takes sigB; its state
//     has an enabling condition).
//   The environment reaches Ping by channel cEnvIn and route rEnvPing (sigA).
struct SignalSystem {
    // Signals and timers.
    xSignalDefNode sigA = MakeSignal(xSignalEC, "sigA", xSignalRecordSize);
    xSignalDefNode sigB = MakeSignal(xSignalEC, "sigB", xSignalRecordSize);
    xSignalDefNode sigPrio = MakeSignal(xSignalEC, "sigPrio", xSignalRecordSize);
    xSignalDefNode sigOut = MakeSignal(xSignalEC, "sigOut", xSignalRecordSize);
    // The timer's offset is the place of tickWord inside a Ping record, which only exists because
    // Ping's instanceSize is sizeof(xPingData).
    xSignalDefNode tick = MakeSignal(xTimerEC, "tick", xTimerRecordSize, nullptr,
                                     static_cast<std::int32_t>(offsetof(xPingData, tickWord)));
    // Free list for ptick records; MakeParamTimer stores its address, and the destructor drains
    // it.
    xSignalRecord* ptickFree = nullptr;
    xSignalDefNode ptick = MakeParamTimer();
    xSignalDefNode svcTick = MakeSignal(xTimerEC, "svcTick", xTimerRecordSize, nullptr,
                                        static_cast<std::int32_t>(offsetof(xWorkerData, svcTickWord)));
    xSignalRecord* startupFree = nullptr;
    // The start-up signal has its own free list, which the destructor also drains.
    xSignalDefNode startup = MakeSignal(xStartupSignalEC, "-", xSignalRecordSize, &startupFree);

    // Ping.
    xSignalDefNode* pingInputs[6] = {&sigA, &sigB, &sigPrio, &tick, &ptick, nullptr};
    // One action per input slot: sigA input, sigB save, sigPrio priority input, tick and ptick
    // input, and the null slot discard.
    unsigned char idleActions[6] = {xActionInput, xActionSave,  xActionPriorityInput,
                                    xActionInput, xActionInput, xActionDiscard};
    unsigned char busyActions[6] = {xActionDiscard, xActionInput,   xActionDiscard,
                                    xActionDiscard, xActionDiscard, xActionDiscard};
    // Restart entries by input slot: sigA 10, sigB 11, sigPrio 12, tick 13, ptick 14.
    std::int32_t pingRestarts[7] = {10, 11, 12, 13, 14, 0, 99};
    // The priority-input flag goes with the xActionPriorityInput entry in idleActions.
    xStateNode pingIdle = MakeState("Idle", 1, idleActions, pingRestarts, xStateHasPriorityInputs);
    xStateNode pingBusy = MakeState("Busy", 2, busyActions, pingRestarts);
    xStateNode* pingStates[3] = {&xStartStateNode, &pingIdle, &pingBusy};
    xProcessInstance* pingActive = nullptr;
    xProcessInstance* pingFree = nullptr;
    // Only addresses of the route members declared further down are taken here, which is valid
    // before those members are initialised.
    xSymbolNode* pingConnections[3] = {&rPingPong.head, &rPingEnv.head, nullptr};
    // An input count of 5 matches the five non-null entries of pingInputs; the instance size makes
    // room for the timer words, with priority 100 and at most 2 instances.
    xProcessNode ping = MakeProcess("Ping", pingStates, pingInputs, pingConnections, 5, &pingActive, &pingFree,
                                    static_cast<std::int32_t>(sizeof(xPingData)), 100, 2);

    // Pong.
    xSignalDefNode* pongInputs[3] = {&sigA, &sigB, nullptr};
    // sigB's slot holds xActionEnablingCondition, so Condition decides per call whether it is
    // taken or saved.
    unsigned char waitActions[3] = {xActionInput, xActionEnablingCondition, xActionDiscard};
    std::int32_t pongRestarts[4] = {20, 21, 0, 0};
    // xStateHasConditions goes with the enabling-condition entry; Continuous supplies the
    // continuous signal.
    xStateNode pongWait = MakeState("Wait", 1, waitActions, pongRestarts, xStateHasConditions, &SignalSystem::Condition,
                                    &SignalSystem::Continuous);
    xStateNode* pongStates[2] = {&xStartStateNode, &pongWait};
    xProcessInstance* pongActive = nullptr;
    xProcessInstance* pongFree = nullptr;
    xSymbolNode* pongConnections[2] = {&rPongPing.head, nullptr};
    xProcessNode pong = MakeProcess("Pong", pongStates, pongInputs, pongConnections, 2, &pongActive, &pongFree,
                                    xProcessInstanceSize, 50, -1);

    // Loop.
    xSignalDefNode* loopInputs[2] = {&sigB, nullptr};
    xProcessInstance* loopActive = nullptr;
    xProcessInstance* loopFree = nullptr;
    xSymbolNode* loopConnections[2] = {&cyc1.head, nullptr};
    xStateNode* loopStates[1] = {&xStartStateNode};
    xProcessNode loop = MakeProcess("Loop", loopStates, loopInputs, loopConnections, 1, &loopActive, &loopFree,
                                    xProcessInstanceSize, 100, -1);

    // Svc and its services.
    xSignalDefNode* svcInputs[4] = {&sigA, &sigB, &svcTick, nullptr};
    xSignalDefNode* readerInputs[3] = {&sigA, &svcTick, nullptr};
    unsigned char readerActions[3] = {xActionInput, xActionInput, xActionDiscard};
    std::int32_t readerRestarts[4] = {30, 31, 0, 0};
    xStateNode readerIdle = MakeState("ReaderIdle", 1, readerActions, readerRestarts);
    xStateNode* readerStates[2] = {&xStartStateNode, &readerIdle};
    xServiceInstance* readerFree = nullptr;
    // Reader instances are xWorkerData-sized so svcTick's timerOffset lands on svcTickWord.
    xServiceNode reader = MakeService("Reader", readerStates, readerInputs, 2, &readerFree,
                                      static_cast<std::int32_t>(sizeof(xWorkerData)));
    xSignalDefNode* writerInputs[2] = {&sigB, nullptr};
    unsigned char writerActions[2] = {xActionEnablingCondition, xActionDiscard};
    std::int32_t writerRestarts[3] = {40, 0, 0};
    xStateNode writerIdle =
        MakeState("WriterIdle", 1, writerActions, writerRestarts, xStateHasConditions, &SignalSystem::Condition);
    xStateNode* writerStates[2] = {&xStartStateNode, &writerIdle};
    xServiceInstance* writerFree = nullptr;
    // Writer takes plain service instances, since it owns no timer word.
    xServiceNode writer = MakeService("Writer", writerStates, writerInputs, 1, &writerFree, xServiceInstanceSize);
    xServiceNode* svcServices[3] = {&reader, &writer, nullptr};
    xProcessInstance* svcActive = nullptr;
    xProcessInstance* svcFree = nullptr;
    xStateNode* svcStates[1] = {&xStartStateNode};
    // Svc has no connections, so its signals take no route from it.
    xProcessNode svc =
        MakeProcess("Svc", svcStates, svcInputs, nullptr, 3, &svcActive, &svcFree, xProcessInstanceSize, 100, -1);

    // Routes and channels.
    xSignalDefNode* abSet[3] = {&sigA, &sigB, nullptr};
    xSignalDefNode* aSet[2] = {&sigA, nullptr};
    xSignalDefNode* outSet[2] = {&sigOut, nullptr};
    xSymbolNode* toPong[2] = {&pong.head, nullptr};
    xSymbolNode* toPing[2] = {&ping.head, nullptr};
    xSymbolNode* toCEnv[2] = {&cEnv.head, nullptr};
    xSymbolNode* toEnv[2] = {&xEnvNode.head, nullptr};
    xSymbolNode* toREnvPing[2] = {&rEnvPing.head, nullptr};
    xSymbolNode* toCyc1[2] = {&cyc1.head, nullptr};
    xSymbolNode* toCyc2[2] = {&cyc2.head, nullptr};
    // The last field pairs each channel with the opposite-direction one: rPingPong with rPongPing,
    // and cEnv with cEnvIn.
    xChannelNode rPingPong{{xSignalrouteEC, nullptr, nullptr, nullptr, "rPingPong"}, abSet, toPong, &rPongPing};
    xChannelNode rPongPing{{xSignalrouteEC, nullptr, nullptr, nullptr, "rPongPing"}, aSet, toPing, &rPingPong};
    xChannelNode rPingEnv{{xSignalrouteEC, nullptr, nullptr, nullptr, "rPingEnv"}, outSet, toCEnv, nullptr};
    xChannelNode cEnv{{xChannelEC, nullptr, nullptr, nullptr, "cEnv"}, outSet, toEnv, &cEnvIn};
    xChannelNode cEnvIn{{xChannelEC, nullptr, nullptr, nullptr, "cEnvIn"}, aSet, toREnvPing, &cEnv};
    xChannelNode rEnvPing{{xSignalrouteEC, nullptr, nullptr, nullptr, "rEnvPing"}, aSet, toPing, nullptr};
    // cyc1 leads only to cyc2 and cyc2 only back to cyc1, so the path from Loop never reaches a
    // process or the environment.
    xChannelNode cyc1{{xChannelEC, nullptr, nullptr, nullptr, "cyc1"}, aSet, toCyc2, nullptr};
    xChannelNode cyc2{{xChannelEC, nullptr, nullptr, nullptr, "cyc2"}, aSet, toCyc1, nullptr};
    // Installed as the global environment node's connections by the constructor.
    xSymbolNode* envConnections[2] = {&cEnvIn.head, nullptr};

    static xSignalDefNode MakeSignal(xSymbolKind kind, const char* name, std::int32_t size,
                                     xSignalRecord** freeList = nullptr, std::int32_t timerOffset = 0)
    {
        xSignalDefNode node{};
        // Timers get no parent here; the constructor attaches each one under its process or
        // service, while every other signal hangs from the symbol table root.
        node.head = {kind, nullptr, nullptr, kind == xTimerEC ? nullptr : &SymbolTableRoot.head, name};
        node.recordSize = size;
        node.freeSignals = freeList;
        node.diagramReference = "";
        node.timerOffset = timerOffset;
        return node;
    }
    // Not static, because it needs the address of this object's ptickFree.
    xSignalDefNode MakeParamTimer()
    {
        xSignalDefNode node = MakeSignal(xTimerEC, "ptick", static_cast<std::int32_t>(sizeof(xParamTimerRecord)),
                                         &ptickFree, static_cast<std::int32_t>(offsetof(xPingData, ptickList)));
        // Two ptick timers count as equal only when their Integer values match, and each parameter
        // free bumps gFreedTimerParameters.
        node.parameterEqual = &SignalSystem::EqualParameter;
        node.freeParameters = &SignalSystem::FreeParameter;
        return node;
    }
    static xStateNode MakeState(const char* name, std::int32_t number, const unsigned char* actions,
                                const std::int32_t* restarts, std::int32_t flags = 0,
                                xEnablingConditionFunction condition = nullptr,
                                xContinuousSignalFunction continuous = nullptr)
    {
        xStateNode node{};
        node.head = {xStateEC, nullptr, nullptr, nullptr, name};
        node.stateNumber = number;
        node.inputActions = actions;
        node.restartAddresses = restarts;
        node.enablingCondition = condition;
        node.continuousSignals = continuous;
        node.flags = flags;
        node.diagramReference = "";
        return node;
    }
    static xServiceNode MakeService(const char* name, xStateNode** states, xSignalDefNode** inputs,
                                    std::int32_t inputCount, xServiceInstance** freeList, std::int32_t size)
    {
        xServiceNode node{};
        node.head = {xServiceEC, nullptr, nullptr, nullptr, name};
        node.stateNodes = states;
        node.validInputs = inputs;
        node.instanceSize = size;
        node.inputCount = inputCount;
        node.freeServices = freeList;
        // Services share the process transition function, so their consumptions are logged the
        // same way.
        node.PAD = &SignalSystem::Transition;
        return node;
    }
    static xProcessNode MakeProcess(const char* name, xStateNode** states, xSignalDefNode** inputs,
                                    xSymbolNode** connections, std::int32_t inputCount, xProcessInstance** active,
                                    xProcessInstance** freeList, std::int32_t size, std::int32_t priority,
                                    std::int32_t maxInstances)
    {
        xProcessNode node{};
        node.head = {xProcessEC, nullptr, nullptr, &SymbolTableRoot.head, name};
        node.stateNodes = states;
        node.validInputs = inputs;
        node.connections = connections;
        node.maxInstances = maxInstances;
        node.activeInstances = active;
        node.instanceSize = size;
        node.priority = priority;
        node.freeInstances = freeList;
        // -1 for all three levels.
        node.traceLevel = node.grTraceLevel = node.mscLevel = -1;
        node.inputCount = inputCount;
        node.PAD = &SignalSystem::Transition;
        node.diagramReference = "";
        return node;
    }

    // Logs "<process> <signal>" and stays in (or, from the start, enters) state 1.
    static int Transition(xProcessInstance* instance)
    {
        CallLog().push_back(Named(instance->processNode->head.name, NameOf(instance->signalToConsume)));
        // From the start state the instance moves to 1; from any other it stays put, e.g. Ping in
        // Busy consuming sigB logs "Ping sigB" and stays in 2.
        const std::int32_t state = CurrentStateOf(instance);
        return NextState(instance, state == xStartStateNumber ? 1 : state);
    }
    static int EqualParameter(xSignalRecord* a, xSignalRecord* b)
    {
        // Returns 1 or 0 from the comparison of the two values alone.
        return reinterpret_cast<xParamTimerRecord*>(a)->value == reinterpret_cast<xParamTimerRecord*>(b)->value;
    }
    static void FreeParameter(xSignalRecord*) { ++gFreedTimerParameters; }
    // The result is used as the action for the guarded signal.
    static int Condition(xSignalDefNode*, xProcessInstance*) { return gConditionHolds ? xActionInput : xActionSave; }
    static void Continuous(xProcessInstance* instance, std::int32_t* priority, xSymbolNode** unit,
                           std::int32_t* restart)
    {
        *priority = 5;
        *unit = HeadOf(instance->processNode);
        *restart = gContinuousEnabled ? 77 : 0;
    }

    SignalSystem()
    {
        // The globals are reset here because inline variables keep their values from one test to
        // the next.
        gFreedTimerParameters = 0;
        gConditionHolds = false;
        gContinuousEnabled = false;
        // This changes the kernel's global environment node, so its connections point at this
        // object's cEnvIn.
        xEnvNode.connections = envConnections;
        // Processes go in under the root before their children, because Attach gives each child a
        // parent that must already be in the table.
        for (xProcessNode* process : {&ping, &pong, &loop, &svc})
            InsertSymbolNode(&process->head);
        Attach(&pingIdle.head, &ping.head);
        Attach(&pingBusy.head, &ping.head);
        Attach(&pongWait.head, &pong.head);
        Attach(&tick.head, &ping.head);
        Attach(&ptick.head, &ping.head);
        Attach(&reader.head, &svc.head);
        Attach(&writer.head, &svc.head);
        Attach(&readerIdle.head, &reader.head);
        Attach(&writerIdle.head, &writer.head);
        Attach(&svcTick.head, &reader.head);
        // Svc only receives its service list after the services are in the table.
        svc.serviceNodes = svcServices;
    }

    // The free lists of the fixture's own nodes die with it; the kernel's shared pools are reset apart.
    ~SignalSystem()
    {
        // Each pool is walked by next until null, unlinking a record before it is freed.
        for (xSignalRecord** pool : {&startupFree, &ptickFree})
            while (*pool != nullptr) {
                xSignalRecord* record = *pool;
                *pool = record->next;
                FreeAndClear(record);
            }
        for (xServiceInstance** pool : {&readerFree, &writerFree})
            while (*pool != nullptr) {
                xServiceInstance* record = *pool;
                *pool = record->next;
                FreeAndClear(record);
            }
    }
    // Copying is deleted because the nodes hold addresses of this object's own members.
    SignalSystem(const SignalSystem&) = delete;
    SignalSystem& operator=(const SignalSystem&) = delete;

    static void Attach(xSymbolNode* node, xSymbolNode* parent)
    {
        node->parent = parent;
        InsertSymbolNode(node);
    }

    // A live instance of node in state (no start transition run).
    static xProcessInstance* InState(xProcessNode* node, std::int32_t state, std::int32_t block = 1)
    {
        // The state is set directly, so no start transition runs; block defaults to 1.
        xProcessInstance* instance = AllocateProcessInstance(node, xNullPId).local->instance;
        instance->state = state;
        instance->BlockInstNumber = block;
        return instance;
    }
    // Fields past head are only meaningful for instances allocated with sizeof(xPingData), that is
    // Ping instances.
    static xPingData* Data(xProcessInstance* instance) { return reinterpret_cast<xPingData*>(instance); }

    // A Svc instance whose services Reader (first, active) and Writer are both in state 1.
    xProcessInstance* NewSvc()
    {
        xProcessInstance* instance = InState(&svc, 1);
        AllocateServiceInstance(&writer, instance)->state = 1;
        AllocateServiceInstance(&reader, instance)->state = 1;
        return instance;
    }

    xSignalRecord* Signal(xSignalDefNode* node, xProcessInstance* to, xProcessInstance* from) const
    {
        // A null instance stands for xNullPId on either side.
        return AllocateSignal(node, to != nullptr ? to->Self : xNullPId, from != nullptr ? from->Self : xNullPId);
    }
    xSignalRecord* ParamTimer(xProcessInstance* owner, std::int32_t value)
    {
        xSignalRecord* timer = AllocateSignal(&ptick, owner->Self, owner->Self);
        // The Integer is written after allocation, so it decides what EqualParameter compares.
        reinterpret_cast<xParamTimerRecord*>(timer)->value = value;
        return timer;
    }
    xSignalRecord* Startup(xProcessInstance* creator)
    {
        const xPId sender = creator != nullptr ? creator->Self : xNullPId;
        // The receiver is xNullPId; the sender is the creator, or xNullPId when there is no
        // creator.
        return AllocateSignal(&startup, xNullPId, sender);
    }
};

// Names of the signals in an instance's port, oldest first.
inline std::vector<std::string> PortNames(xProcessInstance* instance)
{
    std::vector<std::string> names;
    // The port is a sentinel of a circular list, so the loop stops on reaching it again.
    xSignalRecord* port = InputPortOf(instance);
    for (xSignalRecord* s = port->next; s != port; s = s->next)
        names.push_back(NameOf(s));
    return names;
}

// The instances of the ready queue, first (running) to last.
inline std::vector<xProcessInstance*> ReadyQueue()
{
    std::vector<xProcessInstance*> queue;
    // The ready queue is circular around its sentinel, like the port.
    xProcessInstance* sentinel = Scheduler().ReadyQ;
    for (xProcessInstance* p = sentinel->next; p != sentinel; p = p->next)
        queue.push_back(p);
    return queue;
}

inline bool IsOnCheckList(const xProcessInstance* instance)
{
    // Returns true only if the very pointer is found between the check list's sentinel and its
    // return to it.
    xProcessInstance* sentinel = Scheduler().checkList;
    for (xProcessInstance* p = sentinel->next; p != sentinel; p = p->next)
        if (p == instance) return true;
    return false;
}

inline bool IsInPool(xSignalRecord* pool, const xSignalRecord* record)
{
    // Pools are null-terminated singly linked lists, unlike the circular queues.
    for (; pool != nullptr; pool = pool->next)
        if (pool == record) return true;
    return false;
}

// The kernel started, the system's nodes inserted, every event recorded, the console captured.
class SignalKernelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Runtime state is cleared before the hooks, and InitSimulator runs after them so its
        // start-up goes through the fakes; the log is emptied once the system is built.
        ResetRuntimeState();
        InstallSignalRecordingHooks();
        InitSimulator(0, nullptr);
        // Kept on the heap so TearDown can reset the runtime before the nodes and their free lists
        // are destroyed.
        sys = new SignalSystem();
        SetConsoleStream(console.stream());
        CallLog().clear();
    }
    void TearDown() override
    {
        // Pending console output is flushed before the runtime state is reset.
        FlushConsole();
        ResetRuntimeState();
        delete sys;
    }
    std::string Console()
    {
        // Flushed first so Text() holds everything written so far.
        FlushConsole();
        return console.Text();
    }

    MemoryStream console;
    SignalSystem* sys = nullptr;
};

}  // namespace kernel_test
