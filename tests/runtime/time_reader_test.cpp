// Reading Time and Duration values: absolute and relative forms, decimals, syntax and overflow messages.
#include <gtest/gtest.h>

#include <string>

#include "runtime/notation/lexer.h"
#include "runtime/notation/time_reader.h"
#include "terminal_fixture.h"

namespace {

// Fixes the entry Now at MakeTime(10, 0) so that signed inputs have a known base, and calls
// ResetReaderHooks before the base TearDown resets the runtime.
class TimeReaderTest : public TerminalTest {
protected:
    void SetUp() override
    {
        TerminalTest::SetUp();
        // A leading sign counts from this Now: "+1.5" gives 10 + 1.5 = {11, 500000000} and "-2"
        // gives {8, 0}, while an unsigned "1000" is taken as an absolute time.
        xHooks.EntryNow = [] { return MakeTime(10, 0); };
    }
    void TearDown() override
    {
        ResetReaderHooks();
        TerminalTest::TearDown();
    }
};

// read is the expected return of ReadTimeValue; time is compared only when read is 1; message is
// the exact console text the case must add.
struct TimeCase {
    const char* typed;
    int read;
    xTime time;
    const char* message;
};

TEST_F(TimeReaderTest, ReadsTheTypedTime)
{
    // Decimals past the ninth are dropped, not rounded, so "2.1234567891" gives 123456789 ns.
    // Trailing letters end the number without a message, so "17abc" gives 17. 2147483648 is one
    // past the Integer maximum and overflows.
    const TimeCase cases[] = {
        {"1000", 1, {1000, 0}, ""},
        {"+1.5", 1, {11, 500000000}, ""},
        {"-2", 1, {8, 0}, ""},
        {"2.1234567891", 1, {2, 123456789}, ""},
        {"0.5", 1, {0, 500000000}, ""},
        {"17abc", 1, {17, 0}, ""},
        {"2147483647", 1, {2147483647, 0}, ""},
        {"abc", 0, {0, 0}, "Illegal syntax\n"},
        {".", 0, {0, 0}, "Illegal syntax\n"},
        {"(", 0, {0, 0}, "Illegal syntax\n"},
        {"99999999999", 0, {0, 0}, "Integer overflow\n"},
        {"2147483648", 0, {0, 0}, "Integer overflow\n"},
        // Counted from the entry Now the sum would wrap around to a time in the past.
        {"+2147483640", 0, {0, 0}, "Integer overflow\n"},
    };
    for (const TimeCase& c : cases) {
        SCOPED_TRACE(c.typed);
        // Clears input left by the previous case before a new line is typed.
        ResetCommandInput();
        // Only console text written after this point belongs to the case, so the message is
        // compared against that suffix.
        const std::size_t before = Console().size();
        TypeInput(std::string(c.typed) + "\n");
        // Starting from {-1, -1} shows when a successful read leaves the value untouched.
        xTime time = {-1, -1};
        EXPECT_EQ(ReadTimeValue(&time), c.read);
        if (c.read == 1) {
            EXPECT_EQ(time.seconds, c.time.seconds);
            EXPECT_EQ(time.nanoseconds, c.time.nanoseconds);
        }
        EXPECT_EQ(Console().substr(before), c.message);
    }
}

}  // namespace
