// Opening the bus connection with its handshake, closing it, and the client's state record.
#include "toolbus/transport/velo_connection.h"

#include <chrono>
#include <string>

#include "runtime/host/host.h"
#include "runtime/host/termination.h"
#include "toolbus/transport/local_windows.h"
#include "toolbus/transport/velo_handshake.h"

xVeloLimits DefaultVeloLimits()
{
    return xVeloLimits{/*connectAttempts*/ 20,     /*connectPauseMs*/ 100,
                       /*connectAttemptMs*/ 1000,
                       /*handshakeReplyMs*/ 10000, /*midFrameMs*/ 2000,
                       /*sendStallMs*/ 5000,
                       /*leavePauseMs*/ 1000,      /*leaveAtSignalMs*/ 250,
                       /*maxHeldFrames*/ 64};
}

xVeloConnection veloConnection = [] {
    xVeloConnection initial{};
    initial.limits = DefaultVeloLimits();
    return initial;
}();

namespace {

void ReleaseChannel()
{
    if (veloConnection.transport != nullptr) veloConnection.transport->Close();
    veloConnection.socket.Close();
    veloConnection.connected = false;
    veloConnection.leaveOwed = false;
}

void ForgetHeldFrames()
{
    for (auto& frame : veloConnection.heldFrames)
        FreeMessageData(&frame);
    veloConnection.heldFrames.clear();
}

// A failed handshake leaves nothing open: the broker must not keep a half-joined client.
int AbandonHandshake(std::uint16_t error)
{
    ReleaseChannel();
    ForgetHeldFrames();
    return FailWithVeloError(error);
}

// Broadcasts the block without data, waiting for room at the broker until the end at most; a broker that takes
// nothing until then is given up for lost, and nothing more is sent.
void BroadcastUntil(std::int32_t messageId, std::chrono::steady_clock::time_point end)
{
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count();
    SetCopyDataStallMs(left > 0 ? static_cast<int>(left) : 0);
    TransportBroadcast(messageId, nullptr, 0);
}

const xVeloTransport* ChooseTransport(const xBrokerAddress& broker)
{
    veloConnection.socketMode = broker.port > 0;
    return FindVeloTransport(veloConnection.socketMode ? xVeloTransportKind::Socket : xVeloTransportKind::Window);
}

// Steps after the channel is open: request, bounded wait for the reply, check, confirm.
int JoinBus(std::int32_t toolType, const char* programPath)
{
    const std::string text = BuildHandshakeText(toolType, programPath);
    const auto length = static_cast<std::int32_t>(text.size() + 1);
    if (TransportBroadcast(xVeloConnectRequest, text.c_str(), length) != 0) return AbandonHandshake(xVeloSendFailure);

    xVelomuxMessage reply{};
    if (AwaitConnectReply(&reply) != 0) {
        FreeMessageData(&reply);
        return AbandonHandshake(xVeloSendFailure);
    }
    xConnectReply parsed{};
    const int parse = ParseConnectReply(reply.data != nullptr ? reply.data->data : nullptr, reply.length, &parsed);
    FreeMessageData(&reply);
    // The client id is the connect's result, so one that is not positive cannot be told from failure.
    if (parse != 0 || (parsed.status == 0 && parsed.clientId <= 0)) return AbandonHandshake(xVeloBadConnectReply);
    if (parsed.status != 0) {
        const auto status = static_cast<std::uint16_t>(parsed.status);
        return AbandonHandshake(status != 0 ? status : std::uint16_t{xVeloBadConnectReply});
    }
    veloConnection.ownClientId = parsed.clientId;
    veloConnection.leaveOwed = true;
    if (TransportBroadcast(xVeloConnectDone, text.c_str(), length) != 0) return AbandonHandshake(xVeloSendFailure);
    return veloConnection.ownClientId;
}

}  // namespace

void ResetVeloConnection()
{
    ReleaseChannel();
    ForgetHeldFrames();
    FreeMessageData(&veloConnection.lastReceived);
    FreeSizedBuffer(veloConnection.sendBuffer);
    veloConnection.sendBuffer = nullptr;
    veloConnection.socketMode = false;
    veloConnection.routeThroughBroker = false;
    veloConnection.brokerPid = 0;
    veloConnection.ownClientId = 0;
    veloConnection.ownToolType = 0;
    veloConnection.transport = nullptr;
    veloConnection.lastReceived = xVelomuxMessage{};
    veloConnection.lastError = xVeloNoError;
    veloConnection.filterOff = false;
    veloConnection.allowedMessages = nullptr;
    veloConnection.handshakeWaiting = false;
    veloConnection.limits = DefaultVeloLimits();
    veloConnection.lossNotice = nullptr;
}

int DropVeloChannel()
{
    ReleaseChannel();
    FailWithVeloError(xVeloChannelLost);
    if (veloConnection.lossNotice != nullptr) veloConnection.lossNotice();
    return -1;
}

void SetVeloLossNotice(void (*notice)()) { veloConnection.lossNotice = notice; }

int OpenVeloConnection(std::int32_t toolType, const char* programPath)
{
    veloConnection.routeThroughBroker = true;
    if (veloConnection.connected) return FailWithVeloError(xVeloAlreadyConnected);

    const xBrokerAddress broker = ReadBrokerAddress();
    veloConnection.brokerPid = broker.brokerPid;
    const xVeloTransport* transport = ChooseTransport(broker);
    if (transport == nullptr) return FailWithVeloError(xVeloNoBroker);
    veloConnection.transport = transport;
    veloConnection.ownClientId = GetGlobalNodeNumber();
    if (transport->Open(&broker) != 0) return -1;

    veloConnection.connected = true;
    ForgetHeldFrames();
    return JoinBus(toolType, programPath);
}

void LeaveVeloConnectionAtOnce(std::int32_t notice)
{
    if (veloConnection.connected && veloConnection.leaveOwed && !veloConnection.socketMode) {
        // During a run the broker's queue is full most of the time: the goodbye waits for room, one bound for both.
        const auto end =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(veloConnection.limits.leaveAtSignalMs);
        if (notice != 0) BroadcastUntil(notice, end);
        BroadcastUntil(xVeloClientClosing, end);
    }
    ReleaseChannel();
}

int CloseVeloConnection()
{
    if (!veloConnection.connected) return FailWithVeloError(xVeloNotConnected);
    // The leave is owed until it is sent: a signal while its send waits for room ends the program, which says it
    // then; a signal in the pause below does not say it again.
    TransportBroadcast(xVeloClientClosing, nullptr, 0);
    veloConnection.leaveOwed = false;
    PauseTakingTermination(veloConnection.limits.leavePauseMs);
    ReleaseChannel();
    return 0;
}
