// The private window directory is refused whenever anyone but its owner can reach into it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "toolbus/fake_broker_window.h"
#include "toolbus/transport/local_windows.h"

namespace {

// Local window state is reset both before and after each test, so what one test registers is never
// seen by the next.
class WindowDirectoryTest : public ::testing::Test {
protected:
    void SetUp() override { ResetLocalWindows(); }
    void TearDown() override { ResetLocalWindows(); }

    static std::string OwnPath()
    {
        // This is the path WindowDirectory is expected to return: the runtime directory, then a
        // fixed prefix, then the effective user id.
        return std::string(std::getenv("XDG_RUNTIME_DIR")) + "/zyt3-windows-" + std::to_string(geteuid());
    }

    testbus::PrivateWindowDirectory directory;
};

class WindowDirectoryModes : public WindowDirectoryTest, public ::testing::WithParamInterface<mode_t> {};

TEST_P(WindowDirectoryModes, AGroupOrOthersBitIsRefused)
{
    const mode_t mode = GetParam();
    const std::string path = OwnPath();
    // mkdir's mode is masked by the umask; the chmod that follows sets the exact mode under test.
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
    // An empty result means the directory was refused; the mode is printed in octal so a failure
    // names it as written below.
    EXPECT_EQ(WindowDirectory(), "") << std::oct << mode;
    // The directory is removed even when the check above fails, because EXPECT does not stop the
    // test, so the next mode can mkdir it again.
    ASSERT_EQ(rmdir(path.c_str()), 0);
}

// Every mode here has at least one group or other bit set; 0700 is checked separately below.
INSTANTIATE_TEST_SUITE_P(Modes, WindowDirectoryModes,
                         ::testing::Values(0755, 0750, 0705, 0701, 0770, 0710, 0702, 0720, 0777),
                         [](const ::testing::TestParamInfo<mode_t>& info) {
                             // The name is built from the octal digits: for 0755, which is 493,
                             // 493/64 is 7, 493/8%8 is 5 and 493%8 is 5, giving "Mode0755".
                             return "Mode0" + std::to_string(info.param / 64) + std::to_string(info.param / 8 % 8) +
                                    std::to_string(info.param % 8);
                         });

// The owner's own mode is taken as it is.
TEST_F(WindowDirectoryTest, TheOwnersOwnDirectoryIsTaken)
{
    const std::string path = OwnPath();
    ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
    EXPECT_EQ(WindowDirectory(), path);
}

}  // namespace
