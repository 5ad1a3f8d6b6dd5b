// Start-up of the system: the nodes inserted in tree order and the 21 static instances created.
#include "system/structure/quorvex_init.h"

#include "runtime/kernel/create_stop.h"
#include "system/structure/quorvex_nodes.h"
#include "system/support/system_state.h"

namespace {

// Nodes enter the symbol table one by one, in the order of the calls below.
void Insert(xSymbolNode& node) { InsertSymbolNode(&node); }

// The static instance of a process: its start-up signal, with a NULL sender marking a static creation,
// in block instance 1.
void InsertProcessAndCreateInstance(xProcessGroup& group)
{
    Insert(group.process.head);
    Insert(group.startup.head);
    // The process node and its startup signal node are inserted first; the static instance is then
    // created from a startup signal whose receiver and sender are both NULL.
    CreateProcessInstance(AllocateSignal(&group.startup, xNullPId, xNullPId), &group.process, 1);
}

void InsertStates(xProcessGroup& group)
{
    // Inserts the group's two state nodes, state[0] first.
    Insert(group.state[0].head);
    Insert(group.state[1].head);
}

template <typename Variables>
void InsertVariables(Variables& variables)
{
    for (xVariableNode& variable : variables)
        Insert(variable.head);
}

void InsertChannelPair(xChannelPair& pair)
{
    Insert(pair.node[0].head);
    Insert(pair.node[1].head);
}

void InsertProducers()
{
    // The producers' block head comes first, then each member's process, sort, states, timer and
    // variables; all routes follow in a second loop.
    Insert(xQuorvex.producers.head);
    for (xProducerNodes& producer : xQuorvex.producer) {
        InsertProcessAndCreateInstance(producer.group);
        Insert(producer.iLikeToWrite.head);
        InsertStates(producer.group);
        Insert(producer.walkingTime.head);
        InsertVariables(producer.variables);
    }
    for (xProducerNodes& producer : xQuorvex.producer)
        InsertChannelPair(producer.route);
}

void InsertIo()
{
    xIoNodes& io = xQuorvex.io;
    // The block head is inserted with Io, before Io's process, states, variables and its three
    // channel pairs.
    Insert(xQuorvex.quorvexBlock.head);
    InsertProcessAndCreateInstance(io.group);
    InsertStates(io.group);
    InsertVariables(io.variables);
    InsertChannelPair(io.produceMe);
    InsertChannelPair(io.lineOut);
    InsertChannelPair(io.consumeMe);
}

void InsertConsumers()
{
    Insert(xQuorvex.consumers.head);
    for (xConsumerNodes& consumer : xQuorvex.consumer) {
        InsertProcessAndCreateInstance(consumer.group);
        InsertStates(consumer.group);
        Insert(consumer.coolTimes.head);
        InsertVariables(consumer.variables);
    }
    for (xConsumerNodes& consumer : xQuorvex.consumer)
        InsertChannelPair(consumer.route);
}

// Each signal is followed by its parameter nodes.
void InsertSignals()
{
    xQuorvexNodes& q = xQuorvex;
    xSignalDefNode* const signals[] = {&q.requestWrite, &q.approveWrite,       &q.requestRead,
                                       &q.approveRead,  &q.consumerXReadItemY, &q.producerXWroteItemY};
    // One cursor runs across all the signals, so each signal's parameter nodes must sit right
    // after the previous signal's in q.parameters. If parameters 0..2 have requestWrite as parent,
    // they follow it, and approveWrite gets none because the parent test fails at parameter 3.
    int parameter = 0;
    for (xSignalDefNode* signal : signals) {
        Insert(signal->head);
        for (; parameter < 10 && q.parameters[parameter].head.parent == &signal->head; ++parameter)
            Insert(q.parameters[parameter].head);
    }
}

}  // namespace

void InitSystemSymbolTable()
{
    xSystem.generatorBanner = xQuorvexGeneratorBanner;
    // The nodes are built before any is inserted or linked to the environment.
    BuildQuorvexNodes();
    // The environment reaches the system through the inward direction of ThisWayOrTheHighway.
    xEnvNode.connections = xQuorvex.envConnections;
    Insert(xQuorvex.system.head);
    Insert(xQuorvex.randomControl.head);
    InsertProducers();
    InsertIo();
    InsertConsumers();
    InsertChannelPair(xQuorvex.producerDongle);
    InsertChannelPair(xQuorvex.thisWayOrTheHighway);
    InsertChannelPair(xQuorvex.consumerDongle);
    InsertSignals();
}
