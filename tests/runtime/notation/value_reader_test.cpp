// Tests of the value reader for the predefined and machine-level sorts, the HEX form and component prompts.
#include "reader_fixture.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "runtime/host/host.h"
#include "runtime/kernel/kernel_hooks.h"
#include "runtime/values/value_ops.h"

#include "support/case_print.h"

namespace {

using case_print::PrintTo;

using namespace fixture;

// Builds a descriptor from only a kind, a byte size and a name. Every other field is zero or null,
// so the sort has no operations of its own, and the reader's built-in rule for the kind decides
// how its text is read.
constexpr xSortDescriptor Machine(xSortKind kind, std::size_t size, const char* name)
{
    // The size field is a 32-bit signed count of bytes, so the std::size_t from sizeof is narrowed
    // here.
    return xSortDescriptor{kind, 0, static_cast<std::int32_t>(size), nullptr, name, nullptr, nullptr};
}

// sizeof(short) is 2 bytes on common hosts, so the case "short int too large" expects 70000 to be
// refused while -300 is accepted.
const xSortDescriptor shortIntSort = Machine(xPredefShortInt, sizeof(short), "ShortInt");
// LongInt and UnsignedLongInt are 32-bit sorts.
const xSortDescriptor longIntSort = Machine(xPredefLongInt, sizeof(std::int32_t), "LongInt");
const xSortDescriptor unsignedShortSort = Machine(xPredefUnsignedShortInt, sizeof(unsigned short), "UnsignedShortInt");
const xSortDescriptor unsignedIntSort = Machine(xPredefUnsignedInt, sizeof(unsigned), "UnsignedInt");
const xSortDescriptor unsignedLongSort = Machine(xPredefUnsignedLongInt, sizeof(std::uint32_t), "UnsignedLongInt");
const xSortDescriptor floatSort = Machine(xPredefFloat, sizeof(float), "Float");
const xSortDescriptor pointerSort = Machine(xPredefPointer, sizeof(void*), "Pointer");
const xSortDescriptor charPointerSort = Machine(xPredefCharPointer, sizeof(char*), "CharStar");
// Its size is 4, but as an empty type its only readable texts are "(. .)" and "{ }", as the
// Scalars cases show.
const xSortDescriptor emptySort = Machine(xEmptyType, 4, "Empty");
// A kind value that no named enumerator in these tests uses. The tables read it only in HEX form,
// four bytes wide.
const xSortDescriptor unnamedKindSort = Machine(static_cast<xSortKind>(148), 4, "Odd");
// A user-defined sort of 2 bytes. The reader takes it only as HEX, so "HEX(0a1b)" fits exactly and
// a third byte gives "HEX string too long".
const xSortDescriptor shortHexSort = Machine(xUserdef, 2, "Pair");

// One parameterised read: the input text goes to the sort's reader, and the result is written back
// as text so it can be compared with expected.
struct ReadCase {
    const char* title;
    const xSortDescriptor* sort;
    const char* input;
    const char* expected;  // the value's text in SDL notation, or "failed: " and the messages
};

// The expected text of a Real, Float or Time shows four decimals, for example "1.5" gives
// "1.5000". A refusal is "failed: " followed by every message printed. "pointer not scanned"
// expects no message at all, and "huge exponent ends early" expects the read to succeed with
// "inf".
const ReadCase kScalarCases[] = {
    {"negative integer in two tokens", &xIntegerDescriptor, "-17", "-17"},
    {"plus is skipped", &xIntegerDescriptor, "+17", "17"},
    {"text after the number ignored", &xIntegerDescriptor, "17abc", "17"},
    {"integer from a syntype", &fxSmallIntSort.head, "42", "42"},
    {"not a number", &xIntegerDescriptor, "abc", "failed: Illegal Integer value\n"},
    {"integer beyond 32 bits", &xIntegerDescriptor, "99999999999", "failed: Illegal Integer value\n"},
    {"minus without number", &xIntegerDescriptor, "- (", "failed: Illegal Integer value\n"},
    {"no integer at the end", &xIntegerDescriptor, "", "failed: Illegal Integer value\n"},
    {"negative natural", &xNaturalDescriptor, "-1", "failed: Illegal Natural value\n"},
    {"natural", &xNaturalDescriptor, "12", "12"},
    {"short int", &shortIntSort, "-300", "-300"},
    {"short int too large", &shortIntSort, "70000", "failed: Illegal ShortInt value\n"},
    {"long int", &longIntSort, "-2147483648", "-2147483648"},
    {"long int beyond 32 bits", &longIntSort, "-9000000000", "failed: Illegal LongInt value\n"},
    {"unsigned short with plus", &unsignedShortSort, "+65535", "65535"},
    {"unsigned takes no minus", &unsignedIntSort, "-1", "failed: Illegal UnsignedInt value\n"},
    {"unsigned int too large", &unsignedIntSort, "4294967296", "failed: Illegal UnsignedInt value\n"},
    {"unsigned long", &unsignedLongSort, "4294967295", "4294967295"},
    {"unsigned long beyond 32 bits", &unsignedLongSort, "4294967296", "failed: Illegal UnsignedLongInt value\n"},
    {"real", &xRealDescriptor, "1.5", "1.5000"},
    {"negative real", &xRealDescriptor, "-2.25", "-2.2500"},
    {"mantissa form with words", &xRealDescriptor, "{mantissa 15, base 10, exponent -1}", "1.5000"},
    {"mantissa form without words", &xRealDescriptor, "{15, 10, -1}", "1.5000"},
    {"mantissa form base 2", &xRealDescriptor, "{ 3 2 -1 }", "1.5000"},
    {"mantissa base 3", &xRealDescriptor, "{mantissa 1, base 3, exponent 1}",
     "failed: Illegal syntax, word base or 2 or 10 expected.\n"},
    {"mantissa missing", &xRealDescriptor, "{ x }",
     "failed: Illegal syntax, word mantissa or integer value expected.\n"},
    {"exponent missing", &xRealDescriptor, "{ 1, 10, }",
     "failed: Illegal syntax, word exponent or integer value expected.\n"},
    {"huge exponent ends early", &xRealDescriptor, "{1, 2, 2000000000}", "inf"},
    {"real beyond double", &xRealDescriptor, "1e999", "failed: Illegal Real value\n"},
    {"infinity as written", &xRealDescriptor, "-inf", "-inf"},
    {"not a real", &xRealDescriptor, "x1", "failed: Illegal Real value\n"},
    {"float", &floatSort, "2.5", "2.5000"},
    {"float beyond its range", &floatSort, "1e300", "failed: Illegal Real value\n"},
    {"boolean t", &xBooleanDescriptor, "t", "true"},
    {"boolean true", &xBooleanDescriptor, "True", "true"},
    {"boolean F", &xBooleanDescriptor, "F", "false"},
    {"boolean other", &xBooleanDescriptor, "yes", "failed: Illegal Boolean value\n"},
    {"character LF", &xCharacterDescriptor, "LF", "LF"},
    {"character DEL", &xCharacterDescriptor, "DEL", "DEL"},
    {"character E_NUL", &xCharacterDescriptor, "E_NUL", "E_NUL"},
    {"character as name", &xCharacterDescriptor, "a", "'a'"},
    {"character quoted", &xCharacterDescriptor, "'b'", "'b'"},
    {"character double quoted", &xCharacterDescriptor, "\"c\"", "'c'"},
    {"character quote doubled", &xCharacterDescriptor, "''''", "''''"},
    {"character punctuation", &xCharacterDescriptor, "+", "'+'"},
    {"character at sign", &xCharacterDescriptor, "@", "'@'"},
    {"bracket refused", &xCharacterDescriptor, "[", "failed: Illegal character value\n"},
    {"unknown control name", &xCharacterDescriptor, "XYZ", "failed: Illegal character value\n"},
    {"two characters quoted", &xCharacterDescriptor, "'ab'", "failed: Illegal character value\n"},
    {"time", &xTimeDescriptor, "2.5", "2.5000"},
    {"time overflow", &xTimeDescriptor, "99999999999", "failed: Integer overflow\n"},
    {"time syntax", &xDurationDescriptor, "(", "failed: Illegal syntax\n"},
    {"null keyword", &xNullDescriptor, "NULL", "Null"},
    {"null other", &xNullDescriptor, "0", "failed: Illegal Null value. Null is the only legal value.\n"},
    {"empty type SDL", &emptySort, "(. .)", "(. .)"},
    {"empty type ASN.1 over lines", &emptySort, "{\n}", "(. .)"},
    {"empty type other", &emptySort, "x", "failed: Illegal EmptyType value\n"},
    {"empty type wrong end", &emptySort, "{ x }", "failed: Illegal EmptyType value\n"},
    {"pointer", &pointerSort, "0x1f0", "0x1f0"},
    {"pointer not scanned", &pointerSort, "zz", "failed: "},
};

// Charstring, Bit_String, Octet_String, Bit, Octet and Object Identifier texts. Hex digits are
// written back in upper case: "'a0'O" gives "A0", and an odd count of Octet_String digits is
// padded with 0, so "'ABC'H" gives "'ABC0'H".
const ReadCase kTextCases[] = {
    {"charstring doubled quote", &xCharstringDescriptor, "'it''s'", "'it''s'"},
    {"charstring control name", &xCharstringDescriptor, "'a'LF'b'", "'a'LF'b'"},
    // NUL is read like any control character; the text then ends there.
    // NUL would end the text where it stands: the rest would be lost without a word.
    {"charstring NUL name", &xCharstringDescriptor, "'a'NUL'b'", "failed: NUL is not allowed in a charstring\n"},
    {"charstring NUL alone", &xCharstringDescriptor, "''NUL''", "failed: NUL is not allowed in a charstring\n"},
    {"charstring other quote is text", &xCharstringDescriptor, "\"x'y\"", "'x''y'"},
    {"charstring empty", &xCharstringDescriptor, "''", "''"},
    {"charstring unquoted", &xCharstringDescriptor, "abc", "failed: Charstring value should start with ' or \"\n"},
    {"charstring unterminated", &xCharstringDescriptor, "'abc",
     "failed: Missing end of string\nCharstring value should start with ' or \"\n"},
    {"charstring syntype", &fxShortTextSort.head, "'short'", "'short'"},
    {"numeric string with letter", &xNumericStringDescriptor, "'123'N", "'123'"},
    {"char pointer", &charPointerSort, "'abc'", "'abc'"},
    {"char pointer empty", &charPointerSort, "''", "failed: "},
    {"bit quoted", &xBitDescriptor, "'1'B", "1"},
    {"bit plain", &xBitDescriptor, "0", "0"},
    {"bit too long", &xBitDescriptor, "'10'B", "failed: Bit length should be 1\n"},
    {"bit not binary", &xBitDescriptor, "'2'B", "failed: Bit value should should be '0' or '1'\n"},
    {"bit without B", &xBitDescriptor, "'1'X", "failed: Bit value should end with 'B'\n"},
    {"bit plain two", &xBitDescriptor, "2", "failed: Bit value should be 0 or 1\n"},
    {"octet quoted", &xOctetDescriptor, "'1F'H", "1F"},
    {"octet test tool", &xOctetDescriptor, "'a0'O", "A0"},
    {"octet one digit", &xOctetDescriptor, "F", "0F"},
    {"octet two digits", &xOctetDescriptor, "1f", "1F"},
    {"octet quoted short", &xOctetDescriptor, "'1'H", "failed: Octet length should be 2\n"},
    {"octet quoted not hex", &xOctetDescriptor, "'GG'H",
     "failed: Octet value should consist of HEX values: 0-9, A-F\n"},
    {"octet without H", &xOctetDescriptor, "'12'X", "failed: Octet value should end with 'H'\n"},
    {"octet three digits", &xOctetDescriptor, "123", "failed: Illegal Octet value. It should be two HEX values.\n"},
    {"bit string binary", &xBitStringDescriptor, "'101'B", "'101'B"},
    {"bit string hex", &xBitStringDescriptor, "'A'H", "'1010'B"},
    {"bit string empty", &xBitStringDescriptor, "''B", "''B"},
    {"bit string not binary", &xBitStringDescriptor, "'12'B",
     "failed: Only 0 and 1 allowed in Bit_String value with ''B format\n"},
    {"bit string not hex", &xBitStringDescriptor, "'G'H",
     "failed: Only 0-9, A-F allowed in Bit_String value with ''H format\n"},
    {"bit string unquoted", &xBitStringDescriptor, "101", "failed: Bit_String value should be enclosed in '\n"},
    {"bit string wrong letter", &xBitStringDescriptor, "'10'X", "failed: Bit_String value should end with B or H\n"},
    {"octet string", &xOctetStringDescriptor, "'12'H", "'12'H"},
    {"octet string test tool", &xOctetStringDescriptor, "'1'O", "'10'H"},
    {"octet string odd digits", &xOctetStringDescriptor, "'ABC'H", "'ABC0'H"},
    {"octet string not hex", &xOctetStringDescriptor, "'XY'H",
     "failed: Octet_String value should consist of HEX values: 0-9, A-F\n"},
    {"octet string bad second digit", &xOctetStringDescriptor, "'AG'H",
     "failed: Octet_String value should consist of HEX values: 0-9, A-F\n"},
    {"octet string wrong letter", &xOctetStringDescriptor, "'12'B", "failed: Octet_String value should end with H\n"},
    {"object identifier", &xObjectIdentifierDescriptor.head, "(. 1, 2, 3 .)", "(. 1, 2, 3 .)"},
    {"object identifier ASN.1", &xObjectIdentifierDescriptor.head, "{ 1 2 }", "(. 1, 2 .)"},
    {"object identifier empty position", &xObjectIdentifierDescriptor.head, "(: 1, , 2 :)", "(. 1, 0, 2 .)"},
    {"object identifier cut off", &xObjectIdentifierDescriptor.head, "(. 1, 2", "failed: "},
    {"object identifier bad element", &xObjectIdentifierDescriptor.head, "(. 1, -2 .)",
     "failed: Illegal Natural value\n"},
};

// The word HEX and the brackets are optional. Each byte takes two digits, and the text is written
// back with lower-case digits. A single digit is refused as an illegal character, and an empty
// bracket pair is refused as an illegal start.
const ReadCase kHexCases[] = {
    {"hex of a sort without rule", &shortHexSort, "HEX(0a1B)", "HEX(0a1b)"},
    {"hex in brackets only", &shortHexSort, "(0a1b)", "HEX(0a1b)"},
    {"hex digits only", &shortHexSort, "0a1b", "HEX(0a1b)"},
    {"hex of an unnamed kind", &unnamedKindSort, "HEX(01020304)", "HEX(01020304)"},
    {"hex too long", &shortHexSort, "HEX(010203)", "failed: HEX string too long\n"},
    {"hex bad digit", &shortHexSort, "HEX(0g)", "failed: Illegal character (g) in HEX string\n"},
    {"hex missing digit", &shortHexSort, "HEX(0)", "failed: Illegal character (0) in HEX string\n"},
    {"hex without digits", &shortHexSort, "HEX()", "failed: Illegal start of HEX string\n"},
};

class ValueReaderTest : public ReaderTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ValueReaderTest, ReadsOrRefuses)
{
    const ReadCase& c = GetParam();
    // 32 zeroed bytes, aligned to 8, are large enough for a value of any sort in the three tables.
    alignas(8) unsigned char value[32] = {};
    // Returns the written value text, or "failed: " and the messages, in the same form as
    // ReadCase::expected.
    const std::string text = ReadAndWrite(c.input, value, c.sort);
    EXPECT_EQ(text, c.expected) << c.title;
    FreeValue(value, c.sort);
    // For the CharStar sort the text held in the value is also released with std::free after
    // FreeValue has run.
    if (c.sort == &charPointerSort) std::free(*reinterpret_cast<char**>(value));
}

