// Time and Duration texts: every digit in its place, inner zeros kept, four decimals rounded half up.
#include <gtest/gtest.h>

#include <string>

#include "runtime/host/text_buffer.h"
#include "runtime/notation/value_writer.h"
#include "runtime/values/sort_descriptors.h"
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

// A time not before 0 is counted in 32 bits; a time outside the usual form is counted as a whole number of
// nanoseconds. Both read as the whole count rounded half up, at every place where digits are added or a
// half decimal carries into the seconds. The trace's text, copied from the remembered one into a line that
// has room or that must grow, is the same.
TEST_F(TimeTextTest, EveryFormOfATimeReadsAsItsWholeCountRounded)
{
    struct Case {
        xTime time;
        const char* text;
    } const cases[] = {
        {{0, 999950000}, "1.0000"},
        {{9, 999950000}, "10.0000"},
        {{99, 999950000}, "100.0000"},
        {{999999999, 999950000}, "1000000000.0000"},
        {{2147483647, 999950000}, "2147483647.9999"},
        {{10, 0}, "10.0000"},
        {{4294, 967295}, "4294.0010"},
        {{5, 1500000000}, "6.5000"},
        {{3, -250000000}, "2.7500"},
        {{-1, 500000000}, "-0.5000"},
    };
    for (const Case& c : cases) {
        xTime t = c.time;
        EXPECT_EQ(Text(&t, &xTimeDescriptor), c.text) << c.time.seconds << " s " << c.time.nanoseconds << " ns";
        for (std::uint32_t capacity : {4u, 200u}) {
            xTextBuffer line = NewTextBuffer(capacity);
            AppendText(line, "at ", 3);
            WriteTimeText(line, c.time);
            EXPECT_EQ(std::string(TextBufferText(line)), std::string("at ") + c.text) << "capacity " << capacity;
            FreeTextBuffer(&line);
        }
    }
}

}  // namespace
