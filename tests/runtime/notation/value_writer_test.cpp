// The value writer's notations over the fixture's sorts: one table of values with their SDL, ASN.1 and
// test-tool texts, and the rules with edge cases of their own (Real, Time, Character, integer modes).
#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/host/pointer_text.h"
#include "sort_fixture.h"
#include "writer_fixture.h"

using namespace fixture;

namespace {

// A value of this sort has size 0 and the table passes a null value pointer with it, so its text
// "(. .)" or "{ }" must come without reading the value.
const xSortDescriptor emptySort = {xEmptyType, 0, 0, nullptr, "Empty", nullptr, nullptr};
// This sort has no operations and no rule of its own, so its 2 bytes are written as HEX: the bytes
// 0x0a and 0x1b give "HEX(0a1b)".
const xSortDescriptor rawSort = {xUnionC, 0, 2, nullptr, "Raw", nullptr, nullptr};
// The table expects the single byte of this sort to be written as HEX.
const xSortDescriptor unnamedKindSort = {static_cast<xSortKind>(160), 0, 1, nullptr, "Unnamed", nullptr, nullptr};
// LongInt and UnsignedLongInt are 32-bit sorts.
const xSortDescriptor longSort = {xPredefLongInt, 0, sizeof(std::int32_t), nullptr, "LongInt", nullptr, nullptr};
// UINT32_MAX is written "4294967295", so this sort's 4 bytes are read as unsigned.
const xSortDescriptor unsignedLongSort = {
    xPredefUnsignedLongInt, 0, sizeof(std::uint32_t), nullptr, "ULong", nullptr, nullptr};
// Only sizeof(short) bytes are read, so SHRT_MIN is written "-32768".
const xSortDescriptor shortSort = {xPredefShortInt, 0, sizeof(short), nullptr, "ShortInt", nullptr, nullptr};
// The value is a plain char* whose text starts at its first character; a tab in it is written HT
// between quoted parts.
const xSortDescriptor charPointerSort = {xPredefCharPointer, 0, sizeof(char*), nullptr, "CharStar", nullptr, nullptr};

// A sort written by its own operation, and a syntype of it: the operation wins over the base kind.
const char* WriteAsStars(void*) { return "***"; }
// The write operation in the fourth slot makes the text "***" whatever the value is.
const xSortOps starOps = {nullptr, nullptr, nullptr, WriteAsStars, nullptr};
// This syntype of Integer has its own write operation, which is used instead of the Integer rule.
const xSyntypeDescriptor starredIntegerSort = {{xSyntype, 0, 4, &starOps, "Starred", nullptr, nullptr},
                                               &xIntegerDescriptor};
// This syntype has no operations of its own. The writer walks up to its parent, finds the write
// operation there, and writes "***" rather than using the Integer rule.
const xSyntypeDescriptor starredSyntypeSort = {{xSyntype, 0, 4, nullptr, "Starred2", nullptr, nullptr},
                                               &starredIntegerSort.head};
// An Integer sort of its own with operations: a write operation there wins too; without one the rule writes it.
const xSortDescriptor starredPlainIntegerSort = {xPredefInteger, 0, 4, &starOps, "StarredInt", nullptr, nullptr};
// The operations are present but the write slot is null, so the Integer rule still writes "42".
const xSortOps opsWithoutWrite = {nullptr, nullptr, nullptr, nullptr, nullptr};
const xSortDescriptor integerWithOpsSort = {xPredefInteger, 0, 4, &opsWithoutWrite, "OpsInt", nullptr, nullptr};
// A kind between the predefined and the machine-level kinds names no sort.
const xSortDescriptor unnamedScalarGapSort = {static_cast<xSortKind>(148), 0, 1, nullptr, "Gap", nullptr, nullptr};

// One value of every kind the table shows, with storage that lives as long as the test.
struct Samples {
    // In ASN.1 these reals show how the mantissa and exponent are normalized: 1.5 gives mantissa
    // 15 and exponent -1, 100 gives mantissa 1 and exponent 2 with its trailing zeros moved into
    // the exponent, and 0 is written just "0".
    double real15 = 1.5, realQuarter = -0.25, real100 = 100.0, realZero = 0.0;
    // A Null value of 5 instead of 0 and a colour value of 7 outside the enumeration produce the
    // writer's error texts.
    std::int32_t integer = 42, boolean = 1, nullValue = 0, badNull = 5, green = fixture::green, badColor = 7;
    std::int32_t smallInt = 5, starred = 1;
    // 10 and 127 are control codes written by name (LF, DEL), 128 is written E_NUL, and 160 is
    // written as itself in quotes. The quote character is doubled in SDL.
    unsigned char letter = 'a', quote = '\'', lineFeed = 10, del = 127, eNul = 128, nbsp = 160;
    unsigned char bit = 1, octet = 0xAB;
    // The first character given to Chars is not part of the written text: "Vab\ncd" is written
    // 'ab'LF'cd'. A null Charstring is written as empty quotes.
    xCharstringValue text = Chars("Vab\ncd"), quoteText = Chars("V'\nx"), emptyText = nullptr;
    xCharstringValue numeric = Chars("V12"), ia5 = Chars("Vok");
    const char* plainText = "p\tq";
    unsigned char bitData[3] = {1, 0, 1}, octetData[2] = {0x12, 0xAB};
    // Each bit or octet takes one byte of its data, and the count comes first: 3 bits 1, 0, 1 give
    // '101'B, and 2 octets give '12AB'H.
    xBitStringValue bits{3, 1, bitData}, octets{2, 1, octetData};
    xObjectIdentifierNode oid2{nullptr, 2}, oid1{reinterpret_cast<xListNode*>(&oid2), 1};
    // A list from oid1 to oid2 of length 2, written "(. 1, 2 .)" in SDL and "{ 1 2 }" in ASN.1.
    xListValue oid{reinterpret_cast<xListNode*>(&oid1), reinterpret_cast<xListNode*>(&oid2), 2, 1};
    // The absent optional component leaves an empty slot in SDL and is left out in ASN.1. The 7 is
    // shown only under detailedExaVar.
    FxRecord record{Chars("Vn"), 3, 1, Chars("Vx"), 0, 7};
    // Two bit fields share one byte, low = 5 and high = 3 from 5 | (3 << 3), and each is written
    // as its own component: "(. 1, 5, 3, 2 .)".
    FxBits bitFields{1, static_cast<unsigned char>(5 | (3 << 3)), 2};
    // Tag 5 names no alternative, so the text is the enumeration error followed by BADTAG.
    FxUnion unionText{1, {}}, unionBad{5, {}};
    // Tag 0 selects the small alternative; its number is set in the constructor.
    FxChoice choiceNumber{0, {}};
    // Bit 1 is set in each of two words. The second word's bit is written as element 33, so each
    // word covers 32 elements; a set with no bits is written with empty brackets.
    FxPowerSet powerSet{{(1u << 1), (1u << 1)}}, emptyPowerSet{{0, 0}};
    // The elements are written in list order, 4 then 2, not sorted.
    FxIntegerNode set2{nullptr, 2}, set4{reinterpret_cast<xListNode*>(&set2), 4};
    xListValue integerSet{reinterpret_cast<xListNode*>(&set4), reinterpret_cast<xListNode*>(&set2), 2, 1};
    // Each bag node carries a count: 'a' twice and 'b' once, 3 in all. SDL writes the count as
    // 'a':2, while ASN.1 and the test tool repeat the element.
    FxTextBagNode bagB{nullptr, 1, Chars("Vb")}, bagA{reinterpret_cast<xListNode*>(&bagB), 2, Chars("Va")};
    xListValue bag{reinterpret_cast<xListNode*>(&bagA), reinterpret_cast<xListNode*>(&bagB), 3, 1};
    FxTextNode stringY{nullptr, Chars("Vy")}, stringX{reinterpret_cast<xListNode*>(&stringY), Chars("Vx")};
    xListValue textString{reinterpret_cast<xListNode*>(&stringX), reinterpret_cast<xListNode*>(&stringY), 2, 1};
    xListValue emptyString{nullptr, nullptr, 0, 1};
    // With length 1 only 'q' is written; the second element lies beyond the length.
    FxLString lstring{1, {Chars("Vq"), Chars("Vunused")}};
    // All ten elements are written, zeros included.
    FxIntegerArray integers{{10, 20, 0, 0, 0, 0, 0, 0, 0, 0}};
    FxTextEntry entry{nullptr, 1, Chars("Va")};
    // The single entry (1:'a') is written after the default, which appears as (others:'d').
    FxGeneralArray map{reinterpret_cast<xGeneralArrayEntry*>(&entry), reinterpret_cast<xGeneralArrayEntry*>(&entry), 1,
                       Chars("Vd")};
    xCharstringValue ownedText = Chars("Vabc");
    // A Ref to a Charstring; with the value notation on it is written "new ( 'abc' )".
    xRefValue own = &ownedText;
    unsigned char raw[2] = {0x0a, 0x1b};
    unsigned char unnamed = 0xff;

