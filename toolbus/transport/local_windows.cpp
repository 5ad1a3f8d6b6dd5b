// Top-level windows of our own: datagram sockets in a private directory, the message queue and window timers.
#include "toolbus/transport/local_windows.h"

#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <vector>

#include "runtime/host/termination.h"
#include "toolbus/transport/socket_handle.h"

namespace {

using Clock = std::chrono::steady_clock;

// Far beyond any bus frame; a larger datagram is dropped unread rather than buffered.
constexpr std::size_t kMaxCopyDataSize = 16 * 1024 * 1024 + 64;
// A send that the target does not take waits in slices of this, so that a termination signal that comes just
// before the wait begins still ends the program promptly.
constexpr int kStallSliceMs = 100;
constexpr int kLargestSendBuffer = 4 * 1024 * 1024;

struct xWindowClass {
    std::string name;
    xWindowProcedure procedure;
};

struct xLocalWindow {
    xWindowHandle handle;
    xWindowEntry entry;
    std::string path;
    xSocket socket;
};

struct xWindowTimer {
    xWindowHandle window;
    std::uintptr_t id;
    int intervalMs;
    Clock::time_point due;
};

// This process's windowing state; one thread drives it.
struct xLocalWindowsState {
    std::vector<xWindowClass> classes;
    std::deque<xLocalWindow> windows;
    std::deque<xWindowMessage> queue;
    std::vector<xWindowTimer> timers;
    xWindowHandle lastHandle = 0;
    std::uint32_t lastSerial = 0;
    int stallMs = 5000;
    std::vector<char> datagram;
};

xLocalWindowsState localWindows;

bool IsEscaped(unsigned char c) { return c == '_' || c == '%' || c == '/' || c < 0x20 || c >= 0x7F; }

void AppendEscaped(std::string& name, const std::string& text)
{
    static const char hex[] = "0123456789ABCDEF";
    for (unsigned char c : text) {
        if (!IsEscaped(c)) {
            name.push_back(static_cast<char>(c));
            continue;
        }
        name.push_back('%');
        name.push_back(hex[c >> 4]);
        name.push_back(hex[c & 0xF]);
    }
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool Unescape(const std::string& field, std::string* text)
{
    text->clear();
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '%') {
            text->push_back(field[i]);
            continue;
        }
        if (i + 2 >= field.size()) return false;
        const int high = HexValue(field[i + 1]);
        const int low = HexValue(field[i + 2]);
        if (high < 0 || low < 0) return false;
        text->push_back(static_cast<char>(high * 16 + low));
        i += 2;
    }
    return true;
}

// A decimal number without sign, as the entry names carry them.
bool ParseUnsigned(const std::string& field, unsigned long long limit, unsigned long long* value)
{
    if (field.empty() || field.size() > 19) return false;
    unsigned long long number = 0;
    for (char c : field) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + static_cast<unsigned>(c - '0');
    }
    if (number > limit) return false;
    *value = number;
    return true;
}

bool MakeAddress(const std::string& path, sockaddr_un* address)
{
    *address = sockaddr_un{};
    address->sun_family = AF_UNIX;
    if (path.size() >= sizeof address->sun_path) return false;
    std::memcpy(address->sun_path, path.c_str(), path.size() + 1);
    return true;
}

// Where the window's entry lies: as the listing found it, else worked out from the window directory.
bool AddressOf(const xWindowEntry& window, sockaddr_un* address)
{
    if (!window.path.empty()) return MakeAddress(window.path, address);
    const std::string directory = WindowDirectory();
    return !directory.empty() && MakeAddress(WindowEntryPath(directory, window), address);
}

