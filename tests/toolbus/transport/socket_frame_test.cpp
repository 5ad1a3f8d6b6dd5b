// The frame header in network byte order.
#include "toolbus/transport/socket_frame.h"

#include <gtest/gtest.h>

namespace {

// The first four words are compared byte by byte: 26001 is 0x00006591, and -1 in two's complement
// is four 0xFF bytes. The fifth word, the stamp, is checked only through the unpacked header.
TEST(SocketFrame, HeaderIsFiveBigEndianWordsAndReadsBack)
{
    unsigned char area[kSocketHeaderSize];
    PackSocketHeader(area, 26001, 0x01020304, -1, 7, 143005250);
    const unsigned char expectedStart[] = {0x00, 0x00, 0x65, 0x91, 0x01, 0x02, 0x03, 0x04,
                                           0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x07};
    for (std::size_t i = 0; i < sizeof expectedStart; ++i)
        EXPECT_EQ(area[i], expectedStart[i]) << i;
    const xSocketHeader header = UnpackSocketHeader(area);
    EXPECT_EQ(header.messageId, 26001);
    EXPECT_EQ(header.length, 0x01020304);
    EXPECT_EQ(header.sender, -1);
    EXPECT_EQ(header.receiver, 7);
    EXPECT_EQ(header.stamp, 143005250);
}

TEST(SocketFrame, LengthsOutsideZeroToTheCapAreRefused)
{
    // Both ends of the range are accepted, and one step past either end is refused.
    EXPECT_TRUE(IsFrameLengthAcceptable(0));
    EXPECT_TRUE(IsFrameLengthAcceptable(kMaxFrameLength));
    EXPECT_FALSE(IsFrameLengthAcceptable(-1));
    EXPECT_FALSE(IsFrameLengthAcceptable(kMaxFrameLength + 1));
}

}  // namespace
