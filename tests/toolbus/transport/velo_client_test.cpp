// The bus client against the test broker: handshake, send, broadcast, receive, errors and hostile peers.
#include "toolbus/transport/velo_client.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "toolbus/client_receive.h"
#include "toolbus/test_broker.h"

#include "support/case_name.h"
#include "support/case_print.h"

namespace {

using case_print::PrintTo;

using testbus::BusFrame;
using testbus::BusText;
using testbus::ConnectPlan;
using testbus::EncodeHeader;
using testbus::TestBroker;

// The handshake request must carry this path as its second field, as the handshake test checks.
constexpr const char* kProgram = "/opt/bin/quorvex-sim";
constexpr int kPatienceMs = 5000;  // for the broker's thread, never reached when all is well

// SetUp and TearDown both call this, so a variable that one test sets, such as an empty VELOHOST
// or VELODEBUG, cannot change how the next test connects.
void ClearBusEnvironment()
{
    for (const char* name : {"VELOPID", "zytvelopid", "VELOPORT", "VELOHOST", "VELODEBUG"})
        unsetenv(name);
}

// Each test starts with a fresh connection record, tight limits and a running test broker whose
// loopback port is published through the environment.
class BusClient : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetVeloConnection();
        xVeloLimits& limits = veloConnection.limits;
        // Three attempts 10 ms apart keep the no-broker case short.
        limits.connectAttempts = 3;
        limits.connectPauseMs = 10;
        // 600 ms lies above the 150 + 150 ms of the late, split reply, which must connect, and
        // below the 1500 ms delay of the TooLate case, which must fail.
        limits.handshakeReplyMs = 600;
        // This bounds the wait for the rest of a frame once it has begun, as in the split header
        // and broken frame tests.
        limits.midFrameMs = 300;
        // This bounds how long a send may block on a broker that stops reading before the channel
        // is given up.
        limits.sendStallMs = 300;
        limits.leavePauseMs = 0;
        ClearBusEnvironment();
        ASSERT_TRUE(broker.Start());
        // The port is known only after Start, so it is published after the broker is running.
        UseBrokerPort(broker.Port());
    }
    void TearDown() override
    {
        // Resetting the record first leaves no connection behind for the next test before the
        // broker goes away.
        ResetVeloConnection();
        broker.Stop();
        ClearBusEnvironment();
    }

    static void UseBrokerPort(std::uint16_t port)
    {
        // The last argument 1 overwrites the value a previous call left.
        setenv("VELOPORT", std::to_string(port).c_str(), 1);
        setenv("VELOHOST", "127.0.0.1", 1);
    }

    // A null table means the caller gives no list of its own allowed message ids, so only the
    // record's other rules filter sends.
    int Connect(std::int32_t toolType = xVeloToolSimulator, const xVeloMessageEntry* allowed = nullptr)
    {
        return ConnectToVelomux(toolType, kProgram, allowed);
    }

    // EXPECT rather than ASSERT, so a failed connect still returns its id of -1 and the message
    // shows the error code.
    std::int32_t ConnectOrFail()
    {
        const int id = Connect();
        EXPECT_GT(id, 0) << "last error " << VeloGetError();
        return id;
    }

    using Received = testbus::ClientReceived;
    static Received Receive(int timeoutMs) { return testbus::ReceiveFromClient(timeoutMs); }

    // The client has given up its channel and the broker has seen it go.
    void ExpectChannelGone()
    {
        // Both sides are checked: the record reads as not connected, and the broker counts zero
        // clients.
        EXPECT_FALSE(veloConnection.connected);
        EXPECT_TRUE(broker.WaitForClients(0, kPatienceMs));
    }

    TestBroker broker;
};

