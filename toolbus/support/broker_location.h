// Where the broker is: read from "VELOPID", "zytvelopid", "VELOHOST" and "VELOPORT".
#pragma once

#include <cstdint>
#include <string>

// Leading blanks and a sign are allowed and the conversion stops at the first
// character that is not a digit; no digits give 0. Values beyond 32 bits are clamped.
std::int32_t ConvertDecimal(const char* text);

struct xBrokerAddress {
    std::int32_t brokerPid;  // 0 when not known
    std::uint16_t port;      // 0: no socket transport asked for
    std::string host;        // "VELOHOST", the local host when unset
};

std::int32_t ReadBrokerPid();
// The port of "VELOPORT" taken to 16 bits; 0 when unset, not positive or 0 in 16 bits.
std::uint16_t ReadBrokerPort();
xBrokerAddress ReadBrokerAddress();
