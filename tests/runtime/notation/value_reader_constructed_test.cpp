// Tests of the value reader for constructed sorts: names, structs, unions, sets, bags, strings and arrays,
// and round trips through the writer in every notation.
#include "reader_fixture.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "runtime/values/value_ops.h"

#include "support/case_name.h"
#include "support/case_print.h"

namespace {

using case_print::PrintTo;

using namespace fixture;

// An area big enough for any fixture value, freed by its sort at the end of the test.
struct Area {
    // 128 bytes holds every fixture sort used here, and the zeroed start gives each read an empty
    // value to build on.
    alignas(8) unsigned char bytes[128] = {};
};

// Reads go into areas the fixture owns. Every area handed out by Fresh is freed with its sort in
// TearDown, whether its read succeeded or failed, so no test frees these values itself.
class ConstructedReaderTest : public ReaderTest {
protected:
    // Components holding their default are written too, so that every component read shows.
    void SetUp() override
    {
        ReaderTest::SetUp();
        Notation().detailedExaVar = 1;
    }
    void TearDown() override
    {
        // Values are freed with their sorts before the base fixture's own TearDown runs; the Area
        // blocks themselves go later, when areas_ is destroyed with the fixture.
        for (auto& [area, sort] : held_)
            FreeValue(area->bytes, sort);
        ReaderTest::TearDown();
    }
    // A zeroed area whose value is freed with the sort when the test ends.
    void* Fresh(const xSortDescriptor* sort)
    {
        // Areas are kept behind unique_ptr so their bytes stay at the same address when areas_
        // grows, since held_ and the callers keep raw pointers into them.
        areas_.push_back(std::make_unique<Area>());
        held_.emplace_back(areas_.back().get(), sort);
        return areas_.back()->bytes;
    }
    std::string Reads(const std::string& text, const xSortDescriptor* sort)
    {
        // As the expected texts below show, the result is the written text on success, or "failed:
        // " followed by the reader's messages otherwise; the fresh area is freed in TearDown
        // either way.
        return ReadAndWrite(text, Fresh(sort), sort);
    }