// gtest accepts only letters, digits and '_' in a parameter name, so every other character becomes
// '_': "plus is skipped" becomes "plus_is_skipped". Two titles that map to the same name would
// make gtest reject the instantiation.
std::string CaseName(const ::testing::TestParamInfo<ReadCase>& info)
{
    std::string name;
    for (const char* p = info.param.title; *p != '\0'; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

// The three tables share the fixture, the test body and the naming rule, and each has its own
// prefix in the test names.
INSTANTIATE_TEST_SUITE_P(Scalars, ValueReaderTest, ::testing::ValuesIn(kScalarCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Texts, ValueReaderTest, ::testing::ValuesIn(kTextCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Hex, ValueReaderTest, ::testing::ValuesIn(kHexCases), CaseName);

TEST_F(ReaderTest, IntegerInputFormatFollowsTheOutputMode)
{
    std::int32_t value = 0;
    // With the default input format only the leading "0" is read and "x10" is left over, as in
    // "17abc", so the value is 0.
    EXPECT_EQ(ReadAndWrite("0x10", &value, &xIntegerDescriptor), "0");
    // With "%i" the scanf rules for prefixes apply: "0x10" is hex 16, and "010" is octal 8.
    std::strcpy(Notation().integerInputFormat, "%i");
    EXPECT_EQ(ReadAndWrite("0x10", &value, &xIntegerDescriptor), "16");
    EXPECT_EQ(ReadAndWrite("010", &value, &xIntegerDescriptor), "8");
}

TEST_F(ReaderTest, RelativeTimesCountFromTheEntryNow)
{
    // Every relative time in this test counts from 10 seconds 0 nanoseconds.
    xHooks.EntryNow = [] { return MakeTime(10, 0); };
    xTime time{};
    // "+1.5" is relative, so 10 + 1.5 = 11 s 500000000 ns.
    ASSERT_EQ(Read("+1.5", &time, &xTimeDescriptor), 1);
    EXPECT_EQ(time.seconds, 11);
    EXPECT_EQ(time.nanoseconds, 500000000);
    // A signed Duration is also taken relative to the entry time: 10 - 2 = 8 seconds.
    ASSERT_EQ(Read("-2", &time, &xDurationDescriptor), 1);
    EXPECT_EQ(time.seconds, 8);
    // Without a sign the time is absolute. Only nine decimals are kept, so the tenth digit of
    // "2.1234567891" is dropped, leaving 123456789 ns.
    ASSERT_EQ(Read("2.1234567891", &time, &xTimeDescriptor), 1);
    EXPECT_EQ(time.seconds, 2);
    EXPECT_EQ(time.nanoseconds, 123456789);
}

TEST_F(ReaderTest, HexFillsTheFirstBytesAndKeepsTheOthers)
{
    std::int32_t value = 0;
    // Bytes set to 0x7f show which bytes a HEX read overwrites.
    std::memset(&value, 0x7f, sizeof value);
    // Integer has its own reading rule, so the HEX form is refused with result 0 rather than
    // filling the bytes.
    ASSERT_EQ(Read("HEX(0102)", &value, &xIntegerDescriptor), 0);  // Integer has a rule of its own
    const auto* bytes = reinterpret_cast<unsigned char*>(&value);
    std::memset(&value, 0x7f, sizeof value);
    // The unnamed kind has no rule, so HEX(0102) writes bytes 0 and 1 in order, and bytes 2 and 3
    // keep 0x7f.
    ASSERT_EQ(Read("HEX(0102)", &value, &unnamedKindSort), 1);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[1], 2);
    EXPECT_EQ(bytes[2], 0x7f);
    EXPECT_EQ(bytes[3], 0x7f);
    EXPECT_EQ(HexDigitValue('f'), 15);
    // A character that is not a hex digit maps to 255, in upper case as well as lower case.
    EXPECT_EQ(HexDigitValue('G'), 255);
}

TEST_F(ReaderTest, CharstringKeepsWhatWasReadBeforeABadName)
{
    xCharstringValue value = nullptr;
    // The read fails at XX, but the characters read before it, "ab", stay in the value, so the
    // value must still be freed.
    EXPECT_EQ(Read("'ab'XX'c'", &value, &xCharstringDescriptor), 0);
    EXPECT_EQ(messages_, "Illegal unprintable character in charstring\n");
    EXPECT_EQ(TextOf(value), "ab");
    // The first byte of the stored text is xHeldMarker, and TextOf gives the characters without
    // it.
    EXPECT_EQ(value[0], xHeldMarker);
    FreeValue(&value, &xCharstringDescriptor);
}

// A Charstring, Bit_String or Octet_String longer than a token buffer (a tool-bus text, a state file line)
// reads back whole: from one text, and from a typed line.
TEST_F(ReaderTest, TextsLongerThanALineReadBackWhole)
{
    // The sort to write and read back, and the number of characters, bits, octets or list elements
    // in the value.
    struct LongCase {
        const xSortDescriptor* sort;
        std::size_t length;
    } const cases[] = {
        {&xCharstringDescriptor, 12000}, {&xCharstringDescriptor, 100000}, {&xIA5StringDescriptor, 20000},
        {&xBitStringDescriptor, 12000},  {&xOctetStringDescriptor, 12000}, {&fxTextStringSort.head, 3},
    };
    for (const LongCase& c : cases) {
        // Each value is read twice: once from the whole text in one piece, and once as a typed
        // line ending in a newline.
        for (const bool typed : {false, true}) {
            SCOPED_TRACE(std::string(c.sort->name) + " of " + std::to_string(c.length) + (typed ? ", typed" : ""));
            // The 64-byte buffers, aligned to 16, hold the value descriptor only; the long data
            // lives in allocated memory.
            alignas(16) unsigned char original[64] = {};
            alignas(16) unsigned char back[64] = {};
            if (c.sort == &fxTextStringSort.head) {
                // Long elements of a list are read as components: their token is pushed back and read again.
                const std::string element(15000, 'e');
                // Two elements of 15000 characters around a short one make the written list far
                // longer than a token. MakeValue takes a null-terminated array of pointers, and
                // the count 4 includes the terminator.
                xCharstringValue texts[] = {HeldText(element.c_str()), HeldText("short"), HeldText(element.c_str())};
                void* arguments[] = {texts[0], texts[1], texts[2], nullptr};
                MakeValue(original, c.sort, xMakeArguments{arguments, 4});
                for (xCharstringValue& t : texts)
                    FreeAndClear(t);
            } else if (c.sort->kind == xPredefBitString || c.sort->kind == xPredefOctetString) {
                auto* bits = reinterpret_cast<xBitStringValue*>(original);
                // One data byte per bit for a Bit_String, and one per octet for an Octet_String.
                bits->length = static_cast<std::int32_t>(c.length);
                bits->isHeld = 1;
                bits->data = static_cast<unsigned char*>(AllocZeroed(c.length));
                for (std::size_t i = 0; i < c.length; ++i)
                    bits->data[i] = c.sort->kind == xPredefBitString ? i % 3 == 0 : static_cast<unsigned char>(i);
            } else {
                std::string text(c.length, 'a');
                // Every seventh position alternates between a quote and a newline: position 0 is a
                // quote, 7 a newline, 14 a quote. The written text then mixes doubled quotes with
                // control names.
                for (std::size_t i = 0; i < c.length; i += 7)
                    text[i] = i % 2 == 0 ? '\'' : '\n';
                *reinterpret_cast<xCharstringValue*>(original) = HeldText(text.c_str());
            }
            const std::string written = Text(original, c.sort);
            // The case tests nothing unless its written text is longer than one token buffer.
            ASSERT_GT(written.size(), static_cast<std::size_t>(kTokenTextSize));
            ResetCommandInput();
            const int read = typed ? ReadTyped(written + "\n", back, c.sort) : Read(written, back, c.sort);
            EXPECT_EQ(read, 1) << messages_;
            EXPECT_EQ(messages_, "");
            // Besides the values being equal, writing the read value again must give a text of the
            // same length.
            EXPECT_TRUE(IsValueEqualKeeping(original, back, c.sort));
            EXPECT_EQ(Text(back, c.sort).size(), written.size());
            FreeValue(original, c.sort);
            FreeValue(back, c.sort);
        }
    }
}

TEST_F(ReaderTest, WrittenCharstringsReadBack)
{
    // The texts hold quotes of both kinds, a newline, an empty text, control and high bytes, and a
    // tab. Each is written and read back in SDL notation (0) and in ASN.1 notation (1).
    const char* texts[] = {"q'\n\"x", "", "\x01\x7f\x85 end", "tab\there"};
    for (const int notation : {0, 1}) {
        Notation().asn1Notation = notation;
        for (const char* text : texts) {
            xCharstringValue original = HeldText(text);
            xCharstringValue copy = nullptr;
            ASSERT_EQ(Read(Text(&original, &xCharstringDescriptor), &copy, &xCharstringDescriptor), 1) << messages_;
            EXPECT_EQ(TextOf(copy), text);
            FreeValue(&original, &xCharstringDescriptor);
            FreeValue(&copy, &xCharstringDescriptor);
        }
    }
}

TEST_F(ReaderTest, BitStringsHoldTheirBits)
{
    xBitStringValue bits{};
    // A Bit_String stores one byte per bit, so hex A gives the four bytes 1, 0, 1, 0 and a length
    // of 4.
    ASSERT_EQ(Read("'A'H", &bits, &xBitStringDescriptor), 1);
    ASSERT_EQ(bits.length, 4);
    EXPECT_EQ(bits.isHeld, 1);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bits.data), 4), std::string("\1\0\1\0", 4));
    FreeValue(&bits, &xBitStringDescriptor);
    // An Octet_String stores one byte per octet, so "'12'H" has length 1 and holds 0x12.
    ASSERT_EQ(Read("'12'H", &bits, &xOctetStringDescriptor), 1);
    ASSERT_EQ(bits.length, 1);
    EXPECT_EQ(bits.data[0], 0x12);
    FreeValue(&bits, &xOctetStringDescriptor);
}