    // The alternatives are assigned here; the initializers above set only the tags.
    Samples()
    {
        unionText.alternative.text = Chars("Vt");
        unionBad.alternative.number = 1;
        choiceNumber.alternative.number = 9;
    }
};

// One value with its sort and its expected text in each notation.
struct NotationCase {
    const char* what;
    void* value;
    const xSortDescriptor* sort;
    const char* sdl;
    const char* asn1;
    // A null testTool entry means the SDL text is expected.
    const char* testTool;  // null: as SDL
};

class Notations : public WriterTest {
protected:
    Samples s;

    // The cases are built on each call and point into s, so they stay valid only while this
    // fixture lives.
    std::vector<NotationCase> Cases()
    {
        return {
            {"Real 1.5", &s.real15, &xRealDescriptor, "1.5000", "{mantissa 15, base 10, exponent -1}", nullptr},
            {"Real -0.25", &s.realQuarter, &xRealDescriptor, "-0.2500", "{mantissa -25, base 10, exponent -2}",
             nullptr},
            {"Real 100", &s.real100, &xRealDescriptor, "100.0000", "{mantissa 1, base 10, exponent 2}", nullptr},
            {"Real 0", &s.realZero, &xRealDescriptor, "0.0000", "0", nullptr},
            {"Integer", &s.integer, &xIntegerDescriptor, "42", "42", nullptr},
            {"Boolean", &s.boolean, &xBooleanDescriptor, "true", "TRUE", nullptr},
            {"Character", &s.letter, &xCharacterDescriptor, "'a'", "\"a\"", nullptr},
            {"Character quote", &s.quote, &xCharacterDescriptor, "''''", "\"'\"", nullptr},
            {"Character LF", &s.lineFeed, &xCharacterDescriptor, "LF", "LF", nullptr},
            {"Character DEL", &s.del, &xCharacterDescriptor, "DEL", "DEL", nullptr},
            {"Character 128", &s.eNul, &xCharacterDescriptor, "E_NUL", "E_NUL", nullptr},
            {"Character 160", &s.nbsp, &xCharacterDescriptor, "'\xa0'", "\"\xa0\"", nullptr},
            {"Charstring with LF", &s.text, &xCharstringDescriptor, "'ab'LF'cd'", "\"ab\"LF\"cd\"", nullptr},
            {"Charstring quote LF x", &s.quoteText, &xCharstringDescriptor, "''''LF'x'", "\"'\"LF\"x\"", nullptr},
            {"Charstring empty", &s.emptyText, &xCharstringDescriptor, "''", "\"\"", nullptr},
            {"NumericString", &s.numeric, &xNumericStringDescriptor, "'12'", "\"12\"", "'12'N"},
            {"PrintableString", &s.numeric, &xPrintableStringDescriptor, "'12'", "\"12\"", "'12'P"},
            {"VisibleString", &s.numeric, &xVisibleStringDescriptor, "'12'", "\"12\"", "'12'V"},
            {"IA5String", &s.ia5, &xIA5StringDescriptor, "'ok'", "\"ok\"", "'ok'"},
            {"char pointer", &s.plainText, &charPointerSort, "'p'HT'q'", "\"p\"HT\"q\"", nullptr},
            {"Bit", &s.bit, &xBitDescriptor, "1", "'1'B", "'1'B"},
            {"Bit_String", &s.bits, &xBitStringDescriptor, "'101'B", "'101'B", nullptr},
            {"Octet", &s.octet, &xOctetDescriptor, "AB", "'AB'H", "'AB'O"},
            {"Octet_String", &s.octets, &xOctetStringDescriptor, "'12AB'H", "'12AB'H", "'12AB'O"},
            {"Null", &s.nullValue, &xNullDescriptor, "Null", "NULL", nullptr},
            {"Null not 0", &s.badNull, &xNullDescriptor, "Illegal Null value", "Illegal NULL value", nullptr},
            {"Object_identifier", &s.oid, &xObjectIdentifierDescriptor.head, "(. 1, 2 .)", "{ 1 2 }", nullptr},
            {"enum", &s.green, &fxColorSort.head, "green", "green", nullptr},
            {"enum out of range", &s.badColor, &fxColorSort.head, "Enumeration type out of range",
             "Enumeration type out of range", nullptr},
            {"struct, optional note absent", &s.record, &fxRecordSort.head, "(. 'n', 3, ,  .)",
             "{ name \"n\", count 3 }", nullptr},
            {"struct with bit fields", &s.bitFields, &fxBitsSort.head, "(. 1, 5, 3, 2 .)",
             "{ first 1, low 5, high 3, last 2 }", nullptr},
            {"union", &s.unionText, &fxUnionSort.head, "(. large, 't' .)", "large : \"t\"", nullptr},
            {"union bad tag", &s.unionBad, &fxUnionSort.head, "(. Enumeration type out of rangeBADTAG .)",
             "Enumeration type out of rangeBADTAG", nullptr},
            {"choice", &s.choiceNumber, &fxChoiceSort.head, "small : 9", "small : 9", nullptr},
            {"powerset", &s.powerSet, &fxPowerSetSort.head, "[ 1, 33 ]", "[ 1, 33 ]", nullptr},
            {"empty powerset", &s.emptyPowerSet, &fxPowerSetSort.head, "[  ]", "[  ]", nullptr},
            {"list powerset", &s.integerSet, &fxIntegerSetSort.head, "[ 4, 2 ]", "[ 4, 2 ]", nullptr},
            {"bag", &s.bag, &fxTextBagSort.head, "{ 'a':2, 'b' }", "{ \"a\", \"a\", \"b\" }", "[ 'a', 'a', 'b' ]"},
            {"String", &s.textString, &fxTextStringSort.head, "(. 'x', 'y' .)", "{ \"x\", \"y\" }", "(: 'x', 'y' :)"},
            {"empty String", &s.emptyString, &fxTextStringSort.head, "(.  .)", "{  }", "(:  :)"},
            {"bounded String", &s.lstring, &fxTextLStringSort.head, "(. 'q' .)", "{ \"q\" }", "(: 'q' :)"},
            {"array", &s.integers, &fxIntegerArraySort.head, "(: 10, 20, 0, 0, 0, 0, 0, 0, 0, 0 :)",
             "{ 10, 20, 0, 0, 0, 0, 0, 0, 0, 0 }", nullptr},
            {"general array", &s.map, &fxGeneralArraySort.head, "(: (others:'d'), (1:'a') :)",
             "{ (others:\"d\"), (1:\"a\") }", nullptr},
            {"Own by value", &s.own, &fxOwnTextSort.head, "new ( 'abc' )", "new ( \"abc\" )", nullptr},
            {"empty type", nullptr, &emptySort, "(. .)", "{ }", nullptr},
            {"syntype", &s.smallInt, &fxSmallIntSort.head, "5", "5", nullptr},
            {"write operation on the syntype chain", &s.starred, &starredSyntypeSort.head, "***", "***", nullptr},
            {"write operation of an Integer sort", &s.starred, &starredPlainIntegerSort, "***", "***", nullptr},
            {"Integer sort with operations but no write operation", &s.integer, &integerWithOpsSort, "42", "42",
             nullptr},
            {"xUnionC as HEX", s.raw, &rawSort, "HEX(0a1b)", "HEX(0a1b)", nullptr},
            {"kind between the scalar kinds as HEX", &s.unnamed, &unnamedScalarGapSort, "HEX(ff)", "HEX(ff)", nullptr},
            {"unnamed kind as HEX", &s.unnamed, &unnamedKindSort, "HEX(ff)", "HEX(ff)", nullptr},
        };
    }

