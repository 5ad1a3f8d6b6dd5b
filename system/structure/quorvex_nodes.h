// The static symbol nodes of the system Quorvex and the instance and signal records they describe.
#pragma once

#include <cstdint>

#include "runtime/kernel/instances.h"
#include "runtime/kernel/symbols.h"
#include "runtime/kernel/time_values.h"
#include "runtime/values/sort_descriptors.h"

// Producers, consumers and their signal routes come in families of ten, numbered k = 1..10.
constexpr int xFamilySize = 10;

// ---- Instance records: the header, the variables in declaration order, then the hidden timer word ----

struct xProducerInstance {
    xProcessInstance header;
    xDuration someTime;
    std::int32_t myID;
    std::int32_t numberToWrite;
    xPId mahPID;
    xSignalRecord* walkingTime;
};

struct xIoInstance {
    xProcessInstance header;
    std::int32_t numberWritten;
    std::int32_t writeID;
    xPId writePID;
    std::int32_t readID;
    xPId readPID;
};

struct xConsumerInstance {
    xProcessInstance header;
    xDuration theseTimes;
    std::int32_t stuffRead;
    std::int32_t myID;
    xPId mahPID;
    xSignalRecord* coolTimes;
};

// ---- Signal records: the header, then the parameters in order ----

struct xRequestWriteSignal {
    xSignalRecord header;
    std::int32_t id;
    std::int32_t number;
    xPId writer;
};

struct xRequestReadSignal {
    xSignalRecord header;
    std::int32_t id;
    xPId reader;
};

struct xApproveReadSignal {
    xSignalRecord header;
    std::int32_t number;
};

// consumerXReadItemY and producerXWroteItemY: who, and which number.
struct xReportSignal {
    xSignalRecord header;
    std::int32_t id;
    std::int32_t number;
};

// ---- Nodes ----

// Highest symbol numbers of the transition functions.
constexpr std::int32_t xProducerHighestSymbol = 14;
constexpr std::int32_t xIoHighestSymbol = 9;
constexpr std::int32_t xConsumerHighestSymbol = 12;

// Both directions of a channel or signal route: [0] is inserted first. Each direction conveys at most two
// signals and leads to at most ten nodes; the arrays keep a null after the last entry.
struct xChannelPair {
    xChannelNode node[2];
    xSignalDefNode* signals[2][3];
    xSymbolNode* connections[2][xFamilySize + 1];
};

// What every process has: its node, its start-up signal, its two states, and the arrays and run-time cells
// these point to.
struct xProcessGroup {
    xProcessNode process;
    xSignalDefNode startup;
    xStateNode state[2];
    xStateNode* stateNodes[3];
    xSignalDefNode* validInputs[3];
    xSymbolNode* connections[4];
    xProcessInstance* activeInstances;
    xProcessInstance* freeInstances;
    xSignalRecord* freeStartupSignals;
    std::int32_t symbolCounters[xProducerHighestSymbol + 1];
    std::int32_t transitionCounters[2][3];
};

// What the generated code of producer k takes from its member: the number k, its delays in whole seconds,
// and the base line of its code in the generated source file.
struct xProducerConstants {
    std::int32_t k;
    std::int32_t firstDelay;
    std::int32_t laterDelay;
    int baseLine;
};

// The same for consumer k: its number, its one delay, its base line.
struct xConsumerConstants {
    std::int32_t k;
    std::int32_t delay;
    int baseLine;
};

struct xProducerNodes {
    xProcessGroup group;
    xSortNode iLikeToWrite;
    xSyntypeDescriptor iLikeToWriteSort;
    xSignalDefNode walkingTime;
    xVariableNode variables[4];
    // ProducerLine k.
    xChannelPair route;
    // The member's constants, beside its nodes so that the family's shared transition function reaches them
    // from the process node without a search.
    xProducerConstants constants;
};

struct xIoNodes {
    xProcessGroup group;
    xVariableNode variables[5];
    xChannelPair produceMe;
    xChannelPair lineOut;
    xChannelPair consumeMe;
};

struct xConsumerNodes {
    xProcessGroup group;
    xSignalDefNode coolTimes;
    xVariableNode variables[4];
    // ConsumerLine k.
    xChannelPair route;
    // As in xProducerNodes.
    xConsumerConstants constants;
};

// Every node of the system, in one record.
struct xQuorvexNodes {
    xSystemNode system;
    xSortNode randomControl;
    xBlockNode producers;
    xBlockNode quorvexBlock;
    xBlockNode consumers;
    xProducerNodes producer[xFamilySize];
    xIoNodes io;
    xConsumerNodes consumer[xFamilySize];
    xChannelPair producerDongle;
    xChannelPair thisWayOrTheHighway;
    xChannelPair consumerDongle;
    xSignalDefNode requestWrite;
    xSignalDefNode approveWrite;
    xSignalDefNode requestRead;
    xSignalDefNode approveRead;
    xSignalDefNode consumerXReadItemY;
    xSignalDefNode producerXWroteItemY;
    // requestWrite 3, requestRead 2, approveRead 1, consumerXReadItemY 2, producerXWroteItemY 2.
    xSignalParameterNode parameters[10];
    // The environment's connections: the inward direction of ThisWayOrTheHighway.
    xSymbolNode* envConnections[2];
    // Free lists of the signals with parameters.
    xSignalRecord* freeRequestWrite;
    xSignalRecord* freeRequestRead;
    xSignalRecord* freeApproveRead;
    xSignalRecord* freeConsumerXReadItemY;
    xSignalRecord* freeProducerXWroteItemY;
};

extern xQuorvexNodes xQuorvex;

// Fills every node of xQuorvex with its constant content, unlinked from the tree; run-time cells start
// empty (records left on the nodes' own free lists by an earlier run are freed). Called by
// InitSystemSymbolTable before the nodes are inserted.
void BuildQuorvexNodes();

// The record behind an instance of each process family.
inline xProducerInstance* AsProducer(xProcessInstance* instance)
{
    return reinterpret_cast<xProducerInstance*>(instance);
}
inline xIoInstance* AsIo(xProcessInstance* instance) { return reinterpret_cast<xIoInstance*>(instance); }
inline xConsumerInstance* AsConsumer(xProcessInstance* instance)
{
    return reinterpret_cast<xConsumerInstance*>(instance);
}
