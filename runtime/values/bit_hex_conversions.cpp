// Conversions from bit and hexadecimal Charstrings, with the reports for bad characters.
#include "runtime/values/bit_hex_conversions.h"

#include <cstring>
#include <string_view>

#include "runtime/host/hex_digits.h"
#include "runtime/kernel/error_reports.h"
#include "runtime/values/bitstring_ops.h"
#include "runtime/values/value_ops.h"

namespace {

// The one text for a character that is not a hexadecimal digit, shared by the three hexadecimal
// conversions.
constexpr const char* xIllegalHexCharacter = "Illegal character in Charstring (not digit or a-f).";

// The characters after the marker, and the freeing of a temporary operand once they are read.
class CharstringOperand {
public:
    explicit CharstringOperand(xCharstringValue value) : value_(value) {}
    // This runs when a conversion returns, after its last read of Text(). A temporary operand is
    // freed only then, and a held one is left as it is.
    ~CharstringOperand()
    {
        if (!IsValueHeld(&value_, &xCharstringDescriptor)) FreeValue(&value_, &xCharstringDescriptor);
    }
    // Copying is barred because each copy's destructor would free the same temporary.
    CharstringOperand(const CharstringOperand&) = delete;
    CharstringOperand& operator=(const CharstringOperand&) = delete;

    std::string_view Text() const
    {
        // The view starts after the marker byte at index 0 and points into the operand, so it is
        // valid only while this object lives. A null value, or a NUL first byte, gives the empty
        // view.
        return value_ == nullptr || value_[0] == '\0' ? std::string_view() : std::string_view(value_ + 1);
    }

private:
    xCharstringValue value_;
};

std::int32_t GroupCount(std::size_t characters, std::size_t perGroup)
{
    // Rounds up: 9 characters in groups of 8 give 2, 16 give 2, and 0 give 0.
    return static_cast<std::int32_t>((characters + perGroup - 1) / perGroup);
}

}  // namespace

xOctet OctetFromBitText(xCharstringValue text)
{
    const CharstringOperand operand(text);
    const std::string_view bits = operand.Text();
    if (bits.size() > 8) {
        ReportOperatorError("BitStr in sort Octet", "An Octet should consist of not more than 8 characters 0 or 1.");
        return 0;
    }
    unsigned result = 0;
    for (char c : bits) {
        if (c != '0' && c != '1') {
            ReportOperatorError("BitStr in sort Octet", "An Octet should consist only of characters 0 or 1.");
            return 0;
        }
        // Bits are gathered most significant first: "101" gives 1, then 2, then 5.
        result = result * 2 + (c == '1' ? 1 : 0);
    }
    // Shifting by 8 minus the count pads on the right. "101" becomes 5 << 5 = 160, and the empty
    // text gives 0.
    return static_cast<xOctet>(result << (8 - bits.size()));
}

xOctet OctetFromHexText(xCharstringValue text)
{
    const CharstringOperand operand(text);
    const std::string_view digits = operand.Text();
    if (digits.size() != 2) {
        ReportOperatorError("HexStr in sort Octet", "An Octet should consist of 2 HEX values.");
        return 0;
    }
    const int high = HexDigitOf(digits[0]);
    const int low = HexDigitOf(digits[1]);
    // A negative HexDigitOf result marks a character that is not a digit; one bad digit rejects
    // the whole pair.
    if (high < 0 || low < 0) {
        ReportOperatorError("HexStr in sort Octet", xIllegalHexCharacter);
        return 0;
    }
    // "12" gives 1 * 16 + 2 = 18.
    return static_cast<xOctet>(high * 16 + low);
}

xBitStringValue BitStringFromBitText(xCharstringValue text)
{
    const CharstringOperand operand(text);
    const std::string_view bits = operand.Text();
    // Sized to the text before any check, so a bad character still takes its place. The empty text
    // gives the element-less string with null data.
    xBitStringValue result = NewBitString(static_cast<std::int32_t>(bits.size()));
    for (std::size_t i = 0; i < bits.size(); ++i) {
        if (bits[i] != '0' && bits[i] != '1')
            ReportOperatorError("BitStr in sort Bit_String", "Illegal character in Charstring (not 0 or 1)->");
        // Any character but '0' stores 1, so a reported bad character becomes 1.
        result.data[i] = bits[i] != '0';
    }
    return result;
}

xBitStringValue BitStringFromHexText(xCharstringValue text)
{
    const CharstringOperand operand(text);
    const std::string_view digits = operand.Text();
    xBitStringValue result = NewBitString(static_cast<std::int32_t>(digits.size() * 4));
    for (std::size_t i = 0; i < digits.size(); ++i) {
        int digit = HexDigitOf(digits[i]);
        if (digit < 0) {
            ReportOperatorError("HexStr in sort Bit_String", xIllegalHexCharacter);
            // The bad digit becomes 0 so that its four elements are still written and later digits
            // keep their places.
            digit = 0;
        }
        // Bit 0 takes the digit's most significant bit: digit 6 gives 0, 1, 1, 0.
        for (int bit = 0; bit < 4; ++bit)
            result.data[i * 4 + bit] = (digit >> (3 - bit)) & 1;
    }
    return result;
}

xBitStringValue OctetStringFromBitText(xCharstringValue text)
{
    const CharstringOperand operand(text);
    const std::string_view bits = operand.Text();
    xBitStringValue result = NewBitString(GroupCount(bits.size(), 8));
    for (std::size_t i = 0; i < bits.size(); ++i) {
        if (bits[i] != '0' && bits[i] != '1')
            ReportOperatorError("BitStr in sort Octet_String", "An Octet_String should consist of 0 and 1.");
        // Only ones are set, over NewBitString's zero fill. Bit 9 goes to octet 1 with mask 0x80
        // >> 1 = 0x40, and 9 bits make 2 octets.
        if (bits[i] == '1') result.data[i / 8] |= static_cast<unsigned char>(0x80u >> (i % 8));
    }
    return result;
}

xBitStringValue OctetStringFromHexText(xCharstringValue text)
{
    const CharstringOperand operand(text);
    const std::string_view digits = operand.Text();
    xBitStringValue result = NewBitString(GroupCount(digits.size(), 2));
    for (std::size_t i = 0; i < digits.size(); ++i) {
        int digit = HexDigitOf(digits[i]);
        if (digit < 0) {
            ReportOperatorError("HexStr in sort Octet_String", xIllegalHexCharacter);
            digit = 0;
        }
        // Even positions fill the high four bits and odd ones the low four: "5" alone gives 0x50,
        // and three digits make 2 octets.
        result.data[i / 2] |= static_cast<unsigned char>(i % 2 == 0 ? digit << 4 : digit);
    }
    return result;
}
