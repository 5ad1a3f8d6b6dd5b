// Real division, Fix, and Integer division, rem and mod with their operator-error reports.
#include "runtime/values/numeric_ops.h"

#include <limits>

#include "runtime/kernel/error_reports.h"

namespace {

constexpr std::int32_t kSmallestInteger = std::numeric_limits<std::int32_t>::min();
constexpr const char* kIntegerOverflow = "Integer overflow.";

// The smallest Integer divided by -1 has no 32-bit quotient, and the machine traps on it even for rem.
bool IsOverflowingDivision(std::int32_t a, std::int32_t b) { return a == kSmallestInteger && b == -1; }

// Reports a zero divisor or the overflowing division under the operator's text; true when one was found.
bool IsBadDivision(std::int32_t a, std::int32_t b, const char* operatorText, const char* zeroMessage)
{
    if (b == 0) {
        ReportOperatorError(operatorText, zeroMessage);
        return true;
    }
    if (IsOverflowingDivision(a, b)) {
        ReportOperatorError(operatorText, kIntegerOverflow);
        return true;
    }
    return false;
}

}  // namespace

double DivideReal(double a, double b)
{
    if (b == 0.0) {
        ReportOperatorError("Division in sort Real", "Real division with 0");
        return 0.0;
    }
    return a / b;
}

std::int32_t Fix(double x)
{
    // The largest Integer itself is already refused; the negated test also catches NaN.
    constexpr double kUpper = static_cast<double>(std::numeric_limits<std::int32_t>::max());
    constexpr double kBelowLowest = static_cast<double>(kSmallestInteger) - 1.0;
    if (!(x > kBelowLowest && x < kUpper)) {
        ReportOperatorError("Fix in sort Integer", kIntegerOverflow);
        return 0;
    }
    return static_cast<std::int32_t>(x);
}

std::int32_t DivideInteger(std::int32_t a, std::int32_t b)
{
    if (IsBadDivision(a, b, "Division in sort Integer", "Integer division with 0")) return 0;
    return a / b;
}

std::int32_t RemInteger(std::int32_t a, std::int32_t b)
{
    if (IsBadDivision(a, b, "Rem in sort Integer", "Second operand is 0")) return 0;
    return a % b;
}

std::int32_t ModInteger(std::int32_t a, std::int32_t b)
{
    if (IsBadDivision(a, b, "Mod in sort Integer", "Second operand is 0")) return 0;
    // abs(b) of the smallest Integer does not exist; its remainder is already within range then.
    const std::int64_t divisor = b < 0 ? -std::int64_t{b} : b;
    std::int64_t result = a % divisor;
    if (result < 0) result += divisor;
    return static_cast<std::int32_t>(result);
}
