// BitStr and HexStr conversions: bit order, padding, reports for bad characters, temporary operands.
#include <gtest/gtest.h>

#include <string>

#include "operator_test_base.h"
#include "runtime/host/host.h"
#include "runtime/values/bit_hex_conversions.h"

using namespace fixture;

namespace {

// Bits and Octets take over value.data and free it after turning the elements into text, so each
// converted value can be read only once.
class BitHexConversions : public OperatorTest {
protected:
    // The elements as digits: "0101" for bits, "171 192" for octets.
    static std::string Bits(xBitStringValue value)
    {
        std::string text;
        for (std::int32_t i = 0; i < value.length; ++i)
            text += static_cast<char>('0' + value.data[i]);
        FreeAndClear(value.data);
        return text;
    }
    static std::string Octets(xBitStringValue value)
    {
        std::string text;
        for (std::int32_t i = 0; i < value.length; ++i)
            text += (i > 0 ? " " : "") + std::to_string(value.data[i]);
        FreeAndClear(value.data);
        return text;
    }
};

struct OctetCase {
    const char* text;
    xOctet octet;
    const char* report;
};

TEST_F(BitHexConversions, BitStrToOctetPadsOnTheRightAndStopsAtABadCharacter)
{
    // Bits fill the octet from its high end, and missing bits are zero: "1" is 10000000 = 128 and
    // "00000001" is 1. More than eight characters, or any character other than 0 or 1, gives 0 and
    // a report. This holds even where the valid part alone would read as 128, as in "12".
    const OctetCase cases[] = {
        {"00000001", 1, ""},
        {"1", 128, ""},
        {"10", 128, ""},
        {"", 0, ""},
        {"11111111", 255, ""},
        {"000000001", 0, "BitStr in sort Octet|An Octet should consist of not more than 8 characters 0 or 1."},
        {"12", 0, "BitStr in sort Octet|An Octet should consist only of characters 0 or 1."},
    };
    for (const OctetCase& c : cases) {
        SCOPED_TRACE(c.text);
        // Each text is handed to the conversion as a temporary Charstring.
        EXPECT_EQ(OctetFromBitText(TemporaryText(c.text)), c.octet);
        EXPECT_EQ(TakeReport(), c.report);
    }
    // A null Charstring reads as the empty text: the result is 0 with no report.
    EXPECT_EQ(OctetFromBitText(nullptr), 0) << "a null Charstring is the empty text";
    EXPECT_EQ(TakeReport(), "");
}

TEST_F(BitHexConversions, HexStrToOctetWantsExactlyTwoDigits)
{
    // An octet needs exactly two hex digits of either case, high digit first: "A0" is 10 × 16 =
    // 160. The length is checked before the characters, so "abc" reports the count while "G1" and
    // "1g" report the illegal character.
    const OctetCase cases[] = {
        {"ff", 255, ""},
        {"A0", 160, ""},
        {"0f", 15, ""},
        {"A", 0, "HexStr in sort Octet|An Octet should consist of 2 HEX values."},
        {"", 0, "HexStr in sort Octet|An Octet should consist of 2 HEX values."},
        {"abc", 0, "HexStr in sort Octet|An Octet should consist of 2 HEX values."},
        {"G1", 0, "HexStr in sort Octet|Illegal character in Charstring (not digit or a-f)."},
        {"1g", 0, "HexStr in sort Octet|Illegal character in Charstring (not digit or a-f)."},
    };
    for (const OctetCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(OctetFromHexText(TemporaryText(c.text)), c.octet);
        EXPECT_EQ(TakeReport(), c.report);
    }
}

struct StringCase {
    xBitStringValue (*convert)(xCharstringValue);
    const char* text;
    std::string elements;
    const char* report;
};

TEST_F(BitHexConversions, StringConversionsGoOnPastABadCharacter)
{
    // Unlike the octet forms, these keep converting past a bad character. In "0x0" the x position
    // comes out as 1, giving "010". In ":1" the colon gives four zero bits ahead of 0001. Each hex
    // digit yields four bits, high first, so "aF" is 1010 1111.
    const StringCase cases[] = {
        {BitStringFromBitText, "0110", "0110", ""},
        {BitStringFromBitText, "", "", ""},
        {BitStringFromBitText, "0x0", "010",
         "BitStr in sort Bit_String|Illegal character in Charstring (not 0 or 1)->"},
        {BitStringFromHexText, "5", "0101", ""},
        {BitStringFromHexText, "aF", "10101111", ""},
        {BitStringFromHexText, ":1", "00000001",
         "HexStr in sort Bit_String|Illegal character in Charstring (not digit or a-f)."},
    };
    for (const StringCase& c : cases) {
        SCOPED_TRACE(c.text);
        xBitStringValue value = c.convert(TemporaryText(c.text));
        // The result is a new temporary whatever the operand was.
        EXPECT_EQ(value.isHeld, 0);
        EXPECT_EQ(Bits(value), c.elements);
        EXPECT_EQ(TakeReport(), c.report);
    }
}

TEST_F(BitHexConversions, OctetStringConversionsPadTheLastOctet)
{
    // Bits are packed eight to an octet, and the last octet is padded on the right: "101" is
    // 10100000 = 160, and "000000011" is 1 then 10000000 = 128. In hex, "ABC" is 0xAB = 171 then
    // 0xC0 = 192. A bad character counts as 0, so "1a1" still gives 160 and "z1" gives 0x01 = 1,
    // each with a report.
    const StringCase cases[] = {
        {OctetStringFromBitText, "101", "160", ""},
        {OctetStringFromBitText, "000000011", "1 128", ""},
        {OctetStringFromBitText, "", "", ""},
        {OctetStringFromBitText, "1a1", "160",
         "BitStr in sort Octet_String|An Octet_String should consist of 0 and 1."},
        {OctetStringFromHexText, "ABC", "171 192", ""},
        {OctetStringFromHexText, "00ff", "0 255", ""},
        {OctetStringFromHexText, "z1", "1",
         "HexStr in sort Octet_String|Illegal character in Charstring (not digit or a-f)."},
    };
    for (const StringCase& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Octets(c.convert(TemporaryText(c.text))), c.elements);
        EXPECT_EQ(TakeReport(), c.report);
    }
}

TEST_F(BitHexConversions, AHeldTextIsLeftToItsOwner)
{
    // A held operand is read but not freed by either conversion. TextOf therefore still finds "1",
    // and the test frees the text itself.
    xCharstringValue held = HeldText("1");
    EXPECT_EQ(OctetFromBitText(held), 128);
    EXPECT_EQ(Bits(BitStringFromBitText(held)), "1");
    EXPECT_EQ(TextOf(held), "1");
    FreeAndClear(held);
}

}  // namespace
