// Bit_String and Octet_String operators over the one-byte-per-element layout.
#include "runtime/values/bitstring_ops.h"

#include <algorithm>
#include <cstring>

#include "runtime/host/host.h"
#include "runtime/kernel/error_reports.h"
#include "runtime/values/value_ops.h"

namespace {

constexpr const char* xIndexOutOfBounds = "Index out of bounds.";
constexpr const char* xSubStringText = "SubString in sort Bit_String/Octet_String";
constexpr const char* xLengthIsZero = "Bit_String length is zero.";

// Where a Modify! of an element-less string stores: the store is lost, and one byte serves every such
// call so that none of them leaves a block behind.
unsigned char modifyScratch = 0;

// Valid indexes run from 0 to length - 1; a negative index, or one equal to length, is outside.
bool IsElementIndex(const xBitStringValue& value, std::int32_t i) { return i >= 0 && i < value.length; }

// Any nonzero byte counts as a 1 bit.
bool BitOf(const xBitStringValue& value, std::int32_t i) { return value.data[i] != 0; }

// The pairwise operator for the common positions, and the fixed bit for the positions beyond the
// shorter operand.
xBitStringValue CombineBitStrings(xBitStringValue a, xBitStringValue b, bool (*op)(bool, bool), bool beyond)
{
    // Negative lengths count as 0, so common is never below 0.
    const std::int32_t common = std::min(std::max(a.length, 0), std::max(b.length, 0));
    // For "110" and "1" the result has 3 positions: position 0 comes from op, and positions 1 and
    // 2 take the fixed bit.
    xBitStringValue result = NewBitString(std::max(a.length, b.length));
    for (std::int32_t i = 0; i < result.length; ++i)
        result.data[i] = i < common ? op(BitOf(a, i), BitOf(b, i)) : beyond;
    // Released only after every read of a and b.
    ReleaseBitStringOperand(a);
    ReleaseBitStringOperand(b);
    return result;
}

}  // namespace

xBitStringValue NewBitString(std::int32_t length)
{
    xBitStringValue value{};
    // A length of 0 or below leaves the zero-initialized value, with length 0 and null data.
    if (length > 0) {
        value.length = length;
        // Zero-filled; the octet builders depend on this when they OR bits in.
        value.data = static_cast<unsigned char*>(AllocZeroed(static_cast<std::size_t>(length)));
    }
    return value;
}

void ReleaseBitStringOperand(xBitStringValue& operand)
{
    // An isHeld of 0 marks a temporary, whose data is freed; a held value is left to its owner.
    if (operand.isHeld == 0) FreeValue(&operand, &xBitStringDescriptor);
}

unsigned char* ModifyBitStringElement(xBitStringValue* value, std::int32_t i)
{
    if (IsElementIndex(*value, i)) return &value->data[i];
    ReportOperatorError("Modify! in sort Bit_String/Octet_String", xIndexOutOfBounds);
    // When a block is present, element 0 receives the store instead.
    if (value->data != nullptr) return &value->data[0];
    // Cleared on each use, so reading through the answered address gives 0 and not an earlier lost
    // store.
    modifyScratch = 0;
    return &modifyScratch;
}

unsigned char ExtractBitStringElement(xBitStringValue value, std::int32_t i)
{
    unsigned char element = 0;
    if (IsElementIndex(value, i))
        element = value.data[i];
    else
        ReportOperatorError("Extract! in sort Bit_String/Octet_String", xIndexOutOfBounds);
    // The element is copied out before the operand is released.
    ReleaseBitStringOperand(value);
    return element;
}

xBitStringValue MakeSingleElementBitString(unsigned char element)
{
    xBitStringValue result = NewBitString(1);
    result.data[0] = element;
    return result;
}

std::int32_t BitStringLength(xBitStringValue value)
{
    // Read before the release, which may free the value.
    const std::int32_t length = value.length;
    ReleaseBitStringOperand(value);
    return length;
}

unsigned char FirstOfBitString(xBitStringValue value)
{
    unsigned char element = 0;
    if (value.length > 0)
        element = value.data[0];
    else
        ReportOperatorError("First in sort Bit_String", xLengthIsZero);
    ReleaseBitStringOperand(value);
    return element;
}

unsigned char LastOfBitString(xBitStringValue value)
{
    unsigned char element = 0;
    // The length is positive here, so length - 1 names an element.
    if (value.length > 0)
        element = value.data[value.length - 1];
    else
        ReportOperatorError("Last in sort Bit_String", xLengthIsZero);
    ReleaseBitStringOperand(value);
    return element;
}

