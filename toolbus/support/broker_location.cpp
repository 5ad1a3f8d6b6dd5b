// Where the broker is, from the environment.
#include "toolbus/support/broker_location.h"

#include <cstdint>
#include <cstdlib>

std::int32_t ConvertDecimal(const char* text)
{
    if (text == nullptr) return 0;
    while (*text == ' ' || *text == '\t')
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    std::int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text) {
        value = value * 10 + (*text - '0');
        if (value > INT32_MAX) value = std::int64_t{INT32_MAX} + 1;  // stays clamped however long
    }
    if (negative) value = -value;
    if (value > INT32_MAX) return INT32_MAX;
    return static_cast<std::int32_t>(value);
}

std::int32_t ReadBrokerPid()
{
    if (const char* pid = std::getenv("VELOPID")) {
        const std::int32_t value = ConvertDecimal(pid);
        return value > 0 ? value : 0;
    }
    if (const char* pid = std::getenv("zytvelopid")) return ConvertDecimal(pid);
    return 0;
}

std::uint16_t ReadBrokerPort()
{
    const char* port = std::getenv("VELOPORT");
    if (port == nullptr) return 0;
    const std::int32_t value = ConvertDecimal(port);
    // Every port up to 65535 is a port: only what is not positive, or wraps to 0, is none.
    return value > 0 ? static_cast<std::uint16_t>(value) : 0;
}

xBrokerAddress ReadBrokerAddress()
{
    const char* host = std::getenv("VELOHOST");
    return xBrokerAddress{ReadBrokerPid(), ReadBrokerPort(), host != nullptr ? host : "localhost"};
}
