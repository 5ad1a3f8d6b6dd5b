// Message stamps, error texts and the string vector of the bus client.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "toolbus/support/bus_errors.h"
#include "toolbus/support/message_stamp.h"
#include "toolbus/support/string_vector.h"

namespace {

TEST(MessageStamp, IsTheTimeOfDayAsHHMMSSmmm)
{
    // The stamp packs the time as decimal digits: 14 h, 30 min, 5 s, 250 ms give 14·10^7 + 30·10^5
    // + 5·10^3 + 250 = 143005250.
    EXPECT_EQ(MessageStampOf(14, 30, 5, 250), 143005250);
    EXPECT_EQ(MessageStampOf(0, 0, 0, 0), 0);
    EXPECT_EQ(MessageStampOf(23, 59, 59, 999), 235959999);
    const std::int32_t now = GetMessageStamp();
    EXPECT_GE(now, 0);
    EXPECT_LE(now, 235959999);
    // Dividing by 100000 drops seconds and milliseconds, and % 100 keeps the minutes: 143005250
    // gives 1430, then 30.
    EXPECT_LT(now % 100000000 / 100000 % 100, 60);  // minutes
}

TEST(ErrnoText, KnownNumbersHaveTheLibraryTextOthersAreUnknown)
{
    // Zero, negative and too-large numbers all give the same fixed text.
    EXPECT_STREQ(GetErrnoText(0), "unknown error");
    EXPECT_STREQ(GetErrnoText(-4), "unknown error");
    EXPECT_STREQ(GetErrnoText(123456), "unknown error");
    EXPECT_STREQ(GetErrnoText(2), std::strerror(2));
}

TEST(StringVector, KeepsCopiesAndAnswersEmptyOutsideItsRange)
{
    xStringVector* vector = NewStringVector();
    EXPECT_EQ(StringVectorCount(vector), 0);
    EXPECT_STREQ(StringVectorItem(vector, 0), "");
    char text[] = "first";
    EXPECT_EQ(AppendToStringVector(vector, text), 0);
    // Changing the source after appending leaves the item as it was, so the vector holds its own
    // copy.
    text[0] = 'X';
    EXPECT_STREQ(StringVectorItem(vector, 0), "first");
    EXPECT_EQ(AppendToStringVector(vector, ""), 1);
    EXPECT_STREQ(StringVectorItem(vector, 1), "");
    // A null string or a null vector is refused with -1, and nothing is added.
    EXPECT_EQ(AppendToStringVector(vector, nullptr), -1);
    EXPECT_EQ(AppendToStringVector(nullptr, "x"), -1);
    EXPECT_STREQ(StringVectorItem(vector, 2), "");  // index equal to the count
    EXPECT_STREQ(StringVectorItem(vector, -1), "");
    EXPECT_STREQ(StringVectorItem(nullptr, 0), "");
    EXPECT_EQ(StringVectorCount(nullptr), 0);

    // Each append returns the new item's index, counting on from 2 to 119.
    for (int i = 2; i < 120; ++i)
        EXPECT_EQ(AppendToStringVector(vector, std::to_string(i).c_str()), i);
    // The test pins the capacity reached after 120 items at 150.
    EXPECT_EQ(vector->capacity, 150);
    EXPECT_STREQ(StringVectorItem(vector, 119), "119");
    ClearStringVector(vector);
    EXPECT_EQ(StringVectorCount(vector), 0);
    FreeStringVector(vector);
}

}  // namespace
