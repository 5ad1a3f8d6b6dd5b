// Our own top-level windows: entry names, the private directory, blocks between windows, a target that takes
// nothing, queue and timers.
#include "toolbus/transport/local_windows.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "toolbus/fake_broker_window.h"

namespace {

using testbus::EndedProcess;
using testbus::ForeignWindow;
using testbus::PrivateWindowDirectory;

TEST(WindowEntryName, CarriesAnyClassAndTitle)
{
    const std::vector<xWindowEntry> entries = {
        {4711, 1, "ZYT3-ZYT3", "4711"},
        {12, 3, "ZYT3-ZYT3", "ZYT Velomux"},
        {99, 7, "a_b%c", "x/y_%z"},
        {5, 0, "", ""},
        {6, 4294967295u, "ctl", std::string("\n\x7f\xff", 3)},
    };
    for (const auto& entry : entries) {
        const std::string name = EncodeWindowEntryName(entry);
        EXPECT_EQ(name.find('/'), std::string::npos) << name;
        xWindowEntry decoded{};
        ASSERT_TRUE(DecodeWindowEntryName(name, &decoded)) << name;
        EXPECT_EQ(decoded.pid, entry.pid);
        EXPECT_EQ(decoded.serial, entry.serial);
        EXPECT_EQ(decoded.className, entry.className);
        EXPECT_EQ(decoded.title, entry.title);
    }
}

TEST(WindowEntryName, RefusesWhatNoWindowWrote)
{
    for (const char* name : {"", ".", "..", "12_1_a", "12_1_a_b_c", "x_1_a_b", "0_1_a_b", "-3_1_a_b", "12__a_b",
                             "12_1_a_%4", "12_1_a_%zz", "12_1_a_%", "99999999999_1_a_b", "12_4294967296_a_b"}) {
        xWindowEntry decoded{};
        EXPECT_FALSE(DecodeWindowEntryName(name, &decoded)) << name;
    }
}

std::vector<std::uint32_t> copiedSizes;
std::vector<std::string> copiedBlocks;

std::intptr_t RecordingProcedure(xWindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                                 std::intptr_t lParam)
{
    if (message != xWmCopyData) return DefaultWindowProcedure(window, message, wParam, lParam);
    const auto* copy = reinterpret_cast<const xCopyData*>(lParam);
    copiedSizes.push_back(copy->size);
    copiedBlocks.push_back(copy->data != nullptr ? std::string(static_cast<const char*>(copy->data), copy->size) : "");
    return 1;
}

class LocalWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetLocalWindows();
        copiedSizes.clear();
        copiedBlocks.clear();
        ASSERT_EQ(RegisterWindowClass("Probe", RecordingProcedure), 0);
    }
    void TearDown() override { ResetLocalWindows(); }

    PrivateWindowDirectory directory;
};

TEST_F(LocalWindows, ADirectoryOthersCouldReachIsRefused)
{
    const std::string path = std::string(std::getenv("XDG_RUNTIME_DIR")) + "/zyt3-windows-" + std::to_string(geteuid());
    ASSERT_EQ(mkdir(path.c_str(), 0755), 0);
    ASSERT_EQ(chmod(path.c_str(), 0755), 0);
    EXPECT_EQ(WindowDirectory(), "");
    EXPECT_EQ(CreateLocalWindow("Probe", "1"), 0);

    ASSERT_EQ(rmdir(path.c_str()), 0);
    ASSERT_EQ(symlink("/tmp", path.c_str()), 0);
    EXPECT_EQ(WindowDirectory(), "");
    EXPECT_EQ(CreateLocalWindow("Probe", "1"), 0);
    ASSERT_EQ(unlink(path.c_str()), 0);

    EXPECT_EQ(WindowDirectory(), path);
    struct stat status {};
    ASSERT_EQ(lstat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0700u);
    EXPECT_NE(CreateLocalWindow("Probe", "1"), 0);
}

TEST_F(LocalWindows, ClassesMustBeRegisteredOnceAndOutliveTheirWindows)
{
    EXPECT_EQ(RegisterWindowClass("Probe", RecordingProcedure), -1);
    EXPECT_EQ(CreateLocalWindow("Unknown", "1"), 0);
    const xWindowHandle window = CreateLocalWindow("Probe", "1");
    ASSERT_NE(window, 0);
    EXPECT_EQ(UnregisterWindowClass("Probe"), -1);
    DestroyLocalWindow(window);
    EXPECT_FALSE(IsLocalWindow(window));
    EXPECT_EQ(UnregisterWindowClass("Probe"), 0);
    EXPECT_EQ(UnregisterWindowClass("Probe"), -1);
}

TEST_F(LocalWindows, EnumerationListsLiveWindowsOnly)
{
    const xWindowHandle own = CreateLocalWindow("Probe", "own");
    ForeignWindow live("Other", "live");
    ForeignWindow ended("Other", "ended", EndedProcess());
    ASSERT_TRUE(live.IsOpen() && ended.IsOpen());

    std::vector<std::string> titles;
    EnumerateWindows(
        [](const xWindowEntry& window, void* context) {
            static_cast<std::vector<std::string>*>(context)->push_back(window.title);
            return 1;
        },
        &titles);
    std::sort(titles.begin(), titles.end());
    EXPECT_EQ(titles, (std::vector<std::string>{"live", "own"}));

    xWindowEntry found{};
    ASSERT_TRUE(FindWindowEntry("Probe", "own", &found));
    EXPECT_EQ(found.pid, LocalProcessId());
    EXPECT_FALSE(FindWindowEntry("Other", "ended", &found));
    EXPECT_FALSE(FindWindowEntry("other", "live", &found));
    DestroyLocalWindow(own);
    EXPECT_FALSE(FindWindowEntry("Probe", "own", &found));
}

