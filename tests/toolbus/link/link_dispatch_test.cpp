// The bus link inside the test process: reply matching, deferred messages, bounded waits, the user interface, QUIM.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "runtime/host/command_input.h"
#include "runtime/host/output_sink.h"
#include "runtime/kernel/kernel_hooks.h"
#include "runtime/kernel/runtime_state.h"
#include "runtime/kernel/scheduler.h"
#include "toolbus/fake_tool.h"
#include "toolbus/link/bus_readiness.h"
#include "toolbus/link/link_dispatch.h"
#include "toolbus/link/link_partners.h"
#include "toolbus/link/link_requests.h"
#include "toolbus/link/remote_requests.h"
#include "toolbus/link/simulator_link.h"
#include "toolbus/link/tool_requests.h"
#include "toolbus/test_broker.h"
#include "toolbus/tools/bus_state.h"
#include "toolbus/tools/link_install.h"
#include "toolbus/transport/velo_client.h"

#include "support/case_print.h"

namespace {

using case_print::PrintTo;

using testbus::BusFrame;
using testbus::FakeTool;
using testbus::FrameText;
using testbus::TestBroker;

constexpr int kPatienceMs = 10000;  // only reached when something is broken

struct ReplyCase {
    std::int32_t request;
    std::int32_t message;
    bool isReply;
};

TEST(ReplyMatching, PairsEachRequestWithItsOwnReplyOnly)
{
    const ReplyCase cases[] = {
        {1101, 1201, true},  {42101, 42201, true}, {18107, 18207, true}, {3101, 3201, true},    {1101, 1202, false},
        {1101, 2201, false}, {1101, 1101, false},  {1201, 1301, false},  {26001, 26101, false}, {18103, 18201, false},
    };
    for (const ReplyCase& c : cases)
        EXPECT_EQ(IsReplyTo(c.request, c.message), c.isReply) << c.request << " " << c.message;
}

std::vector<std::string> injected;  // signal texts handed to the signal exchange, "Q:" marking QUIM's

class LinkOnBus : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(broker.Start());
        setenv("VELOPORT", std::to_string(broker.Port()).c_str(), 1);
        setenv("VELOHOST", "127.0.0.1", 1);
        ResetRuntimeState();
        ResetBusState();
        veloConnection.limits.leavePauseMs = 0;
        InstallSimulatorLink();
        injected.clear();
        LinkPartners.injectSignalFromText = +[](const char* text, int fromQuim) {
            injected.push_back(std::string(fromQuim ? "Q:" : "") + (text != nullptr ? text : "(null)"));
        };
        char program[] = "quorvex-sim";
        char* argv[] = {program, nullptr};
        StartToolBus(1, argv);
        ASSERT_EQ(ToolBus.connected, 1);
        console = std::tmpfile();
        SetConsoleStream(console);
    }

    void TearDown() override
    {
        StopToolBus();
        ResetBusState();
        ResetRuntimeState();
        if (console != nullptr) std::fclose(console);
        broker.Stop();
        unsetenv("VELOPORT");
        unsetenv("VELOHOST");
    }

    std::string Console()
    {
        FlushConsole();
        std::rewind(console);
        std::string text;
        for (int c = std::getc(console); c != EOF; c = std::getc(console))
            text.push_back(static_cast<char>(c));
        return text;
    }

    // Polls until the frames sent so far have been handled.
    void PollUntil(const std::function<bool()>& done)
    {
        for (int i = 0; i < kPatienceMs / 10 && !done(); ++i) {
            PollToolBus();
            if (!done()) usleep(10000);
        }
    }

    TestBroker broker;
    std::FILE* console = nullptr;
};

