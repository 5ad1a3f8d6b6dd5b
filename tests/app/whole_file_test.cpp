// The commands that write a whole file (Save-State, Save-Breakpoints, Save-Delay, Print-Coverage-Table) never
// destroy the earlier file of the name: a write that fails leaves it as it was, whatever the name is (a symbolic
// link, a file with another name, a file in a folder where no file may be made), one that succeeds takes its place
// with its permissions, a file that may not be written or that an open log writes is refused, and a save into a
// pipe never holds off a termination signal. The files that the program reads and makes besides: a folder given
// as a file to read, the console as a log, the mode of new files.
#include "app/simulator_run.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "support/access_list.h"
#include "support/case_name.h"
#include "support/count_pieces.h"

namespace app_test {
namespace {

constexpr int kWide = 30000;  // milliseconds: a bound on waits, never a measure
// Smaller than every file the commands write here, larger than nothing else the simulator writes to a file.
constexpr long kFileSizeLimit = 64;
constexpr const char* kEarlier = "! The earlier save: every byte of it stays.\n";
// Lines that make every file the commands write larger than a pipe's smallest buffer and than a page of a file
// system, with room to spare.
constexpr int kGrowthLines = 200;
constexpr int kPage = 4096;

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

bool EndsWith(const std::string& text, const std::string& end)
{
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

struct WholeFileCase {
    const char* title;
    const char* before;   // commands that give the file something to hold
    const char* command;  // followed by the file's name
    const char* failure;  // what the command tells when the file could not be written
    const char* growth;   // a command that adds to the file; empty when the file is large already
};

const WholeFileCase kCommands[] = {
    {"Save-State", "", "Save-State", "Error closing State file\n", "Create Producer null\n"},
    {"Save-Breakpoints",
     "Breakpoint-Output approveRead Consumer - Io 1 - -\nBreakpoint-Output approveWrite Producer - Io 1 - -\n",
     "Save-Breakpoints", "Error saving breakpoints\n", "Breakpoint-Output approveRead Consumer - Io 1 - -\n"},
    {"Save-Delay", "", "Save-Delay", "Error saving delays\n",
     "Define-At-Delay #ZYTREF(SDL,C:\\temp\\TRIALBOXKELMOR7\\Io.spr(1),122(60,35),1,1) 5\n"},
    {"Print-Coverage-Table", "", "Print-Coverage-Table", "Error closing Test coverage file\n", ""},
};

void PrintTo(const WholeFileCase& c, std::ostream* out) { *out << c.title; }

// The command line that writes the file of the name.
std::string WriteInto(const WholeFileCase& c, const std::string& name)
{
    return std::string(c.command) + " " + name + "\n";
}

// The commands before, with the growth that makes the file larger than a page.
std::string LargeFile(const WholeFileCase& c)
{
    std::string typed = std::string("Set-Trace 0\n") + c.before;
    for (int i = 0; i < kGrowthLines; ++i)
        typed += c.growth;
    return typed;
}

// The earlier files of three names that can only be written where they are, or beside another name: a symbolic
// link "link.sta" to "target.sta", "hard.sta" with the second name "other.sta", and "earlier.sta" in "folder",
// where no file may be made; all in the folder `in` of the scratch directory, and the child's.
void MakeEarlierFiles(const SimulatorRun& run, const std::string& in)
{
    WriteFile(run.PathOf(in + "target.sta"), kEarlier);
    ASSERT_EQ(symlink("target.sta", run.PathOf(in + "link.sta").c_str()), 0);
    WriteFile(run.PathOf(in + "hard.sta"), kEarlier);
    ASSERT_EQ(link(run.PathOf(in + "hard.sta").c_str(), run.PathOf(in + "other.sta").c_str()), 0);
    ASSERT_EQ(mkdir(run.PathOf(in + "folder").c_str(), 0755), 0);
    WriteFile(run.PathOf(in + "folder/earlier.sta"), kEarlier);
    for (const char* name : {"target.sta", "link.sta", "hard.sta", "folder", "folder/earlier.sta"})
        run.GiveToChild(in + name);
    ASSERT_EQ(chmod(run.PathOf(in + "folder").c_str(), 0555), 0);
}

std::string WriteEarlierFiles(const WholeFileCase& c, const std::string& in)
{
    return WriteInto(c, in + "link.sta") + WriteInto(c, in + "hard.sta") + WriteInto(c, in + "folder/earlier.sta");
}

void ExpectEarlierFilesKept(const SimulatorRun& run, const std::string& in)
{
    chmod(run.PathOf(in + "folder").c_str(), 0755);
    for (const char* name : {"target.sta", "hard.sta", "other.sta", "folder/earlier.sta"})
        EXPECT_EQ(run.FileText(in + name), kEarlier) << name;
    struct stat status = {};
    ASSERT_EQ(lstat(run.PathOf(in + "link.sta").c_str(), &status), 0);
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    ASSERT_EQ(stat(run.PathOf(in + "hard.sta").c_str(), &status), 0);
    EXPECT_EQ(status.st_nlink, 2u);
    EXPECT_EQ(NamesIn(run.PathOf(in + "folder")), std::set<std::string>{"earlier.sta"});
}

// A small file system of its own, mounted on a folder of the scratch directory for the test's length.
class SmallFileSystem {
public:
    explicit SmallFileSystem(const std::string& path) : path_(path)
    {
        if (mkdir(path.c_str(), 0755) != 0) return;
        mounted_ = mount("tmpfs", path.c_str(), "tmpfs", 0, "size=256k") == 0;
    }
    ~SmallFileSystem()
    {
        if (mounted_) umount2(path_.c_str(), MNT_DETACH);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool Mounted() const { return mounted_; }
    // Every free block taken by the file of the name.
    bool Fill(const std::string& name) const
    {
        const int fd = open((path_ + "/" + name).c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0) return false;
        const std::string block(kPage, 'x');
        while (write(fd, block.data(), block.size()) > 0) {}
        const bool full = errno == ENOSPC;
        close(fd);
        return full;
    }

private:
    std::string path_;
    bool mounted_ = false;
};

// One file bound over another, as a container gets a file of its host, for the test's length.
class BoundFile {
public:
    BoundFile(const std::string& source, const std::string& target) : target_(target)
    {
        bound_ = mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr) == 0;
    }
    ~BoundFile()
    {
        if (bound_) umount2(target_.c_str(), MNT_DETACH);
    }
    BoundFile(const BoundFile&) = delete;
    BoundFile& operator=(const BoundFile&) = delete;

    bool Bound() const { return bound_; }

private:
    std::string target_;
    bool bound_ = false;
};

class WholeFileTest : public ::testing::TestWithParam<WholeFileCase> {};

// Past "ulimit -f" the write fails as on a full disk: it is told, and the earlier file of the name is untouched,
// with no new file left beside it.
TEST_P(WholeFileTest, AFailedWriteKeepsTheEarlierFile)
{
    const WholeFileCase& c = GetParam();
    SimulatorRun run(xConsole::Pipe, kFileSizeLimit);
    ASSERT_TRUE(run.Started());
    WriteFile(run.PathOf("earlier.sta"), kEarlier);
    run.Type(std::string("Set-Trace 0\n") + c.before + WriteInto(c, "earlier.sta"));
    ASSERT_TRUE(run.WaitForOutput(c.failure, kWide)) << run.Output();
    run.Type("Exit\n");
    ASSERT_TRUE(run.WaitForEnd(kWide).has_value());
    EXPECT_EQ(run.FileText("earlier.sta"), kEarlier);
    const std::set<std::string> names = {"earlier.sta", "stderr.txt"};
    EXPECT_EQ(NamesIn(run.PathOf("")), names);
}

// A file that its owner made read-only is refused, as a shell's write to it is, and stays as it was.
TEST_P(WholeFileTest, AFileThatMayNotBeWrittenIsRefused)
{
    const WholeFileCase& c = GetParam();
    SimulatorRun run(xConsole::Pipe, xChildSettings{.ordinaryUser = true});
    ASSERT_TRUE(run.Started());
    WriteFile(run.PathOf("earlier.sta"), kEarlier);
    run.GiveToChild("earlier.sta");
    ASSERT_EQ(chmod(run.PathOf("earlier.sta").c_str(), 0444), 0);
    run.Type(std::string("Set-Trace 0\n") + c.before + WriteInto(c, "earlier.sta"));
    ASSERT_TRUE(run.WaitForOutput("File earlier.sta could not be created\n", kWide)) << run.Output();
    run.Type("Exit\n");
    ASSERT_TRUE(run.WaitForEnd(kWide).has_value());
    EXPECT_EQ(run.FileText("earlier.sta"), kEarlier);
    EXPECT_EQ(PermissionsOf(run.PathOf("earlier.sta")), 0444u);
    const std::set<std::string> names = {"earlier.sta", "stderr.txt"};
    EXPECT_EQ(NamesIn(run.PathOf("")), names);
}

// Past "ulimit -f", a symbolic link, a file with a second name and a file in a folder where no file may be made
// keep every byte of the earlier file, the link and the second name.
TEST_P(WholeFileTest, AFailedWriteKeepsTheEarlierFileOfEveryKindOfName)
{
    const WholeFileCase& c = GetParam();
    SimulatorRun run(xConsole::Pipe, xChildSettings{.fileSizeLimit = kFileSizeLimit, .ordinaryUser = true});
    ASSERT_TRUE(run.Started());
    MakeEarlierFiles(run, "");
    run.Type(LargeFile(c) + WriteEarlierFiles(c, ""));
    ASSERT_TRUE(run.WaitForOutput(c.failure, kWide, 3)) << run.Output();
    run.Type("Exit\n");
    ASSERT_TRUE(run.WaitForEnd(kWide).has_value());
    ExpectEarlierFilesKept(run, "");
    const std::set<std::string> names = {"target.sta", "link.sta", "hard.sta", "other.sta", "folder", "stderr.txt"};
    EXPECT_EQ(NamesIn(run.PathOf("")), names);
}

// The same names on a file system with no free block left.
TEST_P(WholeFileTest, AFullFileSystemKeepsTheEarlierFileOfEveryKindOfName)
{
    const WholeFileCase& c = GetParam();
    SimulatorRun run(xConsole::Pipe, xChildSettings{.ordinaryUser = true});
    ASSERT_TRUE(run.Started());
    SmallFileSystem full(run.PathOf("full"));
    if (!full.Mounted()) GTEST_SKIP() << "no file system may be mounted here (mounting a tmpfs needs root)";
    run.GiveToChild("full");
    MakeEarlierFiles(run, "full/");
    ASSERT_TRUE(full.Fill("filler"));
    run.Type(LargeFile(c) + WriteEarlierFiles(c, "full/"));
    ASSERT_TRUE(run.WaitForOutput(c.failure, kWide, 3)) << run.Output();
    run.Type("Exit\n");
    ASSERT_TRUE(run.WaitForEnd(kWide).has_value());
    ExpectEarlierFilesKept(run, "full/");
    const std::set<std::string> names = {"target.sta", "link.sta", "hard.sta", "other.sta", "folder", "filler"};
    EXPECT_EQ(NamesIn(run.PathOf("full")), names);
}

// The file of an open signal log is refused, as those of the other logs are: the log keeps every line, the same
// as a second log of the same signals.
TEST_P(WholeFileTest, TheFileOfAnOpenSignalLogIsRefused)
{
    const WholeFileCase& c = GetParam();
    SimulatorRun run(xConsole::Pipe);
    ASSERT_TRUE(run.Started());
    run.Type("Set-Trace 0\nSignal-Log - s.txt\nSignal-Log - witness.txt\nProceed-Until 1001\n");
    run.Type(c.before + WriteInto(c, "s.txt") + "Remove-All-Breakpoints\nProceed-Until 1200\nNow\n");
    ASSERT_TRUE(run.WaitForOutput("File s.txt is written by the open signal log: it is not overwritten\n", kWide))
        << run.Output();
    ASSERT_TRUE(run.WaitForOutput("Now = 1200", kWide)) << run.Output();
    run.Type("Exit\n");
    ASSERT_TRUE(run.WaitForEnd(kWide).has_value());
    const std::string log = run.FileText("s.txt");
    const std::string witness = run.FileText("witness.txt");
    ASSERT_EQ(log.rfind("Signal log for system", 0), 0u) << log.substr(0, 200);
    EXPECT_GT(Count(witness, "\n"), 2);
    EXPECT_EQ(log.substr(log.find('\n')), witness.substr(witness.find('\n')));
}

// A save into a named pipe whose reader takes the text slowly: a termination signal ends the program while the
// reader is still far from the end of the file, by the signal, with the MSC log completed.
TEST_P(WholeFileTest, ASaveIntoASlowlyReadPipeTakesATerminationSignal)
{
    const WholeFileCase& c = GetParam();
    SimulatorRun run(xConsole::File);
    ASSERT_TRUE(run.Started());
    const std::string pipe = run.PathOf("pipe");
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(reader, 0);
    ASSERT_EQ(fcntl(reader, F_SETPIPE_SZ, kPage), kPage);
    run.Type("Start-Batch-MSC-Log 0 run.mpr\n" + LargeFile(c) + WriteInto(c, "whole.sta") + WriteInto(c, "pipe"));
    // The pipe is full: the save waits for the reader.
    int held = 0;
    ASSERT_TRUE(Eventually(kWide, [&] { return ioctl(reader, FIONREAD, &held) == 0 && held == kPage; }));
    const long whole = run.FileSize("whole.sta");
    ASSERT_GT(whole, 2 * kPage);
    run.Signal(SIGTERM);
    long taken = 0;
    char slice[32];
    std::optional<xEnd> end;
    for (int waited = 0; !end && waited < kWide; waited += 50) {
        const ssize_t count = read(reader, slice, sizeof slice);
        if (count > 0) taken += count;
        end = run.WaitForEnd(50);
    }
    for (ssize_t count = 0; (count = read(reader, slice, sizeof slice)) > 0;)
        taken += count;
    close(reader);
    ASSERT_TRUE(end.has_value()) << "still writing into the pipe";
    EXPECT_TRUE(end->bySignal);
    EXPECT_EQ(end->number, SIGTERM);
    EXPECT_LT(taken, whole) << "the program ended only once the reader had taken the whole file";
    EXPECT_TRUE(EndsWith(run.FileText("run.mpr"), "\nendmsc;\n"));
}

// A name that a save left beside the file when its program ended half-way is passed over, and kept: the new save
// is whole.
TEST_P(WholeFileTest, AStaleTemporaryNameIsPassedOver)
{
    const WholeFileCase& c = GetParam();
    SimulatorRun run(xConsole::Pipe);
    ASSERT_TRUE(run.Started());
    WriteFile(run.PathOf("earlier.sta"), kEarlier);
    const std::string stale = ".saving-" + std::to_string(run.Pid()) + "-";
    WriteFile(run.PathOf(stale + "1"), "stale\n");
    ASSERT_EQ(symlink("earlier.sta", run.PathOf(stale + "2").c_str()), 0);
    run.Type(std::string("Set-Trace 0\n") + c.before + WriteInto(c, "earlier.sta") + WriteInto(c, "whole.sta") +
             "Now\n");
    ASSERT_TRUE(run.WaitForOutput("Now = ", kWide)) << run.Output();
    run.Type("Exit\n");
    ASSERT_TRUE(run.WaitForEnd(kWide).has_value());
    const std::string whole = run.FileText("whole.sta");
    EXPECT_GT(whole.size(), 10u);
    EXPECT_EQ(run.FileText("earlier.sta"), whole);
    EXPECT_EQ(run.FileText(stale + "1"), "stale\n");
    char target[64] = {};
    ASSERT_GT(readlink(run.PathOf(stale + "2").c_str(), target, sizeof target - 1), 0);
    EXPECT_STREQ(target, "earlier.sta");
}

// A file bound over the name (a mount point) refuses a new file in its place: the save goes into it where it lies.
TEST_P(WholeFileTest, AFileThatIsAMountPointIsSaved)
{
    const WholeFileCase& c = GetParam();
    SimulatorRun run(xConsole::Pipe);
    ASSERT_TRUE(run.Started());
    WriteFile(run.PathOf("host.sta"), kEarlier);
    WriteFile(run.PathOf("mounted.sta"), "");
    BoundFile bound(run.PathOf("host.sta"), run.PathOf("mounted.sta"));
    if (!bound.Bound())
        GTEST_SKIP() << "no file may be bound here (binding a file needs root): " << std::strerror(errno);
    run.Type(std::string("Set-Trace 0\n") + c.before + WriteInto(c, "mounted.sta") + "Now\n");
    ASSERT_TRUE(run.WaitForOutput("Now = ", kWide)) << run.Output();
    EXPECT_EQ(run.Output().find(c.failure), std::string::npos) << run.Output();
    const std::string saved = run.FileText("mounted.sta");
    EXPECT_NE(saved, kEarlier) << "nothing was saved";
    EXPECT_EQ(run.FileText("host.sta"), saved);
    run.Type("Exit\n");
    ASSERT_TRUE(run.WaitForEnd(kWide).has_value());
    EXPECT_EQ(NamesIn(run.PathOf("")), (std::set<std::string>{"host.sta", "mounted.sta", "stderr.txt"}));
}

INSTANTIATE_TEST_SUITE_P(Commands, WholeFileTest, ::testing::ValuesIn(kCommands), ByTitle());

// What a file and its folder hold besides the text: the file's own access list and attribute, and a default access
// list of the folder, which a new file made there gets.
struct AccessCase {
    const char* title;
    bool ownList;        // the earlier file has an access list letting a second user write it, and an attribute
    bool folderDefault;  // the file lies in a folder with a default access list
};

const AccessCase kAccessCases[] = {
    {"its own access list", true, false},
    {"no access list in a folder with a default one", false, true},
    {"its own access list in a folder with a default one", true, true},
};

void PrintTo(const AccessCase& c, std::ostream* out) { *out << c.title; }

class AccessListTest : public ::testing::TestWithParam<std::tuple<WholeFileCase, AccessCase>> {};

// A good save keeps what a file written where it lies keeps, as an ordinary user saves it: exactly the access list
// the earlier file had, or none, whatever its folder gives a new file, and an extended attribute of its own.
TEST_P(AccessListTest, AGoodSaveKeepsExactlyTheAccessListAndTheAttributes)
{
    using namespace access_list;
    const auto& [c, access] = GetParam();
    SimulatorRun run(xConsole::Pipe, xChildSettings{.ordinaryUser = true});
    ASSERT_TRUE(run.Started());
    const std::string in = access.folderDefault ? "shared/" : "";
    if (!in.empty()) {
        ASSERT_EQ(mkdir(run.PathOf(in).c_str(), 0775), 0);
        run.GiveToChild(in);
    }
    const std::string path = run.PathOf(in + "earlier.sta");
    WriteFile(path, kEarlier);
    run.GiveToChild(in + "earlier.sta");
    ASSERT_EQ(chmod(path.c_str(), 0664), 0);
    const std::string list = LettingTheSecondUserWrite();
    if (access.ownList) {
        if (setxattr(path.c_str(), kAccessList, list.data(), list.size(), 0) != 0)
            GTEST_SKIP() << "the file system keeps no access lists here: " << std::strerror(errno);
        if (setxattr(path.c_str(), kProjectAttribute, kProject, std::strlen(kProject), 0) != 0)
            GTEST_SKIP() << "the file system keeps no user attributes here: " << std::strerror(errno);
    }
    // Set once the earlier file is made, which so has no list from its folder.
    if (access.folderDefault && setxattr(run.PathOf(in).c_str(), kDefaultAccessList, list.data(), list.size(), 0) != 0)
        GTEST_SKIP() << "the file system keeps no default access lists here: " << std::strerror(errno);
    run.Type(std::string("Set-Trace 0\n") + c.before + WriteInto(c, in + "earlier.sta") + "Now\n");
    ASSERT_TRUE(run.WaitForOutput("Now = ", kWide)) << run.Output();
    run.Type("Exit\n");
    ASSERT_TRUE(run.WaitForEnd(kWide).has_value());
    EXPECT_EQ(run.Output().find(c.failure), std::string::npos) << run.Output();
    EXPECT_NE(run.FileText(in + "earlier.sta"), kEarlier) << "nothing was saved";
    EXPECT_EQ(AttributeOf(path, kAccessList), access.ownList ? list : "");
    EXPECT_EQ(AttributeOf(path, kProjectAttribute), access.ownList ? kProject : "");
    EXPECT_EQ(PermissionsOf(path), 0664u);
    const std::set<std::string> names =
        in.empty() ? std::set<std::string>{"earlier.sta", "stderr.txt"} : std::set<std::string>{"earlier.sta"};
    EXPECT_EQ(NamesIn(run.PathOf(in)), names);
}

std::string CommandAndAccessName(const ::testing::TestParamInfo<std::tuple<WholeFileCase, AccessCase>>& info)
{
    return CaseName(std::get<0>(info.param).title) + "_" + CaseName(std::get<1>(info.param).title);
}

INSTANTIATE_TEST_SUITE_P(Commands, AccessListTest,
                         ::testing::Combine(::testing::ValuesIn(kCommands), ::testing::ValuesIn(kAccessCases)),
                         CommandAndAccessName);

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

// A save by root over an ordinary user's file leaves the file that user's, with its group and permissions.
TEST(WholeFile, AGoodSaveKeepsTheOwnerOfTheEarlierFile)
{
    if (geteuid() != 0) GTEST_SKIP() << "only root saves over another user's file";
    constexpr uid_t kOwner = 65534;
    SimulatorRun run(xConsole::Pipe);
    ASSERT_TRUE(run.Started());
    WriteFile(run.PathOf("earlier.sta"), kEarlier);
    ASSERT_EQ(chown(run.PathOf("earlier.sta").c_str(), kOwner, kOwner), 0);
    ASSERT_EQ(chmod(run.PathOf("earlier.sta").c_str(), 0640), 0);
    run.Type("Set-Trace 0\nSave-State earlier.sta\nNow\n");
    ASSERT_TRUE(run.WaitForOutput("Now = ", kWide)) << run.Output();
    run.Type("Exit\n");
    ASSERT_TRUE(run.WaitForEnd(kWide).has_value());
    struct stat status = {};
    ASSERT_EQ(stat(run.PathOf("earlier.sta").c_str(), &status), 0);
    EXPECT_EQ(run.FileText("earlier.sta").rfind("! System Quorvex\n", 0), 0u);
    EXPECT_EQ(status.st_uid, kOwner);
    EXPECT_EQ(status.st_gid, kOwner);
    EXPECT_EQ(status.st_mode & 07777, 0640u);
}

// The events of a file or a directory (the names made in it), as they come.
class FileWatch {
public:
    FileWatch(const std::string& path, std::uint32_t events) : fd_(inotify_init1(IN_CLOEXEC | IN_NONBLOCK))
    {
        if (fd_ >= 0) inotify_add_watch(fd_, path.c_str(), events);
    }
    ~FileWatch()
    {
        if (fd_ >= 0) close(fd_);
    }
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

    // Forgets the events so far (the test's own reads of the file among them).
    void Drain()
    {
        alignas(inotify_event) char events[4096];
        while (read(fd_, events, sizeof events) > 0) {}
    }
    // Waits for an event; of a directory, for a name that begins with the prefix. False after the time.
    bool WaitFor(const std::string& prefix, int timeoutMs)
    {
        alignas(inotify_event) char events[4096];
        for (int waited = 0; waited < timeoutMs; waited += 50) {
            pollfd ready{fd_, POLLIN, 0};
            if (poll(&ready, 1, 50) <= 0) continue;
            const ssize_t size = read(fd_, events, sizeof events);
            for (ssize_t at = 0; at < size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(events + at);
                if (prefix.empty() || (event->len > 0 && std::string(event->name).rfind(prefix, 0) == 0)) return true;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
        return false;
    }

private:
    int fd_;
};

bool HasNameBeginning(const std::set<std::string>& names, const std::string& prefix)
{
    for (const std::string& name : names)
        if (name.rfind(prefix, 0) == 0) return true;
    return false;
}

struct TerminatedSaveCase {
    const char* title;
    bool secondName;  // the file has a second name, "other.sta": it is written in place, else beside
};

const TerminatedSaveCase kTerminatedSaves[] = {
    {"beside", false},
    {"in place", true},
};

void PrintTo(const TerminatedSaveCase& c, std::ostream* out) { *out << c.title; }

class TerminatedSaveTest : public ::testing::TestWithParam<TerminatedSaveCase> {};

// A termination signal that comes while a large state is saved to a regular file ends the program within the
// save, by the signal: the earlier file is as it was, and no new file is left beside it. The program is held still
// the moment the save begins (its new file beside is made, or the earlier file opened to be written in place), so
// that the signal is sure to come while the save is under way; a save that was done by then is tried again, with
// one more instance, so that every save differs from the one before.
TEST_P(TerminatedSaveTest, EndsTheProgramWithTheEarlierFileKept)
{
    constexpr int kInstances = 10000;
    constexpr int kAttempts = 50;
    const TerminatedSaveCase& c = GetParam();
    // The console is a file: the lines that the creates print never fill a pipe that the test does not read.
    SimulatorRun run(xConsole::File);
    ASSERT_TRUE(run.Started());
    const auto nowShown = [&run](int times) {
        return Eventually(kWide, [&] { return Count(run.Output(), "Now = ") >= times; });
    };
    WriteFile(run.PathOf("earlier.sta"), kEarlier);
    std::set<std::string> names = {"console.txt", "earlier.sta", "stderr.txt"};
    if (c.secondName) {
        ASSERT_EQ(link(run.PathOf("earlier.sta").c_str(), run.PathOf("other.sta").c_str()), 0);
        names.insert("other.sta");
    }
    std::string typed = "Set-Trace 0\n";
    for (int i = 0; i < kInstances; ++i)
        typed += "Create Producer null\n";
    run.Type(typed + "Now\n");
    ASSERT_TRUE(nowShown(1)) << run.Output();
    const std::string fresh = ".saving-" + std::to_string(run.Pid()) + "-";
    FileWatch watch(c.secondName ? run.PathOf("earlier.sta") : run.PathOf(""), c.secondName ? IN_OPEN : IN_CREATE);
    for (int attempt = 1; attempt <= kAttempts; ++attempt) {
        const std::string earlier = run.FileText("earlier.sta");
        watch.Drain();
        run.Type("Create Producer null\nSave-State earlier.sta\nNow\n");
        ASSERT_TRUE(watch.WaitFor(c.secondName ? "" : fresh, kWide)) << run.Output();
        run.Signal(SIGSTOP);
        const bool underWay =
            c.secondName ? run.FileText("earlier.sta") == earlier : HasNameBeginning(NamesIn(run.PathOf("")), fresh);
        if (underWay) run.Signal(SIGTERM);
        run.Signal(SIGCONT);
        if (!underWay) {
            ASSERT_TRUE(nowShown(attempt + 1)) << run.Output();
            continue;
        }
        const std::optional<xEnd> end = run.WaitForEnd(kWide);
        ASSERT_TRUE(end.has_value()) << "still running after the signal";
        EXPECT_TRUE(end->bySignal) << "exit code " << end->number;
        EXPECT_EQ(end->number, SIGTERM);
        EXPECT_TRUE(run.FileText("earlier.sta") == earlier)
            << "the save took the earlier file's place after the signal";
        if (c.secondName) {
            EXPECT_TRUE(run.FileText("other.sta") == earlier) << "the second name's text changed after the signal";
        }
        EXPECT_EQ(NamesIn(run.PathOf("")), names);
        return;
    }
    FAIL() << "no save was still under way when it began";
}

INSTANTIATE_TEST_SUITE_P(Ways, TerminatedSaveTest, ::testing::ValuesIn(kTerminatedSaves), ByTitle());

// A folder named as a file to read is no file of commands: the command ends and the next one runs.
struct FolderReadCase {
    const char* title;
    const char* typed;  // names the folder "folder"
};

const FolderReadCase kFolderReads[] = {
    {"Include-File", "Include-File folder\n"},
    {"Restore-State", "Restore-State folder\n"},
};

void PrintTo(const FolderReadCase& c, std::ostream* out) { *out << c.title; }

class FolderReadTest : public ::testing::TestWithParam<FolderReadCase> {};

TEST_P(FolderReadTest, EndsTheCommand)
{
    SimulatorRun run(xConsole::Pipe);
    ASSERT_TRUE(run.Started());
    ASSERT_EQ(mkdir(run.PathOf("folder").c_str(), 0755), 0);
    run.Type(std::string("Set-Trace 0\n") + GetParam().typed + "Now\n");
    ASSERT_TRUE(run.WaitForOutput("Now = 0.0000", kWide)) << run.Output();
    run.Type("Exit\n");
    ASSERT_TRUE(run.WaitForEnd(kWide).has_value());
}

INSTANTIATE_TEST_SUITE_P(Files, FolderReadTest, ::testing::ValuesIn(kFolderReads), ByTitle());

// An interaction log on "stdout" is the console, also when "Log-On" opens it again after "Log-Off": no file of
// that name is made, and the logged lines are shown twice each time.
TEST(WholeFile, AConsoleLogOpenedAgainIsTheConsole)
{
    SimulatorRun run(xConsole::Pipe);
    ASSERT_TRUE(run.Started());
    run.Type("Set-Trace 0\nLog-On stdout\nNow\nLog-Off\nLog-On\nNow\nLog-Off\nExit\n");
    ASSERT_TRUE(run.WaitForEnd(kWide).has_value());
    EXPECT_EQ(Count(run.Output(), "Now = 0.0000\n"), 4) << run.Output();
    EXPECT_EQ(NamesIn(run.PathOf("")), std::set<std::string>{"stderr.txt"});
}

// Every file the program makes is made as a new file is under the umask: 0644 under 022.
TEST(WholeFile, NewFilesGetTheModeOfTheUmask)
{
    SimulatorRun run(xConsole::Pipe, xChildSettings{.fileModeMask = 022});
    ASSERT_TRUE(run.Started());
    run.Type(
        "Set-Trace 0\nLog-On session.log\nCommand-Log-On commands.com\nStart-Batch-MSC-Log 0 run.mpr\n"
        "Signal-Log - signals.log\nBreakpoint-Output approveRead - - - - - -\nSave-State state.sta\n"
        "Save-Breakpoints breakpoints.com\nSave-Delay delays.com\nPrint-Coverage-Table table.cov\nExit\n");
    ASSERT_TRUE(run.WaitForEnd(kWide).has_value());
    for (const char* name : {"session.log", "commands.com", "run.mpr", "signals.log", "state.sta", "breakpoints.com",
                             "delays.com", "table.cov"}) {
        ASSERT_TRUE(NamesIn(run.PathOf("")).count(name)) << name << "\n" << run.Output();
        EXPECT_EQ(PermissionsOf(run.PathOf(name)), 0644u) << name;
    }
}

}  // namespace
}  // namespace app_test
