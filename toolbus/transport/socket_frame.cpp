// Packing and unpacking of the frame header in network byte order.
#include "toolbus/transport/socket_frame.h"

namespace {

// Writes the value big-endian, most significant byte first, so 0x01020304 becomes 01 02 03 04;
// negative values go out as their two's-complement bits.
void PutWord(unsigned char* area, std::int32_t value)
{
    const auto bits = static_cast<std::uint32_t>(value);
    area[0] = static_cast<unsigned char>(bits >> 24);
    area[1] = static_cast<unsigned char>(bits >> 16);
    area[2] = static_cast<unsigned char>(bits >> 8);
    area[3] = static_cast<unsigned char>(bits);
}

// Assembles all four bytes as one unsigned word before converting, so FF FF FF FF comes back as -1
// and PutWord followed by GetWord returns any value unchanged.
std::int32_t GetWord(const unsigned char* area)
{
    const std::uint32_t bits = (std::uint32_t{area[0]} << 24) | (std::uint32_t{area[1]} << 16) |
                               (std::uint32_t{area[2]} << 8) | std::uint32_t{area[3]};
    return static_cast<std::int32_t>(bits);
}

}  // namespace

// Fills exactly kSocketHeaderSize bytes at offsets 0, 4, 8, 12 and 16; UnpackSocketHeader reads
// the fields back in the same order.
void PackSocketHeader(unsigned char* area, std::int32_t messageId, std::int32_t length, std::int32_t sender,
                      std::int32_t receiver, std::int32_t stamp)
{
    PutWord(area + 0, messageId);
    PutWord(area + 4, length);
    PutWord(area + 8, sender);
    PutWord(area + 12, receiver);
    PutWord(area + 16, stamp);
}

xSocketHeader UnpackSocketHeader(const unsigned char* area)
{
    return xSocketHeader{GetWord(area + 0), GetWord(area + 4), GetWord(area + 8), GetWord(area + 12),
                         GetWord(area + 16)};
}
