// BitStr and HexStr: Octet, Bit_String and Octet_String values from Charstrings written in bits or in
// hexadecimal digits.
#pragma once

#include "runtime/values/octet_ops.h"
#include "runtime/values/sort_descriptors.h"

// The Charstring operand is freed when it is a temporary. A bit or digit group is stored most
// significant bit first. Bad characters are reported; the Octet conversions then give 0, the string
// conversions go on with the remaining characters.

// At most 8 characters 0 or 1, padded with 0 bits on the right: "1" gives 128.
xOctet OctetFromBitText(xCharstringValue text);
// Exactly 2 hexadecimal digits.
xOctet OctetFromHexText(xCharstringValue text);

// One element per character; a bad character gives the element 1.
xBitStringValue BitStringFromBitText(xCharstringValue text);
// Four elements per digit; a bad character gives four 0 elements.
xBitStringValue BitStringFromHexText(xCharstringValue text);
// Eight characters per octet, the last octet padded with 0 bits; a bad character counts as 0.
xBitStringValue OctetStringFromBitText(xCharstringValue text);
// Two digits per octet, a lone last digit giving the high four bits; a bad character gives 0 bits.
xBitStringValue OctetStringFromHexText(xCharstringValue text);
