// Reading Time and Duration values: absolute and relative forms, decimals, syntax and overflow messages.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "runtime/host/monitor_settings.h"

#include "runtime/notation/lexer.h"
#include "runtime/notation/time_reader.h"
#include "terminal_fixture.h"

namespace {

class TimeReaderTest : public TerminalTest {
protected:
    void SetUp() override
    {
        TerminalTest::SetUp();
        entryNow = MakeTime(10, 0);
        xHooks.EntryNow = [] { return entryNow; };
    }
    void TearDown() override
    {
        ResetReaderHooks();
        TerminalTest::TearDown();
    }

    static inline xTime entryNow{};  // Now when the monitor last stopped
};

struct TimeCase {
    const char* typed;
    int read;
    xTime time;
    const char* message;
    xTime entryNow = {10, 0};
};

TEST_F(TimeReaderTest, ReadsTheTypedTime)
{
    const TimeCase cases[] = {
        {"1000", 1, {1000, 0}, ""},
        {"+1.5", 1, {11, 500000000}, ""},
        // A step counts from the whole of Now, its fraction included.
        {"+1", 1, {11, 500000000}, "", {10, 500000000}},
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
        // The smallest Time, as the writer writes it, is a step back within the range.
        {"-2147483648", 1, {-2147483638, 0}, ""},
        {"-2147483658", 1, {INT32_MIN, 0}, ""},
        {"-2147483659", 0, {0, 0}, "Integer overflow\n"},
    };
    for (const TimeCase& c : cases) {
        SCOPED_TRACE(c.typed);
        ResetCommandInput();
        entryNow = c.entryNow;
        const std::size_t before = Console().size();
        TypeInput(std::string(c.typed) + "\n");
        xTime time = {-1, -1};
        EXPECT_EQ(ReadTimeValue(&time), c.read);
        if (c.read == 1) {
            EXPECT_EQ(time.seconds, c.time.seconds);
            EXPECT_EQ(time.nanoseconds, c.time.nanoseconds);
        }
        EXPECT_EQ(Console().substr(before), c.message);
    }
}

// A state file holds every time as it was when saved: a "-" there is the value's own sign, not a step back
// from Now, so a negative Duration is not moved by Now on each save and restore.
TEST_F(TimeReaderTest, AStateFileTimeIsReadAsItWasWritten)
{
    const TimeCase cases[] = {
        {"-90.0000", 1, {-90, 0}, ""},
        {"-0.5000", 1, {0, -500000000}, ""},
        {"-12.2500", 1, {-12, -250000000}, ""},
        {"+5", 1, {5, 0}, ""},
        {"1000", 1, {1000, 0}, ""},
        {"-2147483648.0000", 1, {INT32_MIN, 0}, ""},
        {"-2147483648.5", 1, {INT32_MIN, -500000000}, ""},
        {"-2147483649", 0, {0, 0}, ""},
        {"2147483648", 0, {0, 0}, ""},
    };
    MonitorSettings.stateRestoreActive = 1;
    for (const TimeCase& c : cases) {
        SCOPED_TRACE(c.typed);
        ResetCommandInput();
        TypeInput(std::string(c.typed) + "\n");
        xTime time = {-1, -1};
        EXPECT_EQ(ReadTimeValue(&time), c.read);
        if (c.read == 1) {
            EXPECT_EQ(time.seconds, c.time.seconds);
            EXPECT_EQ(time.nanoseconds, c.time.nanoseconds);
        }
    }
    MonitorSettings.stateRestoreActive = 0;
}

}  // namespace