    std::vector<std::unique_ptr<Area>> areas_;
    // Each area paired with the sort that built its value, in the order handed out; TearDown
    // passes that sort to FreeValue.
    std::vector<std::pair<Area*, const xSortDescriptor*>> held_;
};

// The literals' order matters to the cases below: "ab" is taken when it comes before "abc", but
// the same text is ambiguous when it follows "abc" and "abd".
const xEnumLiteral greyLiterals[] = {{0, "red"}, {1, "green"}, {2, "grey"}};
const xEnumDescriptor greySort = {{xEnum, 0, 4, nullptr, "Shade", nullptr, nullptr}, nullptr, 3, greyLiterals};
const xEnumLiteral shortFirst[] = {{0, "ab"}, {1, "abc"}};
const xEnumDescriptor shortFirstSort = {{xEnum, 0, 4, nullptr, "S1", nullptr, nullptr}, nullptr, 2, shortFirst};
const xEnumLiteral shortLast[] = {{0, "abc"}, {1, "abd"}, {2, "ab"}};
const xEnumDescriptor shortLastSort = {{xEnum, 0, 4, nullptr, "S2", nullptr, nullptr}, nullptr, 3, shortLast};
// Literals spelled like words the reader knows, such as "env", which also reads as the environment
// PId, must still read as literals, and their case must match exactly.
const xEnumLiteral keywordLiterals[] = {{0, "type"}, {1, "env"}, {2, "sender"}};
const xEnumDescriptor keywordSort = {{xEnum, 0, 4, nullptr, "Kw", nullptr, nullptr}, nullptr, 3, keywordLiterals};
// A sort with one literal: an empty text or a lone "(" names nothing, even though any abbreviation
// here would be unique.
const xEnumLiteral oneLiteral[] = {{0, "only"}};
const xEnumDescriptor oneLiteralSort = {{xEnum, 0, 4, nullptr, "One", nullptr, nullptr}, nullptr, 1, oneLiteral};

// A union whose tag is an Integer, so that a tag outside the alternatives can be typed.
const xChoiceAlternative numberOrText[] = {{&xIntegerDescriptor, "number"}, {&xCharstringDescriptor, "text"}};
// The layout is FxChoice's, but the tag is read as an Integer, so "(. 5, 1 .)" gives tag 5 to a
// union with only two alternatives and is refused with the tag range message.
const xChoiceDescriptor integerTagUnion = {{xUnion, xSortHasDynamicParts, sizeof(FxChoice), nullptr, "Tagged", nullptr,
                                            nullptr},
                                           numberOrText,
                                           2,
                                           offsetof(FxChoice, alternative),
                                           4,
                                           &xIntegerDescriptor};

struct TextCase {
    const char* title;
    const xSortDescriptor* sort;
    const char* input;
    // Either the value written back in SDL notation, or "failed: " followed by the exact messages;
    // a bare "failed: " means the read failed without printing a message.
    const char* expected;
};

// Literal and choice alternative names keep their case ("R" and "Text" are not found), while
// struct component names fold it ("NAME", "LEV"). The integer array has ten elements indexed from
// 1: "(2: 5)" puts 5 in the second place and "(11: 5)" is out of range. The offset powerset
// reaches down to -5, so -6 is below its minimum and 9 is above its top. A bag count of 2147483647
// fits in one step, and one more 'a' overflows it.
const TextCase kCases[] = {
    {"literal abbreviated", &greySort.head, "gree", "green"},
    {"literal ambiguous", &greySort.head, "gr", "failed: Name was ambiguous\n"},
    {"literal ambiguous longer", &greySort.head, "gre", "failed: Name was ambiguous\n"},
    {"literal single letter", &greySort.head, "r", "red"},
    {"literal case matters", &greySort.head, "R", "failed: Name was not found\n"},
    {"exact literal before longer", &shortFirstSort.head, "ab", "ab"},
    {"exact literal after two prefixes", &shortLastSort.head, "ab", "failed: Name was ambiguous\n"},
    {"default name refused", &greySort.head, "-", "failed: Default name not allowed\n"},
    {"literal named like a keyword", &keywordSort.head, "env", "env"},
    {"literal keyword case matters", &keywordSort.head, "Sender", "failed: Name was not found\n"},
    {"end of input names no literal", &oneLiteralSort.head, "", "failed: Name was not found\n"},
    {"punctuation names no literal", &oneLiteralSort.head, "(", "failed: Name was not found\n"},
    {"struct positional", &fxRecordSort.head, "(. 'n', 5, 'x', 9 .)", "(. 'n', 5, 'x', 9 .)"},
    {"struct short keeps default", &fxRecordSort.head, "(. 'n' .)", "(. 'n', , , 7 .)"},
    {"struct first skipped", &fxRecordSort.head, "(. , 2 .)", "(. '', 2, , 7 .)"},
    {"struct named", &fxRecordSort.head, "{ name 'n', count 3 }", "(. 'n', 3, , 0 .)"},
    {"struct named any case", &fxRecordSort.head, "{ NAME 'n', LEV 4 }", "(. 'n', , , 4 .)"},
    {"struct named ambiguous", &fxRecordSort.head, "{ n 'x' }", "failed: Name was ambiguous\n"},
    {"struct named unknown", &fxRecordSort.head, "{ size 1 }", "failed: Name was not found\n"},
    {"struct named default refused", &fxRecordSort.head, "{ - }", "failed: Default name not allowed\n"},
    {"struct named cut off", &fxRecordSort.head, "{ name 'n'", "failed: Name was not found\n"},
    {"struct unbracketed positional", &fxRecordSort.head, "'n', 5", "(. 'n', 5, , 7 .)"},
    {"struct bad component", &fxRecordSort.head, "(. 'n', x .)", "failed: Illegal Integer value\n"},
    {"bit fields", &fxBitsSort.head, "(. 1, 5, 17, 2 .)", "(. 1, 5, 17, 2 .)"},
    {"union bracketed", &fxUnionSort.head, "(. large, 'abc' .)", "(. large, 'abc' .)"},
    {"union with colon", &fxUnionSort.head, "small : 5", "(. small, 5 .)"},
    {"union tag out of range", &integerTagUnion.head, "(. 5, 1 .)", "failed: Error: tag value out of range!\n"},
    {"choice by alternative", &fxChoiceSort.head, "number : 5", "small : 5"},
    {"choice abbreviated", &fxChoiceSort.head, "te 'a'", "large : 'a'"},
    {"choice case matters", &fxChoiceSort.head, "Text 'a'", "failed: Name was not found\n"},
    {"powerset", &fxPowerSetSort.head, "[ 3, 9, 39 ]", "[ 3, 9, 39 ]"},
    {"powerset too large", &fxOffsetPowerSetSort.head, "[ 3, 9 ]", "failed: Powerset value too large.\n"},
    {"powerset below minimum", &fxOffsetPowerSetSort.head, "[ -6 ]", "failed: Powerset value smaller than minimum.\n"},
    {"powerset with negative low", &fxOffsetPowerSetSort.head, "[ -5, 4 ]", "[ -5, 4 ]"},
    {"list powerset", &fxIntegerSetSort.head, "[ 1, 2, 2 ]", "[ 1, 2 ]"},
    {"list powerset cut off", &fxIntegerSetSort.head, "[ 1, 2", "failed: "},
    {"string empty position", &fxIntegerStringSort.head, "(. 1, , 2 .)", "(. 1, 0, 2 .)"},
    {"string in braces", &fxTextStringSort.head, "{ 'a', 'b' }", "(. 'a', 'b' .)"},
    {"string test-tool brackets", &fxTextStringSort.head, "(: 'a' :)", "(. 'a' .)"},
    {"string empty", &fxTextStringSort.head, "(. .)", "(.  .)"},
    {"string wrong end", &fxTextStringSort.head, "(. 'a' ]", "failed: Wrong end token\n"},
    {"string cut off", &fxTextStringSort.head, "(. 'a', 'b'", "failed: "},
    {"bag counted", &fxTextBagSort.head, "{ 'a':2, 'b' }", "{ 'a':2, 'b' }"},
    {"bag repeated", &fxTextBagSort.head, "[ 'a', 'a', 'b' ]", "{ 'a':2, 'b' }"},
    {"bag count zero", &fxTextBagSort.head, "{ 'a':0 }", "failed: Illegal syntax for number of items"},
    {"bag largest count in one step", &fxTextBagSort.head, "{ 'a':2147483647 }", "{ 'a':2147483647 }"},
    {"bag count overflow", &fxTextBagSort.head, "{ 'a':2147483647, 'a' }", "failed: Too many items in bag\n"},
    {"bag cut off", &fxTextBagSort.head, "{ 'a'", "failed: "},
    {"bounded string", &fxTextLStringSort.head, "(. 'a', 'b' .)", "(. 'a', 'b' .)"},
    {"bounded string stops at its size", &fxIntegerLStringSort.head, "(: 1, 2, 3, 4 :)", "(. 1, 2, 3, 4 .)"},
    {"bounded string cut off", &fxIntegerLStringSort.head, "(: 1, 2", "failed: "},
    {"array rest set to null", &fxIntegerArraySort.head, "(: 4 :)", "(: 4, 0, 0, 0, 0, 0, 0, 0, 0, 0 :)"},
    {"array others then index", &fxIntegerArraySort.head, "(: (others: 1), (2: 5) :)",
     "(: 1, 5, 1, 1, 1, 1, 1, 1, 1, 1 :)"},
    {"array others short form", &fxIntegerArraySort.head, "(: others 0, 2 5 :)", "(: 0, 5, 0, 0, 0, 0, 0, 0, 0, 0 :)"},
    {"array index out of range", &fxIntegerArraySort.head, "(: (others: 0), (11: 5) :)",
     "failed: Array index out of range\n"},
    {"array bad index", &fxIntegerArraySort.head, "(: (others: 0), (x: 5) :)",
     "failed: Illegal Integer value\nIllegal index value\n"},
    {"array written with indexes is no input", &fxIntegerArraySort.head, "(: 1: 10, 2: 20 :)",
     "failed: Illegal Integer value\n"},
    {"text array others", &fxTextArraySort.head, "{ (others: 'x'), (0: 'a') }", "(: 'a', 'x', 'x' :)"},
    {"general array", &fxGeneralArraySort.head, "(: (others: 'x'), (1: 'a'), (7: 'b') :)",
     "(: (others:'x'), (1:'a'), (7:'b') :)"},
    {"general array same index twice", &fxGeneralArraySort.head, "(: (others: 'x'), (1: 'a'), (1: 'b') :)",
     "(: (others:'x'), (1:'b') :)"},
    {"general array without others", &fxGeneralArraySort.head, "(: 5 :)", "failed: others expected\n"},
    {"general array bad index", &fxGeneralArraySort.head, "(: (others: 'x'), (q: 'a') :)",
     "failed: Illegal Integer value\nIllegal index value\n"},
};

class ConstructedCaseTest : public ConstructedReaderTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(ConstructedCaseTest, ReadsOrRefuses)
{
    const TextCase& c = GetParam();
    EXPECT_EQ(Reads(c.input, c.sort), c.expected) << c.title;
}

// Test names may hold only letters, digits and underscores, so every other character of the title
// becomes '_': "literal ambiguous" becomes "literal_ambiguous". The unsigned char cast keeps
// isalnum defined for bytes above 127.
std::string CaseName(const ::testing::TestParamInfo<TextCase>& info)
{
    std::string name;
    for (const char* p = info.param.title; *p != '\0'; ++p)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Texts, ConstructedCaseTest, ::testing::ValuesIn(kCases), CaseName);

// Values given in SDL notation; each is written in every notation and must read back to itself.
struct RoundTripCase {
    const xSortDescriptor* sort;
    // The value in SDL notation. It is read first to make the value that each notation then
    // writes.
    const char* value;
};

void PrintTo(const RoundTripCase& c, std::ostream* out) { case_print::PrintQuoted(c.value, out); }

// Each case runs once per notation and must read back to the text first written for it in SDL
// notation, not to the text listed here. For example, the short "(. 'n' .)" record is written with
// its defaults filled in.
const RoundTripCase kRoundTrips[] = {
    {&xIntegerDescriptor, "-2147483648"},
    {&xRealDescriptor, "-0.25"},
    {&xRealDescriptor, "1234.5"},
    {&xBooleanDescriptor, "true"},
    {&xCharacterDescriptor, "''''"},
    {&xCharacterDescriptor, "NUL"},
    {&xTimeDescriptor, "12.25"},
    {&xCharstringDescriptor, "'a''b'LF'c\"d'"},
    {&xBitDescriptor, "1"},
    {&xOctetDescriptor, "AB"},
    {&xBitStringDescriptor, "'1101'B"},
    {&xOctetStringDescriptor, "'12AB'H"},
    {&xNullDescriptor, "null"},
    {&xObjectIdentifierDescriptor.head, "(. 1, 2, 3 .)"},
    {&xPIdDescriptor, "null"},
    {&fxColorSort.head, "blue"},
    {&fxSizeSort.head, "large"},
    {&keywordSort.head, "type"},
    {&fxRecordSort.head, "(. 'n', 5, 'x', 9 .)"},
    {&fxRecordSort.head, "(. 'n' .)"},
    {&fxBitsSort.head, "(. 1, 5, 17, 2 .)"},
    {&fxUnionSort.head, "(. large, 'abc' .)"},
    {&fxUnionSort.head, "(. small, -3 .)"},
    {&fxPowerSetSort.head, "[ 0, 31, 32, 39 ]"},
    {&fxOffsetPowerSetSort.head, "[ -5, 0, 4 ]"},
    {&fxIntegerSetSort.head, "[ 4, 2 ]"},
    {&fxTextBagSort.head, "{ 'a':3, 'b' }"},
    {&fxTextStringSort.head, "(. 'x', '', 'y' .)"},
    {&fxIntegerStringSort.head, "(. .)"},
    {&fxTextLStringSort.head, "(. 'p' .)"},
    {&fxIntegerLStringSort.head, "(. 1, 2, 3, 4 .)"},
    {&fxIntegerArraySort.head, "(: 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 :)"},
    {&fxTextArraySort.head, "(: 'a', '', 'c' :)"},
    {&fxGeneralArraySort.head, "(: (others: 'x'), (1: 'a'), (7: 'b') :)"},
    {&fxSmallIntSort.head, "5"},
};

// The int picks the notation the value is written in: 0 leaves both flags off for SDL, 1 sets
// ASN.1, and 2 sets the test-tool notation.
class RoundTripTest : public ConstructedReaderTest,
                      public ::testing::WithParamInterface<std::tuple<RoundTripCase, int>> {};

TEST_P(RoundTripTest, WrittenTextReadsBack)
{
    const auto& [c, notation] = GetParam();
    void* original = Fresh(c.sort);
    ASSERT_EQ(Read(c.value, original, c.sort), 1) << c.value << ": " << messages_;
    // The reference text is written before the notation changes, with the detailedExaVar setting
    // made in SetUp.
    const std::string sdl = Text(original, c.sort);
    Notation().asn1Notation = notation == 1;
    Notation().testToolNotation = notation == 2;
    const std::string written = Text(original, c.sort);
    void* copy = Fresh(c.sort);
    // The copy goes into a second fresh area, so nothing of the original value can show through in
    // the text read back.
    ASSERT_EQ(Read(written, copy, c.sort), 1) << written << ": " << messages_;
    // rest_ holds what the read left unconsumed. A written text must be taken whole, not just a
    // leading part of it.
    EXPECT_EQ(rest_, "") << written;
    // Notation goes back to its default value, InitMonitorSettings runs, and detailedExaVar is set
    // again, so the copy is written under the same settings as the reference text at the start.
    // Without this, the comparison would set texts of two notations side by side.
    Notation() = xValueNotation{};
    InitMonitorSettings();
    Notation().detailedExaVar = 1;
    EXPECT_EQ(Text(copy, c.sort), sdl) << "written as " << written;
}

INSTANTIATE_TEST_SUITE_P(Notations, RoundTripTest,
                         ::testing::Combine(::testing::ValuesIn(kRoundTrips), ::testing::Values(0, 1, 2)),
                         [](const auto& info) {
                             // The value alone does not tell the cases apart: "null" serves two
                             // sorts, and every value comes in three notations. The index is
                             // therefore passed along with the value and the notation number.
                             return NumberedCaseName(info.index, std::string(std::get<0>(info.param).value) +
                                                                     " notation " +
                                                                     std::to_string(std::get<1>(info.param)));
                         });

// In ASN.1 notation, a struct without its opening brace is read in the named form up to "}". Here
// the components come in any order, starting with "count". The unbracketed positional "'n', 5"
// that SDL notation accepts fails here, because "'n'" is no component name.
TEST_F(ConstructedReaderTest, StructWithoutBracketFollowsTheNotation)
{
    Notation().asn1Notation = 1;
    auto* record = static_cast<FxRecord*>(Fresh(&fxRecordSort.head));
    ASSERT_EQ(Read("count 3, name 'n' }", record, &fxRecordSort.head), 1);
    EXPECT_EQ(record->count, 3);
    EXPECT_EQ(TextOf(record->name), "n");
    EXPECT_EQ(Read("'n', 5", record, &fxRecordSort.head), 0);
    EXPECT_EQ(messages_, "Name was not found\n");
}

TEST_F(ConstructedReaderTest, PresentFlagsFollowTheComponentsRead)
{
    auto* record = static_cast<FxRecord*>(Fresh(&fxRecordSort.head));
    ASSERT_EQ(Read("(. 'n', 5, 'x', 9 .)", record, &fxRecordSort.head), 1);
    EXPECT_EQ(record->countPresent, 1);
    EXPECT_EQ(record->notePresent, 1);
    // The second read names only level. Count and note, both given in the first read, are now
    // flagged absent.
    ASSERT_EQ(Read("{ level 2 }", record, &fxRecordSort.head), 1);
    EXPECT_EQ(record->countPresent, 0);
    EXPECT_EQ(record->notePresent, 0);
    EXPECT_EQ(record->level, 2);
    EXPECT_EQ(TextOf(record->name), "n");  // a component not named keeps its value
}

// Reading another alternative over a value must not take the old alternative's data for its own.
TEST_F(ConstructedReaderTest, AnotherAlternativeStartsFromNothing)
{
    auto* value = static_cast<FxUnion*>(Fresh(&fxUnionSort.head));
    ASSERT_EQ(Read("(. small, 12345 .)", value, &fxUnionSort.head), 1);
    ASSERT_EQ(Read("(. large, 'abc' .)", value, &fxUnionSort.head), 1);
    EXPECT_EQ(TextOf(value->alternative.text), "abc");
    ASSERT_EQ(Read("(. small, 7 .)", value, &fxUnionSort.head), 1);
    EXPECT_EQ(value->alternative.number, 7);
    auto* choice = static_cast<FxChoice*>(Fresh(&fxChoiceSort.head));
    // A choice is read in the "name value" form without brackets, using its alternative names,
    // although the written text shows the tag literals instead (for example, "number : 5" is
    // written as "small : 5").
    ASSERT_EQ(Read("number 99", choice, &fxChoiceSort.head), 1);
    ASSERT_EQ(Read("text 'q'", choice, &fxChoiceSort.head), 1);
    EXPECT_EQ(TextOf(choice->alternative.text), "q");
}

TEST_F(ConstructedReaderTest, UnfinishedListsAtTheEndOfAToolTextFail)
{
    // Each text stops inside a list: the set, bag and string have no closing bracket, and the
    // object identifier has elements separated only by a blank. With the tool text ending there,
    // every read must fail.
    for (const auto& [sort, text] :
         std::initializer_list<std::pair<const xSortDescriptor*, const char*>>{{&fxIntegerSetSort.head, "[ 1, 2"},
                                                                               {&fxTextBagSort.head, "{ 'a', 'b'"},
                                                                               {&fxTextStringSort.head, "'a', 'b'"},
                                                                               {&xObjectIdentifierDescriptor.head,
                                                                                "{ 1 2"}}) {
        EXPECT_EQ(Read(text, Fresh(sort), sort), 0) << text;
    }
}

// A tool-bus text that ends before the union's tag or its alternative is incomplete, not a value.
TEST_F(ConstructedReaderTest, UnfinishedUnionsAtTheEndOfAToolTextFail)
{
    // Each text stops before the union is complete: inside the brackets, after the tag, after the
    // comma or colon, or after "{" and a tag.
    for (const char* text : {"(.", "(. large", "(. large,", "large :", "{ large"}) {
        EXPECT_EQ(Read(text, Fresh(&fxUnionSort.head), &fxUnionSort.head), 0) << text;
    }
    // These texts reach the alternative's value, so they read: one still lacks its closing ".)",
    // and "(. large, , .)" leaves the value position empty.
    for (const char* text : {"(. large, 'u' .)", "(. large, 'u'", "large : 'u'", "(. large, , .)"}) {
        EXPECT_EQ(Read(text, Fresh(&fxUnionSort.head), &fxUnionSort.head), 1) << text << ": " << messages_;
    }
}

}  // namespace

