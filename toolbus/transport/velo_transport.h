// The transports that carry bus frames, and the stamping, checks and held frames common to all of them.
#pragma once

#include <cstdint>

#include "toolbus/support/broker_location.h"
#include "toolbus/support/bus_memory.h"

// One received frame. On receipt data->size is length + 1 and the byte after the data is zero.
struct xVelomuxMessage {
    std::int32_t messageId;
    xSizedBuffer* data;  // null when length is 0
    std::int32_t length;
    std::int32_t sender;
    std::int32_t stamp;
    std::int32_t receiver;  // only where the transport carries it
};

void FreeMessageData(xVelomuxMessage* message);

// No message of the tools comes near this; a longer frame is a broken or hostile
// peer, and taking it would let that peer exhaust our memory.
constexpr std::int32_t kMaxFrameLength = 16 * 1024 * 1024;

inline bool IsFrameLengthAcceptable(std::int32_t length) { return length >= 0 && length <= kMaxFrameLength; }

// A way to the broker. Each operation answers 0 or -1 with the last error set; a
// transport that loses its channel marks the client not connected and releases it.
struct xVeloTransport {
    int (*Open)(const xBrokerAddress* broker);
    void (*Close)();
    int (*Send)(std::int32_t messageId, const char* data, std::int32_t length, std::int32_t stamp,
                std::int32_t receiver);
    // timeoutMs: 0 polls, -1 waits for the first byte without limit.
    int (*Receive)(xVelomuxMessage* message, int timeoutMs);
    // The descriptor that becomes readable when a frame arrives; -1 while the channel is not open.
    int (*Descriptor)();
};

enum class xVeloTransportKind { Window, Socket };

// Null when this program has no such transport.
const xVeloTransport* FindVeloTransport(xVeloTransportKind kind);

// Stamp the frame and hand it to the active transport; receiver 0 is the broker.
int TransportSendTo(std::int32_t messageId, const char* data, std::int32_t length, std::int32_t receiver);
int TransportBroadcast(std::int32_t messageId, const char* data, std::int32_t length);
// Frames held back during the handshake come first, in their order of arrival.
int TransportReceive(xVelomuxMessage* message, int timeoutMs);
