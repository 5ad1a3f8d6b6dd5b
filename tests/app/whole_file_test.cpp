// The commands that write a whole file (Save-State, Save-Breakpoints, Save-Delay, Print-Coverage-Table) never
// destroy the earlier file of the name: a write that fails leaves it as it was, one that succeeds takes its place
// with its permissions, and a symbolic link stays a link to the file written.
#include "app/simulator_run.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <ostream>
#include <set>
#include <string>

#include "support/case_name.h"

namespace app_test {
namespace {

constexpr int kWide = 30000;  // milliseconds: a bound on waits, never a measure
// Smaller than every file the commands write here, larger than nothing else the simulator writes to a file.
constexpr long kFileSizeLimit = 64;
constexpr const char* kEarlier = "! The earlier save: every byte of it stays.\n";

void WriteFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

mode_t PermissionsOf(const std::string& path)
{
    struct stat status = {};
    stat(path.c_str(), &status);
    return status.st_mode & 07777;
}

// The names in the scratch directory, "." and ".." left out.
std::set<std::string> NamesIn(const std::string& directory)
{
    std::set<std::string> names;
    if (DIR* dir = opendir(directory.c_str())) {
        while (const dirent* entry = readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") names.insert(name);
        }
        closedir(dir);
    }
    return names;
}

struct WholeFileCase {
    const char* title;
    const char* before;   // commands that give the file something to hold
    const char* command;  // writes "earlier.sta"
    const char* failure;  // what the command tells when the file could not be written
};

const WholeFileCase kCommands[] = {
    {"Save-State", "", "Save-State earlier.sta\n", "Error closing State file\n"},
    {"Save-Breakpoints",
     "Breakpoint-Output approveRead Consumer - Io 1 - -\nBreakpoint-Output approveWrite Producer - Io 1 - -\n",
     "Save-Breakpoints earlier.sta\n", "Error saving breakpoints\n"},
    {"Save-Delay", "", "Save-Delay earlier.sta\n", "Error saving delays\n"},
    {"Print-Coverage-Table", "", "Print-Coverage-Table earlier.sta\n", "Error closing Test coverage file\n"},
};

void PrintTo(const WholeFileCase& c, std::ostream* out) { *out << c.title; }

class WholeFileTest : public ::testing::TestWithParam<WholeFileCase> {};

// Past "ulimit -f" the write fails as on a full disk: it is told, and the earlier file of the name is untouched,
// with no new file left beside it.
TEST_P(WholeFileTest, AFailedWriteKeepsTheEarlierFile)
{
    const WholeFileCase& c = GetParam();
    SimulatorRun run(xConsole::Pipe, kFileSizeLimit);
    ASSERT_TRUE(run.Started());
    WriteFile(run.PathOf("earlier.sta"), kEarlier);
    run.Type(std::string("Set-Trace 0\n") + c.before + c.command);
    ASSERT_TRUE(run.WaitForOutput(c.failure, kWide)) << run.Output();
    run.Type("Exit\n");
    ASSERT_TRUE(run.WaitForEnd(kWide).has_value());
    EXPECT_EQ(run.FileText("earlier.sta"), kEarlier);
    const std::set<std::string> names = {"earlier.sta", "stderr.txt"};
    EXPECT_EQ(NamesIn(run.PathOf("")), names);
}

INSTANTIATE_TEST_SUITE_P(Commands, WholeFileTest, ::testing::ValuesIn(kCommands), ByTitle());

// A good save takes the earlier file's place with its permissions; a new file gets those every new file gets; a
// symbolic link stays a link and its target is written; a name with a directory part is written there.
TEST(WholeFile, AGoodSaveTakesThePlaceOfTheEarlierFile)
{
    SimulatorRun run(xConsole::Pipe);
    ASSERT_TRUE(run.Started());
    WriteFile(run.PathOf("earlier.sta"), kEarlier);
    chmod(run.PathOf("earlier.sta").c_str(), 0640);
    WriteFile(run.PathOf("target.sta"), kEarlier);
    ASSERT_EQ(symlink("target.sta", run.PathOf("link.sta").c_str()), 0);
    ASSERT_EQ(mkdir(run.PathOf("sub").c_str(), 0755), 0);
    run.Type(
        "Set-Trace 0\nSave-State earlier.sta\nSave-State fresh.sta\nSave-State link.sta\n"
        "Save-State sub/in.sta\nNow\n");
    ASSERT_TRUE(run.WaitForOutput("Now = ", kWide)) << run.Output();
    run.Type("Exit\n");
    ASSERT_TRUE(run.WaitForEnd(kWide).has_value());

    const std::string saved = run.FileText("fresh.sta");
    ASSERT_EQ(saved.rfind("! System Quorvex\n", 0), 0u) << saved.substr(0, 200);
    EXPECT_EQ(run.FileText("earlier.sta"), saved);
    EXPECT_EQ(PermissionsOf(run.PathOf("earlier.sta")), 0640u);
    const mode_t mask = umask(0);
    umask(mask);
    EXPECT_EQ(PermissionsOf(run.PathOf("fresh.sta")), 0666u & ~mask);

    struct stat link = {};
    ASSERT_EQ(lstat(run.PathOf("link.sta").c_str(), &link), 0);
    EXPECT_TRUE(S_ISLNK(link.st_mode));
    EXPECT_EQ(run.FileText("target.sta"), saved);
    EXPECT_EQ(run.FileText("sub/in.sta"), saved);
    EXPECT_EQ(NamesIn(run.PathOf("sub")), std::set<std::string>{"in.sta"});
}

}  // namespace
}  // namespace app_test
