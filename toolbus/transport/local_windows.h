// Top-level windows on this host: datagram sockets in a private directory, message queue, timers and waits.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

// Message numbers the bus transport relies on.
constexpr std::uint32_t xWmCopyData = 0x004A;
constexpr std::uint32_t xWmTimer = 0x0113;
constexpr std::uint32_t xWmUser = 0x0400;

// A window of this process; 0 is none. Windows of other processes are known by their entry only.
using xWindowHandle = std::int32_t;

using xWindowProcedure = std::intptr_t (*)(xWindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                                           std::intptr_t lParam);

// What a window procedure gets with xWmCopyData: one block that arrived from another window, valid only
// during the call. The tag is not carried between processes and is always 0 on arrival.
struct xCopyData {
    std::uintptr_t tag;
    std::uint32_t size;
    const void* data;  // null when size is 0
};

struct xWindowMessage {
    xWindowHandle window;
    std::uint32_t message;
    std::uintptr_t wParam;
    std::intptr_t lParam;
};

// A top-level window as listed in the directory: its name there holds all of these.
struct xWindowEntry {
    pid_t pid;  // the owning process
    std::uint32_t serial;
    std::string className;
    std::string title;
    std::string path = {};  // where the listing found it; empty for an entry not taken from the listing
};

// "<pid>_<serial>_<class>_<title>", with "_", "%", "/" and bytes outside the printable range written as
// "%XX", so every class and title fits a file name and the fields split unambiguously.
std::string EncodeWindowEntryName(const xWindowEntry& entry);
bool DecodeWindowEntryName(const std::string& name, xWindowEntry* entry);

// "$XDG_RUNTIME_DIR/zyt3-windows-<uid>" (or below "/tmp"), created with mode 0700 when missing. Empty when
// it is not a directory of this user closed to everybody else: windows there could be faked or read.
std::string WindowDirectory();
std::string WindowEntryPath(const std::string& directory, const xWindowEntry& entry);

pid_t LocalProcessId();
bool IsProcessAlive(pid_t pid);

// 0, or -1 when the class is registered already or the arguments are missing.
int RegisterWindowClass(const char* className, xWindowProcedure procedure);
// 0, or -1 when the class is unknown or a window of it still exists.
int UnregisterWindowClass(const char* className);

// A window of a registered class, reachable by other processes at once; 0 on failure.
xWindowHandle CreateLocalWindow(const char* className, const char* title);
// Its timers and the messages queued for it go with it.
void DestroyLocalWindow(xWindowHandle window);
bool IsLocalWindow(xWindowHandle window);
// The descriptor on which blocks arrive at the window, readable while one waits; -1 when the window is not ours.
int LocalWindowDescriptor(xWindowHandle window);
bool GetLocalWindowEntry(xWindowHandle window, xWindowEntry* entry);

// Every window of a live process, this one included, until visit answers 0. Entries left behind by
// processes that ended are skipped.
void EnumerateWindows(int (*visit)(const xWindowEntry& window, void* context), void* context);
// Whether the window is still there: asked of the window itself, as its process may have ended unreaped, or
// destroyed it and live on. A window that goes sends nothing to say so.
bool IsWindowPresent(const xWindowEntry& window);
// The first window with exactly this class and title.
bool FindWindowEntry(const char* className, const char* title, xWindowEntry* found);

// Delivers the block to the target as xWmCopyData, from the sending window of ours (replies go there).
// 1 when it was delivered; 0 when the target is gone, the block too large, or the target takes nothing
// for longer than the send stall. A busy target is waited for until it takes the block; a termination signal
// ends the program meanwhile.
int SendCopyData(const xWindowEntry& target, xWindowHandle from, const void* block, std::uint32_t size);

// False when the window is not ours.
bool PostWindowMessage(xWindowHandle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
// Removes the first queued message of the window within [first, last]; nothing arriving meanwhile is taken in.
bool PeekWindowMessage(xWindowMessage* message, xWindowHandle window, std::uint32_t first, std::uint32_t last);
// Blocks that have already arrived at the window go to its procedure now, in order, without any wait; at
// most limit of them, so that a sender that never pauses cannot hold the caller. The number delivered.
int TakeInArrivedBlocks(xWindowHandle window, int limit);
// The next message of the thread: blocks that arrived go to their windows' procedures first, then the
// queue is taken in order, then a due timer. Sleeps until a block arrives or a timer is due. False when
// nothing could ever come (no window and no timer).
bool GetWindowMessage(xWindowMessage* message);
std::intptr_t DispatchWindowMessage(const xWindowMessage& message);
std::intptr_t DefaultWindowProcedure(xWindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                                     std::intptr_t lParam);

// xWmTimer with wParam id every intervalMs until killed; setting it again restarts it.
void SetWindowTimer(xWindowHandle window, std::uintptr_t id, int intervalMs);
void KillWindowTimer(xWindowHandle window, std::uintptr_t id);

// Longest wait for a target that takes no block; tests shorten it.
void SetCopyDataStallMs(int ms);

// Destroys every window, forgets classes, queue and timers.
void ResetLocalWindows();
