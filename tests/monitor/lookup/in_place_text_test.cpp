// A file's text replaced in place: a step that fails (as a failing disk or a network file system fails it) leaves
// every byte of the earlier file and its size; the steps that succeed leave exactly the new text.
#include "monitor/lookup/in_place_text.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <string>

#include "support/case_name.h"
#include "support/case_print.h"
#include "support/file_text.h"

namespace {

using case_print::PrintTo;

// The sizes of the state file whose tail a failed sync once cost.
constexpr std::size_t kEarlierSize = 9022;
constexpr std::size_t kShorterSize = kEarlierSize - 1363;
constexpr std::size_t kLongerSize = kEarlierSize + 4096;

enum class xStep { None, Reserve, Write, Sync, Cut };

// The step that fails, and at which of its calls; every other call is the system's.
struct xInjected {
    xStep step = xStep::None;
    int call = 0;
    int calls = 0;
};
xInjected injected;

bool FailsNow(xStep step)
{
    if (injected.step != step) return false;
    return ++injected.calls == injected.call;
}

int Reserve(int fd, off_t size)
{
    if (!FailsNow(xStep::Reserve)) return kSystemFileSteps.reserve(fd, size);
    errno = ENOSPC;
    return -1;
}

// A failing write has written part of its text first.
ssize_t WriteAt(int fd, const void* text, std::size_t size, off_t at)
{
    if (!FailsNow(xStep::Write)) return kSystemFileSteps.writeAt(fd, text, size, at);
    if (kSystemFileSteps.writeAt(fd, text, size / 2, at) < 0) return -1;
    errno = EIO;
    return -1;
}

int Sync(int fd)
{
    if (!FailsNow(xStep::Sync)) return kSystemFileSteps.sync(fd);
    errno = EIO;
    return -1;
}

int Cut(int fd, off_t size)
{
    if (!FailsNow(xStep::Cut)) return kSystemFileSteps.cut(fd, size);
    errno = EIO;
    return -1;
}

constexpr xFileSteps kInjectedSteps = {Reserve, WriteAt, Sync, Cut};

// Lines of a state file, numbered so that every byte tells where it belongs.
std::string NumberedText(std::size_t size, char mark)
{
    std::string text;
    for (int line = 1; text.size() < size; ++line)
        text += std::string(1, mark) + "Set Nextstate " + std::to_string(line) + "\n";
    text.resize(size);
    return text;
}

struct InPlaceCase {
    const char* title;
    xStep step;  // the step that fails
    int call;    // at its first call, or its second
    std::size_t newSize;
};

const InPlaceCase kFailures[] = {
    {"room for a longer text", xStep::Reserve, 1, kLongerSize},
    {"write of a shorter text", xStep::Write, 1, kShorterSize},
    {"write of a longer text", xStep::Write, 1, kLongerSize},
    {"sync of a shorter text before the cut", xStep::Sync, 1, kShorterSize},
    {"sync of a longer text", xStep::Sync, 1, kLongerSize},
    {"cut to the shorter text", xStep::Cut, 1, kShorterSize},
    {"sync after the cut", xStep::Sync, 2, kShorterSize},
};

class InPlaceTextTest : public ::testing::TestWithParam<InPlaceCase> {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/quorvex-in-place-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        directory_ = pattern;
        path_ = directory_ + "/earlier.sta";
        std::FILE* file = std::fopen(path_.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs(earlier_.c_str(), file);
        std::fclose(file);
        fd_ = ::open(path_.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd_, 0);
    }
    void TearDown() override
    {
        injected = {};
        if (fd_ >= 0) ::close(fd_);
        std::filesystem::remove_all(directory_);
    }

    const std::string earlier_ = NumberedText(kEarlierSize, 'x');
    std::string directory_;
    std::string path_;
    int fd_ = -1;
};

TEST_P(InPlaceTextTest, AFailedStepLeavesTheEarlierFileByteEqual)
{
    const InPlaceCase& c = GetParam();
    const std::string text = NumberedText(c.newSize, 'y');
    injected = {c.step, c.call, 0};
    EXPECT_FALSE(ReplaceTextInPlace(fd_, text.data(), text.size(), kInjectedSteps));
    EXPECT_GE(injected.calls, c.call) << "the step was never taken";
    const std::string after = FileText(path_);
    EXPECT_EQ(after.size(), earlier_.size());
    EXPECT_TRUE(after == earlier_) << "the first byte that differs: "
                                   << std::mismatch(after.begin(), after.end(), earlier_.begin()).first - after.begin();
}

INSTANTIATE_TEST_SUITE_P(Steps, InPlaceTextTest, ::testing::ValuesIn(kFailures), ByTitle());

// Without a failure the file holds the new text exactly, shorter or longer than the earlier one.
TEST(InPlaceText, TheStepsThatSucceedLeaveTheNewText)
{
    char pattern[] = "/tmp/quorvex-in-place-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    const std::string path = std::string(pattern) + "/earlier.sta";
    for (const std::size_t size : {kShorterSize, kLongerSize, std::size_t{0}}) {
        std::FILE* file = std::fopen(path.c_str(), "w");
        ASSERT_NE(file, nullptr);
        std::fputs(NumberedText(kEarlierSize, 'x').c_str(), file);
        std::fclose(file);
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const std::string text = NumberedText(size, 'y');
        EXPECT_TRUE(ReplaceTextInPlace(fd, text.data(), text.size(), kInjectedSteps));
        ::close(fd);
        EXPECT_EQ(FileText(path), text) << size;
    }
    std::filesystem::remove_all(pattern);
}

}  // namespace