    // Sets the two notation flags and turns the Ref value notation on so that Own values are
    // written by value. It then checks each case against the chosen column, reached through a
    // pointer to member, and uses the SDL text where that column is null.
    void ExpectNotation(int asn1, int testTool, const char* NotationCase::*column)
    {
        Notation().asn1Notation = asn1;
        Notation().testToolNotation = testTool;
        Notation().refValueNotation = 1;
        for (const NotationCase& c : Cases()) {
            const char* expected = c.*column != nullptr ? c.*column : c.sdl;
            EXPECT_EQ(Text(c.value, c.sort), expected) << c.what;
        }
    }
};

// The three tests run the same table, changing only the flags and the column.
TEST_F(Notations, Sdl) { ExpectNotation(0, 0, &NotationCase::sdl); }
TEST_F(Notations, Asn1) { ExpectNotation(1, 0, &NotationCase::asn1); }
TEST_F(Notations, TestTool) { ExpectNotation(0, 1, &NotationCase::testTool); }

// With detailedExaVar the component that has a default is written with its 7. The absent optional
// stays an empty slot in SDL and stays out of the ASN.1 text.
TEST_F(Notations, DetailedExaVarShowsComponentsWithDefaults)
{
    Notation().detailedExaVar = 1;
    EXPECT_EQ(Text(&s.record, &fxRecordSort.head), "(. 'n', 3, , 7 .)");
    Notation().asn1Notation = 1;
    EXPECT_EQ(Text(&s.record, &fxRecordSort.head), "{ name \"n\", count 3, level 7 }");
}

// Each index starts at the array sort's own lower bound, 1 for the integer array and 0 for the
// text array. A null Charstring entry is written ''. The braced initializer leaves the last eight
// integers at 0.
TEST_F(Notations, ArrayWithIndexDisplay)
{
    Notation().displayArrayWithIndex = 1;
    FxIntegerArray two{{10, 20}};
    EXPECT_EQ(Text(&two, &fxIntegerArraySort.head),
              "(: 1: 10, 2: 20, 3: 0, 4: 0, 5: 0, 6: 0, 7: 0, 8: 0, 9: 0, 10: 0 :)");
    xCharstringValue texts[3] = {Chars("Va"), nullptr, Chars("Vc")};
    EXPECT_EQ(Text(texts, &fxTextArraySort.head), "(: 0: 'a', 1: '', 2: 'c' :)");
    Notation().asn1Notation = 1;
    EXPECT_EQ(Text(texts, &fxTextArraySort.head), "{ 0: \"a\", 1: \"\", 2: \"c\" }");
}

// Under a UTF-8 LC_CTYPE the two-byte sequence stays inside the quotes. A lone 0x80 byte starts no
// character and is written by its name between empty quoted parts. The test is skipped before the
// locale is changed if none is available, and the previous locale is restored at the end.
TEST_F(Notations, MultiByteCharactersOfTheLocaleStayWhole)
{
    const std::string previous = std::setlocale(LC_CTYPE, nullptr);
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no UTF-8 locale";
    xCharstringValue accented = Chars("Vcaf\xc3\xa9");
    xCharstringValue lone = Chars("V\x80");
    EXPECT_EQ(Text(&accented, &xCharstringDescriptor), "'caf\xc3\xa9'");
    EXPECT_EQ(Text(&lone, &xCharstringDescriptor), "''E_NUL''") << "a byte that starts no character has its name";
    std::setlocale(LC_CTYPE, previous.c_str());
}

// The buffer pointer leads to block. Its first word, 99, is not written and the five integers
// after it are. While the MSC log hook reports that logging has started, the same buffer writes
// only its first three. A null buffer is written "NULL".
TEST_F(Notations, CommunicationBuffers)
{
    static int mscStarted = 0;
    xHooks.IsMscLogStarted = [] { return mscStarted != 0; };
    const xArrayDescriptor bufferSort = {{xComBuf, 0, sizeof(void*), nullptr, "Buffer", nullptr, nullptr},
                                         &xIntegerDescriptor,
                                         5,
                                         &xIntegerDescriptor,
                                         1};
    std::int32_t block[6] = {99, 1, 2, 3, 4, 5};
    void* buffer = block;
    EXPECT_EQ(Text(&buffer, &bufferSort.head), "(: 1, 2, 3, 4, 5 :)");
    mscStarted = 1;
    EXPECT_EQ(Text(&buffer, &bufferSort.head), "(: 1, 2, 3 :)");
    mscStarted = 0;
    void* none = nullptr;
    EXPECT_EQ(Text(&none, &bufferSort.head), "NULL");
}

class RealTexts : public WriterTest {};

// Every finite real is written as printf's %.4f writes it, even DBL_MAX with its 309 digits before
// the point. The writer's text is compared against that whole text, so nothing may be cut off.
TEST_F(RealTexts, EveryFiniteRealIsWrittenWhole)
{
    for (double x : {DBL_MAX, -DBL_MAX, 1e300, -DBL_MIN}) {
        char expected[400];
        std::snprintf(expected, sizeof expected, "%.4f", x);
        EXPECT_EQ(Text(&x, &xRealDescriptor), expected) << x;
    }
}

// In both notations infinities and NaN are written as words rather than as ASN.1 mantissa and
// exponent, and the sign of -NAN is dropped. sscanf's %lf reads each word back.
TEST_F(RealTexts, InfinityAndNaNAreWrittenInNumberWordsInEveryNotation)
{
    struct Case {
        double x;
        const char* text;
    } const cases[] = {{INFINITY, "inf"}, {-INFINITY, "-inf"}, {NAN, "nan"}, {-NAN, "nan"}};
    for (int asn1 : {0, 1}) {
        Notation().asn1Notation = asn1;
        for (Case c : cases) {
            EXPECT_EQ(Text(&c.x, &xRealDescriptor), c.text) << asn1;
            double parsed = 0;
            EXPECT_EQ(std::sscanf(c.text, "%lf", &parsed), 1) << "the reader's number scan takes it back";
        }
    }
}

// 1234567 has seven significant digits and all are kept in the mantissa with exponent 0. -0.0 is
// written "0" like 0.0. 2.5e-300 becomes mantissa 25 and exponent -301.
TEST_F(RealTexts, Asn1MantissaKeepsSevenSignificantDigits)
{
    Notation().asn1Notation = 1;
    double x = 1234567.0;
    EXPECT_EQ(Text(&x, &xRealDescriptor), "{mantissa 1234567, base 10, exponent 0}");
    x = -0.0;
    EXPECT_EQ(Text(&x, &xRealDescriptor), "0");
    x = 2.5e-300;
    EXPECT_EQ(Text(&x, &xRealDescriptor), "{mantissa 25, base 10, exponent -301}");
}

class TimeTexts : public WriterTest {};

// Rounding to the fourth decimal carries into the seconds: 999950000 ns rounds up to 2.0000, one
// nanosecond less gives 1.9999. A negative time keeps its minus even when it rounds to zero, as in
// {0, -1}. At the two extremes the last decimal is cut rather than rounded, so the seconds stay in
// range. Time and Duration are written alike.
TEST_F(TimeTexts, FourDecimalsRoundedHalfUp)
{
    struct Case {
        xTime time;
        const char* text;
    } const cases[] = {
        {{1, 999950000}, "2.0000"},
        {{1, 999949999}, "1.9999"},
        {{12, 500000000}, "12.5000"},
        {{0, -500000000}, "-0.5000"},
        {{0, -1}, "-0.0000"},
        {{-3, -250000000}, "-3.2500"},
        {xMaxTime, "2147483647.0000"},
        // The largest time does not round up past the largest second: the text must read back.
        {{2147483647, 999999999}, "2147483647.9999"},
        // Nor does the smallest round down past the smallest second.
        {{-2147483647 - 1, -999999999}, "-2147483648.9999"},
        {{-2147483647 - 1, 0}, "-2147483648.0000"},
    };
    for (const Case& c : cases) {
        xTime t = c.time;
        EXPECT_EQ(Text(&t, &xTimeDescriptor), c.text) << c.time.seconds << " s " << c.time.nanoseconds << " ns";
        EXPECT_EQ(Text(&t, &xDurationDescriptor), c.text);
    }
}

// In a state file a time keeps every nanosecond the reader takes; zeros after the fourth decimal are left out.
// A time written for people before and after the save keeps its four decimals.
TEST_F(TimeTexts, EveryDigitWhileAStateIsSaved)
{
    // Each case gives the saved text and the text shown outside a save.
    struct Case {
        xTime time;
        const char* text;
        const char* shown;
    } const cases[] = {
        {{10, 30000}, "10.00003", "10.0000"},
        {{0, 40000}, "0.00004", "0.0000"},
        {{20, 10000}, "20.00001", "20.0000"},
        {{2147483646, 999960000}, "2147483646.99996", "2147483647.0000"},
        {{0, -20000}, "-0.00002", "-0.0000"},
        {{12, 500000000}, "12.5000", "12.5000"},
        {{7, 0}, "7.0000", "7.0000"},
        {{2147483647, 999999999}, "2147483647.999999999", "2147483647.9999"},
        {{-2147483647 - 1, -999999999}, "-2147483648.999999999", "-2147483648.9999"},
    };
    // While a state is saved, digits past the fourth decimal are kept and trailing zeros are
    // trimmed down to four decimals: 30000 ns gives 10.00003. Outside the save, 2147483646 s
    // 999960000 ns rounds up to 2147483647.0000.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        xTime t = c.time;
        EXPECT_EQ(Text(&t, &xTimeDescriptor), c.shown);
        MonitorSettings.stateSaveActive = 1;
        const std::string saved = Text(&t, &xTimeDescriptor);
        const std::string savedDuration = Text(&t, &xDurationDescriptor);
        MonitorSettings.stateSaveActive = 0;
        EXPECT_EQ(saved, c.text);
        EXPECT_EQ(savedDuration, c.text);
        EXPECT_EQ(Text(&t, &xDurationDescriptor), c.shown);
    }
}

