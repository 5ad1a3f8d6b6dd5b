// Texts shared by the trace and the monitor: queue PIds, parameter lines, state nodes, the instance status block.
#include "trace_fixture.h"

#include <cinttypes>
#include <cstring>

#include "runtime/host/host.h"

namespace {

using trace_test::TracedQuorvexTest;

using TraceTextsTest = TracedQuorvexTest;

// A live PId is written as process name and instance number, and the null PId as "null". A PId of
// another node is written as its node number and local address in hex. A stale PId gets a trailing
// "+".
TEST_F(TraceTextsTest, QueueTextNamesLiveStoppedNullAndForeignPIds)
{
    const xPId live = Producer(1)->Self;
    EXPECT_STREQ(PIdToQueueText(live), "Producer:1");
    EXPECT_STREQ(PIdToQueueText(xNullPId), "null");

    xLocalPId foreignLocal = {};
    // The node number is one past this node's own, so the PId cannot resolve to a local instance.
    // The expected text is built with the same format.
    const xPId foreign = {GetGlobalNodeNumber() + 1, &foreignLocal};
    char expected[64];
    std::snprintf(expected, sizeof expected, "%d 0x%" PRIxPTR, static_cast<int>(foreign.globalNode),
                  reinterpret_cast<std::uintptr_t>(&foreignLocal));
    EXPECT_STREQ(PIdToQueueText(foreign), expected);

    // The record now serves a fresh identity: the old PId is stale.
    ReleaseProcessInstance(live);
    EXPECT_STREQ(PIdToQueueText(live), "Producer:1+");
}

// A 1000-character name is cut to kQueueTextSize - 1 characters, leaving room for the terminator.
TEST_F(TraceTextsTest, QueueTextOfAVeryLongProcessNameIsCutToItsBuffer)
{
    const std::string longName(1000, 'p');
    xProcessNode node = xQuorvex.producer[0].group.process;
    node.head.name = longName.c_str();
    xProcessInstance* instance = Producer(1);
    xProcessNode* saved = instance->processNode;
    // A copy of the real node carries the long name. The instance's own node is put back right
    // after the call.
    instance->processNode = &node;
    const char* text = PIdToQueueText(instance->Self);
    instance->processNode = saved;
    EXPECT_EQ(std::strlen(text), static_cast<std::size_t>(kQueueTextSize - 1));
    EXPECT_EQ(std::string(text), longName.substr(0, kQueueTextSize - 1));
}

TEST_F(TraceTextsTest, PIdAndTimeTextsUseTheValueNotation)
{
    EXPECT_STREQ(PIdToText(Io()->Self), "Io:1");
    EXPECT_STREQ(PIdToText(xNullPId), "null");
    // The second argument is in nanoseconds: 12 s plus 500000000 ns gives 12.5, which is written
    // with four decimals.
    EXPECT_STREQ(TimeToText(MakeTime(12, 500000000)), "12.5000");
    EXPECT_STREQ(TimeToText(MakeTime(1000, 0)), "1000.0000");
}

TEST_F(TraceTextsTest, SignalParametersPrintOnOneLineAfterThePrefix)
{
    // The record from AllocateSignal is read as a report signal, whose header it contains. The
    // third argument is the sender.
    auto* report =
        reinterpret_cast<xReportSignal*>(AllocateSignal(&xQuorvex.consumerXReadItemY, Io()->Self, Io()->Self));
    report->id = 1;
    report->number = 42;
    xSignalRecord* signal = &report->header;
    PrintSignalParameters(signal, "*      ");
    EXPECT_EQ(TakeConsole(), "*      Parameter(s) : 1, 42\n");
    FreeSignal(&signal);

    // A signal without parameters prints nothing, not even the prefix.
    xSignalRecord* plain = AllocateSignal(&xQuorvex.approveWrite, Io()->Self, Io()->Self);
    PrintSignalParameters(plain, "*      ");
    EXPECT_EQ(TakeConsole(), "");
    FreeSignal(&plain);
}

// The decision-error number maps to its own node even without a table. Number 0 maps to the start
// state, and the RPC-wait number maps to the wait node. An ordinary number needs the table and
// gives null without one.
TEST_F(TraceTextsTest, StateNodesOfSpecialNumbersAndOfTheRpcWait)
{
    xProcessInstance* producer = Producer(1);
    xStateNode** table = xQuorvex.producer[0].group.stateNodes;
    EXPECT_EQ(GetStateNode(producer, nullptr, table, xDecisionErrorStateNumber), &xDecisionErrorStateNode);
    EXPECT_EQ(GetStateNode(producer, nullptr, nullptr, xDecisionErrorStateNumber), &xDecisionErrorStateNode);
    EXPECT_EQ(GetStateNode(producer, nullptr, table, 0), &xStartStateNode);
    EXPECT_EQ(GetStateNode(producer, nullptr, table, 1), table[1]);
    EXPECT_EQ(GetStateNode(producer, nullptr, table, xRpcWaitStateNumber), &xRpcWaitStateNode);
    EXPECT_EQ(GetStateNode(producer, nullptr, nullptr, 1), nullptr);

    // While a reply is awaited, any state number, even 0, maps to the RPC-wait node.
    producer->pREPLY_Waited_For = &xQuorvex.approveWrite;
    EXPECT_EQ(GetStateNode(producer, nullptr, table, 1), &xRpcWaitStateNode);
    EXPECT_EQ(GetStateNode(producer, nullptr, table, 0), &xRpcWaitStateNode);
    producer->pREPLY_Waited_For = nullptr;
}

// An instance stopped inside its transition gets a "*" after the state name. Otherwise a space
// follows the name, as in "Phase1 ".
TEST_F(TraceTextsTest, StatusOfAnInstanceStoppedInItsTransitionMarksTheState)
{
    RunThrough(999);
    TakeConsole();
    xProcessInstance* producer = Producer(1);
    producer->InTransition = 1;
    PrintInstanceStatus(producer, "> ");
    EXPECT_EQ(TakeConsole(), "> PId    : Producer:1\n> State  : SiDLing*\n> Now    : 0.0000\n");
}

TEST_F(TraceTextsTest, StatusShowsInputAndSenderOrThePriorityOfAContinuousSignal)
{
    RunThrough(999);
    TakeConsole();
    xProcessInstance* io = Io();
    xSignalRecord* request = AllocateSignal(&xQuorvex.requestWrite, io->Self, Producer(2)->Self);
    io->signalToConsume = request;
    PrintInstanceStatus(io, "*      ");
    EXPECT_EQ(TakeConsole(),
              "*      PId    : Io:1\n*      State  : Phase1 \n*      Input  : requestWrite\n"
              "*      Sender : Producer2:1\n*      Now    : 0.0000\n");

    xSignalRecord continuous = {};
    continuous.signalNode = &xContSignalNode;
    continuous.priority = 3;
    // For a continuous signal, the input line gives its priority and no sender line follows.
    io->signalToConsume = &continuous;
    PrintInstanceStatus(io, "*      ");
    EXPECT_EQ(TakeConsole(),
              "*      PId    : Io:1\n*      State  : Phase1 \n*      Input  : cont signal Prio 3\n"
              "*      Now    : 0.0000\n");
    // The link is cleared before the record is freed, so Io never points at a freed signal.
    io->signalToConsume = nullptr;
    FreeSignal(&request);
}

TEST_F(TraceTextsTest, SymbolReferenceIsPrintedWithoutTheBusAndShownWithIt)
{
    const xRunningUnit unit = FindRunningUnit(Producer(1));
    const std::string reference = UnitReference(unit, 3);
    // The reference must start with the unit reference prefix asserted here.
    ASSERT_EQ(reference.rfind("#ZYTREF(SDL,", 0), 0u);
    ShowSymbolReference(3);
    EXPECT_EQ(TakeConsole(), "ZYT reference: " + reference + "\n");

    static std::string shown;
    // When an editor is connected, the reference goes to ShowReference instead of the console. The
    // static string lets the capture-free lambda store it.
    SymbolHookLinks.IsEditorConnected = [] { return true; };
    SymbolHookLinks.ShowReference = [](const char* text) { shown = text; };
    ShowSymbolReference(3);
    EXPECT_EQ(TakeConsole(), "");
    EXPECT_EQ(shown, reference);
}

TEST_F(TraceTextsTest, EnvironmentProcessBelongsToTheSimulatedSystem)
{
    // The environment process's node resolves to the simulated system's node.
    EXPECT_EQ(FindSystemNode(&xEnvNode.head), &xQuorvex.system.head);
}

}  // namespace
