// Host services: allocation, node number, key waits, error texts, directories.
#include "runtime/host/host.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// A request for zero bytes answers null instead of a zero-length block.
TEST(HostAllocation, ZeroBytesGiveNoBlock) { EXPECT_EQ(AllocZeroed(0), nullptr); }

TEST(HostAllocation, BlockIsZeroFilledAndFreeingClearsTheReference)
{
    auto* block = static_cast<unsigned char*>(AllocZeroed(64));
    ASSERT_NE(block, nullptr);
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(block[i], 0);
    // FreeAndClear takes the reference itself and sets it to null after freeing, so the second
    // call below is handed null.
    FreeAndClear(block);
    EXPECT_EQ(block, nullptr);
    FreeAndClear(block);  // freeing a cleared reference is harmless
    EXPECT_EQ(block, nullptr);
}

TEST(HostAllocation, FailedAllocationEndsTheProgramWithAMessage)
{
    // Half the largest size_t cannot be allocated; EXPECT_EXIT runs the call in a child process,
    // which must exit with code 2 and print a text containing "could not allocate".
    EXPECT_EXIT(AllocZeroed(static_cast<std::size_t>(-1) / 2), ::testing::ExitedWithCode(2), "could not allocate");
}

TEST(HostNodeNumber, IsStableAndCanBeSetForTests)
{
    const auto first = GetGlobalNodeNumber();
    EXPECT_EQ(first, GetGlobalNodeNumber());
    EXPECT_GE(first, 0);
    // The set number replaces the stable one; setting the first value back keeps later tests in
    // this process unaffected.
    SetGlobalNodeNumberForTesting(4711);
    EXPECT_EQ(GetGlobalNodeNumber(), 4711);
    SetGlobalNodeNumberForTesting(first);
}

TEST(HostErrorText, UnknownCodeGivesErrorNumber)
{
    // A code with no system text falls back to "Error " and the number; code 2 has a system text,
    // so the fallback must not appear.
    EXPECT_STREQ(GetSystemErrorText(12345), "Error 12345");
    EXPECT_STRNE(GetSystemErrorText(2), "Error 2");
}

TEST(HostDirectory, GetAndSetWorkingDirectory)
{
    char* original = nullptr;
    // Success answers null and hands back an allocated text through the out-parameter, released
    // with FreeAndClear at the end.
    ASSERT_EQ(GetWorkingDirectory(&original), nullptr);
    EXPECT_EQ(SetWorkingDirectory("/"), nullptr);
    char* now = nullptr;
    ASSERT_EQ(GetWorkingDirectory(&now), nullptr);
    EXPECT_STREQ(now, "/");
    EXPECT_NE(SetWorkingDirectory("/no/such/directory/here"), nullptr);
    EXPECT_EQ(SetWorkingDirectory(original), nullptr);
    FreeAndClear(original);
    FreeAndClear(now);
}

// Runs a WaitForKey with standard input replaced by a pipe.
class KeyWaitOnPipe : public ::testing::Test {
protected:
    // The pipe's read end replaces descriptor 0, and the real standard input is kept in
    // savedStdin_ for TearDown; the batch-mode variable is removed because WaitForKey answers
    // differently while it is set.
    void SetUp() override
    {
        ASSERT_EQ(pipe(fds_), 0);
        savedStdin_ = dup(0);
        dup2(fds_[0], 0);
        unsetenv("SIMULATOR_BATCH_MODE");
    }
    void TearDown() override
    {
        dup2(savedStdin_, 0);
        close(savedStdin_);
        close(fds_[0]);
        if (fds_[1] >= 0) close(fds_[1]);
        unsetenv("SIMULATOR_BATCH_MODE");
    }
    int fds_[2] = {-1, -1};
    int savedStdin_ = -1;
};

TEST_F(KeyWaitOnPipe, KeyboardTestNeverSeesAKeyOnAPipe)
{
    ASSERT_EQ(write(fds_[1], "x\n", 2), 2);
    // A zero argument is the keyboard test: even with a line waiting in the pipe it answers 0.
    EXPECT_EQ(WaitForKey(0), 0);
}

TEST_F(KeyWaitOnPipe, TimedWaitAnswersAtOnceWhenInputIsThere)
{
    ASSERT_EQ(write(fds_[1], "x\n", 2), 2);
    EXPECT_EQ(WaitForKey(100000000), 1);  // would be 10 s without input
}

TEST_F(KeyWaitOnPipe, TimedWaitEndsAtTheDeadlineWithoutInput)
{
    const auto start = std::chrono::steady_clock::now();
    // The argument counts 100 ns units, as 200000 for 20 ms and 100000000 for 10 s show; only a
    // lower bound is checked, so the wait must not end early.
    EXPECT_EQ(WaitForKey(200000), 0);  // 20 ms
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(20));
}

TEST_F(KeyWaitOnPipe, BatchModeAnswersAtOnceButNotForTheKeyboardTest)
{
    // The variable has an empty value: its presence alone switches batch mode on.
    setenv("SIMULATOR_BATCH_MODE", "", 1);
    EXPECT_EQ(WaitForKey(100000000), 1);
    EXPECT_EQ(WaitForKey(0), 0);
}

}  // namespace