TEST_F(BusClient, HandshakeGetsTheBrokersIdAndAnnouncesTheProgram)
{
    const std::int32_t id = ConnectOrFail();
    // Exactly one client is known to the broker, and its id is the one the connect returned.
    ASSERT_EQ(broker.Clients(), std::vector<std::int32_t>{id});
    BusFrame request, done;
    ASSERT_TRUE(broker.WaitForMessage(1111, kPatienceMs, &request));
    ASSERT_TRUE(broker.WaitForMessage(1005, kPatienceMs, &done));
    EXPECT_EQ(request.data, BusText("26000 /opt/bin/quorvex-sim"));
    // Receiver 0 addresses the broker itself, the same as a broadcast below.
    EXPECT_EQ(request.receiver, 0);
    EXPECT_EQ(done.data, request.data);
    // Only the range of the stamp is checked, since its value depends on when the test runs.
    EXPECT_GE(request.stamp, 0);
    EXPECT_LE(request.stamp, 235959999);
    EXPECT_TRUE(veloConnection.socketMode);
    EXPECT_EQ(veloConnection.ownClientId, id);

    // A second connect while connected fails without touching the live connection.
    EXPECT_EQ(Connect(), -1);
    EXPECT_EQ(VeloGetError(), xVeloAlreadyConnected);
}

TEST_F(BusClient, SendReachesOneClientAndBroadcastReachesTheBroker)
{
    const std::int32_t id = ConnectOrFail();
    const std::int32_t ui = broker.AddVirtualClient(xVeloToolSimulatorUI);
    const std::string text = BusText("Next-Transition");
    ASSERT_EQ(VeloSendTo(ui, 18103, text.data(), static_cast<std::int32_t>(text.size())), 0);
    ASSERT_EQ(VeloBroadcast(26001, "sig", 3), 0);
    // A null pointer with a nonzero length still sends the frame, but with an empty body.
    ASSERT_EQ(VeloSendTo(ui, 18102, nullptr, 25), 0);  // no data: nothing is sent with it

    BusFrame sent, broadcast, empty;
    ASSERT_TRUE(broker.WaitForMessage(18103, kPatienceMs, &sent));
    ASSERT_TRUE(broker.WaitForMessage(26001, kPatienceMs, &broadcast));
    ASSERT_TRUE(broker.WaitForMessage(18102, kPatienceMs, &empty));
    // The broker sees the sender id it handed out at the handshake, not one the client made up.
    EXPECT_EQ(sent.receiver, ui);
    EXPECT_EQ(sent.sender, id);
    EXPECT_EQ(sent.data, text);
    EXPECT_EQ(broadcast.receiver, 0);
    EXPECT_EQ(broadcast.data, "sig");
    EXPECT_EQ(empty.data, "");

    const std::string big(5000, 'b');  // beyond the first send buffer
    ASSERT_EQ(VeloSendTo(ui, 18103, big.data(), static_cast<std::int32_t>(big.size())), 0);
    EXPECT_TRUE(broker.WaitForFrame([&](const BusFrame& f) { return f.data == big; }, kPatienceMs));
}

TEST_F(BusClient, ReceiveDeliversTheFrameWithItsTrueSender)
{
    const std::int32_t id = ConnectOrFail();
    const std::int32_t tool = broker.AddVirtualClient(xVeloToolTestTool);
    // BusFrame fields run as message id, sender, receiver, stamp, data, so the broker forwards a
    // frame that claims to come from the virtual tool.
    broker.Send(id, BusFrame{26001, tool, id, 0, BusText("go(1)")}, 100);
    const Received r = Receive(kPatienceMs);
    ASSERT_EQ(r.result, 0) << VeloGetError();
    EXPECT_EQ(r.sender, tool);
    EXPECT_EQ(r.messageId, 26001);
    EXPECT_EQ(r.data, BusText("go(1)"));
    EXPECT_TRUE(r.terminated);
}

TEST_F(BusClient, ReceiveWithoutAFrameTimesOutAndStaysConnected)
{
    const std::int32_t id = ConnectOrFail();
    // Both a zero timeout and a short one fail with NoMessage, and the loop's second pass shows
    // the connection survived the first.
    for (int timeout : {0, 50}) {
        EXPECT_EQ(Receive(timeout).result, -1);
        EXPECT_EQ(VeloGetError(), xVeloNoMessage);
    }
    // A frame with no body must still be delivered, with length 0.
    broker.Send(id, BusFrame{3101, 0, id, 0, {}});
    const Received r = Receive(kPatienceMs);
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.messageId, 3101);
    EXPECT_EQ(r.length, 0);
    EXPECT_EQ(r.data, "");
}