TEST_F(ReaderTest, PIdsAreReadThroughTheLookupLink)
{
    // The PId starts non-null, so the check after reading "null" shows that the read replaced it.
    xPId pid{7, nullptr};
    ASSERT_EQ(Read("null", &pid, &xPIdDescriptor), 1);
    EXPECT_TRUE(IsNullPId(pid));
    // With no ReadProcessInstance hook installed, a process name cannot be resolved.
    EXPECT_EQ(Read("Io:1", &pid, &xPIdDescriptor), 0);
    EXPECT_EQ(messages_, "Name was not found\n");
    // The hook is a captureless lambda, so it cannot capture anything. The identity it returns has
    // to be static to outlive the call.
    static xLocalPId local{nullptr, 3, 0, 0};
    xHooks.ReadProcessInstance = [](const char*, xPId* p) {
        char text[kTokenTextSize];
        // The hook consumes the rest of the name itself through ReadToken and then reports success
        // with 1.
        ReadToken(text);
        *p = xPId{5, &local};
        return 1;
    };
    ASSERT_EQ(Read("Io:1", &pid, &xPIdDescriptor), 1);
    EXPECT_EQ(pid.local, &local);
}

TEST_F(ReaderTest, BusFormPIdsAreNumbers)
{
    // In bus form a PId is two numbers: the first is a global node and the second an identity
    // number.
    Notation().pidBusForm = 1;
    xPId pid{7, nullptr};
    ASSERT_EQ(Read("0 0", &pid, &xPIdDescriptor), 1);
    EXPECT_TRUE(IsNullPId(pid));
    EXPECT_EQ(Read("0 123456", &pid, &xPIdDescriptor), 0);  // no such identity
    EXPECT_EQ(Read("Io 1", &pid, &xPIdDescriptor), 0);
    // None of the refusals in bus form prints a message.
    EXPECT_EQ(messages_, "");
}

