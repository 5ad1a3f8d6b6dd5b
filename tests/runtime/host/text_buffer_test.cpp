// Growable text buffer: capacity steps, appends, limits.
#include "runtime/host/text_buffer.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <ostream>
#include <string>

#include "support/case_name.h"

namespace {

// Copies exactly TextBufferLength bytes from the start of the text, so the buffer does not need a
// terminating NUL for the comparison.
std::string Text(xTextBuffer b) { return std::string(TextBufferText(b), TextBufferLength(b)); }

// A requested need and the capacity that NewTextBuffer is expected to give it.
struct CapacityCase {
    std::uint32_t need;
    std::uint32_t capacity;
};

// Lets gtest print a failing parameter by its need alone.
void PrintTo(const CapacityCase& c, std::ostream* out) { *out << "need " << c.need; }

class NewBufferCapacity : public ::testing::TestWithParam<CapacityCase> {};

TEST_P(NewBufferCapacity, NewBufferHasTheSteppedCapacity)
{
    xTextBuffer b = NewTextBuffer(GetParam().need);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(TextBufferCapacity(b), GetParam().capacity);
    EXPECT_EQ(TextBufferLength(b), 0u);
    FreeTextBuffer(&b);
    EXPECT_EQ(b, nullptr);
}

// Cases come in pairs at or just past a step edge (16/17, 112/113, 1000/1009); a need of 0 still
// gets 48. Test names come from the need, e.g. "Need1009".
INSTANTIATE_TEST_SUITE_P(Steps, NewBufferCapacity,
                         ::testing::Values(CapacityCase{0, 48}, CapacityCase{16, 16}, CapacityCase{17, 32},
                                           CapacityCase{50, 80}, CapacityCase{1000, 1008}, CapacityCase{1009, 1520},
                                           CapacityCase{112, 112}, CapacityCase{113, 176}),
                         [](const auto& info) { return "Need" + std::to_string(info.param.need); });

TEST(TextBuffer, ResizingToASmallerNeedKeepsTheBlock)
{
    xTextBuffer b = NewTextBuffer(1000);
    // Dereferencing the buffer yields its current block, which ResizeTextBuffer takes directly.
    xTextBlock* before = *b;
    EXPECT_EQ(ResizeTextBuffer(before, 10), before);
    FreeTextBuffer(&b);
}

TEST(TextBuffer, SingleCharactersGrowByCapacityPlus64AndKeepTheText)
{
    xTextBuffer b = NewTextBuffer(16);
    std::string expected;
    for (int i = 0; i < 100; ++i) {
        const char c = static_cast<char>('a' + i % 26);
        // A return of 0 means the character was stored.
        ASSERT_EQ(AppendChar(b, c), 0);
        expected += c;
        // The 17th character asks for 16 + 64 = 80: N = 96 gives a block of capacity 112.
        EXPECT_EQ(TextBufferCapacity(b), i < 16 ? 16u : 112u);
        // Checked after every append, so the copy made when the block grows must keep all earlier
        // characters.
        ASSERT_EQ(Text(b), expected);
    }
    FreeTextBuffer(&b);
}

TEST(TextBuffer, AppendTextWithCountZeroTakesTheWholeText)
{
    xTextBuffer b = NewTextBuffer(0);
    // A count of 0 takes the whole string; the next call's count of 7 keeps ", world" and drops
    // the two '!'.
    EXPECT_EQ(AppendText(b, "hello", 0), 0);
    EXPECT_EQ(AppendText(b, ", world!!", 7), 0);
    EXPECT_EQ(Text(b), "hello, world");
    xTextBuffer other = NewTextBuffer(0);
    AppendText(other, std::string(200, 'x').c_str(), 0);
    EXPECT_EQ(AppendTextBuffer(b, other), 0);
    // 12 characters of "hello, world" plus 200 'x' give 212.
    EXPECT_EQ(TextBufferLength(b), 212u);
    ASSERT_EQ(TerminateTextBuffer(b), 0);
    // After termination, the text read as a C string stops at exactly the 212 appended characters.
    EXPECT_EQ(std::string(TextBufferText(b)).size(), 212u);
    FreeTextBuffer(&other);
    FreeTextBuffer(&b);
}

TEST(TextBuffer, FormattedAppendRespectsTheLimit)
{
    xTextBuffer b = NewTextBuffer(0);
    AppendText(b, "ab", 0);
    // "12345" needs 5 characters but the limit is 3: the call returns 1 and appends nothing, so
    // the length stays 2.
    EXPECT_EQ(AppendFormattedWithLimit(b, 3, "%d", 12345), 1);
    EXPECT_EQ(TextBufferLength(b), 2u);
    // A limit of 5 fits the five digits exactly.
    EXPECT_EQ(AppendFormattedWithLimit(b, 5, "%d", 12345), 0);
    EXPECT_EQ(Text(b), "ab12345");
    FreeTextBuffer(&b);
}

// Decimals as "%lld" writes them, at the edges of the digit counts the writer splits by and of 32 and 64 bits.
TEST(TextBuffer, DecimalsAtTheEdgesOfTheirDigitCounts)
{
    struct Case {
        std::int64_t number;
        const char* text;
    } const cases[] = {
        {0, "0"},
        {9, "9"},
        {10, "10"},
        {99, "99"},
        {100, "100"},
        {999, "999"},
        {1000, "1000"},
        {9999, "9999"},
        {10000, "10000"},
        {100005, "100005"},
        {99999999, "99999999"},
        {100000000, "100000000"},
        {999999999, "999999999"},
        {1000000000, "1000000000"},
        {1000000007, "1000000007"},
        {UINT32_MAX, "4294967295"},
        {std::int64_t{UINT32_MAX} + 1, "4294967296"},
        {-1, "-1"},
        {-100, "-100"},
        {INT32_MIN, "-2147483648"},
        {-std::int64_t{UINT32_MAX}, "-4294967295"},
        {-std::int64_t{UINT32_MAX} - 1, "-4294967296"},
        {INT64_MAX, "9223372036854775807"},
        {INT64_MIN, "-9223372036854775808"},
    };
    for (const Case& c : cases) {
        // Each number gets a fresh buffer between '<' and '>', so a stray or missing character
        // shows at either edge.
        xTextBuffer b = NewTextBuffer(64);
        AppendText(b, "<", 1);
        EXPECT_EQ(AppendDecimal(b, c.number), 0);
        AppendText(b, ">", 1);
        EXPECT_EQ(Text(b), std::string("<") + c.text + ">") << c.text;
        FreeTextBuffer(&b);
    }
}

}  // namespace
