// The keyboard test on a terminal: it sees a typed line, also after a pipe stood there, and none once a pipe takes the terminal's place.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "runtime/host.h"

namespace {

// Standard input is the far end of a pseudo-terminal whose near end the test types into.
class KeyPressOnTerminal : public ::testing::Test {
protected:
    void SetUp() override
    {
        unsetenv("SIMULATOR_BATCH_MODE");
        keyboard_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (keyboard_ < 0 || grantpt(keyboard_) != 0 || unlockpt(keyboard_) != 0)
            GTEST_SKIP() << "no pseudo-terminal here";
        terminal_ = open(ptsname(keyboard_), O_RDWR | O_NOCTTY);
        if (terminal_ < 0) GTEST_SKIP() << "no pseudo-terminal here";
        savedStdin_ = dup(0);
        dup2(terminal_, 0);
    }
    void TearDown() override
    {
        if (savedStdin_ >= 0) {
            dup2(savedStdin_, 0);
            close(savedStdin_);
        }
        for (int fd : {terminal_, keyboard_, pipe_[0], pipe_[1]})
            if (fd >= 0) close(fd);
    }
    int keyboard_ = -1;
    int terminal_ = -1;
    int savedStdin_ = -1;
    int pipe_[2] = {-1, -1};
};

TEST_F(KeyPressOnTerminal, SeesATypedLineAndNoLongerOnceAPipeReplacesTheTerminal)
{
    EXPECT_EQ(WaitForKey(0), 0);
    ASSERT_EQ(write(keyboard_, "x\n", 2), 2);
    // The terminal delivers the line a moment later: a bounded wait for it, then the keyboard test.
    ASSERT_EQ(WaitForKey(100000000), 1);
    // A test before this one may have left standard input known as a pipe: the terminal in its place is
    // noticed within kKeyboardKindInterval keyboard tests.
    int seen = 0;
    for (int i = 0; i <= kKeyboardKindInterval && seen == 0; ++i) seen = WaitForKey(0);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(WaitForKey(0), 1);

    ASSERT_EQ(pipe(pipe_), 0);
    ASSERT_EQ(write(pipe_[1], "y\n", 2), 2);
    dup2(pipe_[0], 0);
    EXPECT_EQ(WaitForKey(0), 0);
}

}  // namespace
