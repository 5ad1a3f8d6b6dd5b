// The bus client's one connection: its state record, opening with the handshake, and closing.
#pragma once

#include <cstdint>
#include <deque>

#include "toolbus/support/bus_errors.h"
#include "toolbus/support/bus_memory.h"
#include "toolbus/transport/socket_handle.h"
#include "toolbus/transport/velo_transport.h"

// One entry of the caller's table of allowed messages; the table ends at messageId 0.
struct xVeloMessageEntry {
    std::int32_t tag;  // the caller's own
    std::int32_t messageId;
};

// Bounds of every wait and retry; tests shorten them.
struct xVeloLimits {
    int connectAttempts;
    int connectPauseMs;
    int connectAttemptMs;  // one TCP connect
    int handshakeReplyMs;  // for the broker's connect reply
    int midFrameMs;        // for the rest of a frame once it has begun
    int sendStallMs;       // for a peer that takes no more bytes
    int leavePauseMs;      // after the leave message, before the channel closes
    int leaveAtSignalMs;   // for room for the goodbye at a termination signal, its blocks together
    int maxHeldFrames;     // frames that arrive before the connect reply
};

xVeloLimits DefaultVeloLimits();

struct xVeloConnection {
    bool connected;
    bool socketMode;
    bool routeThroughBroker;
    std::int32_t brokerPid;
    std::int32_t ownClientId;
    std::int32_t ownToolType;
    const xVeloTransport* transport;
    xSocket socket;
    xSizedBuffer* sendBuffer;      // null until connected: "not initialised"
    xVelomuxMessage lastReceived;  // its data lives until the next receive or the disconnect
    std::uint16_t lastError;
    bool filterOff;
    const xVeloMessageEntry* allowedMessages;
    bool handshakeWaiting;
    // The broker answered the handshake and has not been sent our leave: it knows our client id. A leave whose
    // send still waits for room is owed.
    bool leaveOwed;
    std::deque<xVelomuxMessage> heldFrames;
    xVeloLimits limits;
    void (*lossNotice)();  // told when the channel is found lost; null: nobody
};

extern xVeloConnection veloConnection;

// Closes the channel, frees every buffer and held frame, and restores the defaults.
void ResetVeloConnection();

inline int FailWithVeloError(std::uint16_t error)
{
    veloConnection.lastError = error;
    return -1;
}

// The channel is gone or can no longer be trusted: release it, tell the loss notice, and report 1003.
int DropVeloChannel();
// Called whenever the channel is dropped, wherever that happens (a stalled send, a broken frame, a vanished
// window): a released channel announces nothing on its own, so its user learns of the loss only through this.
// Null: nobody is told.
void SetVeloLossNotice(void (*notice)());

int OpenVeloConnection(std::int32_t toolType, const char* programPath);
int CloseVeloConnection();
// The program ends now: in window mode the notice (unless 0) and the leave message (1003) wait for room at the
// broker, both within one bound (leaveAtSignalMs), so that a busy broker still gets them and one that takes nothing
// does not hold the end; the client window with its entry goes whatever happens. A socket's end tells the broker by
// itself, and a frame sent now could land inside one that a stalled send left half-way. Nothing is sent to a broker
// that never answered the handshake, nor once the leave message has been sent. Then the channel is released, a
// half-open one too.
void LeaveVeloConnectionAtOnce(std::int32_t notice);
