// The TCP transport to the broker: connecting, sending and receiving frames with bounded waits.
#pragma once

#include <cstdint>

#include "toolbus/support/broker_location.h"
#include "toolbus/transport/velo_transport.h"

extern const xVeloTransport socketTransport;

// Resolves the host, connects with the configured attempts and pauses; -1 with 1004
// (host or socket) or 1006 (no connect).
int OpenSocketChannel(const xBrokerAddress* broker);
void CloseSocketChannel();
int SocketChannelDescriptor();
int SendBySocket(std::int32_t messageId, const char* data, std::int32_t length, std::int32_t stamp,
                 std::int32_t receiver);
// Once a frame has begun, all of it must arrive within the mid-frame limit (or the
// time-out, when longer); a frame that breaks off or comes too slowly, or announces a
// length below 0 or above the cap, drops the channel with 1003, since the stream can
// no longer be trusted.
int ReceiveBySocket(xVelomuxMessage* message, int timeoutMs);
// 0 when readable; -1 with 1005 on time-out, or 1003 (channel dropped) on error.
int WaitSocketReadable(int timeoutMs);
