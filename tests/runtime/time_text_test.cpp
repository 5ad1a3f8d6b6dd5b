// Time and Duration texts: every digit in its place, inner zeros kept, four decimals rounded half up.
#include <gtest/gtest.h>

#include "runtime/sort_descriptors.h"
#include "writer_fixture.h"

namespace {

class TimeTextTest : public WriterTest {};

TEST_F(TimeTextTest, DigitsKeepTheirPlaces)
{
    struct Case {
        xTime time;
        const char* text;
    } const cases[] = {
        {{0, 0}, "0.0000"},
        {{3, 50000}, "3.0001"},
        {{7, 9990000}, "7.0100"},
        {{100, 99950000}, "100.1000"},
        {{1000, 123449999}, "1000.1234"},
        {{1000, 123450000}, "1000.1235"},
        {{-1, 0}, "-1.0000"},
        {{-10, -20000000}, "-10.0200"},
        {{1000000000, 900000000}, "1000000000.9000"},
    };
    for (const Case& c : cases) {
        xTime t = c.time;
        EXPECT_EQ(Text(&t, &xTimeDescriptor), c.text) << c.time.seconds << " s " << c.time.nanoseconds << " ns";
    }
}

}  // namespace