TEST_F(LinkOnBus, DefersWhatArrivesBeforeTheReplyAndHandlesItAtTheNextPoll)
{
    broker.Send(ToolBus.ownClientId, BusFrame{26001, 9, ToolBus.ownClientId, 0, testbus::BusText("sig1")});
    EXPECT_EQ(GetToolOfClient(ToolBus.ownClientId), 1);
    EXPECT_EQ(CountDeferredMessages(), 1);
    EXPECT_TRUE(injected.empty());
    PollToolBus();
    EXPECT_EQ(CountDeferredMessages(), 0);
    EXPECT_EQ(injected, std::vector<std::string>{"sig1"});
}

struct FloodCase {
    const char* name;
    int frames;
    std::size_t size;  // bytes of text in each
};

class FloodDuringAWait : public LinkOnBus, public ::testing::WithParamInterface<FloodCase> {};

// A stranger floods the simulator while it waits; the user interface leaves meanwhile, and the reply comes last.
TEST_P(FloodDuringAWait, StaysWithinTheBoundsAndStillTakesTheReplyAndTheLeave)
{
    const FloodCase& c = GetParam();
    FakeTool partner(broker.Port(), 44000);
    partner.AnswerRequest(44101, "0 done");
    FakeTool flooder(broker.Port(), 45000);
    auto ui = std::make_unique<FakeTool>(broker.Port(), 18000);
    ToolBus.uiClient = ui->Id();
    const std::string text(c.size, 'x');
    for (int i = 0; i < c.frames; ++i)
        flooder.Send(ToolBus.ownClientId, 45101, text);
    // All of it lies in the simulator's queue at the broker before the request goes out.
    ASSERT_TRUE(broker.WaitForFrame(
        [&, seen = 0](const BusFrame& f) mutable { return f.messageId == 45101 && ++seen == c.frames; }, kPatienceMs));
    ui.reset();
    ASSERT_TRUE(broker.WaitForClients(3, kPatienceMs));

    char* reply = nullptr;
    ASSERT_EQ(SendRequestAndWait(partner.Id(), 44101, "q", &reply), 0);
    EXPECT_STREQ(reply, "0 done");
    std::free(reply);
    // Filled up to one of its bounds, and no further but for the leave.
    const int kept = CountDeferredMessages();
    EXPECT_LE(kept, kMaxDeferredMessages + 1);
    EXPECT_LE(ToolBus.deferredBytes, kMaxDeferredBytes);
    EXPECT_TRUE(kept == kMaxDeferredMessages + 1 || ToolBus.deferredBytes + c.size + 1 > kMaxDeferredBytes) << kept;
    const int refused = ToolBus.messagesTurnedAway;
    EXPECT_GT(refused, 0);

    PollToolBus();
    EXPECT_EQ(CountDeferredMessages(), 0);
    EXPECT_EQ(ToolBus.uiClient, 0);
    EXPECT_EQ(Console(), "Too many bus messages came while waiting for a reply: " + std::to_string(refused) +
                             " refused or dropped.\n");
    // Every request is answered once: refused as busy during the wait, or as usual once it is over.
    ASSERT_TRUE(flooder.WaitForMessages(45201, static_cast<std::size_t>(c.frames), kPatienceMs));
    int busy = 0;
    int answers = 0;
    for (const auto& frame : flooder.Received()) {
        answers += frame.messageId == 45201 ? 1 : 0;
        busy += FrameText(frame) == "2 \"Simulator busy\"" ? 1 : 0;
    }
    EXPECT_EQ(answers, c.frames);
    // What was turned away besides the requests (a notice of the broker's that came in the flood) gets no answer.
    EXPECT_GT(busy, 0);
    EXPECT_LE(busy, refused);
}

