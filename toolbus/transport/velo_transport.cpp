// The transport table and the checks, stamps and held frames common to every transport.
#include "toolbus/transport/velo_transport.h"

#include "toolbus/support/message_stamp.h"
#include "toolbus/transport/socket_transport.h"
#include "toolbus/transport/velo_connection.h"
#include "toolbus/transport/window_transport.h"

namespace {

// Pairs each kind with its transport; FindVeloTransport returns the first row whose kind matches.
struct xTransportRow {
    xVeloTransportKind kind;
    const xVeloTransport* transport;
};

const xTransportRow transportTable[] = {
    {xVeloTransportKind::Window, &windowTransport},
    {xVeloTransportKind::Socket, &socketTransport},
};

int SendFrame(std::int32_t messageId, const char* data, std::int32_t length, std::int32_t receiver)
{
    const std::int32_t stamp = GetMessageStamp();
    // A zero length with null data is a valid empty frame; a positive length needs data.
    if (!IsFrameLengthAcceptable(length) || (length > 0 && data == nullptr)) return FailWithVeloError(xVeloSendFailure);
    // Send goes through the table's transport only while the connection is marked connected.
    if (veloConnection.transport == nullptr || !veloConnection.connected) return FailWithVeloError(xVeloNotConnected);
    return veloConnection.transport->Send(messageId, data, length, stamp, receiver);
}

}  // namespace

void FreeMessageData(xVelomuxMessage* message)
{
    // The record is left empty, so freeing it again, or receiving into it, finds no data to
    // release.
    FreeSizedBuffer(message->data);
    message->data = nullptr;
    message->length = 0;
}

const xVeloTransport* FindVeloTransport(xVeloTransportKind kind)
{
    for (const auto& row : transportTable)
        if (row.kind == kind) return row.transport;
    return nullptr;
}

int TransportSendTo(std::int32_t messageId, const char* data, std::int32_t length, std::int32_t receiver)
{
    // Receiver 0 means the broker, so a directed send needs a positive client id.
    if (receiver <= 0) return FailWithVeloError(xVeloBadReceiver);
    return SendFrame(messageId, data, length, receiver);
}

int TransportBroadcast(std::int32_t messageId, const char* data, std::int32_t length)
{
    return SendFrame(messageId, data, length, 0);
}

int TransportReceive(xVelomuxMessage* message, int timeoutMs)
{
    // The previous frame's data is freed here, so a caller must not keep message->data across
    // receives.
    FreeMessageData(message);
    // Held frames are handed out before the connection is checked, and without waiting, whatever
    // timeoutMs is.
    if (!veloConnection.heldFrames.empty()) {
        *message = veloConnection.heldFrames.front();
        veloConnection.heldFrames.pop_front();
        return 0;
    }
    if (veloConnection.transport == nullptr || !veloConnection.connected) return FailWithVeloError(xVeloNotConnected);
    return veloConnection.transport->Receive(message, timeoutMs);
}
