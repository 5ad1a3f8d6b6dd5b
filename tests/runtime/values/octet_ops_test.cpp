// Octet operators: bit access bounds and the reports for a zero divisor.
#include <gtest/gtest.h>

#include "operator_test_base.h"
#include "runtime/values/octet_ops.h"

namespace {

// OperatorTest's TakeReport gives the operator and message joined by "|", or "" when nothing was
// printed.
class OctetOps : public OperatorTest {};

TEST_F(OctetOps, ExtractReadsBitsFromTheLeastSignificant)
{
    struct Case {
        xOctet octet;
        std::int32_t index;
        xBit bit;
        const char* report;
    };
    // Bit 0 is the least significant: 4 is binary 100, so bit 2 is 1 and bit 1 is 0. Only 0 to 7
    // are in bounds; 8 and -1 give 0 with a report.
    const Case cases[] = {
        {4, 2, 1, ""},
        {4, 1, 0, ""},
        {0x80, 7, 1, ""},
        {0xFF, 0, 1, ""},
        {0xFF, 8, 0, "Extract! in sort Octet|Index out of bounds."},
        {0xFF, -1, 0, "Extract! in sort Octet|Index out of bounds."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(ExtractOctetBit(c.octet, c.index), c.bit);
        EXPECT_EQ(TakeReport(), c.report);
    }
}

TEST_F(OctetOps, ModifyGivesTheOctetItselfAndReportsABadIndex)
{
    xOctet octet = 9;
    // Modify! returns the octet's own address for any index, even a reported one, and changes
    // nothing by itself.
    EXPECT_EQ(ModifyOctetBit(&octet, 7), &octet);
    EXPECT_EQ(TakeReport(), "");
    EXPECT_EQ(ModifyOctetBit(&octet, 8), &octet);
    EXPECT_EQ(TakeReport(), "Modify! in sort Octet|Index out of bounds.");
    EXPECT_EQ(octet, 9);
}

TEST_F(OctetOps, DivisionAndRemaindersAreUnsignedAndReportZero)
{
    struct Case {
        xOctet (*op)(xOctet, xOctet);
        xOctet a;
        xOctet b;
        xOctet result;
        const char* report;
    };
    // 200 / 7 = 28 remainder 4, and 255 rem 16 = 15. A zero divisor gives 0, and the division
    // report names a different operator text than Mod and Rem.
    const Case cases[] = {
        {DivideOctets, 200, 7, 28, ""},
        {OctetMod, 200, 7, 4, ""},
        {OctetRem, 255, 16, 15, ""},
        {DivideOctets, 200, 0, 0, "Division in sort Octet|Octet division with 0"},
        {OctetMod, 200, 0, 0, "Mod operator in sort Octet|Right operand is 0"},
        {OctetRem, 200, 0, 0, "Rem operator in sort Octet|Right operand is 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.report);
        EXPECT_EQ(c.op(c.a, c.b), c.result);
        EXPECT_EQ(TakeReport(), c.report);
    }
}

}  // namespace