TEST_F(ReaderTest, AnotherSimulatorsBusPIdIsNeverTakenForOneOfOurs)
{
    Notation().pidBusForm = 1;
    // A node number one above ours stands for another simulator.
    const std::string other = std::to_string(GetGlobalNodeNumber() + 1);
    xPId pid{7, nullptr};
    // Without a link such a PId cannot be represented: refused, whatever our own serial 1 names.
    EXPECT_EQ(Read(other + " 1", &pid, &xPIdDescriptor), 0);
    static xLocalPId standIn{};
    // With a ForeignIdentity link the foreign PId is accepted. It keeps the foreign node number
    // and points at the identity the link returns.
    xHooks.ForeignIdentity = [](std::int32_t, std::uint32_t) { return &standIn; };
    ASSERT_EQ(Read(other + " 1", &pid, &xPIdDescriptor), 1);
    EXPECT_EQ(pid.local, &standIn);
    EXPECT_EQ(pid.globalNode, GetGlobalNodeNumber() + 1);
    // Puts back the reader hooks this test replaced.
    ResetReaderHooks();
}

TEST_F(ReaderTest, OwnReadOperationReplacesTheRule)
{
    static int reads = 0;
    // The fifth operation is the read operation. It counts its calls and reads the value with the
    // Integer rule.
    static const xSortOps ops = {nullptr, nullptr, nullptr, nullptr, [](void* v) {
                                     ++reads;
                                     return ReadValueOfSort(v, &xIntegerDescriptor);
                                 }};
    static const xSortDescriptor counted = {xUserdef, 0, 4, &ops, "Counted", nullptr, nullptr};
    // The syntype has no operations of its own, so reading goes to its parent, and the parent's
    // read operation replaces the rule for its user-defined kind.
    static const xSyntypeDescriptor syntype = {{xSyntype, 0, 4, nullptr, "Sub", nullptr, nullptr}, &counted};
    std::int32_t value = 0;
    // Writing has no operation of its own, so the value appears as HEX of its four bytes in memory
    // order. 12 is 0c 00 00 00 on a little-endian host.
    EXPECT_EQ(ReadAndWrite("12", &value, &syntype.head), "HEX(0c000000)");
    EXPECT_EQ(reads, 1);
}

