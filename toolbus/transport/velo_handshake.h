// The connect handshake: the request text, the bounded wait for the broker's reply, and its parse.
#pragma once

#include <cstdint>
#include <string>

#include "toolbus/transport/velo_transport.h"

constexpr std::int32_t xVeloConnectRequest = 1111;
constexpr std::int32_t xVeloConnectReply = 1211;
constexpr std::int32_t xVeloConnectDone = 1005;
constexpr std::int32_t xVeloClientClosing = 1003;

// The handshake text must fit this area with its terminating NUL.
constexpr std::size_t kHandshakeTextArea = 1036;

// "%d %s" with the tool type and the program path, made absolute when it has no
// directory part; "%d" alone without a path, without a current directory, or when
// the text would not fit the area.
std::string BuildHandshakeText(std::int32_t toolType, const char* programPath);

struct xConnectReply {
    std::int32_t status;
    std::int32_t clientId;
};

// "%d %d %s" read within the first length bytes of data (or up to a NUL before that):
// 0 when all three fields are there, else -1.
int ParseConnectReply(const char* data, std::int32_t length, xConnectReply* reply);

// Waits, bounded, for the frame with the connect reply's id; other frames that come
// first are held for later receives. 0, or -1 with the transport's error.
int AwaitConnectReply(xVelomuxMessage* reply);