// A blocking send waits at most this long; a signal (a termination, the bus's readable notice) ends the wait at
// once, as a send with a time-out is never restarted.
void SetSendSlice(int fd, int ms)
{
    const timeval slice{ms / 1000, (ms % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &slice, sizeof slice);
}

xLocalWindow* FindLocal(xWindowHandle handle)
{
    for (auto& window : localWindows.windows)
        if (window.handle == handle) return &window;
    return nullptr;
}

const xWindowClass* FindClass(const std::string& name)
{
    for (const auto& windowClass : localWindows.classes)
        if (windowClass.name == name) return &windowClass;
    return nullptr;
}

int MillisecondsUntil(Clock::time_point when)
{
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(when - Clock::now()).count();
    if (left <= 0) return 0;
    // Rounded up, so a wait never ends just before the timer and turns into a spin.
    const long long ms = (left + 999) / 1000;
    return ms > INT32_MAX ? INT32_MAX : static_cast<int>(ms);
}

// -1 when no timer runs.
int MillisecondsToNextTimer()
{
    int wait = -1;
    for (const auto& timer : localWindows.timers) {
        const int ms = MillisecondsUntil(timer.due);
        if (wait < 0 || ms < wait) wait = ms;
    }
    return wait;
}

bool TakeDueTimer(xWindowMessage* message)
{
    xWindowTimer* earliest = nullptr;
    const auto now = Clock::now();
    for (auto& timer : localWindows.timers)
        if (timer.due <= now && (earliest == nullptr || timer.due < earliest->due)) earliest = &timer;
    if (earliest == nullptr) return false;
    earliest->due = now + std::chrono::milliseconds(earliest->intervalMs);
    *message = xWindowMessage{earliest->window, xWmTimer, earliest->id, 0};
    return true;
}

// The next datagram of the window, when one is there; one that is too large is dropped unread.
bool TakeDatagram(const xLocalWindow& window, std::size_t* size)
{
    const int fd = window.socket.Fd();
    for (;;) {
        const ssize_t length = ::recv(fd, nullptr, 0, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
        if (length < 0) return false;
        const auto wanted = static_cast<std::size_t>(length);
        if (wanted > kMaxCopyDataSize) {
            char discard;
            ::recv(fd, &discard, sizeof discard, MSG_DONTWAIT);
            continue;
        }
        if (localWindows.datagram.size() < wanted) localWindows.datagram.resize(wanted);
        const ssize_t got = ::recv(fd, localWindows.datagram.data(), wanted, MSG_DONTWAIT);
        if (got < 0) return false;
        *size = static_cast<std::size_t>(got);
        return true;
    }
}

// The next block that has arrived at the window goes to its procedure; false when none is there.
bool DeliverOneBlock(xWindowHandle handle)
{
    const xLocalWindow* window = FindLocal(handle);
    std::size_t size = 0;
    if (window == nullptr || !TakeDatagram(*window, &size)) return false;
    const xCopyData copy{0, static_cast<std::uint32_t>(size), size > 0 ? localWindows.datagram.data() : nullptr};
    DispatchWindowMessage(xWindowMessage{handle, xWmCopyData, 0, reinterpret_cast<std::intptr_t>(&copy)});
    return true;
}

// Blocks from other processes reach the window procedure as they arrive, ahead of anything queued, as
// their senders count them delivered. At most one per window per pass, so a flood cannot starve the queue.
void DeliverArrivedBlocks()
{
    std::vector<xWindowHandle> handles;
    for (const auto& window : localWindows.windows)
        handles.push_back(window.handle);
    for (xWindowHandle handle : handles)
        DeliverOneBlock(handle);
}

void WaitForBlocks(int timeoutMs)
{
    std::vector<pollfd> fds;
    for (const auto& window : localWindows.windows)
        fds.push_back(pollfd{window.socket.Fd(), POLLIN, 0});
    PollTakingTermination(fds.data(), fds.size(), timeoutMs);  // failed: the caller looks again
}

bool IsTrustedDirectory(const std::string& path)
{
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return false;
    return S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() && (status.st_mode & 077) == 0;
}

}  // namespace

std::string EncodeWindowEntryName(const xWindowEntry& entry)
{
    std::string name = std::to_string(entry.pid) + '_' + std::to_string(entry.serial) + '_';
    AppendEscaped(name, entry.className);
    name.push_back('_');
    AppendEscaped(name, entry.title);
    return name;
}

bool DecodeWindowEntryName(const std::string& name, xWindowEntry* entry)
{
    std::vector<std::string> fields(1);
    for (char c : name) {
        if (c == '_')
            fields.emplace_back();
        else
            fields.back().push_back(c);
    }
    if (fields.size() != 4) return false;
    unsigned long long pid = 0;
    unsigned long long serial = 0;
    xWindowEntry decoded{};
    if (!ParseUnsigned(fields[0], INT32_MAX, &pid) || pid == 0 || !ParseUnsigned(fields[1], UINT32_MAX, &serial) ||
        !Unescape(fields[2], &decoded.className) || !Unescape(fields[3], &decoded.title))
        return false;
    decoded.pid = static_cast<pid_t>(pid);
    decoded.serial = static_cast<std::uint32_t>(serial);
    *entry = std::move(decoded);
    return true;
}

std::string WindowDirectory()
{
    const char* base = std::getenv("XDG_RUNTIME_DIR");
    if (base == nullptr || base[0] != '/') base = "/tmp";
    const std::string path = std::string(base) + "/zyt3-windows-" + std::to_string(::geteuid());
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return {};
    return IsTrustedDirectory(path) ? path : std::string{};
}

std::string WindowEntryPath(const std::string& directory, const xWindowEntry& entry)
{
    return directory + '/' + EncodeWindowEntryName(entry);
}

pid_t LocalProcessId() { return ::getpid(); }

bool IsProcessAlive(pid_t pid) { return pid > 0 && (::kill(pid, 0) == 0 || errno == EPERM); }

int RegisterWindowClass(const char* className, xWindowProcedure procedure)
{
    if (className == nullptr || className[0] == '\0' || procedure == nullptr || FindClass(className) != nullptr)
        return -1;
    localWindows.classes.push_back(xWindowClass{className, procedure});
    return 0;
}

int UnregisterWindowClass(const char* className)
{
    if (className == nullptr) return -1;
    for (const auto& window : localWindows.windows)
        if (window.entry.className == className) return -1;
    for (auto it = localWindows.classes.begin(); it != localWindows.classes.end(); ++it) {
        if (it->name != className) continue;
        localWindows.classes.erase(it);
        return 0;
    }
    return -1;
}

xWindowHandle CreateLocalWindow(const char* className, const char* title)
{
    if (className == nullptr || FindClass(className) == nullptr) return 0;
    const std::string directory = WindowDirectory();
    if (directory.empty()) return 0;
    xWindowEntry entry{LocalProcessId(), ++localWindows.lastSerial, className, title != nullptr ? title : ""};
    const std::string path = WindowEntryPath(directory, entry);
    sockaddr_un address{};
    if (!MakeAddress(path, &address)) return 0;
    // Blocking, so that a send to a busy target can sleep until it takes the block; every read says MSG_DONTWAIT.
    xSocket socket(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!socket.IsValid()) return 0;
    // A block travels whole, so the send buffer bounds the largest frame; the system may grant less.
    const int sendBuffer = kLargestSendBuffer;
    ::setsockopt(socket.Fd(), SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
    // The name carries our process id, so anything there was left by an ended process that had it before.
    ::unlink(path.c_str());
    if (::bind(socket.Fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return 0;
    const xWindowHandle handle = ++localWindows.lastHandle;
    localWindows.windows.push_back(xLocalWindow{handle, std::move(entry), path, std::move(socket)});
    return handle;
}

void DestroyLocalWindow(xWindowHandle window)
{
    auto& windows = localWindows.windows;
    for (auto it = windows.begin(); it != windows.end(); ++it) {
        if (it->handle != window) continue;
        ::unlink(it->path.c_str());
        windows.erase(it);
        break;
    }
    std::erase_if(localWindows.timers, [window](const xWindowTimer& timer) { return timer.window == window; });
    std::erase_if(localWindows.queue, [window](const xWindowMessage& message) { return message.window == window; });
}

bool IsLocalWindow(xWindowHandle window) { return window != 0 && FindLocal(window) != nullptr; }

int LocalWindowDescriptor(xWindowHandle window)
{
    const xLocalWindow* local = window != 0 ? FindLocal(window) : nullptr;
    return local != nullptr ? local->socket.Fd() : -1;
}

bool GetLocalWindowEntry(xWindowHandle window, xWindowEntry* entry)
{
    const xLocalWindow* local = FindLocal(window);
    if (local == nullptr) return false;
    *entry = local->entry;
    return true;
}

void EnumerateWindows(int (*visit)(const xWindowEntry& window, void* context), void* context)
{
    const std::string directory = WindowDirectory();
    if (directory.empty()) return;
    DIR* listing = ::opendir(directory.c_str());
    if (listing == nullptr) return;
    std::vector<xWindowEntry> entries;
    while (const dirent* item = ::readdir(listing)) {
        if (item->d_type != DT_UNKNOWN && item->d_type != DT_SOCK) continue;
        xWindowEntry entry{};
        if (!DecodeWindowEntryName(item->d_name, &entry) || !IsProcessAlive(entry.pid)) continue;
        entry.path = directory + '/' + item->d_name;
        entries.push_back(std::move(entry));
    }
    ::closedir(listing);
    for (const auto& entry : entries)
        if (visit(entry, context) == 0) return;
}

bool IsWindowPresent(const xWindowEntry& window)
{
    sockaddr_un address{};
    if (!AddressOf(window, &address)) return false;
    const xSocket probe(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0));
    if (!probe.IsValid()) return true;  // nothing learnt: the window is not taken for gone
    if (::connect(probe.Fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return true;
    // A window whose socket is closed (its process ended, even if not yet reaped, or it destroyed the window but
    // left the entry) refuses; a removed entry is not there at all. Anything else says nothing of its going.
    return errno != ECONNREFUSED && errno != ENOENT && errno != ENOTDIR;
}

bool FindWindowEntry(const char* className, const char* title, xWindowEntry* found)
{
    struct xSearch {
        const char* className;
        const char* title;
        xWindowEntry* found;
        bool hit;
    } search{className, title, found, false};
    EnumerateWindows(
        [](const xWindowEntry& window, void* context) {
            auto* wanted = static_cast<xSearch*>(context);
            if (window.className != wanted->className || window.title != wanted->title) return 1;
            *wanted->found = window;
            wanted->hit = true;
            return 0;
        },
        &search);
    return search.hit;
}

int SendCopyData(const xWindowEntry& target, xWindowHandle from, const void* block, std::uint32_t size)
{
    const xLocalWindow* sender = FindLocal(from);
    sockaddr_un address{};
    if (sender == nullptr || !AddressOf(target, &address)) return 0;
    const int fd = sender->socket.Fd();
    const auto deadline = Clock::now() + std::chrono::milliseconds(localWindows.stallMs);
    int flags = MSG_DONTWAIT | MSG_NOSIGNAL;
    for (;;) {
        const ssize_t sent =
            ::sendto(fd, block, size, flags, reinterpret_cast<const sockaddr*>(&address), sizeof address);
        if (sent == static_cast<ssize_t>(size)) return 1;
        if (sent >= 0) return 0;
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOBUFS && errno != EINTR) return 0;
        // A full queue at the target: it is alive but busy. The next try sleeps until the target takes a block
        // (never for a fixed time), a slice at most, and ends at the stall bound.
        TakeTermination();
        const int leftMs = MillisecondsUntil(deadline);
        if (leftMs == 0) return 0;
        SetSendSlice(fd, leftMs < kStallSliceMs ? leftMs : kStallSliceMs);
        flags = MSG_NOSIGNAL;
    }
}

bool PostWindowMessage(xWindowHandle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam)
{
    if (!IsLocalWindow(window)) return false;
    localWindows.queue.push_back(xWindowMessage{window, message, wParam, lParam});
    return true;
}

bool PeekWindowMessage(xWindowMessage* message, xWindowHandle window, std::uint32_t first, std::uint32_t last)
{
    auto& queue = localWindows.queue;
    for (auto it = queue.begin(); it != queue.end(); ++it) {
        if (it->window != window || it->message < first || it->message > last) continue;
        *message = *it;
        queue.erase(it);
        return true;
    }
    return false;
}

int TakeInArrivedBlocks(xWindowHandle window, int limit)
{
    int delivered = 0;
    while (delivered < limit && DeliverOneBlock(window))
        ++delivered;
    return delivered;
}

bool GetWindowMessage(xWindowMessage* message)
{
    for (;;) {
        DeliverArrivedBlocks();
        if (!localWindows.queue.empty()) {
            *message = localWindows.queue.front();
            localWindows.queue.pop_front();
            return true;
        }
        if (TakeDueTimer(message)) return true;
        const int waitMs = MillisecondsToNextTimer();
        if (localWindows.windows.empty() && waitMs < 0) return false;
        WaitForBlocks(waitMs);
    }
}

std::intptr_t DispatchWindowMessage(const xWindowMessage& message)
{
    const xLocalWindow* window = FindLocal(message.window);
    if (window == nullptr) return 0;
    const xWindowClass* windowClass = FindClass(window->entry.className);
    if (windowClass == nullptr) return 0;
    return windowClass->procedure(message.window, message.message, message.wParam, message.lParam);
}

std::intptr_t DefaultWindowProcedure(xWindowHandle, std::uint32_t, std::uintptr_t, std::intptr_t) { return 0; }

void SetWindowTimer(xWindowHandle window, std::uintptr_t id, int intervalMs)
{
    if (!IsLocalWindow(window)) return;
    KillWindowTimer(window, id);
    const int interval = intervalMs > 0 ? intervalMs : 0;
    localWindows.timers.push_back(
        xWindowTimer{window, id, interval, Clock::now() + std::chrono::milliseconds(interval)});
}

void KillWindowTimer(xWindowHandle window, std::uintptr_t id)
{
    std::erase_if(localWindows.timers,
                  [window, id](const xWindowTimer& timer) { return timer.window == window && timer.id == id; });
}

void SetCopyDataStallMs(int ms) { localWindows.stallMs = ms; }

void ResetLocalWindows()
{
    for (const auto& window : localWindows.windows)
        ::unlink(window.path.c_str());
    localWindows = xLocalWindowsState{};
}
