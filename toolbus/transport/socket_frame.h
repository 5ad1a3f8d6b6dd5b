// The frame header on the wire: five 32-bit words in network byte order, then the data.
#pragma once

#include <cstddef>
#include <cstdint>

#include "toolbus/transport/velo_transport.h"

constexpr std::size_t kSocketHeaderSize = 20;

struct xSocketHeader {
    std::int32_t messageId;
    std::int32_t length;  // data bytes that follow
    std::int32_t sender;
    std::int32_t receiver;  // 0 for the broker or a broadcast
    std::int32_t stamp;
};

void PackSocketHeader(unsigned char* area, std::int32_t messageId, std::int32_t length, std::int32_t sender,
                      std::int32_t receiver, std::int32_t stamp);
xSocketHeader UnpackSocketHeader(const unsigned char* area);