namespace {

using namespace fixture;

// A communication buffer of three Reals: a new buffer must hold elements wider than its 32-bit words.
const xArrayDescriptor realBufferSort = {
    {xComBuf, 0, sizeof(void*), nullptr, "Buffer", nullptr, nullptr}, &xRealDescriptor, 3, &xIntegerDescriptor, 1};

TEST_F(ReaderTest, CommunicationBuffersAreMadeWhenNull)
{
    // The value is only the pointer to the buffer block. It starts null, so the reader must make
    // the block.
    unsigned char* block = nullptr;
    ASSERT_EQ(Read("(: 1.5, 2.5, 3.5 :)", &block, &realBufferSort.head), 1) << messages_;
    ASSERT_NE(block, nullptr);
    std::int32_t first = 0;
    // memcpy reads the block's first word without treating the bytes as an int32 object in place;
    // the read leaves 1 there.
    std::memcpy(&first, block, sizeof first);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(Text(&block, &realBufferSort.head), "(: 1.5000, 2.5000, 3.5000 :)");
    // The second read reuses the existing block: others sets all three Reals to 0, then "(3: 9)"
    // sets the third, so indexes run from 1.
    ASSERT_EQ(Read("(: (others: 0), (3: 9) :)", &block, &realBufferSort.head), 1) << messages_;
    EXPECT_EQ(Text(&block, &realBufferSort.head), "(: 0.0000, 0.0000, 9.0000 :)");
    // Reading "null" sets the pointer to null. The block is remembered beforehand and freed here,
    // since the value no longer refers to it.
    unsigned char* kept = block;
    ASSERT_EQ(Read("null", &block, &realBufferSort.head), 1);
    EXPECT_EQ(block, nullptr);
    std::free(kept);
}

// The blocks the reader makes for a communication buffer and for plain text go with the value.
TEST_F(ReaderTest, BlocksMadeByTheReaderAreFreedWithTheirValues)
{
    // FreeValue must both release the buffer block and reset the pointer, so the value is null
    // again.
    unsigned char* block = nullptr;
    ASSERT_EQ(Read("(: 1.5, 2.5, 3.5 :)", &block, &realBufferSort.head), 1) << messages_;
    FreeValue(&block, &realBufferSort.head);
    EXPECT_EQ(block, nullptr);
    // A plain char pointer sort, for which the reader makes a block holding the text; reading
    // "'de'" over "'abc'" leaves the new text in place of the old.
    const xSortDescriptor charPointerSort = {xPredefCharPointer, 0,       sizeof(char*), nullptr,
                                             "CharStar",         nullptr, nullptr};
    char* text = nullptr;
    ASSERT_EQ(Read("'abc'", &text, &charPointerSort), 1) << messages_;
    ASSERT_EQ(Read("'de'", &text, &charPointerSort), 1) << messages_;
    EXPECT_STREQ(text, "de");
    FreeValue(&text, &charPointerSort);
    EXPECT_EQ(text, nullptr);
}

// With no monitor running, "env" still reads as the kernel's environment PId.
TEST_F(ReaderTest, EnvironmentPIdWithoutTheMonitor)
{
    xPId pid = xNullPId;
    ASSERT_EQ(Read("env", &pid, &xPIdDescriptor), 1);
    EXPECT_TRUE(IsPIdEqual(pid, xKernel.xEnvPId));
}

// Members whose comparisons are counted: the first component is a syntype of Integer with an equal
// operation of its own, so every comparison of two members calls it once.
int memberComparisons = 0;
// Counts every call and compares the two Integers. memberComparisons is reset before each read it
// measures.
int CountedEqual(void* a, void* b)
{
    ++memberComparisons;
    return *static_cast<std::int32_t*>(a) == *static_cast<std::int32_t*>(b);
}
// Of the five operation slots, only the second, the equal operation, is set.
const xSortOps countedEqualOps = {nullptr, CountedEqual, nullptr, nullptr, nullptr};
const xSyntypeDescriptor countedIntegerSort = {{xSyntype, 0, 4, &countedEqualOps, "Counted_int", nullptr, nullptr},
                                               &xIntegerDescriptor};
struct Member {
    std::int32_t tag;
    std::int32_t number;
};
const xStructComponent memberComponents[] = {
    {&countedIntegerSort.head, "tag", offsetof(Member, tag), nullptr},
    {&xIntegerDescriptor, "number", offsetof(Member, number), nullptr},
};
const xStructDescriptor memberSort = {{xStruct, xSortDeepEqual, sizeof(Member), nullptr, "Member", nullptr, nullptr},
                                      memberComponents,
                                      2};
constexpr std::uint32_t kListFlags = xSortHasDynamicParts | xSortDeepEqual | xSortDeepAssign | xSortNeedsInit;
// Node layout for the set: the link first, then the element, whose node size and offset the set
// sort records.
struct MemberNode {
    xListNode* next;
    Member element;
};
// A bag node also keeps a count of equal items, placed between the link and the element.
struct MemberBagNode {
    xListNode* next;
    std::int32_t count;
    Member element;
};
const xListSortDescriptor memberSetSort = {{xListPowerSet, kListFlags, sizeof(xListValue), nullptr, "Member_set",
                                            nullptr, nullptr},
                                           &memberSort.head,
                                           sizeof(MemberNode),
                                           offsetof(MemberNode, element)};
const xListSortDescriptor memberBagSort = {{xBag, kListFlags, sizeof(xListValue), nullptr, "Member_bag", nullptr,
                                            nullptr},
                                           &memberSort.head,
                                           sizeof(MemberBagNode),
                                           offsetof(MemberBagNode, element)};
// One entry of the general array: its key is a Member and its value an Integer. The sort records
// the entry size and both offsets.
struct MemberEntry {
    xGeneralArrayEntry* next;
    Member key;
    std::int32_t value;
};
// The map value itself. The sort finds the others value through the offset of defaultValue.
struct MemberMap {
    xGeneralArrayEntry* first;
    xGeneralArrayEntry* last;
    std::int32_t isHeld;
    std::int32_t defaultValue;
};
const xGeneralArrayDescriptor memberMapSort = {{xGeneralArray, kListFlags, sizeof(MemberMap), nullptr, "Member_map",
                                                nullptr, nullptr},
                                               &memberSort.head,
                                               &xIntegerDescriptor,
                                               sizeof(MemberEntry),
                                               offsetof(MemberEntry, key),
                                               offsetof(MemberEntry, value),
                                               offsetof(MemberMap, defaultValue)};

// Each member read is compared only with the few that may equal it: reading a set, a bag or a general
// array is linear work in its size, not a comparison with every member read before.
TEST_F(ConstructedReaderTest, LargeSetsBagsAndArraysAreReadInLinearWork)
{
    // All 50000 members have tag 0, so every comparison of two members reaches the counted equal.
    // The bound allows at most one comparison per distinct member, far below the roughly 1.25
    // billion that comparing each member with every one read before would take.
    constexpr int kMembers = 50000;
    // Wraps each member in before and after: with "(" and ": 5", member 3 becomes "((. 0, 3 .):
    // 5)", one general array entry.
    const auto members = [](const char* before, const char* after) {
        std::string text;
        for (int i = 0; i < kMembers; ++i)
            text += std::string(before) + "(. 0, " + std::to_string(i) + " .)" + after + ", ";
        return text + before + "(. 0, 7 .)" + after;  // 7 again
    };
    memberComparisons = 0;
    auto* set = static_cast<xListValue*>(Fresh(&memberSetSort.head));
    ASSERT_EQ(Read("[ " + members("", "") + " ]", set, &memberSetSort.head), 1) << messages_;
    // The repeated (. 0, 7 .) is dropped, so the set holds 50000 members out of the 50001 read.
    EXPECT_EQ(set->length, kMembers);
    EXPECT_LE(memberComparisons, kMembers);

    memberComparisons = 0;
    auto* bag = static_cast<xListValue*>(Fresh(&memberBagSort.head));
    ASSERT_EQ(Read("{ " + members("", ":2") + " }", bag, &memberBagSort.head), 1) << messages_;
    // Every item is read with count 2, and the repeated 7 adds its 2 to the existing one. That
    // makes 50001 items times 2, which is 100002, so length counts items with their multiplicity.
    EXPECT_EQ(bag->length, 2 * kMembers + 2);
    EXPECT_LE(memberComparisons, kMembers);

    memberComparisons = 0;
    auto* map = static_cast<MemberMap*>(Fresh(&memberMapSort.head));
    // The second entry for key 7 replaces the first, leaving 50000 entries, which are counted by
    // walking the list from first.
    ASSERT_EQ(Read("(: (others: 0), " + members("(", ": 5)") + " :)", map, &memberMapSort.head), 1) << messages_;
    int entries = 0;
    for (xGeneralArrayEntry* e = map->first; e != nullptr; e = e->next)
        ++entries;
    EXPECT_EQ(entries, kMembers);
    EXPECT_LE(memberComparisons, kMembers);
}

}  // namespace

