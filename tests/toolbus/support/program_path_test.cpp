// Splitting and joining of program paths.
#include "toolbus/support/program_path.h"

#include <gtest/gtest.h>

#include <ostream>

#include <string>
#include <vector>

#include "toolbus/support/bus_memory.h"

#include "support/case_name.h"

namespace {

// One path with its expected parts: the drive letter, the directories in order, the file name,
// whether it is relative (1) or not (0), and what GetDirectoryPart returns for it.
struct PathCase {
    const char* path;
    const char* drive;  // null: none
    std::vector<std::string> directories;
    const char* fileName;  // null: none
    int relative;
    const char* directoryPart;
};

void PrintTo(const PathCase& c, std::ostream* out) { *out << '"' << c.path << '"'; }

class ParsePathCases : public ::testing::TestWithParam<PathCase> {};

// Each case is checked twice: through the parsed structure, then through GetDirectoryPart, whose
// result is freed with FreeBlock.
TEST_P(ParsePathCases, SplitsDriveDirectoriesAndFile)
{
    const PathCase& c = GetParam();
    xParsedPath* path = ParsePath(c.path);
    ASSERT_NE(path, nullptr);
    if (c.drive == nullptr)
        EXPECT_EQ(path->drive, nullptr);
    else
        EXPECT_STREQ(path->drive, c.drive);
    if (c.fileName == nullptr)
        EXPECT_EQ(path->fileName, nullptr);
    else
        EXPECT_STREQ(path->fileName, c.fileName);
    // ASSERT stops on a count mismatch, so the item loop never reads past the expected list.
    ASSERT_EQ(StringVectorCount(path->directories), static_cast<int>(c.directories.size()));
    for (std::size_t i = 0; i < c.directories.size(); ++i)
        EXPECT_EQ(StringVectorItem(path->directories, static_cast<int>(i)), c.directories[i]);
    EXPECT_EQ(path->relative, c.relative);
    FreeParsedPath(path);

    char* part = GetDirectoryPart(c.path);
    EXPECT_STREQ(part, c.directoryPart);
    FreeBlock(part);
}

// The cases show the rules: backslashes and doubled separators count as one separator, the
// directory part is rebuilt with '/', leading blanks are skipped, a path ending in a separator has
// no file name, a path without a leading separator is relative even after a drive ("C:x\\y"), and
// a lone drive gives "D:".
INSTANTIATE_TEST_SUITE_P(
    Paths, ParsePathCases,
    ::testing::Values(PathCase{"C:\\a\\\\b\\c.exe", "C", {"a", "b"}, "c.exe", 0, "C:/a/b/"},
                      PathCase{"sim.exe", nullptr, {}, "sim.exe", 1, ""},
                      PathCase{"  /usr/bin/quorvex-sim", nullptr, {"usr", "bin"}, "quorvex-sim", 0, "usr/bin/"},
                      PathCase{"build//tests/", nullptr, {"build", "tests"}, nullptr, 1, "build/tests/"},
                      PathCase{"C:x\\y", "C", {"x"}, "y", 1, "C:x/"}, PathCase{"D:", "D", {}, nullptr, 1, "D:"}),
    [](const auto& info) { return NumberedCaseName(info.index, info.param.path); });

TEST(ParsePath, EmptyOrBlankTextGivesNone)
{
    // Null, empty and blank-only text parse to nothing, yet GetDirectoryPart still returns an
    // allocated string that must be freed.
    EXPECT_EQ(ParsePath(nullptr), nullptr);
    EXPECT_EQ(ParsePath(""), nullptr);
    EXPECT_EQ(ParsePath("   "), nullptr);
    char* part = GetDirectoryPart(nullptr);
    EXPECT_STREQ(part, "");
    FreeBlock(part);
    part = GetDirectoryPart("  ");  // does not parse: a copy of itself
    EXPECT_STREQ(part, "  ");
    FreeBlock(part);
}

TEST(ParsePath, FileNameCanBeReplaced)
{
    xParsedPath* path = ParsePath("/a/b");
    // SetPathFileName replaces the file name; null removes it.
    SetPathFileName(path, "c");
    EXPECT_STREQ(path->fileName, "c");
    SetPathFileName(path, nullptr);
    EXPECT_EQ(path->fileName, nullptr);
    FreeParsedPath(path);
    FreeParsedPath(nullptr);
}

TEST(JoinDirectoryAndFile, AddsOneSeparatorOnlyWhenMissing)
{
    // A '/' is added only when the directory does not already end in a separator; an existing
    // backslash is kept as it is.
    EXPECT_STREQ(JoinDirectoryAndFile("/work", "sim"), "/work/sim");
    EXPECT_STREQ(JoinDirectoryAndFile("/work/", "sim"), "/work/sim");
    EXPECT_STREQ(JoinDirectoryAndFile("C:\\work\\", "sim"), "C:\\work\\sim");
}

TEST(CurrentDirectory, IsAbsolute)
{
    const char* error = nullptr;
    char* directory = GetCurrentDirectoryText(&error);
    ASSERT_NE(directory, nullptr);
    // The result is expected to start at the root and to leave the error pointer at null.
    EXPECT_EQ(directory[0], '/');
    EXPECT_EQ(error, nullptr);
    FreeBlock(directory);
}

}  // namespace
