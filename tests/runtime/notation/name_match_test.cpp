// Tests of name matching: letter case, abbreviation word by word, full matches.
#include "runtime/notation/name_match.h"

#include <gtest/gtest.h>
#include <ostream>

#include "support/case_name.h"
#include "support/case_print.h"

namespace {

struct MatchCase {
    const char* text;
    const char* name;
    xNameMatch expected;
};

void PrintTo(const MatchCase& c, std::ostream* out)
{
    case_print::PrintQuoted(c.text, out);
    *out << " for ";
    case_print::PrintQuoted(c.name, out);
}

const MatchCase kMatchCases[] = {
    {"next-transition", "Next-Transition", xNameMatch::Full},
    {"NEXT-TRANSITION", "Next-Transition", xNameMatch::Full},
    {"N-T", "Next-Transition", xNameMatch::Abbreviation},
    {"Next-T", "Next-Transition", xNameMatch::Abbreviation},
    {"next", "Next-Transition", xNameMatch::Abbreviation},
    {"N", "Next-Transition", xNameMatch::Abbreviation},
    {"NT", "Next-Transition", xNameMatch::None},
    {"N-Transition", "Next-Transition", xNameMatch::Abbreviation},  // a skipped word part is never full
    {"Next-", "Next-Transition", xNameMatch::Abbreviation},
    {"Next", "Nextstate", xNameMatch::Abbreviation},
    {"Go", "Go-Forever", xNameMatch::Abbreviation},
    {"go", "Go", xNameMatch::Full},
    {"Go-F", "Go-Forever", xNameMatch::Abbreviation},
    {"Gox", "Go", xNameMatch::None},
    {"s_p", "Set-Priority", xNameMatch::Abbreviation},  // "_" and "-" jump to either separator
    {"Set_Priority", "Set-Priority", xNameMatch::Full},
    {"a-b", "ab", xNameMatch::None},  // no separator to jump to
    {"", "Go", xNameMatch::Abbreviation},
    {"", "", xNameMatch::Full},
    {"Go Forever", "Go", xNameMatch::Full},  // a blank ends the typed text
    {"Go", "Go now", xNameMatch::Full},      // a name continuing with a blank
    {"p2", "P2", xNameMatch::Full},
    {"[", "[", xNameMatch::Full},
    {"\xC4", "\xE4", xNameMatch::None},  // only A..Z are folded
    {nullptr, "Go", xNameMatch::Abbreviation},
    {"Go", nullptr, xNameMatch::None},
};

class MatchNameTest : public ::testing::TestWithParam<MatchCase> {};

TEST_P(MatchNameTest, ComparesAsTheUserTypes)
{
    const MatchCase& c = GetParam();
    EXPECT_EQ(MatchName(c.text, c.name), c.expected)
        << "text \"" << (c.text ? c.text : "(null)") << "\", name \"" << (c.name ? c.name : "(null)") << "\"";
}

INSTANTIATE_TEST_SUITE_P(Cases, MatchNameTest, ::testing::ValuesIn(kMatchCases),
                         [](const auto& info) { return NumberedCaseName(info.index, info.param.text); });

}  // namespace
