// The constant content of the system's nodes: names, kinds, parents, layouts, states, signal sets, routes.
#include "system/structure/quorvex_nodes.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <span>

#include "runtime/host/host.h"

#include "system/processes/consumer.h"
#include "system/processes/io.h"
#include "system/processes/producer.h"
#include "system/structure/symbol_references.h"
#include "system/support/random_control.h"

// The one global that holds every node of the system. As a global it starts zero-initialized, so
// the first call to BuildQuorvexNodes finds every free list empty and releases nothing.
xQuorvexNodes xQuorvex;

namespace {

// Indexed by k - 1 for member k. Producer 1 is plain "Producer" and the rest carry their number.
constexpr const char* kProducerNames[xFamilySize] = {
    "Producer",  "Producer2", "Producer3", "Producer4", "Producer5",
    "Producer6", "Producer7", "Producer8", "Producer9", "Producer10",
};
// Route names share the k - 1 index with kProducerNames, so producer k gets the route named for
// line k.
constexpr const char* kProducerRouteNames[xFamilySize] = {
    "ProducerLine1", "ProducerLine2", "ProducerLine3", "ProducerLine4", "ProducerLine5",
    "ProducerLine6", "ProducerLine7", "ProducerLine8", "ProducerLine9", "ProducerLine10",
};
// Same indexing as kProducerNames: k - 1 for consumer k.
constexpr const char* kConsumerNames[xFamilySize] = {
    "Consumer",  "Consumer2", "Consumer3", "Consumer4", "Consumer5",
    "Consumer6", "Consumer7", "Consumer8", "Consumer9", "Consumer10",
};
// Same indexing as kProducerRouteNames: consumer k gets ConsumerLine k.
constexpr const char* kConsumerRouteNames[xFamilySize] = {
    "ConsumerLine1", "ConsumerLine2", "ConsumerLine3", "ConsumerLine4", "ConsumerLine5",
    "ConsumerLine6", "ConsumerLine7", "ConsumerLine8", "ConsumerLine9", "ConsumerLine10",
};

// Input actions by position in the valid input set, then the action for a signal outside it; restart
// symbols by the same positions, then that of a spontaneous transition (none here).
struct xStateSpec {
    // The state's name as it appears on its node.
    const char* name;
    // Three columns: column 0 for validInputs[0], column 1 for validInputs[1], and column 2 for
    // any signal outside the set. The column order therefore has to match the inputs listed in
    // that family's xProcessSpec.
    unsigned char actions[3];
    // Only the first two slots ever hold a nonzero symbol in these tables.
    std::int32_t restarts[4];
    // The first nextstate symbol leading into the state, whose reference the state node carries.
    std::uint32_t nextstateSymbol;
};

// Producers and consumers wait for their timer, then for Io's answer; Io takes one kind of request per phase
// and keeps the other. The state nodes point into these tables, so they live as long as the program.
constexpr xStateSpec kProducerStates[2] = {
    {"SiDLing", {xActionDiscard, xActionInput, xActionDiscard}, {0, 1, 0, 0}, 8},
    {"ForcedToWait", {xActionInput, xActionDiscard, xActionDiscard}, {2, 0, 0, 0}, 10},
};
// Same shape as the producer table: SiDLing consumes only column 1 (coolTimes) and restarts at
// symbol 1, while ForcedWait consumes only column 0 (approveRead) and restarts at symbol 2.
constexpr xStateSpec kConsumerStates[2] = {
    {"SiDLing", {xActionDiscard, xActionInput, xActionDiscard}, {0, 1, 0, 0}, 8},
    {"ForcedWait", {xActionInput, xActionDiscard, xActionDiscard}, {2, 0, 0, 0}, 10},
};
// Column 0 is requestWrite and column 1 is requestRead. Phase1 consumes requestWrite, restarting
// at symbol 1, and saves requestRead for later; Phase2 does the reverse, restarting at symbol 2.
constexpr xStateSpec kIoStates[2] = {
    {"Phase1", {xActionInput, xActionSave, xActionDiscard}, {1, 0, 0, 0}, 3},
    {"Phase2", {xActionSave, xActionInput, xActionDiscard}, {0, 2, 0, 0}, 6},
};

// Picks the state table by family. Producer and Consumer get their own tables, and every other
// family value falls through to the Io table.
constexpr const xStateSpec (&StatesOf(xProcessFamily family))[2]
{
    return family == xProcessFamily::Producer   ? kProducerStates
           : family == xProcessFamily::Consumer ? kConsumerStates
                                                : kIoStates;
}

// One variable or signal parameter: its name, its sort, and the byte offset of its field within
// the instance or signal record.
struct xVariableSpec {
    // Used directly as the node's name when the node head is built.
    const char* name;
    // The node takes both this descriptor and the descriptor's sortNode.
    xSortDescriptor* sort;
    // Narrowed to 32 bits by SizeOf when the node is built.
    std::size_t offset;
};

// Rows follow the field order of xProducerInstance. The count of 4 matches
// xProducerNodes::variables, which BuildVariables fills index by index.
const xVariableSpec kProducerVariables[4] = {
    {"someTime", &xDurationDescriptor, offsetof(xProducerInstance, someTime)},
    {"myID", &xIntegerDescriptor, offsetof(xProducerInstance, myID)},
    {"numberToWrite", &xIntegerDescriptor, offsetof(xProducerInstance, numberToWrite)},
    {"mahPID", &xPIdDescriptor, offsetof(xProducerInstance, mahPID)},
};
// Five rows, matching the size of xIoNodes::variables.
const xVariableSpec kIoVariables[5] = {
    {"numberWritten", &xIntegerDescriptor, offsetof(xIoInstance, numberWritten)},
    {"writeID", &xIntegerDescriptor, offsetof(xIoInstance, writeID)},
    {"writePID", &xPIdDescriptor, offsetof(xIoInstance, writePID)},
    {"readID", &xIntegerDescriptor, offsetof(xIoInstance, readID)},
    {"readPID", &xPIdDescriptor, offsetof(xIoInstance, readPID)},
};
// Rows follow the field order of xConsumerInstance. The count of 4 matches
// xConsumerNodes::variables.
const xVariableSpec kConsumerVariables[4] = {
    {"theseTimes", &xDurationDescriptor, offsetof(xConsumerInstance, theseTimes)},
    {"stuffRead", &xIntegerDescriptor, offsetof(xConsumerInstance, stuffRead)},
    {"myID", &xIntegerDescriptor, offsetof(xConsumerInstance, myID)},
    {"mahPID", &xPIdDescriptor, offsetof(xConsumerInstance, mahPID)},
};

// The parameters of the five signals that have any, in signal order.
const xVariableSpec kSignalParameters[10] = {
    {" ", &xIntegerDescriptor, offsetof(xRequestWriteSignal, id)},
    {" ", &xIntegerDescriptor, offsetof(xRequestWriteSignal, number)},
    {" ", &xPIdDescriptor, offsetof(xRequestWriteSignal, writer)},
    {" ", &xIntegerDescriptor, offsetof(xRequestReadSignal, id)},
    {" ", &xPIdDescriptor, offsetof(xRequestReadSignal, reader)},
    {" ", &xIntegerDescriptor, offsetof(xApproveReadSignal, number)},
    {" ", &xIntegerDescriptor, offsetof(xReportSignal, id)},
    {" ", &xIntegerDescriptor, offsetof(xReportSignal, number)},
    {" ", &xIntegerDescriptor, offsetof(xReportSignal, id)},
    {" ", &xIntegerDescriptor, offsetof(xReportSignal, number)},
};

// Narrows sizes and offsets to the 32-bit fields the nodes use.
std::int32_t SizeOf(std::size_t size) { return static_cast<std::int32_t>(size); }

// A block node with no block type, bindings or named values, and one block instance. The trace and
// MSC levels start at -1.
xBlockNode Block(xSymbolNode* system, const char* name)
{
    return xBlockNode{.head = NodeHead(xBlockEC, system, name),
                      .blockType = nullptr,
                      .bindings = nullptr,
                      .namedValues = nullptr,
                      .blockInstances = 1,
                      .traceLevel = -1,
                      .grTraceLevel = -1,
                      .mscLevel = -1,
                      .mscSerial = 0};
}

// Writes one variable node per spec row, each parented to the process, at the same index. nodes
// must be at least as long as specs; the span lengths match because each call site passes arrays
// of equal size.
void BuildVariables(std::span<xVariableNode> nodes, xSymbolNode* parent, std::span<const xVariableSpec> specs)
{
    for (std::size_t i = 0; i < specs.size(); ++i) {
        const xVariableSpec& row = specs[i];
        nodes[i] = xVariableNode{.head = NodeHead(xVariableEC, parent, row.name),
                                 .sortNode = row.sort->sortNode,
                                 .sortDescriptor = row.sort,
                                 .offset = SizeOf(row.offset),
                                 .exportOffset = 0,
                                 .parameterFlags = 0};
    }
}

// What a process node needs beyond what every process of the system shares.
struct xProcessSpec {
    // Selects the state table through StatesOf and goes on to DiagramReferenceOf.
    xProcessFamily family;
    // The 1-based family member number. It is used only to look up the diagram reference, and Io
    // passes 1.
    int k;
    const char* name;
    xBlockNode* block;
    // Producers and consumers take this from their per-member function table, while Io passes
    // RunTransitionOfIo.
    xPADFunction transition;
    // The family's shared transition function, or null.
    xPADFunction sharedTransition;
    xFreeInstanceFunction freeVariables;
    // Called once per state to obtain that state's diagram reference, and also stored as the
    // process node's reference function.
    xReferenceFunction reference;
    std::int32_t highestSymbol;
    // The size of the family's instance record, such as sizeof(xProducerInstance).
    std::int32_t instanceSize;
    // The two signals of the valid input set. Their order decides which column of the state tables
    // applies to each of them.
    xSignalDefNode* inputs[2];
};

// Builds the two state nodes and the state list that the process node points to. Index 0 of the
// list is the kernel's shared start state and indices 1 and 2 are this group's states, so each
// stateNumber (i + 1) equals the node's position in stateNodes.
void BuildStates(xProcessGroup& group, const xProcessSpec& row)
{
    // A reference to the constant table itself. The inputActions and restartAddresses pointers
    // below therefore point into static storage that outlives the nodes.
    const xStateSpec(&states)[2] = StatesOf(row.family);
    for (int i = 0; i < 2; ++i) {
        // The out-value of the reference function. It is reset for each state and not used after
        // the call.
        int type = 0;
        group.state[i] = xStateNode{.head = NodeHead(xStateEC, &group.process.head, states[i].name),
                                    .stateNumber = i + 1,
                                    .inputActions = states[i].actions,
                                    .restartAddresses = states[i].restarts,
                                    .enablingCondition = nullptr,
                                    .continuousSignals = nullptr,
                                    .flags = 0,
                                    .transitionCounters = group.transitionCounters[i],
                                    .superState = nullptr,
                                    .diagramReference = row.reference(states[i].nextstateSymbol, &type)};
    }
    // stateNodes has three slots and all three are filled here, so the list has no trailing null.
    group.stateNodes[0] = &xStartStateNode;
    group.stateNodes[1] = &group.state[0];
    group.stateNodes[2] = &group.state[1];
}

// Fills the process node, its start-up signal and its valid input set, then builds the states. The
// node's array fields point into the same group, whose storage lives in the global xQuorvex, so
// the pointers stay valid.
void BuildProcessGroup(xProcessGroup& group, const xProcessSpec& row)
{
    // Computed once and shared by the process node and its start-up signal.
    const char* diagram = DiagramReferenceOf(row.family, row.k);
    group.process = xProcessNode{
        .head = NodeHead(xProcessEC, &row.block->head, row.name),
        .stateNodes = group.stateNodes,
        .validInputs = group.validInputs,
        .serviceNodes = nullptr,
        .connections = group.connections,
        .maxInstances = -1,
        .nextInstanceNumber = 1,
        .initialInstances = 1,
        .activeInstances = &group.activeInstances,
        .instanceSize = row.instanceSize,
        .priority = 100,
        .freeInstances = &group.freeInstances,
        .traceLevel = -1,
        .grTraceLevel = -1,
        .referenceFunction = row.reference,
        .highestSymbol = row.highestSymbol,
        .inputCount = 2,
        .mscLevel = -1,
        .symbolCounters = group.symbolCounters,
        .startCount = 0,
        .maxPortLength = 0,
        .PAD = row.transition,
        .freeVariables = row.freeVariables,
        .superType = nullptr,
        .blockInstanceGroup = 0,
        .diagramReference = diagram,
        .sharedPAD = row.sharedTransition,
    };
    // The start-up signal hangs under the block, behind its process.
    group.startup = xSignalDefNode{.head = NodeHead(xStartupSignalEC, &row.block->head, "-"),
                                   .recordSize = xSignalRecordSize,
                                   .freeSignals = &group.freeStartupSignals,
                                   .parameterEqual = nullptr,
                                   .freeParameters = nullptr,
                                   .diagramReference = diagram,
                                   .timerOffset = 0};
    // Only slots 0 and 1 are written. Slot 2 keeps the zero left by the memset in
    // BuildQuorvexNodes, which gives the two-entry list its trailing null while inputCount stays
    // 2.
    group.validInputs[0] = row.inputs[0];
    group.validInputs[1] = row.inputs[1];
    // BuildStates also reads row.reference, so the caller's spec must carry a reference function.
    BuildStates(group, row);
}

// Stores, for each route, the head of direction [0], the direction that leads out of the process.
// connections has four slots: Io uses three and each producer or consumer uses one. The memset
// leaves the remaining slots null.
void Connect(xProcessGroup& group, std::span<xChannelPair* const> routes)
{
    for (std::size_t i = 0; i < routes.size(); ++i)
        group.connections[i] = &routes[i]->node[0].head;
}

// One direction of a channel or route: the signals it conveys and where they go next.
struct xDirection {
    // Copied into a three-slot array, so at most two signals leave room for the trailing null.
    std::span<xSignalDefNode* const> signals;
    // Copied into an array of xFamilySize + 1 slots. The ten lines of a dongle's outward direction
    // fill slots 0 to 9, and slot 10 stays null.
    std::span<xSymbolNode* const> connections;
};

// Builds both directions under the same name and parent. Each direction's signal and connection
// lists are copied into the pair's own arrays, and each node's twin points at the other direction.
// The arrays are not cleared here; the trailing nulls come from the earlier memset.
void BuildChannelPair(xChannelPair& pair, xSymbolKind kind, xSymbolNode* parent, const char* name, xDirection first,
                      xDirection second)
{
    const xDirection directions[2] = {first, second};
    for (int d = 0; d < 2; ++d) {
        std::copy(directions[d].signals.begin(), directions[d].signals.end(), pair.signals[d]);
        std::copy(directions[d].connections.begin(), directions[d].connections.end(), pair.connections[d]);
        pair.node[d] = xChannelNode{.head = NodeHead(kind, parent, name),
                                    .signalSet = pair.signals[d],
                                    .connections = pair.connections[d],
                                    .twin = &pair.node[1 - d]};
    }
}

// The process node's head. It serves as the parent of the process's timers, sorts and variables,
// and as the target of its route.
xSymbolNode* HeadOfProcess(xProcessGroup& group) { return &group.process.head; }

// k runs from 1 to xFamilySize and indexes every per-member table at k - 1. Nodes are linked by
// address only, so this can point at q.producerDongle and q.approveWrite before those are filled
// in.
void BuildProducer(int k)
{
    xQuorvexNodes& q = xQuorvex;
    xProducerNodes& nodes = q.producer[k - 1];
    const xProducerFunctions& functions = xProducerFunctionTable[k - 1];
    xSymbolNode* process = HeadOfProcess(nodes.group);
    // Copied next to the nodes so that the shared transition function can reach them.
    nodes.constants = xProducerConstantTable[k - 1];
    // The timer's timerOffset is the byte offset of the hidden walkingTime word in the instance
    // record. Its recordSize is the timer record size, not a signal size.
    nodes.walkingTime = xSignalDefNode{.head = NodeHead(xTimerEC, process, "walkingTime"),
                                       .recordSize = xTimerRecordSize,
                                       .freeSignals = nullptr,
                                       .parameterEqual = nullptr,
                                       .freeParameters = nullptr,
                                       .diagramReference = TimerReferenceOf(xProcessFamily::Producer, k),
                                       .timerOffset = SizeOf(offsetof(xProducerInstance, walkingTime))};
    // The inputs list approveWrite before walkingTime. This matches kProducerStates, where SiDLing
    // consumes column 1 (the timer) and ForcedToWait consumes column 0 (the approval).
    BuildProcessGroup(nodes.group, xProcessSpec{.family = xProcessFamily::Producer,
                                                .k = k,
                                                .name = kProducerNames[k - 1],
                                                .block = &q.producers,
                                                .transition = functions.transition,
                                                .sharedTransition = RunTransitionOfAnyProducer,
                                                .freeVariables = functions.freeVariables,
                                                .reference = xProducerReferenceFunctions[k - 1],
                                                .highestSymbol = xProducerHighestSymbol,
                                                .instanceSize = SizeOf(sizeof(xProducerInstance)),
                                                .inputs = {&q.approveWrite, &nodes.walkingTime}});
    // The syntype iLikeToWrite has integer as both its parent sort and its base sort.
    xSortNode* integer = xIntegerDescriptor.sortNode;
    // The descriptor and the sort node point at each other: sortNode on the descriptor and
    // sortDescriptor on the node.
    nodes.iLikeToWriteSort = xSyntypeDescriptor{.head = {.kind = xSyntype,
                                                         .flags = 0,
                                                         .size = SizeOf(sizeof(std::int32_t)),
                                                         .ops = nullptr,
                                                         .name = "iLikeToWrite",
                                                         .scope = process,
                                                         .sortNode = &nodes.iLikeToWrite},
                                                .component = &xIntegerDescriptor};
    // Values range from 0 to 100. Checking against that range is left to the member's rangeTest
    // function.
    nodes.iLikeToWrite = xSortNode{.head = NodeHead(xSortEC, process, "iLikeToWrite"),
                                   .rangeTest = functions.rangeTest,
                                   .valueSize = SizeOf(sizeof(std::int32_t)),
                                   .definitionCode = xSyntypeDefinition,
                                   .parentSort = integer,
                                   .baseSort = integer,
                                   .lowValue = 0,
                                   .highValue = 100,
                                   .sortDescriptor = &nodes.iLikeToWriteSort.head};
    BuildVariables(nodes.variables, process, kProducerVariables);
    xSignalDefNode* const out[] = {&q.requestWrite};
    xSignalDefNode* const in[] = {&q.approveWrite};
    xSymbolNode* const towardsIo[] = {&q.producerDongle.node[0].head};
    xSymbolNode* const towardsProducer[] = {process};
    // Direction [0] carries requestWrite from the producer toward ProducerDongle's direction [0].
    // Direction [1] carries approveWrite back to the producer. BuildChannels later lists this
    // route's direction [1] as a target of ProducerDongle.
    BuildChannelPair(nodes.route, xSignalrouteEC, &q.producers.head, kProducerRouteNames[k - 1], {out, towardsIo},
                     {in, towardsProducer});
    xChannelPair* const routes[] = {&nodes.route};
    // Sets connections[0] to the route's outward direction, which is the only connection of a
    // producer.
    Connect(nodes.group, routes);
}

// Mirrors BuildProducer with approveRead, requestRead and the timer coolTimes. Consumers have no
// syntype of their own.
void BuildConsumer(int k)
{
    xQuorvexNodes& q = xQuorvex;
    xConsumerNodes& nodes = q.consumer[k - 1];
    const xConsumerFunctions& functions = xConsumerFunctionTable[k - 1];
    xSymbolNode* process = HeadOfProcess(nodes.group);
    nodes.constants = xConsumerConstantTable[k - 1];
    // timerOffset locates the hidden coolTimes word in xConsumerInstance.
    nodes.coolTimes = xSignalDefNode{.head = NodeHead(xTimerEC, process, "coolTimes"),
                                     .recordSize = xTimerRecordSize,
                                     .freeSignals = nullptr,
                                     .parameterEqual = nullptr,
                                     .freeParameters = nullptr,
                                     .diagramReference = TimerReferenceOf(xProcessFamily::Consumer, k),
                                     .timerOffset = SizeOf(offsetof(xConsumerInstance, coolTimes))};
    // The inputs list approveRead before coolTimes, matching the columns of kConsumerStates.
    BuildProcessGroup(nodes.group, xProcessSpec{.family = xProcessFamily::Consumer,
                                                .k = k,
                                                .name = kConsumerNames[k - 1],
                                                .block = &q.consumers,
                                                .transition = functions.transition,
                                                .sharedTransition = RunTransitionOfAnyConsumer,
                                                .freeVariables = functions.freeVariables,
                                                .reference = xConsumerReferenceFunctions[k - 1],
                                                .highestSymbol = xConsumerHighestSymbol,
                                                .instanceSize = SizeOf(sizeof(xConsumerInstance)),
                                                .inputs = {&q.approveRead, &nodes.coolTimes}});
    BuildVariables(nodes.variables, process, kConsumerVariables);
    xSignalDefNode* const out[] = {&q.requestRead};
    xSignalDefNode* const in[] = {&q.approveRead};
    xSymbolNode* const towardsIo[] = {&q.consumerDongle.node[0].head};
    xSymbolNode* const towardsConsumer[] = {process};
    // Direction [0] carries requestRead toward ConsumerDongle and direction [1] carries
    // approveRead back to the consumer.
    BuildChannelPair(nodes.route, xSignalrouteEC, &q.consumers.head, kConsumerRouteNames[k - 1], {out, towardsIo},
                     {in, towardsConsumer});
    xChannelPair* const routes[] = {&nodes.route};
    Connect(nodes.group, routes);
}

// Io is a single process with no family table and no shared transition. It has three routes inside
// QuorvexBlock: ProduceMe to the producers, LineOut to the environment, and ConsumeMe to the
// consumers.
void BuildIo()
{
    xQuorvexNodes& q = xQuorvex;
    xIoNodes& nodes = q.io;
    xSymbolNode* process = HeadOfProcess(nodes.group);
    // requestWrite is column 0 and requestRead is column 1, the order that kIoStates assumes.
    BuildProcessGroup(nodes.group, xProcessSpec{.family = xProcessFamily::Io,
                                                .k = 1,
                                                .name = "Io",
                                                .block = &q.quorvexBlock,
                                                .transition = RunTransitionOfIo,
                                                .sharedTransition = nullptr,
                                                .freeVariables = FreeVariablesOfIo,
                                                .reference = GetSymbolRefOfIo,
                                                .highestSymbol = xIoHighestSymbol,
                                                .instanceSize = SizeOf(sizeof(xIoInstance)),
                                                .inputs = {&q.requestWrite, &q.requestRead}});
    BuildVariables(nodes.variables, process, kIoVariables);
    xSymbolNode* const toIo[] = {process};
    xSignalDefNode* const approveWrite[] = {&q.approveWrite};
    xSignalDefNode* const requestWrite[] = {&q.requestWrite};
    xSymbolNode* const toProducers[] = {&q.producerDongle.node[1].head};
    // Direction [0] sends approveWrite out to ProducerDongle's direction [1]. Direction [1] brings
    // requestWrite in to Io.
    BuildChannelPair(nodes.produceMe, xSignalrouteEC, &q.quorvexBlock.head, "ProduceMe", {approveWrite, toProducers},
                     {requestWrite, toIo});
    xSignalDefNode* const reports[] = {&q.consumerXReadItemY, &q.producerXWroteItemY};
    xSymbolNode* const toEnvironment[] = {&q.thisWayOrTheHighway.node[0].head};
    // The inward direction conveys no signal (an empty span), but it still leads to Io.
    BuildChannelPair(nodes.lineOut, xSignalrouteEC, &q.quorvexBlock.head, "LineOut", {reports, toEnvironment},
                     {{}, toIo});
    xSignalDefNode* const approveRead[] = {&q.approveRead};
    xSignalDefNode* const requestRead[] = {&q.requestRead};
    xSymbolNode* const toConsumers[] = {&q.consumerDongle.node[1].head};
    // Direction [0] sends approveRead out to ConsumerDongle's direction [1]. Direction [1] brings
    // requestRead in to Io.
    BuildChannelPair(nodes.consumeMe, xSignalrouteEC, &q.quorvexBlock.head, "ConsumeMe", {approveRead, toConsumers},
                     {requestRead, toIo});
    xChannelPair* const routes[] = {&nodes.produceMe, &nodes.lineOut, &nodes.consumeMe};
    // The order sets Io's connections[0..2] to ProduceMe, LineOut and ConsumeMe, and slot 3 stays
    // null.
    Connect(nodes.group, routes);
}

// Builds the three system-level channels. Each direction leads to the matching direction [1] of
// the routes or of the environment node.
void BuildChannels()
{
    xQuorvexNodes& q = xQuorvex;
    xSymbolNode* system = &q.system.head;
    // The inward direction [1] of each member's route. These become the ten targets of each
    // dongle's outward direction.
    xSymbolNode* producerLines[xFamilySize];
    xSymbolNode* consumerLines[xFamilySize];
    for (int i = 0; i < xFamilySize; ++i) {
        producerLines[i] = &q.producer[i].route.node[1].head;
        consumerLines[i] = &q.consumer[i].route.node[1].head;
    }
    xSignalDefNode* const requestWrite[] = {&q.requestWrite};
    xSignalDefNode* const approveWrite[] = {&q.approveWrite};
    xSymbolNode* const toIoForWrites[] = {&q.io.produceMe.node[1].head};
    // One channel serves all ten producers. Its first direction leads to ProduceMe, and its second
    // fans approveWrite out to every ProducerLine.
    BuildChannelPair(q.producerDongle, xChannelEC, system, "ProducerDongle", {requestWrite, toIoForWrites},
                     {approveWrite, producerLines});
    // Nothing enters the system from the environment: the inward direction conveys no signal.
    xSignalDefNode* const reports[] = {&q.consumerXReadItemY, &q.producerXWroteItemY};
    // The kernel's environment node, outside xQuorvex.
    xSymbolNode* const toEnvironment[] = {&xEnvNode.head};
    xSymbolNode* const toLineOut[] = {&q.io.lineOut.node[1].head};
    BuildChannelPair(q.thisWayOrTheHighway, xChannelEC, system, "ThisWayOrTheHighway", {reports, toEnvironment},
                     {{}, toLineOut});
    xSignalDefNode* const requestRead[] = {&q.requestRead};
    xSignalDefNode* const approveRead[] = {&q.approveRead};
    xSymbolNode* const toIoForReads[] = {&q.io.consumeMe.node[1].head};
    BuildChannelPair(q.consumerDongle, xChannelEC, system, "ConsumerDongle", {requestRead, toIoForReads},
                     {approveRead, consumerLines});
    // Only slot 0 is set, so envConnections[1] keeps the null from the memset and ends the list.
    q.envConnections[0] = &q.thisWayOrTheHighway.node[1].head;
}

// A system-level signal parented to the system node. referenceLine is passed straight to
// SignalDeclarationReference.
xSignalDefNode Signal(const char* name, std::size_t recordSize, xSignalRecord** freeList, int referenceLine)
{
    return xSignalDefNode{.head = NodeHead(xSignalEC, &xQuorvex.system.head, name),
                          .recordSize = SizeOf(recordSize),
                          .freeSignals = freeList,
                          .parameterEqual = nullptr,
                          .freeParameters = nullptr,
                          .diagramReference = SignalDeclarationReference(referenceLine),
                          .timerOffset = 0};
}

// Builds the six signals, then the ten parameter nodes. owners and kSignalParameters align row by
// row: rows 0 to 2 are requestWrite, 3 and 4 are requestRead, 5 is approveRead, 6 and 7 are
// consumerXReadItemY, and 8 and 9 are producerXWroteItemY.
void BuildSignals()
{
    xQuorvexNodes& q = xQuorvex;
    // Each signal with parameters gets its own record size and a free list in xQuorvex, which
    // ReleaseFreeLists drains before the next rebuild.
    q.requestWrite = Signal("requestWrite", sizeof(xRequestWriteSignal), &q.freeRequestWrite, 2);
    // Without parameters the records go to the kernel's shared pool.
    q.approveWrite = Signal("approveWrite", xSignalRecordSize, nullptr, 3);
    q.requestRead = Signal("requestRead", sizeof(xRequestReadSignal), &q.freeRequestRead, 4);
    q.approveRead = Signal("approveRead", sizeof(xApproveReadSignal), &q.freeApproveRead, 5);
    q.consumerXReadItemY = Signal("consumerXReadItemY", sizeof(xReportSignal), &q.freeConsumerXReadItemY, 6);
    q.producerXWroteItemY = Signal("producerXWroteItemY", sizeof(xReportSignal), &q.freeProducerXWroteItemY, 7);
    // The parents of the parameter nodes. Changing the parameters of a signal means changing this
    // table and kSignalParameters together.
    xSignalDefNode* const owners[10] = {&q.requestWrite,       &q.requestWrite,       &q.requestWrite,
                                        &q.requestRead,        &q.requestRead,        &q.approveRead,
                                        &q.consumerXReadItemY, &q.consumerXReadItemY, &q.producerXWroteItemY,
                                        &q.producerXWroteItemY};
    for (int i = 0; i < 10; ++i) {
        const xVariableSpec& row = kSignalParameters[i];
        q.parameters[i] = xSignalParameterNode{.head = NodeHead(xSignalParameterEC, &owners[i]->head, row.name),
                                               .sortNode = row.sort->sortNode,
                                               .sortDescriptor = row.sort,
                                               .offset = SizeOf(row.offset)};
    }
}

// Builds the system node under the symbol table root, its RandomControl sort, and its three
// blocks.
void BuildSystemAndBlocks()
{
    xQuorvexNodes& q = xQuorvex;
    q.system = xSystemNode{.head = NodeHead(xSystemEC, &SymbolTableRoot.head, "Quorvex"),
                           .bindings = nullptr,
                           .superType = nullptr,
                           .traceLevel = -1,
                           .grTraceLevel = -1,
                           .mscLevel = -1};
    xSymbolNode* system = &q.system.head;
    // A newtype with no range test, no parent or base sort, and a low and high value of 0. Its
    // value size is that of xRandomControl.
    q.randomControl = xSortNode{.head = NodeHead(xSortEC, system, "RandomControl"),
                                .rangeTest = nullptr,
                                .valueSize = SizeOf(sizeof(xRandomControl)),
                                .definitionCode = xNewtypeDefinition,
                                .parentSort = nullptr,
                                .baseSort = nullptr,
                                .lowValue = 0,
                                .highValue = 0,
                                .sortDescriptor = &xRandomControlDescriptor};
    // xRandomControlDescriptor lives outside xQuorvex and is not cleared by the memset. It is
    // pointed back at the system and the sort node here on every build.
    xRandomControlDescriptor.scope = system;
    xRandomControlDescriptor.sortNode = &q.randomControl;
    q.producers = Block(system, "Producers");
    q.quorvexBlock = Block(system, "QuorvexBlock");
    q.consumers = Block(system, "Consumers");
}

// Records on the nodes' own free lists belong to the system: a rebuild must not lose them.
void ReleaseFreeList(xSignalRecord*& list)
{
    // Reads next before freeing the record, since the record's memory is gone afterward. The list
    // ends null.
    while (list != nullptr) {
        xSignalRecord* record = list;
        list = record->next;
        FreeAndClear(record);
    }
}

// Drains the start-up lists of all ten producers, Io and all ten consumers, then the five
// parameterized signals' lists. approveWrite has no list of its own.
void ReleaseFreeLists()
{
    xQuorvexNodes& q = xQuorvex;
    for (xProducerNodes& producer : q.producer)
        ReleaseFreeList(producer.group.freeStartupSignals);
    ReleaseFreeList(q.io.group.freeStartupSignals);
    for (xConsumerNodes& consumer : q.consumer)
        ReleaseFreeList(consumer.group.freeStartupSignals);
    for (xSignalRecord** list : {&q.freeRequestWrite, &q.freeRequestRead, &q.freeApproveRead, &q.freeConsumerXReadItemY,
                                 &q.freeProducerXWroteItemY})
        ReleaseFreeList(*list);
}

}  // namespace

// The order matters. The free lists are drained before the memset, because zeroing would drop
// their pointers and leak the records. The memset then gives every array its trailing nulls and
// every counter its zero before any builder runs.
void BuildQuorvexNodes()
{
    ReleaseFreeLists();
    // Zeroes the whole record, including the run-time cells such as instance lists and counters,
    // so a rebuild starts empty.
    std::memset(static_cast<void*>(&xQuorvex), 0, sizeof xQuorvex);
    BuildSystemAndBlocks();
    BuildSignals();
    // Members are built in the order k = 1..10, matching the 1-based k that each builder expects.
    for (int k = 1; k <= xFamilySize; ++k)
        BuildProducer(k);
    BuildIo();
    for (int k = 1; k <= xFamilySize; ++k)
        BuildConsumer(k);
    // Runs last, although it only takes addresses, which are fixed in the global.
    BuildChannels();
}
