// Appends and termination at the edges of a text block's room: in place while it fits, grown past it.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "runtime/host/text_buffer.h"

namespace {

class BlockEdges : public ::testing::Test {
protected:
    void TearDown() override { FreeTextBuffer(&buffer_); }

    // A buffer holding `length` letters, with exactly `room` bytes left before its capacity.
    void FillLeaving(std::uint32_t room, std::uint32_t initialSize = 16)
    {
        buffer_ = NewTextBuffer(initialSize);
        const std::uint32_t length = TextBufferCapacity(buffer_) - room;
        expected_.assign(length, 'a');
        for (char c : expected_)
            ASSERT_EQ(AppendChar(buffer_, c), 0);
        ASSERT_EQ(TextBufferCapacity(buffer_) - TextBufferLength(buffer_), room);
    }
    std::string Text() const { return std::string(TextBufferText(buffer_), TextBufferLength(buffer_)); }

    xTextBuffer buffer_ = nullptr;
    std::string expected_;
};

// An append keeps room for the NUL that terminates it: a piece that would take the last byte grows the block.
TEST_F(BlockEdges, TextThatFitsOnlyWithoutItsNulGrowsTheBlock)
{
    for (std::uint32_t room = 1; room <= 5; ++room) {
        FreeTextBuffer(&buffer_);
        FillLeaving(room);
        ASSERT_EQ(AppendText(buffer_, "xyz", 3), 0);
        expected_ += "xyz";
        EXPECT_EQ(Text(), expected_) << "room " << room;
        EXPECT_LT(TextBufferLength(buffer_), TextBufferCapacity(buffer_)) << "room for the NUL, room " << room;
        ASSERT_EQ(TerminateTextBuffer(buffer_), 0);
        EXPECT_EQ(TextBufferText(buffer_)[TextBufferLength(buffer_)], '\0');
    }
}

TEST_F(BlockEdges, CharsFillTheBlockToItsLastByteThenGrow)
{
    FillLeaving(1);
    ASSERT_EQ(AppendChar(buffer_, 'b'), 0);
    EXPECT_EQ(TextBufferLength(buffer_), TextBufferCapacity(buffer_));
    ASSERT_EQ(AppendChar(buffer_, 'c'), 0);
    EXPECT_EQ(Text(), expected_ + "bc");
}

TEST_F(BlockEdges, TerminationNeedsTwoBytesOfRoom)
{
    for (std::uint32_t room : {1u, 2u, 3u}) {
        FreeTextBuffer(&buffer_);
        FillLeaving(room);
        ASSERT_EQ(TerminateTextBuffer(buffer_), 0);
        EXPECT_EQ(Text(), expected_) << "the length stays";
        EXPECT_EQ(TextBufferText(buffer_)[TextBufferLength(buffer_)], '\0');
        EXPECT_LT(TextBufferLength(buffer_) + 1, TextBufferCapacity(buffer_)) << "room " << room;
    }
}

TEST_F(BlockEdges, CountZeroAppendsTheWholeTerminatedText)
{
    FillLeaving(12);
    ASSERT_EQ(AppendText(buffer_, "measured", 0), 0);
    EXPECT_EQ(Text(), expected_ + "measured");
}

TEST_F(BlockEdges, TextFromTheBufferItselfIsCopiedWhole)
{
    buffer_ = NewTextBuffer(64);
    ASSERT_EQ(AppendText(buffer_, "abcdef", 6), 0);
    ASSERT_EQ(AppendText(buffer_, TextBufferText(buffer_) + 2, 4), 0);
    EXPECT_EQ(Text(), "abcdefcdef");
}

// The block moves when it grows: the piece is read from where its text went, not from the freed block.
TEST_F(BlockEdges, TextFromTheBufferItselfSurvivesItsGrowth)
{
    FillLeaving(3);
    ASSERT_EQ(AppendText(buffer_, TextBufferText(buffer_), TextBufferLength(buffer_)), 0);
    EXPECT_EQ(Text(), expected_ + expected_);
}

// A number is written in place only while the longest number and the NUL fit; nearer the end the block grows.
TEST_F(BlockEdges, DecimalsNearTheEndOfTheBlockGrowIt)
{
    struct Case {
        std::int64_t number;
        const char* text;
    } const cases[] = {{7, "7"}, {4294967295, "4294967295"}, {INT64_MIN, "-9223372036854775808"}};
    for (const Case& c : cases) {
        for (std::uint32_t room = 1; room <= 24; ++room) {
            FreeTextBuffer(&buffer_);
            FillLeaving(room, 40);
            ASSERT_EQ(AppendDecimal(buffer_, c.number), 0);
            EXPECT_EQ(Text(), expected_ + c.text) << "room " << room;
            EXPECT_LT(TextBufferLength(buffer_), TextBufferCapacity(buffer_)) << "room for the NUL, room " << room;
        }
    }
}

}  // namespace