TEST_F(LocalWindows, BlocksReachTheTargetsProcedureWhole)
{
    const xWindowHandle sender = CreateLocalWindow("Probe", "sender");
    const xWindowHandle target = CreateLocalWindow("Probe", "target");
    xWindowEntry entry{};
    ASSERT_TRUE(GetLocalWindowEntry(target, &entry));
    const std::string block("\0\1\2 block", 9);
    ASSERT_EQ(SendCopyData(entry, sender, block.data(), static_cast<std::uint32_t>(block.size())), 1);
    ASSERT_EQ(SendCopyData(entry, sender, "", 0), 1);
    // The blocks are taken in while the thread waits for a message; a posted one ends the wait.
    ASSERT_TRUE(PostWindowMessage(sender, xWmUser, 0, 0));
    xWindowMessage message{};
    ASSERT_TRUE(GetWindowMessage(&message));
    ASSERT_TRUE(PostWindowMessage(sender, xWmUser, 0, 0));
    ASSERT_TRUE(GetWindowMessage(&message));
    EXPECT_EQ(copiedBlocks, (std::vector<std::string>{block, ""}));

    EXPECT_EQ(SendCopyData(entry, 0, block.data(), 9), 0);
    DestroyLocalWindow(target);
    EXPECT_EQ(SendCopyData(entry, sender, block.data(), 9), 0);
}

// The times this thread gave up the processor to wait: one per sleep in the kernel, one per pause of its own.
long VoluntarySwitches()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_nvcsw;
}

// A target that takes no block holds the sender asleep in the kernel until it takes one or the stall bound is over:
// a sender that paused and tried again instead would wake a hundred times over this stall, and each wake is a block
// lost at a broker that is merely busy. The count of sleeps holds on a busy machine, where timings do not.
TEST_F(LocalWindows, ASendToATargetThatTakesNothingSleepsInTheKernel)
{
    constexpr int kStallMs = 500;
    constexpr long kHandful = 25;  // the sleeps come in slices of a tenth of a second
    const xWindowHandle sender = CreateLocalWindow("Probe", "sender");
    ForeignWindow silent("Other", "silent");
    ASSERT_TRUE(silent.IsOpen());
    xWindowEntry target{};
    ASSERT_TRUE(FindWindowEntry("Other", "silent", &target));
    const std::string block(64, 'b');
    const auto size = static_cast<std::uint32_t>(block.size());

    SetCopyDataStallMs(0);
    int queued = 0;
    while (queued < 100000 && SendCopyData(target, sender, block.data(), size) == 1)
        ++queued;
    ASSERT_LT(queued, 100000) << "the target's queue fills";

    SetCopyDataStallMs(kStallMs);
    const long before = VoluntarySwitches();
    EXPECT_EQ(SendCopyData(target, sender, block.data(), size), 0) << "given up at the stall bound";
    const long sleeps = VoluntarySwitches() - before;
    EXPECT_GE(sleeps, 1);
    EXPECT_LE(sleeps, kHandful);
}

TEST_F(LocalWindows, QueueComesInOrderBeforeTimersAndGoesWithItsWindow)
{
    const xWindowHandle first = CreateLocalWindow("Probe", "first");
    const xWindowHandle second = CreateLocalWindow("Probe", "second");
    SetWindowTimer(first, 7, 1);
    ASSERT_TRUE(PostWindowMessage(first, xWmUser + 1, 1, 0));
    ASSERT_TRUE(PostWindowMessage(second, xWmUser + 2, 2, 0));
    ASSERT_TRUE(PostWindowMessage(first, xWmUser + 3, 3, 0));
    EXPECT_FALSE(PostWindowMessage(0, xWmUser, 0, 0));

    xWindowMessage message{};
    ASSERT_TRUE(PeekWindowMessage(&message, first, xWmUser + 3, xWmUser + 3));
    EXPECT_EQ(message.wParam, 3u);
    EXPECT_FALSE(PeekWindowMessage(&message, first, xWmUser + 3, xWmUser + 3));
    ASSERT_TRUE(GetWindowMessage(&message));
    EXPECT_EQ(message.message, xWmUser + 1);
    ASSERT_TRUE(GetWindowMessage(&message));
    EXPECT_EQ(message.message, xWmUser + 2);
    ASSERT_TRUE(GetWindowMessage(&message));
    EXPECT_EQ(message.message, xWmTimer);
    EXPECT_EQ(message.window, first);
    EXPECT_EQ(message.wParam, 7u);

    // A killed timer ticks no more; the one set after it does.
    KillWindowTimer(first, 7);
    SetWindowTimer(second, 8, 1);
    ASSERT_TRUE(GetWindowMessage(&message));
    EXPECT_EQ(message.window, second);
    EXPECT_EQ(message.wParam, 8u);

    ASSERT_TRUE(PostWindowMessage(first, xWmUser + 4, 4, 0));
    DestroyLocalWindow(first);
    DestroyLocalWindow(second);
    // No window, no timer and an empty queue: waiting would never end.
    EXPECT_FALSE(GetWindowMessage(&message));
}

}  // namespace
