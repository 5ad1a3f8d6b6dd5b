// Time and Duration arithmetic and comparisons.
#include "runtime/time_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct SumCase {
    xTime a, b, sum;
};

class TimeSum : public ::testing::TestWithParam<SumCase> {};

// Sums are normalised with a carry: {1, 600000000} + {0, 500000000} has 1100000000 ns, which
// becomes {2, 100000000}. When the total is negative the nanoseconds take its sign, so {-2, 0} +
// {0, 5} is -1.999999995 s, stored as {-1, -999999995}.
TEST_P(TimeSum, AddsAndNormalises)
{
    const xTime r = AddDuration(GetParam().a, GetParam().b);
    EXPECT_EQ(r.seconds, GetParam().sum.seconds);
    EXPECT_EQ(r.nanoseconds, GetParam().sum.nanoseconds);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TimeSum,
    ::testing::Values(SumCase{{1, 600000000}, {0, 500000000}, {2, 100000000}},
                      SumCase{{2, 0}, {0, -500000000}, {1, 500000000}},
                      SumCase{{-2, 0}, {0, 5}, {-1, -999999995}},
                      SumCase{{0, -999999999}, {0, -2}, {-1, -1}},
                      SumCase{{0, 5}, {0, -10}, {0, -5}},
                      SumCase{{5, 0}, {-5, 0}, {0, 0}}));

// Negation flips both fields, and 1.5 s times 2.0 is {3, 0}. Division by 0.0 gives {0, 0}. So does
// 2000000000 s times 2.0, because its 4000000000 s lies beyond 2147483647.
TEST(TimeArithmetic, NegateMultiplyDivide)
{
    auto same = [](xTime a, xTime b) { return a.seconds == b.seconds && a.nanoseconds == b.nanoseconds; };
    EXPECT_TRUE(same(NegateDuration({1, 500000000}), {-1, -500000000}));
    EXPECT_TRUE(same(MultiplyDuration({1, 500000000}, 2.0), {3, 0}));
    EXPECT_TRUE(same(DivideDuration({3, 0}, 2.0), {1, 500000000}));
    EXPECT_TRUE(same(DivideDuration({1, 0}, 0.0), {0, 0}));
    EXPECT_TRUE(same(MultiplyDuration({2000000000, 0}, 2.0), {0, 0}));
}

// The results of these calls are not checked; each call only has to return. The calls are zero
// divided by zero, a product past the negative range, a NaN factor, a sum of two maximal times and
// the negation of the most negative seconds.
TEST(TimeArithmetic, OpenCasesDoNotStopTheProgram)
{
    (void)DivideDuration({0, 0}, 0.0);
    (void)MultiplyDuration({-2000000000, 0}, 2.0);
    (void)MultiplyDuration({1, 0}, std::numeric_limits<double>::quiet_NaN());
    (void)AddDuration({2147483647, 999999999}, {2147483647, 999999999});
    (void)NegateDuration({-2147483647 - 1, 0});
}

// Seconds are compared first and nanoseconds break ties, so {5, 1} is less than both {6, 0} and
// {5, 2}. A time is not less than itself, xMaxTime included.
TEST(TimeComparison, LessAndLessOrEqual)
{
    EXPECT_EQ(IsTimeLessOrEqual({5, 0}, {5, 0}), 1);
    EXPECT_EQ(IsTimeLess({5, 0}, {5, 0}), 0);
    EXPECT_EQ(IsTimeLess(xMaxTime, xMaxTime), 0);
    EXPECT_EQ(IsTimeLess({5, 1}, {6, 0}), 1);
    EXPECT_EQ(IsTimeLess({5, 1}, {5, 2}), 1);
    EXPECT_EQ(IsTimeEqual({5, 1}, {5, 1}), 1);
    EXPECT_EQ(IsTimeEqual({5, 1}, {5, 2}), 0);
}

}  // namespace
