// Octet operators: bit access with an index check, and division that reports a zero divisor.
#include "runtime/values/octet_ops.h"

#include "runtime/kernel/error_reports.h"

namespace {

// Octet operators that check their operand before the machine operation; a bad index or zero
// divisor is reported under the operator's text, and the value operators then answer 0, while
// Modify! still returns the Octet's address.
constexpr const char* xIndexOutOfBounds = "Index out of bounds.";

bool IsOctetBitIndex(std::int32_t index) { return index >= 0 && index <= 7; }

}  // namespace

xOctet* ModifyOctetBit(xOctet* octet, std::int32_t index)
{
    if (!IsOctetBitIndex(index)) ReportOperatorError("Modify! in sort Octet", xIndexOutOfBounds);
    return octet;
}

xBit ExtractOctetBit(xOctet octet, std::int32_t index)
{
    if (!IsOctetBitIndex(index)) {
        ReportOperatorError("Extract! in sort Octet", xIndexOutOfBounds);
        return 0;
    }
    // For example, octet 4 (binary 00000100) at index 2 gives 4 >> 2 = 1, then 1 & 1 = 1.
    return static_cast<xBit>((octet >> index) & 1);
}

xOctet DivideOctets(xOctet a, xOctet b)
{
    if (b == 0) {
        ReportOperatorError("Division in sort Octet", "Octet division with 0");
        return 0;
    }
    return static_cast<xOctet>(a / b);
}

xOctet OctetMod(xOctet a, xOctet b)
{
    if (b == 0) {
        ReportOperatorError("Mod operator in sort Octet", "Right operand is 0");
        return 0;
    }
    return static_cast<xOctet>(a % b);
}

xOctet OctetRem(xOctet a, xOctet b)
{
    if (b == 0) {
        ReportOperatorError("Rem operator in sort Octet", "Right operand is 0");
        return 0;
    }
    // Octets are unsigned, so rem and mod agree and both use %, e.g. 7 % 3 = 1.
    return static_cast<xOctet>(a % b);
}