// The writer remembers the texts of the last times it wrote: a time written again after others, in any
// order, reads as when it was first written.
TEST_F(TimeTexts, RememberedTextsFollowTheTimeAskedFor)
{
    // The order returns to cases after writing others. {1000, 49999} and {1000, 50000} differ only
    // by their rounding in the fourth decimal, so a remembered text must match the exact time
    // asked for. The trace's WriteTimeText must give the same text as the general writer.
    struct Case {
        xTime time;
        const char* text;
    } const cases[] = {
        {{1000, 0}, "1000.0000"},     {{1950, 0}, "1950.0000"},   {{1000, 49999}, "1000.0000"},
        {{1000, 50000}, "1000.0001"}, {{-1000, 0}, "-1000.0000"},
    };
    // Indexes into cases, revisiting each case after others have been written.
    const int order[] = {0, 1, 0, 0, 2, 1, 3, 0, 4, 4, 3, 2, 1, 0};
    for (int i : order) {
        xTime t = cases[i].time;
        EXPECT_EQ(Text(&t, &xTimeDescriptor), cases[i].text) << "case " << i;
        xTextBuffer trace = NewTextBuffer(4);
        WriteTimeText(trace, cases[i].time);
        EXPECT_STREQ(TextBufferText(trace), cases[i].text) << "case " << i;
        FreeTextBuffer(&trace);
    }
}

