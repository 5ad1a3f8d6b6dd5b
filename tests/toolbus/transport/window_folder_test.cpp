// The bus tests' window folder: a new, empty one for every test, never the caller's.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <string>

#include "toolbus/transport/local_windows.h"

namespace {

std::set<std::string> foldersSeen;

class WindowFolder : public ::testing::TestWithParam<int> {};

// Run twice: whichever runs second would meet the first one's folder, were it shared.
TEST_P(WindowFolder, IsNewAndEmptyForEveryTest)
{
    const char* base = std::getenv("XDG_RUNTIME_DIR");
    ASSERT_NE(base, nullptr) << "the caller's default folder would be used";
    EXPECT_TRUE(foldersSeen.insert(base).second) << base;
    const std::string directory = WindowDirectory();
    ASSERT_FALSE(directory.empty());
    int entries = 0;
    EnumerateWindows(
        [](const xWindowEntry&, void* count) {
            ++*static_cast<int*>(count);
            return 1;
        },
        &entries);
    EXPECT_EQ(entries, 0);
}

INSTANTIATE_TEST_SUITE_P(Twice, WindowFolder, ::testing::Values(1, 2),
                         [](const auto& info) { return info.param == 1 ? "First" : "Second"; });

}  // namespace
