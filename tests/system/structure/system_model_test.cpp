// The system's symbol tree, its start-up and the paths its signals can take.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "quorvex_fixture.h"
#include "runtime/kernel/signal_routing.h"
#include "system/processes/producer.h"
#include "system/structure/symbol_references.h"
#include "system/support/random_control.h"

namespace quorvex_test {
namespace {

using Names = std::vector<std::string>;

// Walks the first-child and next-sibling links, so the names come out in the order the children
// were linked under the node. A node without children gives an empty list.
Names ChildrenOf(const xSymbolNode* node)
{
    Names names;
    for (const xSymbolNode* child = node->firstChild; child != nullptr; child = child->nextSibling)
        names.push_back(child->name);
    return names;
}

// Pre-order walk: the node itself is counted, then each of its children recursively, so the map
// covers the whole subtree below and including the start node.
void CountKinds(const xSymbolNode* node, std::map<xSymbolKind, int>& counts)
{
    ++counts[node->kind];
    for (const xSymbolNode* child = node->firstChild; child != nullptr; child = child->nextSibling)
        CountKinds(child, counts);
}

// Name lists for the two families, in queue and tree order. The loops below index them with
// xFamilySize, so that size must not exceed ten.
const Names kProducers = {"Producer",  "Producer2", "Producer3", "Producer4", "Producer5",
                          "Producer6", "Producer7", "Producer8", "Producer9", "Producer10"};
const Names kConsumers = {"Consumer",  "Consumer2", "Consumer3", "Consumer4", "Consumer5",
                          "Consumer6", "Consumer7", "Consumer8", "Consumer9", "Consumer10"};

// A family block: each process followed by its start-up signal, then both nodes of every route.
Names FamilyBlock(const Names& processes, const std::string& route)
{
    // Worked example: processes {"P", "Q"}, route "R" and xFamilySize 2 give {"P", "-", "Q", "-",
    // "R1", "R1", "R2", "R2"}. Here "-" is the name the tree gives each start-up signal node.
    Names names;
    for (const std::string& process : processes) {
        names.push_back(process);
        names.push_back("-");
    }
    for (int k = 1; k <= xFamilySize; ++k) {
        names.push_back(route + std::to_string(k));
        names.push_back(route + std::to_string(k));
    }
    return names;
}

using SystemModelTest = QuorvexTest;

// The system is the last child of the root, because the predefined package is inserted before it.
// The system's own children list its blocks, its channels (two nodes each), and then its six
// signals.
TEST_F(SystemModelTest, SystemHangsBelowTheRootWithItsChildrenInTreeOrder)
{
    EXPECT_EQ(ChildrenOf(&SymbolTableRoot.head).back(), "Quorvex");
    EXPECT_EQ(ChildrenOf(&xQuorvex.system.head),
              (Names{"RandomControl", "Producers", "QuorvexBlock", "Consumers", "ProducerDongle", "ProducerDongle",
                     "ThisWayOrTheHighway", "ThisWayOrTheHighway", "ConsumerDongle", "ConsumerDongle", "requestWrite",
                     "approveWrite", "requestRead", "approveRead", "consumerXReadItemY", "producerXWroteItemY"}));
}

TEST_F(SystemModelTest, BlocksHoldTheirProcessesStartUpSignalsAndRoutesInOrder)
{
    // Each family block should equal FamilyBlock over all ten names of its family, with ten routes
    // of two nodes each.
    EXPECT_EQ(ChildrenOf(&xQuorvex.producers.head), FamilyBlock(kProducers, "ProducerLine"));
    EXPECT_EQ(ChildrenOf(&xQuorvex.consumers.head), FamilyBlock(kConsumers, "ConsumerLine"));
    EXPECT_EQ(ChildrenOf(&xQuorvex.quorvexBlock.head),
              (Names{"Io", "-", "ProduceMe", "ProduceMe", "LineOut", "LineOut", "ConsumeMe", "ConsumeMe"}));
}

// Every member of a family carries the same child names in the same order. The stream message
// names the member that differs.
TEST_F(SystemModelTest, ProcessesHoldSortsStatesTimersAndVariablesInOrder)
{
    const Names producer = {"iLikeToWrite", "SiDLing", "ForcedToWait",  "walkingTime",
                            "someTime",     "myID",    "numberToWrite", "mahPID"};
    const Names consumer = {"SiDLing", "ForcedWait", "coolTimes", "theseTimes", "stuffRead", "myID", "mahPID"};
    for (int i = 0; i < xFamilySize; ++i) {
        EXPECT_EQ(ChildrenOf(&xQuorvex.producer[i].group.process.head), producer) << kProducers[i];
        EXPECT_EQ(ChildrenOf(&xQuorvex.consumer[i].group.process.head), consumer) << kConsumers[i];
    }
    EXPECT_EQ(ChildrenOf(&xQuorvex.io.group.process.head),
              (Names{"Phase1", "Phase2", "numberWritten", "writeID", "writePID", "readID", "readPID"}));
}

// Parameter nodes carry a blank name, so only their number is checked: 3, 0, 2, 1, 2 and 2, which
// is ten in all.
TEST_F(SystemModelTest, SignalsHoldTheirParameterNodes)
{
    const std::vector<std::pair<xSignalDefNode*, Names>> cases = {
        {&xQuorvex.requestWrite, {" ", " ", " "}},  {&xQuorvex.approveWrite, {}},
        {&xQuorvex.requestRead, {" ", " "}},        {&xQuorvex.approveRead, {" "}},
        {&xQuorvex.consumerXReadItemY, {" ", " "}}, {&xQuorvex.producerXWroteItemY, {" ", " "}},
    };
    for (const auto& [signal, parameters] : cases)
        EXPECT_EQ(ChildrenOf(&signal->head), parameters) << signal->head.name;
}

// Each signal refers to its own line of the text symbol that declares the six signals.
TEST_F(SystemModelTest, SignalsReferToTheirLinesOfTheDeclaringTextSymbol)
{
    // The expected references differ only in the line field: 2 for requestWrite up to 7 for
    // producerXWroteItemY.
    const std::pair<xSignalDefNode*, int> cases[] = {
        {&xQuorvex.requestWrite, 2}, {&xQuorvex.approveWrite, 3},       {&xQuorvex.requestRead, 4},
        {&xQuorvex.approveRead, 5},  {&xQuorvex.consumerXReadItemY, 6}, {&xQuorvex.producerXWroteItemY, 7},
    };
    for (const auto& [signal, line] : cases)
        EXPECT_EQ(std::string(signal->diagramReference),
                  "#ZYTREF(SDL,C:\\temp\\TRIALBOXKELMOR7\\Quorvex.ssy(1),179(20,175)," + std::to_string(line) + ",1)")
            << signal->head.name;
}

// The counts add up to 272. 21 processes are ten producers, ten consumers and Io, each with one
// start-up signal. 42 states and 20 timers are two of each for every family member, plus Io's two
// states. 46 routes are 2 × 10 per family block plus the six route nodes of QuorvexBlock. 10
// parameters are the sum of the parameter counts checked above.
TEST_F(SystemModelTest, TheTreeHas272NodesOfTheGivenKinds)
{
    std::map<xSymbolKind, int> counts;
    CountKinds(&xQuorvex.system.head, counts);
    const std::map<xSymbolKind, int> expected = {
        {xSystemEC, 1},       {xBlockEC, 3},   {xProcessEC, 21}, {xStartupSignalEC, 21},
        {xSortEC, 11},        {xStateEC, 42},  {xTimerEC, 20},   {xVariableEC, 85},
        {xSignalrouteEC, 46}, {xChannelEC, 6}, {xSignalEC, 6},   {xSignalParameterEC, 10},
    };
    // Comparing the maps also fails on any kind that appears in the tree but not in the table.
    EXPECT_EQ(counts, expected);
    int total = 0;
    for (const auto& [kind, count] : counts)
        total += count;
    EXPECT_EQ(total, 272);
}

TEST_F(SystemModelTest, BannerIsStoredAtStartUp)
{
    // Compared exactly, including the trailing space.
    EXPECT_STREQ(xSystem.generatorBanner, "Program generated by Tovask 6.0.0 ");
}

TEST_F(SystemModelTest, NodesCarryTheirLayoutsAndReferences)
{
    xProducerNodes& producer2 = xQuorvex.producer[1];
    // The sizes and offsets in the nodes must match the compiled instance struct, because the
    // nodes describe where each variable and timer lives inside an instance.
    EXPECT_EQ(producer2.group.process.instanceSize, static_cast<std::int32_t>(sizeof(xProducerInstance)));
    EXPECT_EQ(producer2.variables[2].offset, static_cast<std::int32_t>(offsetof(xProducerInstance, numberToWrite)));
    EXPECT_EQ(producer2.walkingTime.timerOffset, static_cast<std::int32_t>(offsetof(xProducerInstance, walkingTime)));
    EXPECT_EQ(producer2.iLikeToWrite.rangeTest, &TestILikeToWriteOfProducer2);
    // Sort nodes come from the predefined package, inserted before the system.
    ASSERT_NE(xIntegerDescriptor.sortNode, nullptr);
    // Both the syntype's parent sort and the plain Integer variable point at the predefined
    // Integer node, not at a copy of it.
    EXPECT_EQ(producer2.iLikeToWrite.parentSort, xIntegerDescriptor.sortNode);
    EXPECT_EQ(producer2.variables[1].sortNode, xIntegerDescriptor.sortNode);
    EXPECT_EQ(xQuorvex.io.variables[2].sortDescriptor, &xPIdDescriptor);
    EXPECT_EQ(producer2.iLikeToWriteSort.head.scope, &producer2.group.process.head);
    EXPECT_STREQ(producer2.group.process.diagramReference,
                 "#ZYTREF(SDL,C:\\temp\\TRIALBOXKELMOR7\\ProducerOf2.spr,4,1,9)");
    // The start-up signal shares its process's diagram reference exactly.
    EXPECT_STREQ(producer2.group.startup.diagramReference, producer2.group.process.diagramReference);
    EXPECT_STREQ(producer2.group.state[1].diagramReference,
                 "#ZYTREF(SDL,C:\\temp\\TRIALBOXKELMOR7\\ProducerOf2.spr(1),128(50,125),1,1)");
    EXPECT_STREQ(xQuorvex.producer[0].walkingTime.diagramReference,
                 "#ZYTREF(SDL,C:\\temp\\TRIALBOXKELMOR7\\Producer.spr(1),128(135,15),1,7)");
    EXPECT_STREQ(xQuorvex.consumer[3].coolTimes.diagramReference,
                 "#ZYTREF(SDL,C:\\temp\\TRIALBOXKELMOR7\\Consumer4.spr(1),143(135,10),1,7)");
    EXPECT_STREQ(xQuorvex.io.group.state[0].diagramReference,
                 "#ZYTREF(SDL,C:\\temp\\TRIALBOXKELMOR7\\Io.spr(1),122(60,35),1,1)");
    EXPECT_STREQ(xQuorvex.approveRead.diagramReference,
                 "#ZYTREF(SDL,C:\\temp\\TRIALBOXKELMOR7\\Quorvex.ssy(1),179(20,175),5,1)");
    EXPECT_EQ(xQuorvex.requestWrite.recordSize, static_cast<std::int32_t>(sizeof(xRequestWriteSignal)));
    // No free signal records have been gathered for approveWrite at this point.
    EXPECT_EQ(xQuorvex.approveWrite.freeSignals, nullptr);
    EXPECT_EQ(xRandomControlDescriptor.scope, &xQuorvex.system.head);
    EXPECT_EQ(xQuorvex.randomControl.sortDescriptor, &xRandomControlDescriptor);
}

// The valid range is 0 to 100 inclusive. The cases take both ends and the first value outside each
// end.
TEST_F(SystemModelTest, SyntypeILikeToWriteTestsAndChecksItsRange)
{
    // inRange is 1 or 0, so 1 - inRange is the expected error flag.
    const struct {
        std::int32_t value;
        int inRange;
    } cases[] = {{0, 1}, {100, 1}, {-1, 0}, {101, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        std::int32_t value = c.value;
        // Cleared on each case so that the flag reflects only this case's assignment check.
        ClearErrorFlag();
        EXPECT_EQ(xQuorvex.producer[2].iLikeToWrite.rangeTest(&value), c.inRange);
        // The assignment check gives back the value unchanged even when it is out of range. It
        // only sets the error flag and prints the report.
        EXPECT_EQ(CheckILikeToWriteAssignOfProducer3(c.value), c.value);
        EXPECT_EQ(xKernel.xErrorFlag, 1 - c.inRange);
    }
    // The report text is checked once, after all cases, on the whole console.
    EXPECT_NE(Console().find("Error in assignment in sort iLikeToWrite"), std::string::npos);
}

// Start-up leaves exactly one instance per process, with producers first, then Io, then consumers.
TEST_F(SystemModelTest, StartUpQueuesOneInstanceOfEachProcessWithItsStartUpSignal)
{
    Names expected = kProducers;
    expected.push_back("Io");
    expected.insert(expected.end(), kConsumers.begin(), kConsumers.end());
    EXPECT_EQ(ReadyQueue(), expected);
    xProcessInstance* sentinel = Scheduler().ReadyQ;
    // ReadyQ is a circular list with a sentinel: the walk starts at sentinel->next and stops on
    // coming back to the sentinel.
    for (xProcessInstance* i = sentinel->next; i != sentinel; i = i->next) {
        EXPECT_EQ(i->Self.local->instanceNumber, 1) << ProcessName(i);
        EXPECT_EQ(i->BlockInstNumber, 1) << ProcessName(i);
        ASSERT_NE(i->signalToConsume, nullptr) << ProcessName(i);
        EXPECT_EQ(i->signalToConsume->signalNode->head.kind, xStartupSignalEC);
        // The process's own start-up signal node stands right behind it under the block.
        EXPECT_EQ(&i->signalToConsume->signalNode->head, i->processNode->head.nextSibling);
        // Start-up signals are sent by no process, so their sender is the null PId.
        EXPECT_TRUE(IsNullPId(i->signalToConsume->sender));
    }
}

// FindPathToReceiver for a signal between two nodes: 1 found, -1 none.
int PathResult(xSignalDefNode* signal, xSymbolNode* from, xSymbolNode* to)
{
    // A fresh zeroed path buffer and depth -1 are passed on each call, so no search sees state
    // left from an earlier one.
    xSymbolNode* path[xMaxPathLength] = {};
    int depth = -1;
    return FindPathToReceiver(signal, from, to, nullptr, path, &depth);
}

TEST_F(SystemModelTest, EveryProducerAndConsumerReachesIoAndBack)
{
    xSymbolNode* io = &xQuorvex.io.group.process.head;
    for (int i = 0; i < xFamilySize; ++i) {
        xSymbolNode* producer = &xQuorvex.producer[i].group.process.head;
        xSymbolNode* consumer = &xQuorvex.consumer[i].group.process.head;
        EXPECT_EQ(PathResult(&xQuorvex.requestWrite, producer, io), 1) << kProducers[i];
        EXPECT_EQ(PathResult(&xQuorvex.approveWrite, io, producer), 1) << kProducers[i];
        EXPECT_EQ(PathResult(&xQuorvex.requestRead, consumer, io), 1) << kConsumers[i];
        EXPECT_EQ(PathResult(&xQuorvex.approveRead, io, consumer), 1) << kConsumers[i];
        // Signals go only where their routes lead.
        EXPECT_EQ(PathResult(&xQuorvex.approveRead, io, producer), -1) << kProducers[i];
    }
}

TEST_F(SystemModelTest, IoReachesTheEnvironmentAndNothingEntersFromIt)
{
    xSymbolNode* io = &xQuorvex.io.group.process.head;
    // These are the only two signals that leave Io for the environment.
    EXPECT_EQ(PathResult(&xQuorvex.producerXWroteItemY, io, &xEnvNode.head), 1);
    EXPECT_EQ(PathResult(&xQuorvex.consumerXReadItemY, io, &xEnvNode.head), 1);
    xSignalDefNode* const signals[] = {&xQuorvex.requestWrite,       &xQuorvex.approveWrite,
                                       &xQuorvex.requestRead,        &xQuorvex.approveRead,
                                       &xQuorvex.consumerXReadItemY, &xQuorvex.producerXWroteItemY};
    // Io plus all twenty family processes: 21 receivers, each tried with all six signals from the
    // environment.
    std::vector<xSymbolNode*> processes = {io};
    for (int i = 0; i < xFamilySize; ++i) {
        processes.push_back(&xQuorvex.producer[i].group.process.head);
        processes.push_back(&xQuorvex.consumer[i].group.process.head);
    }
    for (xSignalDefNode* signal : signals)
        for (xSymbolNode* process : processes)
            EXPECT_EQ(PathResult(signal, &xEnvNode.head, process), -1) << signal->head.name << " " << process->name;
}

}  // namespace
}  // namespace quorvex_test
