// Integer, Real and Fix operators: results, the reports of bad operands and the neutral result 0.
#include "runtime/values/numeric_ops.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>

#include "value_test_base.h"

namespace {

class NumericOps : public ValueTest {
protected:
    // The operator and message lines of the one report printed since the last call; "" when none.
    std::string TakeReport()
    {
        const std::string printed = Printed();
        EndCapture();
        ResetKernelGlobals();  // clears the error flag, so the next report prints
        StartCapture();
        // The operator and message lines sit between this head and the next TRANSITION text. For
        // example, a zero Rem divisor gives "  Rem in sort Integer\n  Second operand is 0\n".
        const std::string head = "Error in SDL Operator:\n";
        const std::size_t at = printed.find(head);
        if (at == std::string::npos) return "";
        // With no TRANSITION text, end is npos and the substring runs to the end of the output.
        const std::size_t end = printed.find("TRANSITION", at);
        return printed.substr(at + head.size(), end - at - head.size());
    }
};

enum class IntegerOp { Divide, Rem, Mod };

struct IntegerCase {
    IntegerOp op;
    std::int32_t a;
    std::int32_t b;
    std::int32_t result;
    const char* report;  // operator text and message lines, "" for none
};

// The final return is reached only for a value outside the three enumerators.
std::int32_t Apply(IntegerOp op, std::int32_t a, std::int32_t b)
{
    switch (op) {
    case IntegerOp::Divide:
        return DivideInteger(a, b);
    case IntegerOp::Rem:
        return RemInteger(a, b);
    case IntegerOp::Mod:
        return ModInteger(a, b);
    }
    return 0;
}

TEST_F(NumericOps, IntegerDivisionRemAndMod)
{
    // Mod gives a non-negative result (-7 mod 3 = 2, -7 mod -3 = 2, 7 mod -3 = 1). Rem takes the
    // dividend's sign (-7 rem 3 = -1), and Divide truncates toward zero (-7 / 2 = -3). -1 mod
    // INT_MIN = -1 + 2147483648 = INT_MAX. A zero divisor and INT_MIN by -1 give 0 with a report.
    const IntegerCase cases[] = {
        {IntegerOp::Mod, -7, 3, 2, ""},
        {IntegerOp::Mod, -7, -3, 2, ""},
        {IntegerOp::Mod, 7, -3, 1, ""},
        {IntegerOp::Mod, 7, 3, 1, ""},
        {IntegerOp::Mod, -6, 3, 0, ""},
        {IntegerOp::Mod, -1, INT_MIN, INT_MAX, ""},
        {IntegerOp::Mod, INT_MIN, INT_MIN, 0, ""},
        {IntegerOp::Rem, -7, 3, -1, ""},
        {IntegerOp::Rem, 7, -3, 1, ""},
        {IntegerOp::Divide, -7, 2, -3, ""},
        {IntegerOp::Divide, 7, -2, -3, ""},
        {IntegerOp::Divide, 5, 0, 0, "  Division in sort Integer\n  Integer division with 0\n"},
        {IntegerOp::Rem, 5, 0, 0, "  Rem in sort Integer\n  Second operand is 0\n"},
        {IntegerOp::Mod, 5, 0, 0, "  Mod in sort Integer\n  Second operand is 0\n"},
        {IntegerOp::Divide, INT_MIN, -1, 0, "  Division in sort Integer\n  Integer overflow.\n"},
        {IntegerOp::Rem, INT_MIN, -1, 0, "  Rem in sort Integer\n  Integer overflow.\n"},
        {IntegerOp::Mod, INT_MIN, -1, 0, "  Mod in sort Integer\n  Integer overflow.\n"},
    };
    for (const IntegerCase& c : cases) {
        EXPECT_EQ(Apply(c.op, c.a, c.b), c.result) << static_cast<int>(c.op) << " " << c.a << " " << c.b;
        EXPECT_EQ(TakeReport(), c.report) << static_cast<int>(c.op) << " " << c.a << " " << c.b;
    }
}

TEST_F(NumericOps, FixTruncatesTowardZeroWithinTheIntegerRange)
{
    // Truncation toward zero: -3.7 gives -3. The cases pin the accepted range: 2147483646.9 and
    // -2147483648.9 convert, while 2147483647.0, -2147483649.0, NaN and the infinities give 0 with
    // the overflow report.
    const std::string overflow = "  Fix in sort Integer\n  Integer overflow.\n";
    struct Case {
        double x;
        std::int32_t result;
        bool reported;
    } const cases[] = {
        {-3.7, -3, false},        {3.7, 3, false},  {2147483646.9, 2147483646, false},
        {2147483647.0, 0, true},  {1e300, 0, true}, {-2147483648.9, INT_MIN, false},
        {-2147483649.0, 0, true}, {NAN, 0, true},   {-INFINITY, 0, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Fix(c.x), c.result) << c.x;
        EXPECT_EQ(TakeReport(), c.reported ? overflow : "") << c.x;
    }
}

TEST_F(NumericOps, RealDivision)
{
    EXPECT_DOUBLE_EQ(DivideReal(3.0, 2.0), 1.5);
    EXPECT_EQ(TakeReport(), "");
    // A zero divisor gives 0.0 and a report instead of an infinity.
    EXPECT_EQ(DivideReal(3.0, 0.0), 0.0);
    EXPECT_EQ(TakeReport(), "  Division in sort Real\n  Real division with 0\n");
    // A negative-zero divisor compares equal to 0.0, so it is reported too.
    EXPECT_EQ(DivideReal(3.0, -0.0), 0.0);
    EXPECT_NE(TakeReport(), "");
}

}  // namespace
