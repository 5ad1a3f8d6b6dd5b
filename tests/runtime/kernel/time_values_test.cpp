// Time and Duration arithmetic and comparisons.
#include "runtime/kernel/time_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

#include "operator_test_base.h"

#include "support/case_name.h"
#include "support/case_print.h"

namespace {

using case_print::PrintTo;

// One case: a plus b must give sum.
struct SumCase {
    xTime a, b, sum;
};

// Shows a case's two operands in gtest failure messages.
void PrintTo(const SumCase& c, std::ostream* out)
{
    *out << c.a.seconds << "s " << c.a.nanoseconds << "ns + " << c.b.seconds << "s " << c.b.nanoseconds << "ns";
}

class TimeSum : public ::testing::TestWithParam<SumCase> {};

TEST_P(TimeSum, AddsAndNormalises)
{
    const xTime r = AddDuration(GetParam().a, GetParam().b);
    EXPECT_EQ(r.seconds, GetParam().sum.seconds);
    EXPECT_EQ(r.nanoseconds, GetParam().sum.nanoseconds);
}

// {2,0} + {0,-500000000} has positive seconds and negative nanoseconds, so it borrows a second:
// {1,500000000}. {-2,0} + {0,5} carries the other way: {-1,-999999995}.
INSTANTIATE_TEST_SUITE_P(Cases, TimeSum,
                         ::testing::Values(SumCase{{1, 600000000}, {0, 500000000}, {2, 100000000}},
                                           SumCase{{2, 0}, {0, -500000000}, {1, 500000000}},
                                           SumCase{{-2, 0}, {0, 5}, {-1, -999999995}},
                                           SumCase{{0, -999999999}, {0, -2}, {-1, -1}},
                                           SumCase{{0, 5}, {0, -10}, {0, -5}}, SumCase{{5, 0}, {-5, 0}, {0, 0}}),
                         [](const auto& info) {
                             return NumberedCaseName(info.index, std::to_string(info.param.a.seconds) + " " +
                                                                     std::to_string(info.param.a.nanoseconds) +
                                                                     " plus " + std::to_string(info.param.b.seconds) +
                                                                     " " + std::to_string(info.param.b.nanoseconds));
                         });

// The sum carried once towards the sign of the seconds, as every sum is normalised, wrapped to 32 bits: what
// AddDuration answers for every pair, the usual positive sums that need no carry included.
xTime SumCarriedOnce(xTime a, xTime b)
{
    constexpr std::int64_t kSecond = 1000000000;
    std::int64_t s = std::int64_t{a.seconds} + b.seconds;
    std::int64_t n = std::int64_t{a.nanoseconds} + b.nanoseconds;
    // A normalised value keeps its nanoseconds below one second with the sign of the seconds. For
    // example, {0,999999999} + {0,1} gives s=0, n=1000000000, which carries up to {1,0}.
    if ((s >= 0 && n >= kSecond) || (s < 0 && n > 0)) {
        s += 1;
        n -= kSecond;
    } else if ((s > 0 && n < 0) || (s <= 0 && n <= -kSecond)) {
        s -= 1;
        n += kSecond;
    }
    // Both parts wrap to 32 bits, so sums beyond the int32 seconds range are expected to wrap.
    return xTime{WrapToInt32(s), WrapToInt32(n)};
}

TEST(TimeSumBoundaries, EveryPairAroundTheCarriesIsCarriedOnce)
{
    // Each value sits on or beside a carry or an int32 limit; 8·9·8·9 gives 5184 pairs in all.
    const std::int32_t seconds[] = {std::numeric_limits<std::int32_t>::min(), -3, -1, 0, 1, 2, 1000,
                                    std::numeric_limits<std::int32_t>::max()};
    const std::int32_t nanoseconds[] = {-999999999, -500000000, -1, 0, 1, 499999999, 500000000, 500000001, 999999999};
    for (std::int32_t as : seconds)
        for (std::int32_t an : nanoseconds)
            for (std::int32_t bs : seconds)
                for (std::int32_t bn : nanoseconds) {
                    const xTime a{as, an};
                    const xTime b{bs, bn};
                    const xTime r = AddDuration(a, b);
                    const xTime expected = SumCarriedOnce(a, b);
                    // ASSERT ends the test at the first wrong pair instead of printing thousands
                    // of failures.
                    ASSERT_EQ(r.seconds, expected.seconds) << as << "," << an << " + " << bs << "," << bn;
                    ASSERT_EQ(r.nanoseconds, expected.nanoseconds) << as << "," << an << " + " << bs << "," << bn;
                }
}

TEST(TimeArithmetic, NegateMultiplyDivide)
{
    auto same = [](xTime a, xTime b) { return a.seconds == b.seconds && a.nanoseconds == b.nanoseconds; };
    EXPECT_TRUE(same(NegateDuration({1, 500000000}), {-1, -500000000}));
    // {1,500000000} times 2 is exactly 3 seconds.
    EXPECT_TRUE(same(MultiplyDuration({1, 500000000}, 2.0), {3, 0}));
    EXPECT_TRUE(same(DivideDuration({3, 0}, 2.0), {1, 500000000}));
    // Division by zero gives the zero Duration.
    EXPECT_TRUE(same(DivideDuration({1, 0}, 0.0), {0, 0}));
    // 4000000000 seconds is beyond int32, so the product gives zero instead of wrapping.
    EXPECT_TRUE(same(MultiplyDuration({2000000000, 0}, 2.0), {0, 0}));
}

// Results the arithmetic leaves open still come out as plain values: products and quotients that are not a
// number or lie below the range give the zero Duration, as those above it do; sums and negations wrap.
TEST(TimeArithmetic, OpenCasesDoNotStopTheProgram)
{
    auto same = [](xTime a, xTime b) { return a.seconds == b.seconds && a.nanoseconds == b.nanoseconds; };
    EXPECT_TRUE(same(DivideDuration({0, 0}, 0.0), {0, 0}));
    EXPECT_TRUE(same(MultiplyDuration({-2000000000, 0}, 2.0), {0, 0}));
    EXPECT_TRUE(same(MultiplyDuration({1, 0}, std::numeric_limits<double>::quiet_NaN()), {0, 0}));
    // Multiplying by 1 keeps a large negative value unchanged, since it is within range.
    EXPECT_TRUE(same(MultiplyDuration({-2000000000, 0}, 1.0), {-2000000000, 0}));
    // The raw sum is {4294967294,1999999998}; the carry makes it {4294967295,999999998}, and
    // 4294967295 wraps to -1.
    EXPECT_TRUE(same(AddDuration({2147483647, 999999999}, {2147483647, 999999999}), {-1, 999999998}));
    // Negating the smallest int32 wraps back to the same value.
    EXPECT_TRUE(same(NegateDuration({-2147483647 - 1, 0}), {-2147483647 - 1, 0}));
}

// Time + Duration, as SET adds a delay to Now: within the Time range the sum of AddDuration; beyond it an operator
// report and the nearest end of the range, never a wrapped (negative or far past) time.
struct TimeSumRangeCase {
    const char* name;
    xTime time, duration, sum;
    const char* report;  // "operator text|message", "" for none
};

class TimeSumRange : public OperatorTest, public ::testing::WithParamInterface<TimeSumRangeCase> {};

TEST_P(TimeSumRange, IsReportedInsteadOfWrapped)
{
    const TimeSumRangeCase& c = GetParam();
    // AddDurationToTime holds the result at an end of the range where AddDuration would wrap, and
    // leaves a report that TakeReport returns as text.
    const xTime sum = AddDurationToTime(c.time, c.duration);
    EXPECT_EQ(sum.seconds, c.sum.seconds);
    EXPECT_EQ(sum.nanoseconds, c.sum.nanoseconds);
    EXPECT_EQ(TakeReport(), c.report);
}

// The lowest int32 second with no nanoseconds.
constexpr xTime kSmallestTime{-2147483647 - 1, 0};
constexpr const char* kTooLate = "Addition in sort Time|Time overflow. Result is the largest Time";
constexpr const char* kTooEarly = "Addition in sort Time|Time overflow. Result is the smallest Time";

// 2147482861 + 1000 = 2147483861 seconds, past the int32 maximum, so the result is xMaxTime with
// the late report. -2147483647 - 2 falls below the minimum, so it gives kSmallestTime with the
// early report.
INSTANTIATE_TEST_SUITE_P(
    Cases, TimeSumRange,
    ::testing::Values(
        TimeSumRangeCase{"usual", {1000, 0}, {50, 500000000}, {1050, 500000000}, ""},
        TimeSumRangeCase{"carried", {1, 600000000}, {0, 500000000}, {2, 100000000}, ""},
        TimeSumRangeCase{"negative delay", {5, 0}, {-7, 0}, {-2, 0}, ""},
        TimeSumRangeCase{"to the largest time", {2147482000, 0}, {1647, 0}, xMaxTime, ""},
        TimeSumRangeCase{"into the last second", {2147483647, 0}, {0, 500000000}, {2147483647, 500000000}, ""},
        TimeSumRangeCase{"past the largest time", {2147482861, 0}, {1000, 0}, xMaxTime, kTooLate},
        TimeSumRangeCase{"carried past it", {2147483647, 600000000}, {0, 500000000}, xMaxTime, kTooLate},
        TimeSumRangeCase{"largest delay", {2147483647, 0}, {2147483647, 999999999}, xMaxTime, kTooLate},
        TimeSumRangeCase{"to the smallest time", {-2147483647, 0}, {-1, 0}, kSmallestTime, ""},
        TimeSumRangeCase{"below the smallest time", {-2147483647, 0}, {-2, 0}, kSmallestTime, kTooEarly}),
    [](const ::testing::TestParamInfo<TimeSumRangeCase>& info) {
        // Gtest parameter names may hold only letters, digits and underscores, so spaces and
        // hyphens become underscores.
        std::string name = info.param.name;
        for (char& ch : name)
            if (ch == ' ' || ch == '-') ch = '_';
        return name;
    });

TEST(TimeComparison, LessAndLessOrEqual)
{
    // Equal times are less-or-equal but not less.
    EXPECT_TRUE(IsTimeLessOrEqual({5, 0}, {5, 0}));
    EXPECT_FALSE(IsTimeLess({5, 0}, {5, 0}));
    EXPECT_FALSE(IsTimeLess(xMaxTime, xMaxTime));
    // Seconds decide first; nanoseconds only break a tie.
    EXPECT_TRUE(IsTimeLess({5, 1}, {6, 0}));
    EXPECT_TRUE(IsTimeLess({5, 1}, {5, 2}));
    EXPECT_TRUE(IsTimeEqual({5, 1}, {5, 1}));
    EXPECT_FALSE(IsTimeEqual({5, 1}, {5, 2}));
}

}  // namespace
