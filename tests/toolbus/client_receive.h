// One VeloReceive of the bus client, kept as plain values for the transport tests to compare.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "toolbus/transport/velo_client.h"

namespace testbus {

struct ClientReceived {
    int result = -1;
    std::int32_t sender = 0;
    std::int32_t messageId = 0;
    std::int32_t length = -1;
    std::string data;
    bool terminated = false;  // the client put a NUL after the data, as it promises
};

inline ClientReceived ReceiveFromClient(int timeoutMs)
{
    ClientReceived r;
    char* data = nullptr;
    r.result = VeloReceive(timeoutMs, &r.sender, &r.messageId, &data, &r.length);
    if (data != nullptr) {
        r.data.assign(data, static_cast<std::size_t>(r.length));
        r.terminated = data[r.length] == '\0';
    }
    VeloFreeData(data);
    return r;
}

}  // namespace testbus
