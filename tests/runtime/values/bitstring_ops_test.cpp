// Bit_String and Octet_String operators: element access, SubString checks, bitwise operators over
// different lengths, conversions between the two sorts, and the freeing of temporary operands.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "operator_test_base.h"
#include "runtime/host/host.h"
#include "runtime/values/bitstring_ops.h"

namespace {

// These bit strings hold one element per byte, either 0 or 1. Temporary builds a new value from
// digits. Held is the same kind of block with isHeld set, which the operators must leave to the
// test. Digits reads a result and frees it.
class BitStringOps : public OperatorTest {
protected:
    // A temporary from digits: "1100" gives the elements 1 1 0 0.
    static xBitStringValue Temporary(const std::string& digits)
    {
        xBitStringValue value = NewBitString(static_cast<std::int32_t>(digits.size()));
        for (std::size_t i = 0; i < digits.size(); ++i)
            value.data[i] = static_cast<unsigned char>(digits[i] - '0');
        return value;
    }
    static xBitStringValue Held(const std::string& digits)
    {
        xBitStringValue value = Temporary(digits);
        value.isHeld = 8;
        return value;
    }
    // The elements as digits; frees the value.
    static std::string Digits(xBitStringValue value)
    {
        std::string text;
        for (std::int32_t i = 0; i < value.length; ++i)
            text += static_cast<char>('0' + value.data[i]);
        FreeAndClear(value.data);
        return text;
    }
};

TEST_F(BitStringOps, BitwiseOperatorsFillBeyondTheShorterOperand)
{
    struct Case {
        xBitStringValue (*op)(xBitStringValue, xBitStringValue);
        const char* a;
        const char* b;
        const char* result;
    };
    // Past the end of the shorter operand, And gives 0, while Or and Xor give 1 wherever the
    // longer operand holds 0: "1100" Or "10" is "1111" and Xor is "0111". Imply depends on the
    // side: "1100" Imply "10" is "1011", but "10" Imply "1100" is "1111". Over equal lengths Imply
    // is the usual implication, so "0011" Imply "0101" is "1101".
    const Case cases[] = {
        {AndBitStrings, "1100", "10", "1000"},
        {OrBitStrings, "1100", "10", "1111"},
        {XorBitStrings, "1100", "10", "0111"},
        {ImplyBitStrings, "1100", "10", "1011"},
        {AndBitStrings, "10", "1100", "1000"},
        {OrBitStrings, "10", "1100", "1111"},
        {XorBitStrings, "10", "1100", "0111"},
        {ImplyBitStrings, "10", "1100", "1111"},
        {AndBitStrings, "", "", ""},
        {OrBitStrings, "", "01", "11"},
        {ImplyBitStrings, "0011", "0101", "1101"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " op " + c.b);
        EXPECT_EQ(Digits(c.op(Temporary(c.a), Temporary(c.b))), c.result);
    }
    EXPECT_EQ(Digits(NotBitString(Temporary("1001"))), "0110");
    EXPECT_EQ(TakeReport(), "");
}

TEST_F(BitStringOps, SubStringChecksInOrder)
{
    struct Case {
        const char* value;
        std::int32_t start;
        std::int32_t len;
        const char* result;
        const char* message;
    };
    // Start counts from 0 here: "0110" from 2 for 2 is "10", and start 4 with length 0 is empty
    // without a report. An empty operand is reported before any other check. Start + length past
    // the end is reported even when the sum exceeds 2147483647. Every failing case returns an
    // empty string.
    const Case cases[] = {
        {"0110", 2, 2, "10", ""},
        {"0110", 0, 4, "0110", ""},
        {"0110", 4, 0, "", ""},
        {"0110", 3, 2, "", "Start + Substring length is greater than string length."},
        {"", 0, 0, "", "Bit_String length is zero."},
        {"0110", -1, 1, "", "Substring start too small."},
        {"0110", 1, -1, "", "SubLength is less than zero."},
        {"0110", 2147483647, 1, "", "Start + Substring length is greater than string length."},
        {"0110", 1, 2147483647, "", "Start + Substring length is greater than string length."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + "," + std::to_string(c.len));
        EXPECT_EQ(Digits(SubBitString(Temporary(c.value), c.start, c.len)), c.result);
        const std::string report = TakeReport();
        // Each message is reported under the shared SubString prefix; an empty message means no
        // report at all.
        EXPECT_EQ(report, *c.message ? std::string("SubString in sort Bit_String/Octet_String|") + c.message : "");
    }
}

TEST_F(BitStringOps, ElementAccessReportsBadIndexesWithNeutralResults)
{
    xBitStringValue held = Held("0110");
    // Index 2 of "0110" is 1. Index 4 is past the end, so it reads as 0 with a report.
    EXPECT_EQ(ExtractBitStringElement(held, 2), 1);
    EXPECT_EQ(ExtractBitStringElement(held, 4), 0);
    EXPECT_EQ(TakeReport(), "Extract! in sort Bit_String/Octet_String|Index out of bounds.");
    // Modify! returns the element's address. A bad index returns the address of element 0 with a
    // report, and the Digits call below shows that no element changed.
    EXPECT_EQ(ModifyBitStringElement(&held, 3), &held.data[3]);
    EXPECT_EQ(TakeReport(), "");
    EXPECT_EQ(ModifyBitStringElement(&held, -1), &held.data[0]);
    EXPECT_EQ(TakeReport(), "Modify! in sort Bit_String/Octet_String|Index out of bounds.");
    EXPECT_EQ(Digits(held), "0110");

    // The store through a Modify! of an empty string is lost, and no block is left behind for it.
    xBitStringValue empty{};
    // On an empty string Modify! still returns a writable place. The 1 stored there is not seen by
    // the next call, and the string stays at length 0 with no block.
    unsigned char* scratch = ModifyBitStringElement(&empty, 0);
    ASSERT_NE(scratch, nullptr);
    *scratch = 1;
    EXPECT_EQ(*ModifyBitStringElement(&empty, 0), 0) << "each store starts from a zero byte";
    EXPECT_EQ(empty.length, 0);
    EXPECT_EQ(empty.data, nullptr);
}

TEST_F(BitStringOps, FirstLastAndLength)
{
    EXPECT_EQ(FirstOfBitString(Temporary("01")), 0);
    EXPECT_EQ(LastOfBitString(Temporary("01")), 1);
    EXPECT_EQ(BitStringLength(Temporary("011")), 3);
    EXPECT_EQ(TakeReport(), "");
    // An empty operand gives 0 and a report named after the operator.
    EXPECT_EQ(FirstOfBitString(xBitStringValue{}), 0);
    EXPECT_EQ(TakeReport(), "First in sort Bit_String|Bit_String length is zero.");
    EXPECT_EQ(LastOfBitString(xBitStringValue{}), 0);
    EXPECT_EQ(TakeReport(), "Last in sort Bit_String|Bit_String length is zero.");
    EXPECT_EQ(Digits(MakeSingleElementBitString(1)), "1");
}

TEST_F(BitStringOps, ConcatenationFreesTemporariesAndKeepsHeldOperands)
{
    // The held "10" can be joined with a temporary, with an empty string and with itself. After
    // these three results it still reads "10", and only then does Digits free it.
    xBitStringValue held = Held("10");
    EXPECT_EQ(Digits(ConcatenateBitStrings(held, Temporary("011"))), "10011");
    EXPECT_EQ(Digits(ConcatenateBitStrings(xBitStringValue{}, held)), "10");
    EXPECT_EQ(Digits(ConcatenateBitStrings(held, held)), "1010");
    EXPECT_EQ(Digits(held), "10") << "the held operand is untouched";
}

TEST_F(BitStringOps, OctetAndBitStringConversions)
{
    xBitStringValue octets = NewBitString(2);
    octets.data[0] = 0xA5;
    octets.data[1] = 0x01;
    // Each octet expands high bit first: 0xA5 is 10100101 and 0x01 is 00000001.
    EXPECT_EQ(Digits(OctetStringToBitString(octets)), "1010010100000001");

    // "101" packs into one octet padded with zeros, 10100000 = 160. Nine bits need two octets,
    // with the ninth bit (0) leading the second. An empty string packs to length 0.
    xBitStringValue packed = BitStringToOctetString(Temporary("101"));
    ASSERT_EQ(packed.length, 1);
    EXPECT_EQ(packed.data[0], 160);
    FreeAndClear(packed.data);
    packed = BitStringToOctetString(Temporary("111111110"));
    ASSERT_EQ(packed.length, 2);
    EXPECT_EQ(packed.data[0], 255);
    EXPECT_EQ(packed.data[1], 0);
    FreeAndClear(packed.data);
    EXPECT_EQ(BitStringToOctetString(xBitStringValue{}).length, 0);
}

}  // namespace