TEST_F(ReaderTest, ComponentResults)
{
    std::int32_t value = 9;
    struct Case {
        const char* text;
        int result;
    };
    // Results: 1 means a value was read, and a leading comma is skipped. 2 means a closing bracket
    // of any of the four kinds. 3 means an empty position, either ", ," or the end of the text. 0
    // means an error.
    const Case cases[] = {{"5", 1}, {", 6", 1}, {".)", 2}, {"]", 2}, {":)", 2},
                          {"}", 2}, {", ,", 3}, {"", 3},   {"x", 0}};
    for (const Case& c : cases) {
        // source_ keeps the text alive while the input reads from its pointer, until EndTextInput.
        source_ = c.text;
        BeginTextInput(source_.c_str());
        EXPECT_EQ(ReadComponentValue(&xIntegerDescriptor, " (i) : ", &value), c.result) << c.text;
        EndTextInput();
    }
    // Only "5" and ", 6" store a value. No later case changes it, so 6 remains.
    EXPECT_EQ(value, 6);
}

TEST_F(ReaderTest, DoubleQuestionShowsTheCurrentValue)
{
    std::int32_t value = 41;
    source_ = "?? 42";
    BeginTextInput(source_.c_str());
    EXPECT_EQ(ReadComponentValue(&xIntegerDescriptor, " count (Integer) : ", &value), 1);
    EndTextInput();
    EXPECT_EQ(value, 42);
    EXPECT_EQ(Printed(), " (Integer) = 41 : ");
}

}  // namespace

