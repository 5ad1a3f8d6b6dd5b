// Operators of the predefined sort Octet beyond machine arithmetic: bit access, division and remainders.
#pragma once

#include <cstdint>

using xOctet = unsigned char;
using xBit = unsigned char;

// Bits of an Octet are numbered 0 (least significant) to 7. Modify! gives back the Octet's own address
// for the caller to change the bit; an index outside 0..7 is reported first.
xOctet* ModifyOctetBit(xOctet* octet, std::int32_t index);
// 1 when the bit is set; 0 after a report for an index outside 0..7.
xBit ExtractOctetBit(xOctet octet, std::int32_t index);

// Unsigned quotient and remainders; 0 after a report for a zero right operand.
xOctet DivideOctets(xOctet a, xOctet b);
xOctet OctetMod(xOctet a, xOctet b);
xOctet OctetRem(xOctet a, xOctet b);
