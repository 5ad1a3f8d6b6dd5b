// The connect handshake's request text and the parse of the broker's reply.
#include "toolbus/transport/velo_handshake.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>

#include "toolbus/support/bus_memory.h"
#include "toolbus/support/program_path.h"

#include "support/case_name.h"

namespace {

// One reply as the broker sends it, with what ParseConnectReply must return for it and, only when
// that is 0, the status and client id it must store.
struct ReplyCase {
    std::string data;  // as on the wire
    // 0 when the reply is accepted, -1 when it is refused.
    int result;
    std::int32_t status;
    std::int32_t clientId;
};

// gtest prints a failing parameter with this; c_str() stops at the first NUL, so a case such as "0
// 12\0ok" prints as "0 12".
void PrintTo(const ReplyCase& c, std::ostream* out) { *out << '"' << c.data.c_str() << '"'; }

class ConnectReplyCases : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ConnectReplyCases, NeedsStatusClientIdAndAWordWithinTheData)
{
    const ReplyCase& c = GetParam();
    // Both fields start at -7, so an accepted case whose expected values are 0 fails if the parser
    // leaves a field unwritten.
    xConnectReply reply{-7, -7};
    // The length is the string's full size, embedded NULs included: "0 12 ok\0" passes 8 and "0 12
    // ok" passes 7, so the second case shows the parse stays within the length when no NUL ends
    // the text.
    EXPECT_EQ(ParseConnectReply(c.data.data(), static_cast<std::int32_t>(c.data.size()), &reply), c.result);
    // A refused reply's fields are not compared, since no case sets a rule for what is left in
    // them.
    if (c.result == 0) {
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.clientId, c.clientId);
    }
}

// Worked through: "3 12 refused" gives status 3 and id 12; "0 12" and "0 12 " have no word after
// the id and are refused; 99999999999 and the 5000-digit id are refused because they do not fit in
// 32 bits, while INT32_MIN and -1 are accepted.
INSTANTIATE_TEST_SUITE_P(
    Replies, ConnectReplyCases,
    ::testing::Values(ReplyCase{std::string("0 12 ok\0", 8), 0, 0, 12},
                      ReplyCase{"0 12 ok", 0, 0, 12},  // not terminated: read within its length
                      ReplyCase{std::string("3 12 refused\0", 13), 0, 3, 12},
                      ReplyCase{std::string("0 12\0", 5), -1, 0, 0},
                      ReplyCase{std::string("0 12\0ok", 7), -1, 0, 0},  // nothing is read past the NUL
                      ReplyCase{"0 12 ", -1, 0, 0}, ReplyCase{"hello", -1, 0, 0}, ReplyCase{"", -1, 0, 0},
                      ReplyCase{"0 99999999999 ok", -1, 0, 0}, ReplyCase{"-2147483648 -1 x", 0, INT32_MIN, -1},
                      ReplyCase{"0 " + std::string(5000, '7') + " ok", -1, 0, 0}),
    [](const auto& info) { return NumberedCaseName(info.index, info.param.data); });

TEST(ConnectReply, NullDataIsNoReply)
{
    xConnectReply reply{};
    // Both null data and a negative length are refused before anything is read.
    EXPECT_EQ(ParseConnectReply(nullptr, 10, &reply), -1);
    EXPECT_EQ(ParseConnectReply("0 1 x", -3, &reply), -1);
}

TEST(HandshakeText, NamesTheProgramWithAnAbsolutePath)
{
    // With no path, or an empty one, the text is the number alone, with no trailing space.
    EXPECT_EQ(BuildHandshakeText(26000, nullptr), "26000");
    EXPECT_EQ(BuildHandshakeText(26000, ""), "26000");
    EXPECT_EQ(BuildHandshakeText(26000, "/opt/bin/quorvex-sim"), "26000 /opt/bin/quorvex-sim");
    EXPECT_EQ(BuildHandshakeText(26000, "/quorvex-sim"), "26000 /quorvex-sim");
    // A path that already holds a slash is kept as given, even a relative one; only a bare name is
    // joined to the current directory, as the next check shows.
    EXPECT_EQ(BuildHandshakeText(26000, "bin/quorvex-sim"), "26000 bin/quorvex-sim");

    // The directory text is allocated and must be released with FreeBlock; the ASSERT stops the
    // test before a null is used.
    char* current = GetCurrentDirectoryText(nullptr);
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(BuildHandshakeText(26000, "quorvex-sim"),
              std::string("26000 ") + JoinDirectoryAndFile(current, "quorvex-sim"));
    FreeBlock(current);
}

TEST(HandshakeText, APathTooLongForTheAreaIsLeftOut)
{
    // The text is 6 bytes for "26000 ", 1 for "/", kHandshakeTextArea - 8 for the p's and 1 for
    // the NUL, which comes to exactly kHandshakeTextArea.
    const std::string fits = "/" + std::string(kHandshakeTextArea - 8, 'p');  // "26000 " + path + NUL
    EXPECT_EQ(BuildHandshakeText(26000, fits.c_str()).size() + 1, kHandshakeTextArea);
    // One more byte would overflow the area, so the whole path is dropped rather than cut short.
    const std::string tooLong = fits + "q";
    EXPECT_EQ(BuildHandshakeText(26000, tooLong.c_str()), "26000");
}

}  // namespace