TEST_F(BusClient, MisuseFailsWithItsCode)
{
    // Before any connect, send and receive report NotInitialised, while disconnect reports
    // NotConnected.
    EXPECT_EQ(VeloSendTo(5, 26001, "x", 1), -1);
    EXPECT_EQ(VeloGetError(), xVeloNotInitialised);
    EXPECT_EQ(Receive(0).result, -1);
    EXPECT_EQ(VeloGetError(), xVeloNotInitialised);
    EXPECT_EQ(DisconnectFromVelomux(), -1);
    EXPECT_EQ(VeloGetError(), xVeloNotConnected);

    ConnectOrFail();
    struct {
        std::int32_t receiver;
        std::int32_t length;
        std::uint16_t error;
    } cases[] = {{0, 1, xVeloBadReceiver},
                 {-5, 1, xVeloBadReceiver},
                 {7, -1, xVeloSendFailure},
                 {7, kMaxFrameLength + 1, xVeloSendFailure}};
    for (const auto& c : cases) {
        EXPECT_EQ(VeloSendTo(c.receiver, 26001, "x", c.length), -1);
        EXPECT_EQ(VeloGetError(), c.error) << c.receiver << " " << c.length;
    }
    EXPECT_EQ(VeloBroadcast(26001, "x", -1), -1);
    EXPECT_EQ(VeloGetError(), xVeloSendFailure);
    EXPECT_TRUE(veloConnection.connected);
}

TEST_F(BusClient, DisconnectSaysGoodbyeAndAllowsANewConnect)
{
    ConnectOrFail();
    ASSERT_EQ(DisconnectFromVelomux(), 0);
    EXPECT_TRUE(broker.WaitForMessage(1003, kPatienceMs));
    ExpectChannelGone();
    // After an orderly disconnect the record reads as never set up (NotInitialised), unlike a lost
    // channel, which gives NotConnected.
    EXPECT_EQ(VeloBroadcast(26001, "x", 1), -1);
    EXPECT_EQ(VeloGetError(), xVeloNotInitialised);
    EXPECT_GT(Connect(), 0);
}

