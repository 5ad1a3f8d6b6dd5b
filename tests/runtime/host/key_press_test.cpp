// The keyboard test on a terminal: it sees a typed line, also after a pipe stood there, and none once a pipe takes the terminal's place.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "runtime/host/host.h"

#include "support/terminal_input.h"

namespace {

class KeyPressOnTerminal : public ::testing::Test {
protected:
    void SetUp() override
    {
        unsetenv("SIMULATOR_BATCH_MODE");
        if (!terminal_.Open()) GTEST_SKIP() << "no pseudo-terminal here";
        keyboard_ = terminal_.keyboard();
    }
    void TearDown() override
    {
        for (int fd : pipe_)
            if (fd >= 0) close(fd);
    }
    TerminalOnStandardInput terminal_;
    int keyboard_ = -1;
    int pipe_[2] = {-1, -1};
};

TEST_F(KeyPressOnTerminal, SeesATypedLineAndNoLongerOnceAPipeReplacesTheTerminal)
{
    EXPECT_EQ(WaitForKey(0), 0);
    ASSERT_EQ(write(keyboard_, "x\n", 2), 2);
    // The terminal delivers the line a moment later: a bounded wait for it, then the keyboard test.
    ASSERT_EQ(WaitForKey(100000000), 1);
    EXPECT_EQ(WaitForKey(0), 1);

    ASSERT_EQ(pipe(pipe_), 0);
    ASSERT_EQ(write(pipe_[1], "y\n", 2), 2);
    dup2(pipe_[0], 0);
    EXPECT_EQ(WaitForKey(0), 0);
}

}  // namespace
