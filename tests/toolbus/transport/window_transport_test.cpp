// The bus client over window messages, against a broker window of another process: search, handshake,
// send, receive with time-outs, and blocks from a hostile peer.
#include "toolbus/transport/window_transport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "runtime/host/host.h"
#include "toolbus/client_receive.h"
#include "toolbus/fake_broker_window.h"
#include "toolbus/transport/velo_client.h"

#include "support/case_name.h"
#include "support/case_print.h"

namespace {

using case_print::PrintTo;

using testbus::EncodeWindowBlock;
using testbus::EndedProcess;
using testbus::FakeBrokerWindow;
using testbus::ForeignWindow;
using testbus::PrivateWindowDirectory;
using testbus::WindowBlock;
using testbus::WindowConnectPlan;

// Because the path is absolute, the handshake text carries it unchanged, as the check against
// "26000 /opt/bin/quorvex-sim" below relies on.
constexpr const char* kProgram = "/opt/bin/quorvex-sim";
constexpr int kPatienceMs = 5000;  // for the broker's thread, never reached when all is well

// The result keeps the terminating NUL, so Text("first") is 6 bytes, matching frames that are sent
// with their NUL.
std::string Text(const char* text) { return std::string(text, std::strlen(text) + 1); }

// These variables are cleared so that nothing from the caller's environment steers the connect;
// the tests set VELOPID themselves when they need it.
void ClearBusEnvironment()
{
    for (const char* name : {"VELOPID", "zytvelopid", "VELOPORT", "VELOHOST", "VELODEBUG"})
        unsetenv(name);
}

// The connection, the window channel and the local window table are the global state the tests
// inspect, and all three are reset together.
void ResetAll()
{
    ResetVeloConnection();
    ResetWindowChannel();
    ResetLocalWindows();
}

using Received = testbus::ClientReceived;
Received Receive(int timeoutMs) { return testbus::ReceiveFromClient(timeoutMs); }

// A fresh window directory and client for every test; the broker is started by the tests that need one.
class WindowBus : public ::testing::Test {
protected:
    // The limits are set after the reset; a 2000 ms handshake wait leaves room for the broker's
    // thread.
    void SetUp() override
    {
        ResetAll();
        veloConnection.limits.handshakeReplyMs = 2000;
        veloConnection.limits.leavePauseMs = 0;
        ClearBusEnvironment();
    }
    void TearDown() override
    {
        // The client is reset before the broker stops, so its leave is sent while the broker
        // window still exists.
        ResetAll();
        broker.Stop();
        ClearBusEnvironment();
    }

    std::int32_t ConnectOrFail()
    {
        const int id = ConnectToVelomux(xVeloToolSimulator, kProgram, nullptr);
        // EXPECT rather than ASSERT, so the calling test goes on; the last error is printed to
        // show why the connect failed.
        EXPECT_EQ(id, FakeBrokerWindow::kClientId) << "last error " << VeloGetError();
        return id;
    }

    void ExpectNoClientWindow()
    {
        // After a failed connect or a disconnect, both the channel's handle and the registered
        // entry for this node must be gone.
        xWindowEntry entry{};
        EXPECT_EQ(windowChannel.clientWindow, 0);
        EXPECT_FALSE(FindClientWindow(GetGlobalNodeNumber(), &entry));
    }

