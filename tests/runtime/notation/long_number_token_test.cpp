// Numbers and times longer than a line's token buffer: read whole, from a tool's text and from typed lines.
#include "reader_fixture.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "support/case_name.h"

namespace {

// 9,999 leading zeros make a token of at least 10,000 characters: one more than a token buffer holds.
const std::string kZeros(kTokenTextSize - 1, '0');

struct LongNumberCase {
    const char* title;
    const xSortDescriptor* sort;
    std::string text;
    const char* expected;  // the value written back in SDL notation
};

const LongNumberCase kCases[] = {
    {"integer", &xIntegerDescriptor, kZeros + "7", "7"},
    {"negative integer", &xIntegerDescriptor, "-" + kZeros + "7", "-7"},
    {"time", &xTimeDescriptor, kZeros + "7", "7.0000"},
    {"time with decimals", &xTimeDescriptor, kZeros + "7.25", "7.2500"},
    {"duration", &xDurationDescriptor, kZeros + "7", "7.0000"},
    {"duration with decimals after the long seconds", &xDurationDescriptor, kZeros + "3.5", "3.5000"},
};

enum class xSource { Text, Typed };

struct LongNumberParam {
    const LongNumberCase* item;
    xSource source;
    std::string title;
};

std::vector<LongNumberParam> Params()
{
    std::vector<LongNumberParam> params;
    for (const LongNumberCase& c : kCases) {
        params.push_back({&c, xSource::Text, std::string(c.title) + " from a text"});
        params.push_back({&c, xSource::Typed, std::string(c.title) + " typed"});
    }
    return params;
}

// Failures name the case, not the bytes of the parameter.
void PrintTo(const LongNumberParam& param, std::ostream* out) { *out << param.title; }

class LongNumberTokenTest : public ReaderTest, public ::testing::WithParamInterface<LongNumberParam> {};

TEST_P(LongNumberTokenTest, IsReadWhole)
{
    const LongNumberCase& c = *GetParam().item;
    ASSERT_GE(c.text.size(), static_cast<std::size_t>(kTokenTextSize));
    alignas(16) unsigned char value[16] = {};
    const int read =
        GetParam().source == xSource::Typed ? ReadTyped(c.text + "\n", value, c.sort) : Read(c.text, value, c.sort);
    ASSERT_EQ(read, 1) << messages_.substr(0, 200);
    EXPECT_EQ(Text(value, c.sort), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Tokens, LongNumberTokenTest, ::testing::ValuesIn(Params()), ByTitle());

}  // namespace