INSTANTIATE_TEST_SUITE_P(Floods, FloodDuringAWait,
                         ::testing::Values(FloodCase{"ManySmall", kMaxDeferredMessages + 300, 10},
                                           FloodCase{"FewLarge", 200, 64 * 1024}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(LinkOnBus, AReplyThatIsNoNumberIsUnreadable)
{
    FakeTool tool(broker.Port(), 44000);
    tool.AnswerRequest(44101, "yes");
    char* reply = nullptr;
    EXPECT_EQ(SendRequestAndWait(tool.Id(), 44101, "q", &reply), kReplyUnreadable);
    EXPECT_EQ(reply, nullptr);
    tool.AnswerRequest(44102, "3 no");
    EXPECT_EQ(SendRequestAndWait(tool.Id(), 44102, "q", &reply), 3);
    ASSERT_NE(reply, nullptr);
    EXPECT_STREQ(reply, "3 no");
    std::free(reply);
}

TEST_F(LinkOnBus, AToolThatNeverAnswersDoesNotHoldTheSimulator)
{
    FakeTool quiet(broker.Port(), 44000);
    ToolBus.replyWaitMs = 200;
    char* reply = nullptr;
    EXPECT_EQ(SendRequestAndWait(quiet.Id(), 44101, "q", &reply), kReplyNotReceived);
    EXPECT_EQ(reply, nullptr);
}

TEST_F(LinkOnBus, AToolThatLeavesEndsTheWaitForItsReply)
{
    auto leaving = std::make_unique<FakeTool>(broker.Port(), 44000);
    const std::int32_t id = leaving->Id();
    leaving.reset();
    ToolBus.replyWaitMs = 10 * kPatienceMs;  // only the leave can end this wait in time
    char* reply = nullptr;
    EXPECT_EQ(SendRequestAndWait(id, 44101, "q", &reply), kReplyNotReceived);
    // The leave is still handled at the next poll.
    EXPECT_GE(CountDeferredMessages(), 1);
}

TEST_F(LinkOnBus, AUserInterfaceThatStopsAnsweringIsNotWaitedForAgainUntilItSpeaks)
{
    FakeTool ui(broker.Port(), 18000);
    ToolBus.uiClient = ui.Id();
    ToolBus.replyWaitMs = 200;
    PrintText("first");
    EXPECT_EQ(ToolBus.uiSilent, 1);
    ToolBus.replyWaitMs = 10 * kPatienceMs;  // a wait now would outlast the test's patience
    PrintText("second");
    ASSERT_TRUE(ui.WaitForMessages(18103, 2, kPatienceMs));
    EXPECT_EQ(ui.OutputText(), "firstsecond");
    EXPECT_EQ(Console(), "");
    ui.Send(ToolBus.ownClientId, 18202, "0");
    PollUntil([] { return ToolBus.uiSilent == 0; });
    EXPECT_EQ(ToolBus.uiSilent, 0);
}

TEST_F(LinkOnBus, CommandLinesRunOnlyForTheUserInterfaceAndTheEditor)
{
    FakeTool editor(broker.Port(), 6000);
    FakeTool stranger(broker.Port(), 44000);
    ToolBus.sdlEditorClient = editor.Id();

    stranger.Send(ToolBus.ownClientId, 18103, "Exit\n");
    stranger.Send(ToolBus.ownClientId, 26002, "Exit\n");
    PollUntil([&] { return !stranger.Received().empty(); });
    BusFrame refusal;
    ASSERT_TRUE(stranger.WaitForMessage(18203, kPatienceMs, &refusal));
    EXPECT_EQ(FrameText(refusal), "2 \"Service not supported\"");
    PollToolBus();
    EXPECT_FALSE(IsRemoteCommandPending());

    editor.Send(ToolBus.ownClientId, 18103, "Now\n");
    PollUntil([] { return IsRemoteCommandPending(); });
    EXPECT_TRUE(IsRemoteCommandPending());
    BusFrame accepted;
    ASSERT_TRUE(editor.WaitForMessage(18203, kPatienceMs, &accepted));
    EXPECT_EQ(FrameText(accepted), "0");
}

TEST_F(LinkOnBus, StoppingIsRefusedToAStranger)
{
    FakeTool stranger(broker.Port(), 44000);
    stranger.Send(ToolBus.ownClientId, 3101, "1");
    PollUntil([&] { return !stranger.Received().empty(); });
    BusFrame refusal;
    ASSERT_TRUE(stranger.WaitForMessage(3201, kPatienceMs, &refusal));
    EXPECT_EQ(FrameText(refusal), "2 \"Service not supported\"");
    EXPECT_EQ(ToolBus.connected, 1);
}

// What the kernel does with the poll and the environment test in the hooks: true when it leaves them uncalled.
bool IsPollLeftUncalled() { return !IsBusPollDue(); }
bool IsEnvironmentTestLeftUncalled() { return !IsTrapped(xTrapBus); }

// The main loop leaves the poll uncalled only while it would return at once: connected, it is called; once
// the broker is lost or left, it is not.
TEST_F(LinkOnBus, TheMainLoopPollsExactlyWhileABrokerIsConnected)
{
    EXPECT_FALSE(IsPollLeftUncalled());
    broker.Stop();
    PollUntil([] { return ToolBus.connected == 0; });
    ASSERT_EQ(ToolBus.connected, 0);
    EXPECT_NE(Console().find("Lost contact with the Velomux"), std::string::npos);
    EXPECT_TRUE(IsPollLeftUncalled());
}

// Connected, the environment test is asked; the outputs to the environment then go to the tool that handles it.
TEST_F(LinkOnBus, TheEnvironmentTestIsAskedWhileABrokerIsConnected)
{
    xHooks.IsEnvironmentOnBus = IsEnvironmentOnBus;
    EXPECT_FALSE(IsEnvironmentTestLeftUncalled());
    StopToolBus();
    EXPECT_TRUE(IsEnvironmentTestLeftUncalled());
}

TEST_F(LinkOnBus, LeavingTheBrokerMakesThePollIdle)
{
    StopToolBus();
    EXPECT_EQ(ToolBus.connected, 0);
    EXPECT_TRUE(IsPollLeftUncalled());
}

// The bus is trapped while a broker is connected and after every reset of the hooks (a poll put in by anyone is
// called); the link clears the trap whenever it is left unconnected.
// The channel's own notice raises the flag: a frame from the broker makes the next pass poll, which lowers the
// flag and handles the frame; an idle bus leaves the passes alone.
TEST_F(LinkOnBus, AFrameThatArrivesMakesTheNextPassPoll)
{
    EXPECT_EQ(ToolBus.busWatched, 1);
    PollToolBus();
    EXPECT_TRUE(IsPollLeftUncalled());
    broker.Send(ToolBus.ownClientId, BusFrame{26001, 9, ToolBus.ownClientId, 0, testbus::BusText("sig1")});
    for (int waited = 0; waited < kPatienceMs && IsPollLeftUncalled(); waited += 10)
        usleep(10000);
    ASSERT_FALSE(IsPollLeftUncalled());
    PollToolBus();
    EXPECT_EQ(injected, std::vector<std::string>{"sig1"});
    EXPECT_TRUE(IsPollLeftUncalled());
}

// A channel whose frames and notices the test gives: each frame is announced as the operating system's notice
// would, by raising the flag when it arrives.
struct ScriptedChannel {
    std::deque<xVelomuxMessage> frames;
    std::deque<xVelomuxMessage> arrivingOnceEmpty;  // arrive just after a receive found the channel empty
    std::vector<std::int32_t> sent;
};

ScriptedChannel scripted;

xVelomuxMessage ScriptedFrame(std::int32_t messageId, std::int32_t sender, const std::string& text)
{
    const auto length = static_cast<std::int32_t>(text.size() + 1);
    xVelomuxMessage frame{messageId, NewSizedBuffer(static_cast<std::uint32_t>(length) + 1), length, sender, 0, 0};
    std::memcpy(frame.data->data, text.c_str(), text.size() + 1);
    return frame;
}

int ScriptedReceive(xVelomuxMessage* message, int)
{
    if (scripted.frames.empty()) {
        if (!scripted.arrivingOnceEmpty.empty()) {
            scripted.frames.push_back(scripted.arrivingOnceEmpty.front());
            scripted.arrivingOnceEmpty.pop_front();
            RaiseBusReadable();
        }
        return FailWithVeloError(xVeloNoMessage);
    }
    *message = scripted.frames.front();
    scripted.frames.pop_front();
    return 0;
}

const xVeloTransport scriptedTransport = {[](const xBrokerAddress*) { return 0; }, [] {},
                                          [](std::int32_t messageId, const char*, std::int32_t, std::int32_t,
                                             std::int32_t) {
                                              scripted.sent.push_back(messageId);
                                              return 0;
                                          },
                                          ScriptedReceive, [] { return -1; }};

// Connected over the scripted channel in place of the broker's.
class LinkOnScriptedChannel : public LinkOnBus {
protected:
    void SetUp() override
    {
        LinkOnBus::SetUp();
        PollToolBus();
        scripted = ScriptedChannel{};
        brokerTransport = veloConnection.transport;
        veloConnection.transport = &scriptedTransport;
    }
    void TearDown() override
    {
        for (auto* queue : {&scripted.frames, &scripted.arrivingOnceEmpty})
            for (auto& frame : *queue)
                FreeMessageData(&frame);
        scripted = ScriptedChannel{};
        veloConnection.transport = brokerTransport;
        LinkOnBus::TearDown();
    }

    const xVeloTransport* brokerTransport = nullptr;
};

// The flag is lowered before the channel is read: a frame that arrives after the last read of a poll is left
// for the next pass, not lost until something else arrives.
TEST_F(LinkOnScriptedChannel, AFrameArrivingAsThePollEndsIsTakenAtTheNextPass)
{
    scripted.frames.push_back(ScriptedFrame(26001, 9, "first"));
    scripted.arrivingOnceEmpty.push_back(ScriptedFrame(26001, 9, "second"));
    RaiseBusReadable();
    PollToolBus();
    EXPECT_EQ(injected, std::vector<std::string>{"first"});
    ASSERT_FALSE(IsPollLeftUncalled()) << "the second frame would wait for a third";
    PollToolBus();
    EXPECT_EQ(injected, (std::vector<std::string>{"first", "second"}));
    EXPECT_TRUE(IsPollLeftUncalled());
}

// Messages put aside during a wait for a reply were read from the channel, so no notice will come for them: the
// flag is raised for them, and they are handled before what arrives later, in their order.
TEST_F(LinkOnScriptedChannel, MessagesDeferredDuringAWaitAreHandledFirstAndInOrder)
{
    scripted.frames.push_back(ScriptedFrame(26001, 9, "deferred 1"));
    scripted.frames.push_back(ScriptedFrame(26001, 9, "deferred 2"));
    scripted.frames.push_back(ScriptedFrame(1203, 0, "0 1"));
    EXPECT_TRUE(IsPollLeftUncalled());
    EXPECT_EQ(GetToolOfClient(7), 1);
    EXPECT_EQ(scripted.sent, std::vector<std::int32_t>{1103});
    EXPECT_EQ(CountDeferredMessages(), 2);
    ASSERT_FALSE(IsPollLeftUncalled());
    scripted.frames.push_back(ScriptedFrame(26001, 9, "later"));
    PollToolBus();
    EXPECT_EQ(injected, (std::vector<std::string>{"deferred 1", "deferred 2", "later"}));
    EXPECT_TRUE(IsPollLeftUncalled());
}

// QUIM's time is exchanged at every pass: while the test tool is handled the flag stays raised, idle bus or not.
TEST_F(LinkOnScriptedChannel, TheTestToolKeepsEveryPassPolling)
{
    SetTestToolHandling(1);
    EXPECT_FALSE(IsPollLeftUncalled());
    ToolBus.nestedWaitClient = 5;  // QUIM is not asked: no scripted answer is needed
    PollToolBus();
    EXPECT_FALSE(IsPollLeftUncalled());
    SetTestToolHandling(0);
    PollToolBus();
    EXPECT_TRUE(IsPollLeftUncalled());
    ToolBus.nestedWaitClient = 0;
}

TEST(IdlePoll, TheBusIsTrappedExactlyWhileConnectedOrUnknown)
{
    for (int connected : {0, 1, 0}) {
        ResetKernelHooks();
        EXPECT_FALSE(IsPollLeftUncalled());
        EXPECT_FALSE(IsEnvironmentTestLeftUncalled());
        SetBusConnected(connected);
        EXPECT_EQ(IsPollLeftUncalled(), connected == 0) << connected;
        EXPECT_EQ(IsEnvironmentTestLeftUncalled(), connected == 0) << connected;
    }
    // Every start-up begins unconnected; a stand-alone start keeps it so.
    ResetKernelHooks();
    InstallSimulatorLink();
    char program[] = "quorvex-sim";
    char standAlone[] = "-nozyt";
    char* argv[] = {program, standAlone, nullptr};
    ResetOutputSink();
    std::FILE* console = std::tmpfile();
    SetConsoleStream(console);
    StartToolBus(2, argv);
    EXPECT_TRUE(IsPollLeftUncalled());
    ResetToolBusState();
    EXPECT_TRUE(IsPollLeftUncalled());
    ResetKernelHooks();
    EXPECT_FALSE(IsPollLeftUncalled());
    ResetOutputSink();
    std::fclose(console);
    ResetToolBusState();
}

TEST(RemoteRequests, AnswersOrQueuesAsTheTextSays)
{
    ResetCommandInput();
    ResetOutputSink();
    ResetLinkPartners();
    static std::string asked;
    LinkPartners.answerInformationRequest = +[](char selector) {
        asked = std::string(1, selector) + "|" + CommandLine.cursor;
        PrintText("1.(Integer)\n");
    };
    EXPECT_STREQ(HandleRemoteRequest(5, nullptr, 0), "Empty message");
    EXPECT_STREQ(HandleRemoteRequest(5, "[9", 3), "0 ");
    EXPECT_STREQ(HandleRemoteRequest(5, "[1 requestWrite", 16), "0 1.(Integer)\n");
    EXPECT_EQ(asked, "1| requestWrite");
    EXPECT_FALSE(IsCapturing());
    EXPECT_EQ(HandleRemoteRequest(5, "Now\n", 5), nullptr);
    EXPECT_TRUE(IsCapturing());
    EXPECT_TRUE(IsRemoteCommandPending());
    EXPECT_EQ(ToolBus.lastCommandSource, 5);
    ResetOutputSink();
    ResetCommandInput();
    ResetLinkPartners();
}

struct QuimCase {
    const char* name;
    xTime nowBefore;
    const char* reply;
    xTime nowAfter;
    const char* printed;
    std::vector<std::string> signals;
};

class QuimScheduling : public LinkOnBus, public ::testing::WithParamInterface<QuimCase> {};

TEST_P(QuimScheduling, TakesTheTestToolsTimeOnlyForwards)
{
    const QuimCase& c = GetParam();
    FakeTool quim(broker.Port(), 42000);
    quim.AnswerRequest(42101, c.reply);
    quim.AnswerRequest(42102, "0 sig");
    Scheduler().Now = c.nowBefore;
    ToolBus.testToolHandling = 1;
    PollToolBus();
    BusFrame asked;
    ASSERT_TRUE(quim.WaitForMessage(42101, kPatienceMs, &asked));
    // Nothing is ready and no timer is set: the next event is as far as time goes.
    EXPECT_EQ(FrameText(asked), "2147483647.0000");
    EXPECT_EQ(Scheduler().Now.seconds, c.nowAfter.seconds);
    EXPECT_EQ(Console(), c.printed);
    EXPECT_EQ(injected, c.signals);
}

INSTANTIATE_TEST_SUITE_P(
    Replies, QuimScheduling,
    ::testing::Values(QuimCase{"Forward", {0, 0}, "0 5.0 0", {5, 0}, "", {}},
                      QuimCase{"WithSignals", {0, 0}, "0 5.0 2", {5, 0}, "", {"Q:0 sig", "Q:0 sig"}},
                      QuimCase{"Backwards",
                               {10, 0},
                               "0 5.0 1",
                               {10, 0},
                               "QUIM time is before Now: the time was not changed\n",
                               {"Q:0 sig"}},
                      QuimCase{"Unreadable",
                               {0, 0},
                               "0 soon",
                               {0, 0},
                               "Illegal syntax\nError in QUIM communication while scheduling\n",
                               {}}),
    [](const auto& info) { return std::string(info.param.name); });

// QUIM is asked at every poll, at an idle prompt a hundred times a second: its refusal is told once until
// a time of QUIM's is taken again.
TEST_F(LinkOnBus, AQuimTimeBeforeNowIsToldOncePerSpell)
{
    FakeTool quim(broker.Port(), 42000);
    ToolBus.quimClient = quim.Id();
    ToolBus.testToolHandling = 1;
    const char* refusal = "QUIM time is before Now: the time was not changed\n";
    Scheduler().Now = xTime{10, 0};
    quim.AnswerRequest(42101, "0 5.0 0");
    for (int i = 0; i < 3; ++i)
        PollToolBus();
    EXPECT_EQ(Console(), refusal);
    quim.AnswerRequest(42101, "0 20.0 0");
    PollToolBus();
    EXPECT_EQ(Scheduler().Now.seconds, 20);
    quim.AnswerRequest(42101, "0 15.0 0");
    for (int i = 0; i < 3; ++i)
        PollToolBus();
    EXPECT_EQ(Console(), std::string(refusal) + refusal);
}

}  // namespace

namespace {

struct NestedRun {
    FakeTool* quim = nullptr;
    std::int32_t marker = 0;
    int runs = 0;
};
NestedRun nested;

// The monitor run nested in QUIM's scheduling wait: QUIM answers meanwhile, and the monitor's own bus
// handling keeps that reply for the wait.
void RunNestedMonitor()
{
    ++nested.runs;
    nested.marker = ToolBus.nestedWaitClient;
    nested.quim->Send(ToolBus.ownClientId, 42201, "0 7.0 0");
    for (int i = 0; i < kPatienceMs / 10 && !ToolBus.nestedReplyPresent; ++i) {
        PollToolBus();
        usleep(10000);
    }
}

TEST_F(LinkOnBus, ACommandDuringTheSchedulingWaitRunsTheMonitorNested)
{
    FakeTool quim(broker.Port(), 42000);
    FakeTool ui(broker.Port(), 18000);
    ToolBus.uiClient = ui.Id();
    ToolBus.testToolHandling = 1;
    ToolBus.quimClient = quim.Id();  // no broker reply may queue behind the delayed command
    nested = NestedRun{&quim, 0, 0};
    xHooks.RunMonitor = RunNestedMonitor;
    // Arrives while the simulator waits for QUIM, which answers only from inside the nested monitor.
    broker.Send(ToolBus.ownClientId, BusFrame{18101, ui.Id(), ToolBus.ownClientId, 0, testbus::BusText("Now\n")}, 200);
    PollToolBus();
    EXPECT_EQ(nested.runs, 1);
    EXPECT_EQ(nested.marker, quim.Id());
    EXPECT_EQ(ToolBus.nestedWaitClient, 0);
    EXPECT_EQ(ToolBus.nestedReplyPresent, 0);
    EXPECT_EQ(Scheduler().Now.seconds, 7);
}

}  // namespace
