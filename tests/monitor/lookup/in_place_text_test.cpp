// A file's text replaced in place: a step that fails (as a failing disk or a network file system fails it) leaves
// every byte of the earlier file and its size; the steps that succeed leave exactly the new text. A save beside
// whose new file the name refuses is such a replace.
#include "monitor/lookup/in_place_text.h"

#include "monitor/lookup/whole_file.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "support/access_list.h"
#include "support/case_name.h"
#include "support/case_print.h"
#include "support/file_text.h"
#include "support/scratch_folder.h"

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

// ---- a save beside whose new file the name refuses

constexpr uid_t kNobody = 65534;  // an ordinary user, whom file permissions bind

int refusal = 0;  // what the rename answers

int RefusedRename(const char*, const char*)
{
    errno = refusal;
    return -1;
}

struct RefusedRenameCase {
    const char* title;
    int error;   // the rename's answer, as a name refuses a new file in its place
    xStep step;  // a step of the write in place that then fails; None: none does
};

const RefusedRenameCase kRefusedRenames[] = {
    {"a mount point", EBUSY, xStep::None},
    {"another file system", EXDEV, xStep::None},
    {"a folder that forbids it", EPERM, xStep::None},
    {"a mount point and no room on the disk", EBUSY, xStep::Reserve},
    {"another file system and a failing write", EXDEV, xStep::Write},
    {"a folder that forbids it and a failing sync", EPERM, xStep::Sync},
};

// The file and its folder given to the ordinary user, when the test runs as root.
bool GiveToOrdinaryUser(const std::string& path)
{
    return geteuid() != 0 || ::chown(path.c_str(), kNobody, kNobody) == 0;
}

// The save of the text by an ordinary user, in a child of its own: 0 when it was good, 1 when it failed, others
// when it could not be made as meant (a save beside).
int SaveAsOrdinaryUser(const std::string& path, const std::string& text)
{
    const pid_t child = ::fork();
    if (child < 0) return -1;
    if (child == 0) {
        if (geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(3);
        xWholeFile save(RefusedRename, kInjectedSteps);
        if (!save.Open(path.c_str()) || save.way() != xSaveWay::Beside) ::_exit(2);
        std::fwrite(text.data(), 1, text.size(), save.file());
        ::_exit(save.Close() == 0 ? 0 : 1);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
}

class RefusedRenameTest : public ::testing::TestWithParam<RefusedRenameCase> {
protected:
    void TearDown() override
    {
        injected = {};
        refusal = 0;
    }
};

// The file an ordinary user saves beside is written where it lies when its name refuses the new file: the same
// file, with its owner, permissions, access list and attribute, and the new text; a step of that write that fails
// leaves every byte of the earlier text. No new file is left beside it either way.
TEST_P(RefusedRenameTest, WritesTheFileWhereItLies)
{
    using namespace access_list;
    const RefusedRenameCase& c = GetParam();
    const ScratchFolder folder("quorvex-refused-rename");
    ASSERT_FALSE(folder.path().empty());
    const std::string path = folder.path() + "/earlier.sta";
    const std::string earlier = NumberedText(kEarlierSize, 'x');
    std::ofstream(path) << earlier;
    ASSERT_TRUE(GiveToOrdinaryUser(folder.path()) && GiveToOrdinaryUser(path)) << std::strerror(errno);
    ASSERT_EQ(::chmod(path.c_str(), 0664), 0);
    const std::string list = LettingTheSecondUserWrite();
    if (::setxattr(path.c_str(), kAccessList, list.data(), list.size(), 0) != 0)
        GTEST_SKIP() << "the file system keeps no access lists here: " << std::strerror(errno);
    if (::setxattr(path.c_str(), kProjectAttribute, kProject, std::strlen(kProject), 0) != 0)
        GTEST_SKIP() << "the file system keeps no user attributes here: " << std::strerror(errno);
    struct stat before = {};
    ASSERT_EQ(::stat(path.c_str(), &before), 0);

    refusal = c.error;
    injected = {c.step, 1, 0};
    const std::string text = NumberedText(kLongerSize, 'y');
    EXPECT_EQ(SaveAsOrdinaryUser(path, text), c.step == xStep::None ? 0 : 1);

    const std::string after = FileText(path);
    EXPECT_TRUE(after == (c.step == xStep::None ? text : earlier)) << "a text of " << after.size() << " bytes";
    struct stat status = {};
    ASSERT_EQ(::stat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_ino, before.st_ino);
    EXPECT_EQ(status.st_uid, before.st_uid);
    EXPECT_EQ(status.st_gid, before.st_gid);
    EXPECT_EQ(status.st_mode & 07777, 0664u);
    EXPECT_EQ(AttributeOf(path, kAccessList), list);
    EXPECT_EQ(AttributeOf(path, kProjectAttribute), kProject);
    EXPECT_EQ(folder.Names(), std::set<std::string>{"earlier.sta"});
}

INSTANTIATE_TEST_SUITE_P(Names, RefusedRenameTest, ::testing::ValuesIn(kRefusedRenames), ByTitle());

}  // namespace
