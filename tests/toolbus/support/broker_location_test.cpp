// Finding the broker from the environment.
#include "toolbus/support/broker_location.h"

#include <gtest/gtest.h>

#include <ostream>

#include <cstdint>
#include <cstdlib>

#include "support/case_name.h"

namespace {

// One conversion case: the text given to ConvertDecimal and the 32-bit value it is expected to
// give.
struct DecimalCase {
    const char* text;
    std::int32_t value;
};

// gtest prints a case by its text alone, so a failing instance is named by the input that broke
// it.
void PrintTo(const DecimalCase& c, std::ostream* out) { *out << '"' << c.text << '"'; }

class ConvertDecimalCases : public ::testing::TestWithParam<DecimalCase> {};

TEST_P(ConvertDecimalCases, ReadsLikeTheLibraryConversion)
{
    EXPECT_EQ(ConvertDecimal(GetParam().text), GetParam().value);
}

// The cases pin the conversion: leading blanks and a sign are taken, reading stops at the first
// non-digit ("+8x9" gives 8), text without digits gives 0, and values past the 32-bit range are
// held at its ends rather than wrapping.
INSTANTIATE_TEST_SUITE_P(Texts, ConvertDecimalCases,
                         ::testing::Values(DecimalCase{"1234", 1234}, DecimalCase{"  -17", -17}, DecimalCase{"+8x9", 8},
                                           DecimalCase{"abc", 0}, DecimalCase{"", 0},
                                           DecimalCase{"99999999999999999999", 2147483647},
                                           DecimalCase{"-99999999999999999999", INT32_MIN}),
                         [](const auto& info) { return NumberedCaseName(info.index, info.param.text); });

class BrokerEnvironment : public ::testing::Test {
protected:
    void SetUp() override { Clear(); }
    void TearDown() override { Clear(); }
    // Clearing before and after each test keeps variables of the calling environment, or of an
    // earlier test, from reaching the next one.
    static void Clear()
    {
        for (const char* name : {"VELOPID", "zytvelopid", "VELOPORT", "VELOHOST"})
            unsetenv(name);
    }
};

TEST_F(BrokerEnvironment, PidComesFromVELOPIDElseZytvelopid)
{
    // With neither variable set the pid is 0.
    EXPECT_EQ(ReadBrokerPid(), 0);
    setenv("zytvelopid", "-12", 1);
    EXPECT_EQ(ReadBrokerPid(), -12);  // not clamped
    setenv("VELOPID", "4711", 1);
    EXPECT_EQ(ReadBrokerPid(), 4711);
    setenv("VELOPID", "-5", 1);
    EXPECT_EQ(ReadBrokerPid(), 0);  // set but not positive: zytvelopid is not read
    setenv("VELOPID", "0", 1);
    EXPECT_EQ(ReadBrokerPid(), 0);
}

TEST_F(BrokerEnvironment, PortSelectsSocketsOnlyWhenItIsAPort)
{
    struct {
        const char* value;
        std::uint16_t port;
    } cases[] = {{"5000", 5000},  {"40000", 40000}, {"65535", 65535}, {"65536", 0},
                 {"70000", 4464}, {"0", 0},         {"-80", 0},       {"none", 0}};
    EXPECT_EQ(ReadBrokerPort(), 0);
    for (const auto& c : cases) {
        setenv("VELOPORT", c.value, 1);
        EXPECT_EQ(ReadBrokerPort(), c.port) << c.value;
    }
}

TEST_F(BrokerEnvironment, HostDefaultsToTheLocalHost)
{
    // Unset VELOHOST gives "localhost"; when set, its text is used as it stands.
    EXPECT_EQ(ReadBrokerAddress().host, "localhost");
    setenv("VELOHOST", "127.0.0.1", 1);
    EXPECT_EQ(ReadBrokerAddress().host, "127.0.0.1");
}

}  // namespace