namespace {

// A bounded string that breaks off after some elements: the elements read so far stay counted in the value, so
// that freeing it frees them (the sanitizer build reports them as leaked otherwise).
TEST_F(ConstructedReaderTest, BrokenBoundedStringKeepsTheElementsItReadFreeable)
{
    auto* text = static_cast<FxLString*>(Fresh(&fxTextLStringSort.head));
    // The text breaks off after the first element 'a'. The value still counts that one element, so
    // TearDown frees it.
    EXPECT_EQ(Read("(. 'a' ..", text, &fxTextLStringSort.head), 0);
    EXPECT_EQ(text->length, 1);
    EXPECT_EQ(TextOf(text->elements[0]), "a");
}

// A choice whose alternative breaks off after its data was made: the tag names that alternative, so that freeing
// the value frees the data (the sanitizer build reports it as leaked otherwise).
TEST_F(ConstructedReaderTest, BrokenChoiceAlternativeIsFreedByItsTag)
{
    auto* choice = static_cast<FxChoice*>(Fresh(&fxChoiceSort.head));
    // Quoted parts joined by a character name, as with LF in the round trips, make one text.
    // NOSUCHNAME is no such name, so the read fails after the text for 'a' was already made.
    EXPECT_EQ(Read("text 'a'NOSUCHNAME'b'", choice, &fxChoiceSort.head), 0);
    // Tag 1 is the alternative whose text was made, which lets TearDown free that text through the
    // tag.
    EXPECT_EQ(choice->tag, 1);
    EXPECT_NE(choice->alternative.text, nullptr);
}

}  // namespace
