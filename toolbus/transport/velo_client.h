// The bus client's interface: connect to the broker, send, broadcast, receive, disconnect, last error.
#pragma once

#include <cstdint>

#include "toolbus/support/bus_errors.h"
#include "toolbus/transport/velo_connection.h"

// Tool types are multiples of 1000; a message id TTHNN belongs to tool type TT * 1000,
// H is 1 for a request, 2 for its reply and 0 for a notification.
enum xVeloToolType : std::int32_t {
    xVeloToolBroker = 1000,
    xVeloToolOrganizer = 5000,
    xVeloToolSdlEditor = 6000,
    xVeloToolMscEditor = 7000,
    xVeloToolCoverageViewer = 11000,
    xVeloToolSimulatorUI = 18000,
    xVeloToolSimulator = 26000,
    xVeloToolEnvironmentUI = 27000,
    xVeloToolTestTool = 42000,
};

constexpr std::int32_t VeloReplyId(std::int32_t requestId) { return requestId + 100; }

// Every operation answers 0 (or the positive own client id) on success and -1 on
// failure with the reason in VeloGetError.

// programPath: the program as started, may be null or empty; allowed: the caller's
// table of messages it may send, or null.
int ConnectToVelomux(std::int32_t toolType, const char* programPath, const xVeloMessageEntry* allowed);
int DisconnectFromVelomux();
// The program ends now: the broker is told as by a disconnect, after the notice (unless 0), waiting for its room a
// bounded time and without the pause; see LeaveVeloConnectionAtOnce.
void LeaveVelomuxAtOnce(std::int32_t notice);
// data may be null (then nothing is sent with the message).
int VeloSendTo(std::int32_t receiver, std::int32_t messageId, const char* data, std::int32_t length);
int VeloBroadcast(std::int32_t messageId, const char* data, std::int32_t length);
// timeoutMs: 0 polls, -1 waits without limit for a message to begin. *data is a new
// block (free with VeloFreeData) of length bytes, followed by a zero byte so that a
// text can never be read past its end; null when length is 0. Any out pointer may be null.
int VeloReceive(int timeoutMs, std::int32_t* sender, std::int32_t* messageId, char** data, std::int32_t* length);
void VeloFreeData(char* data);
std::uint16_t VeloGetError();
// The descriptor that becomes readable when a frame arrives from the broker; -1 while not connected. Frames held
// back during the connect are not announced on it: they wait for the first receive.
int VeloReadableDescriptor();
// 0 allowed, -1 refused by the send filter.
int IsMessageAllowed(std::int32_t messageId);