xBitStringValue ConcatenateBitStrings(xBitStringValue a, xBitStringValue b)
{
    // Negative lengths count as 0, so the sum is the result length.
    const std::int32_t lengthA = std::max(a.length, 0);
    const std::int32_t lengthB = std::max(b.length, 0);
    xBitStringValue result = NewBitString(lengthA + lengthB);
    // Each copy is skipped for an empty part, whose data is null.
    if (lengthA > 0) std::memcpy(result.data, a.data, static_cast<std::size_t>(lengthA));
    if (lengthB > 0) std::memcpy(result.data + lengthA, b.data, static_cast<std::size_t>(lengthB));
    ReleaseBitStringOperand(a);
    ReleaseBitStringOperand(b);
    return result;
}

xBitStringValue SubBitString(xBitStringValue value, std::int32_t start, std::int32_t len)
{
    const char* failure = nullptr;
    // The checks run in order and only the first failure is reported. Here start counts from 0:
    // for length 4, start 1 with len 3 ends at 4 and passes, while start 2 with len 3 ends at 5 >
    // 4 and fails.
    if (value.length <= 0)
        failure = xLengthIsZero;
    else if (start < 0)
        failure = "Substring start too small.";
    else if (len < 0)
        failure = "SubLength is less than zero.";
    // Summed wide: a start and length near the Integer limit must not wrap into range.
    else if (len > 0 && static_cast<std::int64_t>(start) + len > value.length)
        failure = "Start + Substring length is greater than string length.";
    xBitStringValue result{};
    if (failure != nullptr) {
        ReportOperatorError(xSubStringText, failure);
    } else if (len > 0) {
        result = NewBitString(len);
        std::memcpy(result.data, value.data + start, static_cast<std::size_t>(len));
    }
    // The operand is released on the failing path too.
    ReleaseBitStringOperand(value);
    return result;
}

xBitStringValue NotBitString(xBitStringValue value)
{
    // Each element is negated as a bit: any nonzero byte gives 0, and 0 gives 1.
    xBitStringValue result = NewBitString(value.length);
    for (std::int32_t i = 0; i < result.length; ++i)
        result.data[i] = !BitOf(value, i);
    ReleaseBitStringOperand(value);
    return result;
}

xBitStringValue AndBitStrings(xBitStringValue a, xBitStringValue b)
{
    // Beyond the shorter operand, and gives 0: "110" and "1" give 1, 0, 0.
    return CombineBitStrings(
        a, b, [](bool x, bool y) { return x && y; }, false);
}

xBitStringValue OrBitStrings(xBitStringValue a, xBitStringValue b)
{
    // "110" or "1" gives 1, 1, 1.
    return CombineBitStrings(
        a, b, [](bool x, bool y) { return x || y; }, true);
}

xBitStringValue XorBitStrings(xBitStringValue a, xBitStringValue b)
{
    // "110" xor "1" gives 0, 1, 1, since the positions beyond the shorter operand take 1.
    return CombineBitStrings(
        a, b, [](bool x, bool y) { return x != y; }, true);
}

xBitStringValue ImplyBitStrings(xBitStringValue a, xBitStringValue b)
{
    // Implication is !x || y, and the positions beyond the shorter operand take 1.
    return CombineBitStrings(
        a, b, [](bool x, bool y) { return !x || y; }, true);
}

xBitStringValue OctetStringToBitString(xBitStringValue octets)
{
    // Eight elements per octet; a negative length gives none.
    xBitStringValue bits = NewBitString(std::max(octets.length, 0) * 8);
    // Element i comes from octet i / 8, bit 7 - i % 8: octet 0x80 gives 1 followed by seven 0s.
    for (std::int32_t i = 0; i < bits.length; ++i)
        bits.data[i] = (octets.data[i / 8] >> (7 - i % 8)) & 1;
    ReleaseBitStringOperand(octets);
    return bits;
}

xBitStringValue BitStringToOctetString(xBitStringValue bits)
{
    const std::int32_t length = std::max(bits.length, 0);
    // Rounds up: 10 bits give 2 octets, 16 give 2.
    xBitStringValue octets = NewBitString(length / 8 + (length % 8 != 0 ? 1 : 0));
    for (std::int32_t i = 0; i < length; ++i) {
        // Only ones are set, over the zero fill; bit 9 goes to octet 1 with mask 0x40.
        if (BitOf(bits, i)) octets.data[i / 8] |= static_cast<unsigned char>(0x80u >> (i % 8));
    }
    ReleaseBitStringOperand(bits);
    return octets;
}