class NumberTexts : public WriterTest {};

// integerOutputFormat is a printf-style format copied into the notation settings, and both Integer
// and Natural follow it. INT_MIN under %d gives its full text.
TEST_F(NumberTexts, IntegerOutputModes)
{
    struct Case {
        const char* format;
        std::int32_t value;
        const char* text;
    } const cases[] = {
        {"%d", -17, "-17"},
        {"%#x", 255, "0xff"},
        {"%#o", 8, "010"},
        {"%d", INT_MIN, "-2147483648"},
    };
    for (const Case& c : cases) {
        std::strcpy(Notation().integerOutputFormat, c.format);
        std::int32_t v = c.value;
        EXPECT_EQ(Text(&v, &xIntegerDescriptor), c.text) << c.format;
        EXPECT_EQ(Text(&v, &xNaturalDescriptor), c.text) << c.format;
    }
}

TEST_F(NumberTexts, MachineIntegersAtTheirExtremes)
{
    // Only the 4 bytes of the value are read: the word after each is not part of it.
    std::int32_t smallest[2] = {INT32_MIN, -1};
    // The 1 stored after UINT32_MAX would change the text if more than 4 bytes were read.
    std::uint32_t largest[2] = {UINT32_MAX, 1};
    short s = SHRT_MIN;
    EXPECT_EQ(Text(smallest, &longSort), "-2147483648");
    EXPECT_EQ(Text(largest, &unsignedLongSort), "4294967295");
    EXPECT_EQ(Text(&s, &shortSort), "-32768");
}

// For both null and a real address, the text must scan back to the same pointer and be used up to
// its end. back starts at a non-null value, so reading back null is really shown.
TEST_F(NumberTexts, PointersReadBackIncludingNull)
{
    const xSortDescriptor pointerSort = {xPredefPointer, 0, sizeof(void*), nullptr, "Ptr", nullptr, nullptr};
    int target = 0;
    for (void* p : {static_cast<void*>(nullptr), static_cast<void*>(&target)}) {
        const std::string text = Text(&p, &pointerSort);
        void* back = reinterpret_cast<void*>(1);
        const char* end = nullptr;
        ASSERT_EQ(ScanPointerText(text.c_str(), &back, &end), 1) << text;
        EXPECT_EQ(back, p);
        EXPECT_EQ(*end, '\0');
    }
    void* null = nullptr;
    EXPECT_EQ(Text(&null, &pointerSort), "0x0");
}

}  // namespace
