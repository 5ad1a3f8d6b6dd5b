// "Cd": the working directory changed, kept or left alone, and always shown unless abandoned.
#include "monitor/commands/directory_commands.h"

#include "monitor_fixture.h"

#include <filesystem>
#include <string>

namespace {

class CdTest : public MonitorTest {
protected:
    // Types the line, runs Cd, which must return Stay in every case, and returns the console text.
    std::string Run(const std::string& typed)
    {
        TypeInput(typed);
        EXPECT_EQ(CmdCd(nullptr, "Cd"), xCommandOutcome::Stay);
        return Console();
    }
    // The real process directory, checked apart from what Cd printed.
    static std::string Current() { return std::filesystem::current_path().string(); }
};

TEST_F(CdTest, ChangesToTheNamedDirectory)
{
    std::filesystem::create_directory("sub dir");
    // The quotes let the name hold a blank.
    EXPECT_EQ(Run(" \"sub dir\"\n"), "Current working directory : " + directory_ + "/sub dir\n");
    EXPECT_EQ(Current(), directory_ + "/sub dir");
}

TEST_F(CdTest, MinusOnlyShowsTheDirectory)
{
    EXPECT_EQ(Run(" -\n"), "Current working directory : " + directory_ + "\n");
    EXPECT_EQ(Current(), directory_);
}

TEST_F(CdTest, FailureIsReportedAndTheDirectoryStillShown)
{
    // The system error text is printed, followed by the unchanged directory.
    EXPECT_EQ(Run(" missing\n"),
              "Could not set current working directory : No such file or directory\n"
              "Current working directory : " +
                  directory_ + "\n");
    EXPECT_EQ(Current(), directory_);
}

TEST_F(CdTest, NameIsNeverGivenToAShell)
{
    // The whole text is taken as one directory name, which does not exist, so no file named pwned
    // gets created.
    EXPECT_EQ(Run(" ;touch${IFS}pwned\n"),
              "Could not set current working directory : No such file or directory\n"
              "Current working directory : " +
                  directory_ + "\n");
    EXPECT_FALSE(std::filesystem::exists("pwned"));
}

// Abandoning prints nothing, not even the directory.
TEST_F(CdTest, BracketAbandonsSilently) { EXPECT_EQ(Run(" [\n"), ""); }

TEST_F(CdTest, MissingNameIsAskedFor)
{
    std::filesystem::create_directory("next");
    // An empty line makes Cd prompt for the name, and the next line answers it.
    EXPECT_EQ(Run("\nnext\n"), "Directory name : Current working directory : " + directory_ + "/next\n");
}

}  // namespace
