// Operators of Bit_String and Octet_String: element access, the String-like operators, the bitwise
// operators of Bit_String and the conversions between the two sorts.
#pragma once

#include <cstdint>

#include "runtime/values/octet_ops.h"
#include "runtime/values/sort_descriptors.h"

// Every result is a new temporary; every operand passed by value whose isHeld is 0 is freed after use.
// Indexes are 0-based.

// A temporary of length elements, all 0; data is null for length 0.
xBitStringValue NewBitString(std::int32_t length);
// Frees the operand's data when it is a temporary.
void ReleaseBitStringOperand(xBitStringValue& operand);

// The address of element i for the caller to store into. A bad index is reported and the address of
// element 0 is given, or of a scratch byte when the value has no elements.
unsigned char* ModifyBitStringElement(xBitStringValue* value, std::int32_t i);
// Element i; 0 after a report for a bad index.
unsigned char ExtractBitStringElement(xBitStringValue value, std::int32_t i);

// MkString: a string of one element (a Bit, or an Octet for Octet_String).
xBitStringValue MakeSingleElementBitString(unsigned char element);
std::int32_t BitStringLength(xBitStringValue value);
// First and last element; 0 after a report for the empty string.
unsigned char FirstOfBitString(xBitStringValue value);
unsigned char LastOfBitString(xBitStringValue value);
xBitStringValue ConcatenateBitStrings(xBitStringValue a, xBitStringValue b);
// len elements from index start; the empty string after a report for a bad range.
xBitStringValue SubBitString(xBitStringValue value, std::int32_t start, std::int32_t len);

// Bitwise operators of Bit_String. The result has the longer operand's length; the positions beyond the
// shorter operand get 0 for and, 1 for or, xor and implication.
xBitStringValue NotBitString(xBitStringValue value);
xBitStringValue AndBitStrings(xBitStringValue a, xBitStringValue b);
xBitStringValue OrBitStrings(xBitStringValue a, xBitStringValue b);
xBitStringValue XorBitStrings(xBitStringValue a, xBitStringValue b);
xBitStringValue ImplyBitStrings(xBitStringValue a, xBitStringValue b);

// Each octet's bits, most significant first.
xBitStringValue OctetStringToBitString(xBitStringValue octets);
// The bits fill each octet from its most significant bit; the last octet is padded with 0 bits.
xBitStringValue BitStringToOctetString(xBitStringValue bits);