namespace {

using namespace fixture;

// One typed read, in which lines are consumed one at a time and prompts are printed when the input
// is used up.
struct TypedCase {
    const char* title;
    const xSortDescriptor* sort;
    const char* lines;
    const char* printed;  // prompts and messages
    const char* value;    // the value's text, "" after a failure
};

// An empty line prints the prompt again. "?" prints the prompt, or for enumerations, structs and
// choices, lists the literals, component names or alternatives. A struct written with "(." prompts
// for each component by name and sort.
const TypedCase kTypedCases[] = {
    {"integer asked for", &xIntegerDescriptor, "\n5\n", " (integer) : ", "5"},
    {"question shows the prompt", &xIntegerDescriptor, "? junk\n7\n", " (integer) : ", "7"},
    {"empty answer asks again", &xBooleanDescriptor, "\n\ntrue\n", " (boolean) :  (boolean) : ", "true"},
    {"literals listed", &fxColorSort.head, "?\nblue\n", "red green blue : ", "blue"},
    {"literals listed at an empty line", &fxColorSort.head, "\n\nred\n", " (Color) : red green blue : ", "red"},
    {"struct components prompted", &fxRecordSort.head, "(.\n'n'\n1\n'x'\n2 .)\n",
     " name (Charstring) :  count (Integer) :  note (Charstring) :  level (Integer) : ", "(. 'n', 1, 'x',  .)"},
    {"named struct lists names", &fxRecordSort.head, "{ ?\nname 'a' }\n",
     "name count note level : ", "(. 'a', , ,  .)"},
    {"array asks by index", &fxIntegerArraySort.head, "(: 1\n2 3 4 5 6 7 8 9 10 :)\n",
     " Index=2 : ", "(: 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 :)"},
    {"choice lists alternatives", &fxChoiceSort.head, "\n\nnumber 4\n",
     "Present (Choicepresent) : number text : ", "small : 4"},
    {"general array others prompt", &fxGeneralArraySort.head, "(:\n: 'x' :)\n", " others", "(: (others:'x') :)"},
};

class TypedReaderTest : public ReaderTest, public ::testing::WithParamInterface<TypedCase> {};

TEST_P(TypedReaderTest, PromptsAtUsedUpLines)
{
    const TypedCase& c = GetParam();
    // 64 zeroed bytes hold the largest fixture value among these sorts.
    alignas(8) unsigned char value[64] = {};
    const int result = ReadTyped(c.lines, value, c.sort);
    EXPECT_EQ(messages_, c.printed) << c.title;
    // After a failed read the value is not written at all, so the expected text is "".
    EXPECT_EQ(result != 0 ? Text(value, c.sort) : "", c.value) << c.title;
    FreeValue(value, c.sort);
}

// The same naming rule as CaseName: characters that are not alphanumeric become '_'.
INSTANTIATE_TEST_SUITE_P(Typed, TypedReaderTest, ::testing::ValuesIn(kTypedCases),
                         [](const ::testing::TestParamInfo<TypedCase>& info) {
                             std::string name;
                             for (const char* p = info.param.title; *p != '\0'; ++p)
                                 name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
                             return name;
                         });

TEST_F(ReaderTest, NoPromptsWhileACommandFileIsRead)
{
    std::FILE* file = std::tmpfile();
    // The empty line followed by "5" would make an interactive read prompt again before the value.
    std::fputs("\n5\n", file);
    std::rewind(file);
    // While the included file is being read, the value comes from the file, not from the typed
    // text "".
    PushIncludeFile(file);
    std::int32_t value = 0;
    ASSERT_EQ(ReadTyped("", &value, &xIntegerDescriptor), 1);
    EXPECT_EQ(value, 5);
    EXPECT_EQ(messages_.find("(integer)"), std::string::npos) << messages_;  // the file's lines are echoed
}

}  // namespace
