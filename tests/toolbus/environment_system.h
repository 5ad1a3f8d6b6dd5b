// A small system whose environment can talk to it: process Ping takes sigIn (an Integer and a PId) from the
// environment through channel cIn and route rEnvPing, and sends sigOut back through cOut.
#pragma once

#include <cstddef>
#include <cstdint>

#include "runtime/kernel/instances.h"
#include "runtime/kernel/kernel_hooks.h"
#include "runtime/kernel/runtime_state.h"
#include "runtime/kernel/scheduler.h"
#include "runtime/kernel/symbols.h"
#include "runtime/values/predefined_sorts.h"

namespace envtest {

// Layout of a sigIn or sigOut signal: the common record head comes first, then the two parameters
// at the offsets the parameter nodes give.
struct xSigInRecord {
    xSignalRecord head;
    std::int32_t count;
    xPId who;
};

// The nodes point at one another through member addresses. Several of these addresses, such as
// rPingEnv and cOut, belong to members declared further down; only their addresses are taken
// during initialization, so the declaration order still works.
struct EnvironmentSystem {
    xSignalDefNode sigIn = Signal("sigIn", sizeof(xSigInRecord));
    xSignalDefNode sigOut = Signal("sigOut", sizeof(xSigInRecord));
    xSignalParameterNode inCount = Parameter(sigIn, "count", xIntegerSortNode, offsetof(xSigInRecord, count));
    xSignalParameterNode inWho = Parameter(sigIn, "who", xPIdSortNode, offsetof(xSigInRecord, who));
    xSignalParameterNode outCount = Parameter(sigOut, "count", xIntegerSortNode, offsetof(xSigInRecord, count));
    xSignalParameterNode outWho = Parameter(sigOut, "who", xPIdSortNode, offsetof(xSigInRecord, who));

    // Null-terminated list of the signals Ping accepts. idleActions has the same length.
    xSignalDefNode* inputs[2] = {&sigIn, nullptr};
    unsigned char idleActions[2] = {xActionInput, xActionDiscard};
    std::int32_t restarts[3] = {1, 0, 0};
    // The Idle state of Ping. Its parent link is filled in by the constructor, once ping exists.
    xStateNode idle{{xStateEC, nullptr, nullptr, nullptr, "Idle"},
                    1,
                    idleActions,
                    restarts,
                    nullptr,
                    nullptr,
                    0,
                    nullptr,
                    nullptr,
                    ""};
    // Index 0 is the kernel's start state and index 1 is Idle. NewPing relies on this when it sets
    // state to 1.
    xStateNode* states[2] = {&xStartStateNode, &idle};
    xProcessInstance* active = nullptr;
    xProcessInstance* freeInstances = nullptr;
    // Ping's only outgoing connection is route rPingEnv.
    xSymbolNode* pingConnections[2] = {&rPingEnv.head, nullptr};
    // Process() reads states, inputs, pingConnections, active and freeInstances. All of these are
    // declared above ping, so they are already initialized when it runs.
    xProcessNode ping = Process();

    xSignalDefNode* inSet[2] = {&sigIn, nullptr};
    xSignalDefNode* outSet[2] = {&sigOut, nullptr};
    xSymbolNode* toPing[2] = {&ping.head, nullptr};
    xSymbolNode* toREnvPing[2] = {&rEnvPing.head, nullptr};
    xSymbolNode* toCOut[2] = {&cOut.head, nullptr};
    xSymbolNode* toEnv[2] = {&xEnvNode.head, nullptr};
    // Signals flow environment → cIn → rEnvPing → Ping, and Ping → rPingEnv → cOut → environment.
    // Each channel names the other in its last field, while the routes name none.
    xChannelNode cIn{{xChannelEC, nullptr, nullptr, &SymbolTableRoot.head, "cIn"}, inSet, toREnvPing, &cOut};
    xChannelNode cOut{{xChannelEC, nullptr, nullptr, &SymbolTableRoot.head, "cOut"}, outSet, toEnv, &cIn};
    xChannelNode rEnvPing{{xSignalrouteEC, nullptr, nullptr, nullptr, "rEnvPing"}, inSet, toPing, nullptr};
    xChannelNode rPingEnv{{xSignalrouteEC, nullptr, nullptr, nullptr, "rPingEnv"}, outSet, toCOut, nullptr};
    xSymbolNode* envConnections[2] = {&cIn.head, nullptr};

    // The signal hangs directly under the symbol-table root, with an empty diagram reference.
    static xSignalDefNode Signal(const char* name, std::size_t size)
    {
        xSignalDefNode node{};
        node.head = {xSignalEC, nullptr, nullptr, &SymbolTableRoot.head, name};
        node.recordSize = static_cast<std::int32_t>(size);
        node.diagramReference = "";
        return node;
    }
    // The parameter takes its sort descriptor from the sort node and stores the byte offset of its
    // field in xSigInRecord.
    static xSignalParameterNode Parameter(xSignalDefNode& signal, const char* name, xSortNode& sort, std::size_t offset)
    {
        return xSignalParameterNode{{xSignalParameterEC, nullptr, nullptr, &signal.head, name},
                                    &sort,
                                    sort.sortDescriptor,
                                    static_cast<std::int32_t>(offset)};
    }
    xProcessNode Process()
    {
        xProcessNode node{};
        node.head = {xProcessEC, nullptr, nullptr, &SymbolTableRoot.head, "Ping"};
        node.stateNodes = states;
        node.validInputs = inputs;
        node.connections = pingConnections;
        // -1 together with the -1 trace levels below is kept as given. The PAD returns 0 and does
        // nothing else.
        node.maxInstances = -1;
        node.activeInstances = &active;
        node.instanceSize = xProcessInstanceSize;
        node.priority = 100;
        node.freeInstances = &freeInstances;
        node.traceLevel = node.grTraceLevel = node.mscLevel = -1;
        node.inputCount = 1;
        node.PAD = [](xProcessInstance*) { return 0; };
        node.diagramReference = "";
        return node;
    }

    // The kernel started (with the environment's instance) and the system's nodes inserted.
    EnvironmentSystem()
    {
        // The kernel is started first, and only then are the global environment node's connections
        // and the system's nodes set up.
        InitSimulator(0, nullptr);
        xEnvNode.connections = envConnections;
        for (xSymbolNode* node : {&sigIn.head, &sigOut.head, &inCount.head, &inWho.head, &outCount.head, &outWho.head,
                                  &cIn.head, &cOut.head, &ping.head})
            InsertSymbolNode(node);
        // Set here rather than in the initializer, because ping's head is only complete after
        // Process() has run.
        idle.head.parent = &ping.head;
        InsertSymbolNode(&idle.head);
    }
    ~EnvironmentSystem()
    {
        // The global environment node would otherwise keep pointing into this object after it is
        // destroyed.
        xEnvNode.connections = nullptr;
        ResetRuntimeState();
    }
    // Copies are deleted because a copy's nodes would still point at the original's members.
    EnvironmentSystem(const EnvironmentSystem&) = delete;
    EnvironmentSystem& operator=(const EnvironmentSystem&) = delete;

    // A Ping instance waiting in Idle.
    xProcessInstance* NewPing()
    {
        // Allocated with the null PId as parent. The state is set straight to Idle, bypassing the
        // start transition.
        xProcessInstance* instance = AllocateProcessInstance(&ping, xNullPId).local->instance;
        instance->state = 1;
        return instance;
    }
};

// Valid because xSigInRecord starts with its xSignalRecord head.
inline xSigInRecord* AsSigIn(xSignalRecord* signal) { return reinterpret_cast<xSigInRecord*>(signal); }

}  // namespace envtest