    // Members are built in declaration order, so the directory exists before the broker and is
    // destroyed after it.
    PrivateWindowDirectory directory;
    FakeBrokerWindow broker;
};

struct WindowSpec {
    const char* className;
    const char* title;
    // The entry stays while its socket is closed, as a killed broker leaves it; its owner (our parent) lives on,
    // as a process that took over the broker's id does.
    bool refuses = false;
};

struct SearchCase {
    const char* name;
    std::vector<WindowSpec> windows;
    // A pid of 0 means the search must fail and leave this error code.
    std::int32_t pid;  // 0: the search fails with the error
    std::uint16_t error;
};

class BrokerSearch : public WindowBus, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(BrokerSearch, FindsExactlyOneBrokerOfAnotherProcess)
{
    std::vector<std::unique_ptr<ForeignWindow>> windows;
    for (const auto& row : GetParam().windows) {
        windows.push_back(std::make_unique<ForeignWindow>(row.className, row.title));
        ASSERT_TRUE(windows.back()->IsOpen());
        // A refused window keeps its entry while its socket is closed.
        if (row.refuses) windows.back()->CloseLeavingEntry();
    }
    EXPECT_EQ(FindVelomuxPid(), GetParam().pid);
    if (GetParam().pid == 0) {
        EXPECT_EQ(VeloGetError(), GetParam().error);
    }
}

// Only the exact class "ZYT3-ZYT3" counts, and its title must start with a nonzero number, read up
// to its digits. The old title alone gives its own error, but a numbered window wins over it. Two
// live brokers are ambiguous, and entries that refuse are skipped.
INSTANTIATE_TEST_SUITE_P(
    Windows, BrokerSearch,
    ::testing::Values(SearchCase{"None", {}, 0, xVeloNoBroker},
                      SearchCase{"One", {{"ZYT3-ZYT3", "4001"}, {"ZYT3-Client", "4002"}}, 4001, 0},
                      SearchCase{"Two", {{"ZYT3-ZYT3", "4001"}, {"ZYT3-ZYT3", "4002"}}, 0, xVeloSeveralBrokers},
                      SearchCase{"OnlyOld", {{"ZYT3-ZYT3", "ZYT Velomux"}}, 0, xVeloOldBrokerWindow},
                      SearchCase{"NewBeatsOld", {{"ZYT3-ZYT3", "ZYT Velomux"}, {"ZYT3-ZYT3", "4001"}}, 4001, 0},
                      SearchCase{"ClassIsCaseSensitive", {{"zyt3-zyt3", "4001"}}, 0, xVeloNoBroker},
                      SearchCase{"TitlesWithoutANumber", {{"ZYT3-ZYT3", "0"}, {"ZYT3-ZYT3", "x1"}}, 0, xVeloNoBroker},
                      SearchCase{"SignedTitleUpToItsDigits", {{"ZYT3-ZYT3", "+4001 broker"}}, 4001, 0},
                      SearchCase{"RefusedEntryBesideALiveBroker",
                                 {{"ZYT3-ZYT3", "4001", true}, {"ZYT3-ZYT3", "4002"}, {"ZYT3-ZYT3", "4003", true}},
                                 4002,
                                 0},
                      SearchCase{"OnlyRefusedEntries", {{"ZYT3-ZYT3", "4001", true}}, 0, xVeloNoBroker}),
    [](const ::testing::TestParamInfo<SearchCase>& info) { return info.param.name; });

TEST_F(WindowBus, OwnAndEndedProcessesAreNoBrokers)
{
    // This process's own broker-class window, and one whose process has ended, are both passed
    // over, so the search fails until a live foreign window appears.
    ASSERT_EQ(RegisterWindowClass(kBrokerWindowClass, DefaultWindowProcedure), 0);
    ASSERT_NE(CreateLocalWindow(kBrokerWindowClass, "4001"), 0);
    ForeignWindow ended(kBrokerWindowClass, "4002", EndedProcess());
    ASSERT_TRUE(ended.IsOpen());
    EXPECT_EQ(FindVelomuxPid(), 0);
    EXPECT_EQ(VeloGetError(), xVeloNoBroker);

    ForeignWindow live(kBrokerWindowClass, "4003");
    EXPECT_EQ(FindVelomuxPid(), 4003);
}

TEST_F(WindowBus, FindingTheBrokerWindowTellsWhyItFailed)
{
    const char* text = nullptr;
    // On failure, the out parameter receives a text that matches the error code.
    EXPECT_EQ(FindVelomuxWindow(4001, &text), -1);
    EXPECT_EQ(VeloGetError(), xVeloNoBroker);
    EXPECT_STREQ(text, "Could not find velomux window");

    ForeignWindow old(kBrokerWindowClass, kOldBrokerWindowTitle);
    EXPECT_EQ(FindVelomuxWindow(4001, &text), -1);
    EXPECT_EQ(VeloGetError(), xVeloOldBrokerWindow);
    EXPECT_STREQ(text, "Old velomux window");

    ForeignWindow current(kBrokerWindowClass, "4001");
    // The text is cleared first, so the check below shows that success leaves it untouched.
    text = nullptr;
    EXPECT_EQ(FindVelomuxWindow(4001, &text), 0);
    EXPECT_EQ(text, nullptr);
    // Success records the broker window in the channel for later sends.
    EXPECT_TRUE(windowChannel.brokerWindowKnown);
    EXPECT_EQ(windowChannel.brokerWindow.title, "4001");
}

TEST_F(WindowBus, TheClientWindowIsCreatedOnce)
{
    // The client window is registered under the own client id, so FindClientWindow looks it up by
    // 321.
    veloConnection.ownClientId = 321;
    const char* text = nullptr;
    ASSERT_EQ(CreateClientWindow(&text), 0);
    xWindowEntry entry{};
    ASSERT_TRUE(FindClientWindow(321, &entry));
    EXPECT_EQ(entry.pid, LocalProcessId());

    // A second create while the first window exists fails with a channel-lost code; once it is
    // destroyed, a create succeeds again, even with no text pointer.
    EXPECT_EQ(CreateClientWindow(&text), -1);
    EXPECT_EQ(VeloGetError(), xVeloChannelLost);
    EXPECT_STREQ(text, "Failed to register velomux window class");

    DestroyClientWindow();
    EXPECT_FALSE(FindClientWindow(321, &entry));
    EXPECT_EQ(CreateClientWindow(nullptr), 0);
}

TEST_F(WindowBus, HandshakeJoinsTheBrokerAndDisconnectLeaves)
{
    ASSERT_TRUE(broker.Start());
    ConnectOrFail();
    EXPECT_FALSE(veloConnection.socketMode);
    EXPECT_EQ(veloConnection.brokerPid, broker.Pid());
    xWindowEntry client{};
    EXPECT_TRUE(FindClientWindow(GetGlobalNodeNumber(), &client));

    WindowBlock request, done;
    // The broker sees the request and then the completion; both carry the same handshake text.
    ASSERT_TRUE(broker.WaitForMessage(1111, kPatienceMs, &request));
    ASSERT_TRUE(broker.WaitForMessage(1005, kPatienceMs, &done));
    EXPECT_EQ(request.data, Text("26000 /opt/bin/quorvex-sim"));
    // The text "26000 /opt/bin/quorvex-sim" is 26 characters plus a NUL, so 27 data bytes make a
    // 51-byte block.
    EXPECT_EQ(request.raw.size(), request.data.size() + 24);
    // The request goes out under the node number, with receiver 0, before any client id exists;
    // the completion already carries the id the broker assigned.
    EXPECT_EQ(request.sender, GetGlobalNodeNumber());
    EXPECT_EQ(request.receiver, 0);
    EXPECT_EQ(done.data, request.data);
    EXPECT_EQ(done.sender, FakeBrokerWindow::kClientId);

    EXPECT_EQ(ConnectToVelomux(xVeloToolSimulator, kProgram, nullptr), -1);
    EXPECT_EQ(VeloGetError(), xVeloAlreadyConnected);

    ASSERT_EQ(DisconnectFromVelomux(), 0);
    WindowBlock leave;
    ASSERT_TRUE(broker.WaitForMessage(1003, kPatienceMs, &leave));
    // The leave carries no data, only the 24-byte block.
    EXPECT_EQ(leave.raw.size(), 24u);
    EXPECT_EQ(leave.length, 0);
    ExpectNoClientWindow();
    // A second disconnect is refused, so the leave is sent only once.
    EXPECT_EQ(DisconnectFromVelomux(), -1);
    EXPECT_EQ(VeloGetError(), xVeloNotConnected);
}

TEST_F(WindowBus, AKnownBrokerPidNeedsNoSearch)
{
    ASSERT_TRUE(broker.Start());
    // The broker's pid is given through VELOPID, so the connect succeeds even with a second
    // broker-class window present.
    ForeignWindow second(kBrokerWindowClass, "4001");
    setenv("VELOPID", std::to_string(broker.Pid()).c_str(), 1);
    ConnectOrFail();
}

TEST_F(WindowBus, AFailedConnectLeavesNoWindowAndCanBeRetried)
{
    EXPECT_EQ(ConnectToVelomux(xVeloToolSimulator, kProgram, nullptr), -1);
    EXPECT_EQ(VeloGetError(), xVeloNoBroker);
    ExpectNoClientWindow();

    // The variable names a pid whose only window has the old title, so the connect fails for that
    // reason. Once that window goes out of scope, it fails with no broker.
    setenv("VELOPID", "4001", 1);
    {
        ForeignWindow old(kBrokerWindowClass, kOldBrokerWindowTitle);
        EXPECT_EQ(ConnectToVelomux(xVeloToolSimulator, kProgram, nullptr), -1);
        EXPECT_EQ(VeloGetError(), xVeloOldBrokerWindow);
        ExpectNoClientWindow();
    }
    EXPECT_EQ(ConnectToVelomux(xVeloToolSimulator, kProgram, nullptr), -1);
    EXPECT_EQ(VeloGetError(), xVeloNoBroker);
    ExpectNoClientWindow();

    // Without this, the connect would still look for pid 4001 instead of searching and finding the
    // fake broker.
    unsetenv("VELOPID");
    WindowConnectPlan silent;
    silent.answer = false;
    broker.SetConnectPlan(silent);
    ASSERT_TRUE(broker.Start());
    // The broker never answers, so a 50 ms wait ends the connect quickly with a send failure; the
    // limit is restored before the final retry.
    veloConnection.limits.handshakeReplyMs = 50;
    EXPECT_EQ(ConnectToVelomux(xVeloToolSimulator, kProgram, nullptr), -1);
    EXPECT_EQ(VeloGetError(), xVeloSendFailure);
    ExpectNoClientWindow();

    broker.SetConnectPlan(WindowConnectPlan{});
    veloConnection.limits.handshakeReplyMs = 2000;
    // The same client can still join after every failure above, because each one left no client
    // window and no connection behind.
    ConnectOrFail();
}

TEST_F(WindowBus, FramesGoThroughTheBrokerAndComeBackInOrder)
{
    ASSERT_TRUE(broker.Start());
    ConnectOrFail();
    for (const char* text : {"first", "second", "third"})
        ASSERT_EQ(VeloSendTo(5, 18103, text, static_cast<std::int32_t>(std::strlen(text) + 1)), 0);
    for (const char* text : {"first", "second", "third"}) {
        const Received r = Receive(kPatienceMs);
        ASSERT_EQ(r.result, 0) << VeloGetError();
        EXPECT_EQ(r.messageId, 18103);
        // The echo arrives under the broker's own id, not under ours, while the block it saw came
        // from our assigned id.
        EXPECT_EQ(r.sender, FakeBrokerWindow::kOwnClientId);
        EXPECT_EQ(r.data, Text(text));
        EXPECT_TRUE(r.terminated);
    }
    WindowBlock sent;
    ASSERT_TRUE(broker.WaitForMessage(18103, kPatienceMs, &sent));
    EXPECT_EQ(sent.receiver, 5);
    EXPECT_EQ(sent.sender, FakeBrokerWindow::kClientId);
}

struct BlockCase {
    std::int32_t length;
    std::size_t blockSize;
};

void PrintTo(const BlockCase& c, std::ostream* out) { *out << "length " << c.length; }

class BlockSize : public WindowBus, public ::testing::WithParamInterface<BlockCase> {};

TEST_P(BlockSize, IsTheLengthAnd24AndAtLeast24)
{
    ASSERT_TRUE(broker.Start());
    ConnectOrFail();
    // The data is filled with a-z repeating, so a byte that lands in the wrong place changes what
    // is compared.
    std::string data(static_cast<std::size_t>(GetParam().length), '\0');
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>('a' + i % 26);
    const std::int32_t length = GetParam().length;
    // A zero length sends no data pointer at all.
    ASSERT_EQ(VeloBroadcast(26001, length > 0 ? data.data() : nullptr, length), 0);
    WindowBlock block;
    ASSERT_TRUE(broker.WaitForMessage(26001, kPatienceMs, &block));
    EXPECT_EQ(block.raw.size(), GetParam().blockSize);
    EXPECT_EQ(CopyDataBlockSize(length), GetParam().blockSize);
    EXPECT_EQ(block.length, length);
    EXPECT_EQ(block.receiver, 0);
    EXPECT_EQ(block.data, data.substr(0, static_cast<std::size_t>(length)));
    // The data begins after a 20-byte header, and the rest of the block is zeros: length 1 in a
    // 24-byte block leaves 3 zero bytes, and length 0 leaves 4.
    EXPECT_EQ(block.raw.substr(20 + static_cast<std::size_t>(length)),
              std::string(GetParam().blockSize - 20 - static_cast<std::size_t>(length), '\0'));

    const Received echo = Receive(kPatienceMs);
    ASSERT_EQ(echo.result, 0) << VeloGetError();
    EXPECT_EQ(echo.length, length);
    EXPECT_EQ(echo.data, block.data);
}

// Length 1 still takes 24 bytes while length 2 takes 26, and the large case checks that sizes
// beyond the usual range are carried in full.
INSTANTIATE_TEST_SUITE_P(Lengths, BlockSize,
                         ::testing::Values(BlockCase{0, 24}, BlockCase{1, 24}, BlockCase{2, 26}, BlockCase{10, 34},
                                           BlockCase{150000, 150024}),
                         [](const auto& info) { return "Length" + std::to_string(info.param.length); });

TEST_F(WindowBus, SendMisuseAndALostBrokerFailWithTheirCodes)
{
    // Before any connect, a send fails as not connected rather than as a send failure.
    EXPECT_EQ(SendByWindowMessage(26001, "x", 1, 0, 0, 1), -1);
    EXPECT_EQ(VeloGetError(), xVeloNotConnected);

    ASSERT_TRUE(broker.Start());
    ConnectOrFail();
    // A negative length, or null data with a nonzero length, is refused without touching the
    // connection.
    EXPECT_EQ(SendByWindowMessage(26001, "x", -1, 0, 0, 1), -1);
    EXPECT_EQ(VeloGetError(), xVeloSendFailure);
    EXPECT_EQ(SendByWindowMessage(26001, nullptr, 3, 0, 0, 1), -1);
    EXPECT_EQ(VeloGetError(), xVeloSendFailure);

    EXPECT_TRUE(veloConnection.connected) << "a block refused for its own fault does not end the connection";

    // The counter is static so the lambda, which captures nothing, can reach it; it is zeroed each
    // run because a static keeps its value across repeated runs.
    static int lossesTold = 0;
    lossesTold = 0;
    SetVeloLossNotice([] { ++lossesTold; });
    broker.Stop();
    EXPECT_EQ(VeloBroadcast(26001, "x", 2), -1);
    EXPECT_EQ(VeloGetError(), xVeloChannelLost);
    // The broker's window has gone: every later block would meet the same, so the channel is released and its
    // user told, as when a socket's broker has gone.
    EXPECT_FALSE(veloConnection.connected);
    EXPECT_EQ(lossesTold, 1);
    // The notice is cleared so later tests do not call into this one's counter.
    SetVeloLossNotice(nullptr);
}

// The main loop polls between transitions: a poll takes in what has arrived, all of it and in order,
// without waiting for more.
TEST_F(WindowBus, APollTakesInEveryFrameThatHasArrived)
{
    ASSERT_TRUE(broker.Start());
    ConnectOrFail();
    constexpr int kFrames = 8;  // the system queues only a few blocks for a window
    // All frames are queued before the first receive, so each poll below finds them already
    // waiting.
    for (int i = 0; i < kFrames; ++i)
        ASSERT_TRUE(broker.Send(26001, Text(std::to_string(i).c_str()))) << i;
    for (int i = 0; i < kFrames; ++i) {
        const Received r = Receive(0);
        ASSERT_EQ(r.result, 0) << i << " last error " << VeloGetError();
        EXPECT_EQ(r.data, Text(std::to_string(i).c_str()));
    }
    // Once the queue is empty, a poll returns at once with no message, and the connection stays
    // open.
    EXPECT_EQ(Receive(0).result, -1);
    EXPECT_EQ(VeloGetError(), xVeloNoMessage);
    EXPECT_TRUE(veloConnection.connected);
}

struct WaitCase {
    const char* name;
    int timeoutMs;
};

class TimedWait : public WindowBus, public ::testing::WithParamInterface<WaitCase> {};

// However short, a timed wait ends: the time-out is never rounded down to "wait for ever".
TEST_P(TimedWait, WithoutAFrameTimesOutAndStaysConnected)
{
    ASSERT_TRUE(broker.Start());
    ConnectOrFail();
    // Each short wait must come back with no message instead of blocking, and the connection stays
    // up.
    Received r = Receive(GetParam().timeoutMs);
    EXPECT_EQ(r.result, -1);
    EXPECT_EQ(VeloGetError(), xVeloNoMessage);
    EXPECT_TRUE(veloConnection.connected);

    ASSERT_TRUE(broker.Send(26001, Text("later")));
    // The frame was sent before this call, so the wait returns it.
    r = Receive(-1);
    ASSERT_EQ(r.result, 0) << VeloGetError();
    EXPECT_EQ(r.data, Text("later"));
}

INSTANTIATE_TEST_SUITE_P(TimeOuts, TimedWait,
                         ::testing::Values(WaitCase{"TwentyMs", 20}, WaitCase{"OneMs", 1}, WaitCase{"TwoMs", 2}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowBus, FramesBeforeTheConnectReplyAreDeliveredAfterIt)
{
    WindowConnectPlan plan;
    // These blocks reach the client before the connect reply; they are held and delivered first,
    // in the order sent, ahead of any frame that comes later.
    plan.blocksBefore = {EncodeWindowBlock(26001, 9, 0, Text("early")), EncodeWindowBlock(18101, 9, 0, Text("next"))};
    broker.SetConnectPlan(plan);
    ASSERT_TRUE(broker.Start());
    ConnectOrFail();
    ASSERT_TRUE(broker.Send(26001, Text("after")));
    for (const char* text : {"early", "next", "after"}) {
        const Received r = Receive(kPatienceMs);
        ASSERT_EQ(r.result, 0) << VeloGetError();
        EXPECT_EQ(r.data, Text(text));
    }
}

struct HostileCase {
    const char* name;
    std::string block;
};

class HostileBlock : public WindowBus, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(HostileBlock, IsDroppedAndTheNextFrameStillComes)
{
    ASSERT_TRUE(broker.Start());
    ConnectOrFail();
    // The bad block is dropped without ending the connection.
    ASSERT_TRUE(broker.SendRaw(GetParam().block));
    ASSERT_TRUE(broker.Send(26001, Text("good")));
    const Received r = Receive(kPatienceMs);
    ASSERT_EQ(r.result, 0) << VeloGetError();
    EXPECT_EQ(r.data, Text("good"));
    // Nothing else is queued, which shows the dropped block left no frame behind.
    EXPECT_EQ(Receive(0).result, -1);
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, HostileBlock,
    ::testing::Values(HostileCase{"Empty", ""}, HostileCase{"ShorterThanTheHeader", std::string(19, '\x01')},
                      HostileCase{"LengthBeyondTheBlock", EncodeWindowBlock(26001, 1, 77, "abc", 5)},
                      HostileCase{"NegativeLength", EncodeWindowBlock(26001, 1, 77, "abc", -1)},
                      HostileCase{"LengthBeyondTheCap", EncodeWindowBlock(26001, 1, 77, "abc", 0x7FFFFFFF)}),
    [](const ::testing::TestParamInfo<HostileCase>& info) { return info.param.name; });

TEST_F(WindowBus, FramesNobodyTookAreFreedAtDisconnect)
{
    ASSERT_TRUE(broker.Start());
    ConnectOrFail();
    for (const char* text : {"one", "two", "three"})
        ASSERT_TRUE(broker.Send(26001, Text(text)));
    // Two frames are still queued when the disconnect runs; it succeeds anyway and leaves no
    // client window.
    ASSERT_EQ(Receive(kPatienceMs).result, 0);
    ASSERT_EQ(DisconnectFromVelomux(), 0);
    ExpectNoClientWindow();
}

}  // namespace