TEST_F(BusClient, ClientsAreToldWhenAnotherDrops)
{
    const std::int32_t id = ConnectOrFail();
    std::int32_t other = 0;
    {
        // A second client on a bare socket, gone again at once.
        xSocket bare(::socket(AF_INET, SOCK_STREAM, 0));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(broker.Port());
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(::connect(bare.Fd(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_TRUE(broker.WaitForClients(2, kPatienceMs));
        // This relies on the broker listing clients in the order they came, so the newest is last.
        other = broker.Clients().back();
    }
    EXPECT_NE(other, id);
    const Received r = Receive(kPatienceMs);
    ASSERT_EQ(r.result, 0) << VeloGetError();
    // The drop notice comes from the broker, but its sender field names the client that went.
    EXPECT_EQ(r.messageId, 3003);
    EXPECT_EQ(r.sender, other);
}

TEST_F(BusClient, BrokerAnswersItsRequests)
{
    const std::int32_t id = ConnectOrFail();
    const std::int32_t ui = broker.AddVirtualClient(xVeloToolSimulatorUI);
    struct {
        std::int32_t receiver;
        std::int32_t request;
        std::string text;
        std::string reply;
    } cases[] = {{0, 1104, "18000", "0 0 " + std::to_string(ui)},
                 {0, 1104, "5000", "1 0 0"},
                 {0, 1104, "1000", "0 0 1"},
                 {0, 1103, std::to_string(ui), "0 1"},
                 {0, 1103, "999", "0 0"},
                 {0, 1101, "18000", "0 " + std::to_string(ui)},
                 {TestBroker::kOwnClientId, 1112, "", "0 /opt/quorvex/"}};
    for (const auto& c : cases) {
        const std::string text = BusText(c.text);
        const auto length = static_cast<std::int32_t>(text.size());
        // Receiver 0 goes out as a broadcast and any other as a direct send, and each reply must
        // carry the request id plus 100.
        ASSERT_EQ(c.receiver == 0 ? VeloBroadcast(c.request, text.data(), length)
                                  : VeloSendTo(c.receiver, c.request, text.data(), length),
                  0);
        const Received r = Receive(kPatienceMs);
        ASSERT_EQ(r.result, 0) << c.request;
        EXPECT_EQ(r.messageId, c.request + 100);
        EXPECT_EQ(r.data, BusText(c.reply)) << c.request << " " << c.text;
    }
    EXPECT_GT(id, 0);
}

TEST_F(BusClient, NoBrokerThereFails)
{
    // A broker that was started and stopped leaves a port on which nothing listens, so every
    // connect attempt is refused and the connect times out.
    TestBroker gone;
    ASSERT_TRUE(gone.Start());
    const std::uint16_t port = gone.Port();
    gone.Stop();
    UseBrokerPort(port);
    EXPECT_EQ(Connect(), -1);
    EXPECT_EQ(VeloGetError(), xVeloConnectTimedOut);

    // An empty host gives the client no broker to try at all.
    setenv("VELOHOST", "", 1);
    EXPECT_EQ(Connect(), -1);
    EXPECT_EQ(VeloGetError(), xVeloNoBroker);

    for (const char* port : {"65536", "0", "-3"}) {
        setenv("VELOPORT", port, 1);  // window mode, which this program cannot reach
        EXPECT_EQ(Connect(), -1);
        EXPECT_EQ(VeloGetError(), xVeloNoBroker);
    }
    // With no port at all the client also finds no broker, and no attempt leaves it connected.
    unsetenv("VELOPORT");
    EXPECT_EQ(Connect(), -1);
    EXPECT_EQ(VeloGetError(), xVeloNoBroker);
    EXPECT_FALSE(veloConnection.connected);
}

// The name becomes the test's name through the lambda at the end of the instantiation. The error
// is the code VeloGetError must report.
struct ReplyMisbehaviour {
    const char* name;
    ConnectPlan plan;
    std::uint16_t error;
};

// Each helper changes a single field of a default plan, so each case departs from a good handshake
// in one way only.
ConnectPlan ReplyWith(std::string data)
{
    ConnectPlan plan;
    plan.replyData = std::move(data);
    return plan;
}

ConnectPlan Answering(ConnectPlan::Answer answer, int delayMs = 0)
{
    ConnectPlan plan;
    plan.answer = answer;
    plan.delayMs = delayMs;
    return plan;
}

ConnectPlan ReplyId(std::int32_t id)
{
    ConnectPlan plan;
    plan.replyId = id;
    return plan;
}

class BadConnectReply : public BusClient, public ::testing::WithParamInterface<ReplyMisbehaviour> {};

TEST_P(BadConnectReply, FailsWithItsCodeLeavesNothingOpenAndCanRetry)
{
    broker.SetConnectPlan(GetParam().plan);
    EXPECT_EQ(Connect(), -1);
    EXPECT_EQ(VeloGetError(), GetParam().error);
    ExpectChannelGone();
    // A failed handshake must also leave no frames held from before the reply.
    EXPECT_TRUE(veloConnection.heldFrames.empty());

    // The default plan answers properly, so a retry on the same record must succeed.
    broker.SetConnectPlan(ConnectPlan{});
    EXPECT_GT(Connect(), 0) << VeloGetError();
}

// A nonzero status is reported as the error itself: 3 gives 3, and 70000 is cut to 16 bits, giving
// 70000 - 65536 = 4464. 65536 cuts to 0, yet it is still refused as a bad reply rather than taken
// as success. TooLate waits 1500 ms, past the 600 ms reply limit set in SetUp.
INSTANTIATE_TEST_SUITE_P(
    Replies, BadConnectReply,
    ::testing::Values(ReplyMisbehaviour{"TwoFields", ReplyWith(BusText("0 5")), xVeloBadConnectReply},
                      ReplyMisbehaviour{"Status3", ReplyWith(BusText("3 5 no")), 3},
                      ReplyMisbehaviour{"StatusTakenTo16Bits", ReplyWith(BusText("70000 5 no")), 4464},
                      ReplyMisbehaviour{"StatusZeroIn16Bits", ReplyWith(BusText("65536 5 no")), xVeloBadConnectReply},
                      ReplyMisbehaviour{"Garbage", ReplyWith(BusText("hello")), xVeloBadConnectReply},
                      ReplyMisbehaviour{"NoData", ReplyWith(""), xVeloBadConnectReply},
                      ReplyMisbehaviour{"ClientIdZero", ReplyWith(BusText("0 0 ok")), xVeloBadConnectReply},
                      ReplyMisbehaviour{"ClientIdNegative", ReplyWith(BusText("0 -1 ok")), xVeloBadConnectReply},
                      ReplyMisbehaviour{"HugeNumber", ReplyWith(BusText("0 123456789012 ok")), xVeloBadConnectReply},
                      ReplyMisbehaviour{"Never", Answering(ConnectPlan::Answer::Never), xVeloSendFailure},
                      ReplyMisbehaviour{"TooLate", Answering(ConnectPlan::Answer::Reply, 1500), xVeloSendFailure},
                      ReplyMisbehaviour{"Closes", Answering(ConnectPlan::Answer::Close), xVeloSendFailure},
                      ReplyMisbehaviour{"WrongMessage", ReplyId(1212), xVeloSendFailure}),
    [](const ::testing::TestParamInfo<ReplyMisbehaviour>& info) { return info.param.name; });

TEST_F(BusClient, ReplyNotTerminatedIsReadWithinItsLength)
{
    // Without BusText the reply has no terminator, so it is parsed only up to the frame's own
    // length.
    broker.SetConnectPlan(ReplyWith("0 42 ok"));
    EXPECT_EQ(Connect(), 42);
}

TEST_F(BusClient, LateOrSplitReplyStillConnects)
{
    ConnectPlan plan = Answering(ConnectPlan::Answer::Reply, 150);
    // The reply starts 150 ms late and pauses another 150 ms after 7 bytes, 300 ms in all, within
    // the 600 ms reply limit.
    plan.splitAt = 7;  // inside the header
    plan.splitPauseMs = 150;
    broker.SetConnectPlan(plan);
    EXPECT_GT(Connect(), 0) << VeloGetError();
}

TEST_F(BusClient, FramesBeforeTheReplyAreHeldAndDeliveredInOrder)
{
    ConnectPlan plan;
    // These arrive before the handshake reply and must be held, then delivered ahead of the frame
    // sent after connecting.
    plan.framesBefore = {BusFrame{26001, 9, 0, 0, BusText("first")}, BusFrame{18101, 9, 0, 0, BusText("second")}};
    broker.SetConnectPlan(plan);
    const std::int32_t id = ConnectOrFail();
    broker.Send(id, BusFrame{26001, 9, id, 0, BusText("third")});
    for (const char* text : {"first", "second", "third"}) {
        const Received r = Receive(kPatienceMs);
        ASSERT_EQ(r.result, 0);
        EXPECT_EQ(r.data, BusText(text));
        EXPECT_EQ(r.sender, 9);
    }
}

TEST_F(BusClient, AFloodBeforeTheReplyIsBounded)
{
    // Five frames before the reply, one over this limit of four, make the connect fail and close
    // the channel instead of holding them all.
    veloConnection.limits.maxHeldFrames = 4;
    ConnectPlan plan;
    plan.framesBefore.assign(5, BusFrame{26001, 9, 0, 0, BusText("x")});
    broker.SetConnectPlan(plan);
    EXPECT_EQ(Connect(), -1);
    EXPECT_EQ(VeloGetError(), xVeloSendFailure);
    ExpectChannelGone();
}

struct LengthCase {
    const char* name;
    std::int32_t length;
    std::string body;
    int result;
};

// Each case writes a raw header with the given length, followed by the body bytes.
class FrameLength : public BusClient, public ::testing::WithParamInterface<LengthCase> {};

TEST_P(FrameLength, OnlyLengthsWithinTheCapAreTaken)
{
    const std::int32_t id = ConnectOrFail();
    const LengthCase& c = GetParam();
    broker.SendRaw(id, EncodeHeader(26001, c.length, 9, id) + c.body);
    const Received r = Receive(kPatienceMs);
    EXPECT_EQ(r.result, c.result);
    if (c.result == 0) {
        EXPECT_EQ(r.length, c.length);
        EXPECT_EQ(r.data, c.body);
        EXPECT_TRUE(veloConnection.connected);
        return;
    }
    // A refused length loses the channel at once. Later calls then report NotConnected rather than
    // NotInitialised.
    EXPECT_EQ(VeloGetError(), xVeloChannelLost);
    ExpectChannelGone();
    EXPECT_EQ(VeloBroadcast(26001, "x", 1), -1);
    EXPECT_EQ(VeloGetError(), xVeloNotConnected);
    EXPECT_EQ(Receive(0).result, -1);
    EXPECT_EQ(VeloGetError(), xVeloNotConnected);
}

INSTANTIATE_TEST_SUITE_P(Lengths, FrameLength,
                         ::testing::Values(LengthCase{"Negative", -1, "", -1}, LengthCase{"Zero", 0, "", 0},
                                           LengthCase{"One", 1, "z", 0},
                                           LengthCase{"AboveTheCap", kMaxFrameLength + 1, "abc", -1},
                                           LengthCase{"Huge", 0x7FFFFFFF, "abc", -1}),
                         [](const ::testing::TestParamInfo<LengthCase>& info) { return info.param.name; });

TEST_F(BusClient, AHeaderInTwoPiecesIsCompletedBeyondTheCallersTimeOut)
{
    // The mid-frame limit of 2000 ms outlasts the 400 ms gap between the two pieces.
    veloConnection.limits.midFrameMs = 2000;
    const std::int32_t id = ConnectOrFail();
    const std::string frame = testbus::EncodeFrame(BusFrame{26001, 9, id, 0, BusText("whole")});
    // The 9 bytes are less than a full header, and the rest comes 400 ms later. Once a frame has
    // begun, the 100 ms timeout of the receive no longer ends the wait.
    broker.SendRaw(id, frame.substr(0, 9));
    broker.SendRaw(id, frame.substr(9), 400);
    const Received r = Receive(100);
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.data, BusText("whole"));
    EXPECT_TRUE(veloConnection.connected);
}

TEST_F(BusClient, AFrameThatBreaksOffDropsTheChannel)
{
    const std::int32_t id = ConnectOrFail();
    // The header promises 10 bytes but only 3 follow, so the frame can never be completed.
    broker.SendRaw(id, EncodeHeader(26001, 10, 9, id) + "abc");
    EXPECT_EQ(Receive(-1).result, -1);
    EXPECT_EQ(VeloGetError(), xVeloChannelLost);
    ExpectChannelGone();
}

TEST_F(BusClient, BrokerClosingDuringAReceiveLosesTheChannel)
{
    // An orderly close and an abrupt one must both end a blocking receive with ChannelLost.
    for (bool abrupt : {false, true}) {
        const std::int32_t id = ConnectOrFail();
        broker.Drop(id, abrupt, 50);
        EXPECT_EQ(Receive(-1).result, -1);
        EXPECT_EQ(VeloGetError(), xVeloChannelLost);
        EXPECT_FALSE(veloConnection.connected);
        EXPECT_EQ(VeloSendTo(id, 26001, "x", 1), -1);
        EXPECT_EQ(VeloGetError(), xVeloNotConnected);
    }
}

TEST_F(BusClient, SendingToABrokerThatWentAwayFailsWithoutASignal)
{
    const std::int32_t id = ConnectOrFail();
    broker.Drop(id, true);
    ASSERT_TRUE(broker.WaitForClients(0, kPatienceMs));
    // A 64 KiB block can land in the kernel's buffer before the reset is seen, so sends repeat
    // until one fails, up to 50 times. The process must survive the write to a closed socket, not
    // be ended by a signal.
    const std::string block(64 * 1024, 's');
    int result = 0;
    for (int i = 0; i < 50 && result == 0; ++i)
        result = VeloSendTo(id, 26001, block.data(), static_cast<std::int32_t>(block.size()));
    EXPECT_EQ(result, -1);
    EXPECT_EQ(VeloGetError(), xVeloChannelLost);
}

TEST_F(BusClient, ABrokerThatStopsReadingStallsTheSenderOnlyBriefly)
{
    ConnectOrFail();
    broker.SetReading(false);
    // One-megabyte blocks fill the socket buffers within a few sends. The next send then stalls
    // only up to the 300 ms bound from SetUp before the channel is given up.
    const std::string block(1 << 20, 'm');
    int result = 0;
    for (int i = 0; i < 64 && result == 0; ++i)
        result = VeloBroadcast(26001, block.data(), static_cast<std::int32_t>(block.size()));
    EXPECT_EQ(result, -1);
    EXPECT_EQ(VeloGetError(), xVeloChannelLost);
    EXPECT_FALSE(veloConnection.connected);
}

struct FilterCase {
    std::int32_t toolType;
    std::int32_t messageId;
    bool debug;
    // Zero means IsMessageAllowed allows the id, and -1 means it refuses it.
    int allowed;
};

// gtest uses this to print a failing case as a readable line.
void PrintTo(const FilterCase& c, std::ostream* out)
{
    *out << c.toolType << " sends " << c.messageId << (c.debug ? " with VELODEBUG" : "");
}

class SendFilter : public ::testing::TestWithParam<FilterCase> {};

TEST_P(SendFilter, AllowsPrivilegedTypesOpenIdsAndTheCallersTable)
{
    // The zero pair ends the table, so 5104 after it is never reached. The 7 in the 5103 entry
    // does not stop tool type 5000 from sending it.
    static const xVeloMessageEntry table[] = {{0, 5101}, {7, 5103}, {0, 0}, {0, 5104}};
    ResetVeloConnection();
    // The record is filled in directly instead of by a connect, so no broker is needed. It is
    // reset after, so the static table is not left in it.
    veloConnection.ownToolType = GetParam().toolType;
    veloConnection.allowedMessages = table;
    veloConnection.filterOff = GetParam().debug;
    EXPECT_EQ(IsMessageAllowed(GetParam().messageId), GetParam().allowed);
    ResetVeloConnection();
}

INSTANTIATE_TEST_SUITE_P(Messages, SendFilter,
                         ::testing::Values(FilterCase{26000, 5999, false, 0}, FilterCase{42000, 7777, false, 0},
                                           FilterCase{5000, 5101, false, 0}, FilterCase{5000, 5103, false, 0},
                                           FilterCase{5000, 5102, false, -1}, FilterCase{5000, 5104, false, -1},
                                           FilterCase{5000, 26001, false, 0}, FilterCase{5000, 100001, false, 0},
                                           FilterCase{5000, 100000, false, -1}, FilterCase{5000, 5102, true, 0}),
                         [](const auto& info) {
                             // The case index is passed along with the text, so two cases with the
                             // same tool and message would still get distinct test names.
                             return NumberedCaseName(info.index, "tool " + std::to_string(info.param.toolType) +
                                                                     " message " +
                                                                     std::to_string(info.param.messageId));
                         });

// The loss notice belongs to the connection's record: a reset forgets it, so that a later loss tells nobody it
// was not given to.
TEST(BusClientReset, ForgetsTheLossNotice)
{
    // The variable is static because SetVeloLossNotice takes a lambda with no captures, which can
    // still reach it.
    static int lossesTold = 0;
    lossesTold = 0;
    SetVeloLossNotice([] { ++lossesTold; });
    ResetVeloConnection();
    // After the reset the drop fails, having no channel, and the notice set before the reset is
    // not called.
    EXPECT_EQ(DropVeloChannel(), -1);
    EXPECT_EQ(lossesTold, 0);
    ResetVeloConnection();
}

TEST_F(BusClient, RefusedMessagesAreNotSent)
{
    static const xVeloMessageEntry table[] = {{0, 5101}, {0, 0}};
    // The organizer type is filtered by the table, which allows only 5101.
    ASSERT_GT(Connect(xVeloToolOrganizer, table), 0);
    EXPECT_EQ(VeloBroadcast(5102, "x", 1), -1);
    EXPECT_EQ(VeloGetError(), xVeloRefused);
    EXPECT_EQ(VeloBroadcast(5101, "x", 1), 0);
    ResetVeloConnection();
    // VELODEBUG is set but empty, yet it still turns the filter off for the next connect, so a
    // refused id now goes through.
    setenv("VELODEBUG", "", 1);
    ASSERT_GT(Connect(xVeloToolOrganizer, table), 0);
    EXPECT_EQ(VeloBroadcast(5102, "y", 1), 0);
    EXPECT_TRUE(broker.WaitForFrame([](const BusFrame& f) { return f.messageId == 5102; }, kPatienceMs));
    // The refused "x" frame from before the reset must never have reached the broker.
    EXPECT_FALSE(broker.WaitForFrame([](const BusFrame& f) { return f.data == "x" && f.messageId == 5102; }, 0));
}

}  // namespace
