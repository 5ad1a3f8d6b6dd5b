// A file that a command writes whole: never at the cost of the earlier file of its name.
#include "monitor/lookup/whole_file.h"

#include "monitor/lookup/file_text.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/lookup/name_prompts.h"
#include "runtime/host/command_input.h"
#include "runtime/host/file_waits.h"
#include "runtime/host/output_sink.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kFreshNameTries = 100;
constexpr int kLinkDepth = 40;         // as deep as the system itself follows symbolic links
constexpr mode_t kNewFileMode = 0666;  // as fopen makes a file: the umask applies
constexpr mode_t kPermissionBits = 07777;

// The open log that writes the file of the name; null when none does.
const char* OpenLogWritingName(const char* name)
{
    struct stat target = {};
    if (stat(name, &target) != 0 || !S_ISREG(target.st_mode)) return nullptr;
    if (const char* log = OpenLogWritingFile(target)) return log;
    const xMscLogState& msc = xMonitor.mscLog;
    if (msc.active && msc.batchFile != nullptr && IsStreamOnFile(msc.batchFile, target)) return "MSC log";
    for (const xSignalLog* log = xMonitor.signalLogs.first; log != nullptr; log = log->next)
        if (log->file != nullptr && IsStreamOnFile(log->file, target)) return "signal log";
    return nullptr;
}

// The directory part of the name with its slash; empty for a name in the working directory.
std::string DirectoryOf(const std::string& name)
{
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// The name that a chain of symbolic links ends in when it leads to no file yet: the new file is made there.
std::string FollowDanglingLinks(const std::string& name)
{
    std::string path = name;
    char target[PATH_MAX];
    for (int depth = 0; depth < kLinkDepth; ++depth) {
        const ssize_t length = readlink(path.c_str(), target, sizeof target);
        if (length <= 0 || static_cast<std::size_t>(length) == sizeof target) break;
        const std::string text(target, static_cast<std::size_t>(length));
        path = text[0] == '/' ? text : DirectoryOf(path) + text;
    }
    return path;
}

// The name of an existing file with every symbolic link resolved; the name itself when it cannot be.
std::string ResolvedName(const char* name)
{
    char* resolved = realpath(name, nullptr);
    if (resolved == nullptr) return name;
    std::string path = resolved;
    std::free(resolved);
    return path;
}

// A new file in the directory of the name; -1 with errno when none can be made.
int CreateBeside(const std::string& name, std::string* fresh)
{
    // A name left by a program that ended while it saved is passed over.
    const std::string stem = DirectoryOf(name) + ".saving-" + std::to_string(getpid()) + "-";
    for (int i = 1; i <= kFreshNameTries; ++i) {
        *fresh = stem + std::to_string(i);
        const int fd = open(fresh->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) fresh->clear();
        return fd;
    }
    fresh->clear();
    errno = EEXIST;
    return -1;
}

// The new file gets the earlier file's owner, group and permissions; false when it cannot (another user's file):
// it is then written in place, so that it stays that user's.
bool TakeOwnerAndPermissions(int fd, const struct stat& earlier)
{
    struct stat made = {};
    if (fstat(fd, &made) != 0) return false;
    const bool owned = made.st_uid == earlier.st_uid && made.st_gid == earlier.st_gid;
    if (!owned && fchown(fd, earlier.st_uid, earlier.st_gid) != 0) return false;
    return fchmod(fd, earlier.st_mode & kPermissionBits) == 0;
}

bool IsWithinFileSizeLimit(off_t size)
{
    rlimit limit = {};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return true;
    return static_cast<rlim_t>(size) <= limit.rlim_cur;
}

// The first size bytes of the file read (pread) or written (pwrite) whole.
template <typename Transfer, typename Text>
bool TransferAllAt(Transfer transfer, int fd, Text* text, std::size_t size)
{
    for (std::size_t done = 0; done < size;) {
        const ssize_t count = transfer(fd, text + done, size - done, static_cast<off_t>(done));
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) return false;
        done += static_cast<std::size_t>(count);
    }
    return true;
}

bool ReadAllAt(int fd, char* text, std::size_t size) { return TransferAllAt(pread, fd, text, size); }

bool WriteAllAt(int fd, const char* text, std::size_t size) { return TransferAllAt(pwrite, fd, text, size); }

// The earlier file's text replaced where it lies. A file-size limit or a full disk refuses the text before
// anything is written, as the room for it is made first; the part written over is kept, and put back when a
// write fails all the same.
bool ReplaceInPlace(int fd, const char* text, std::size_t size)
{
    struct stat earlier = {};
    if (fstat(fd, &earlier) != 0) return false;
    const off_t oldSize = earlier.st_size;
    const off_t newSize = static_cast<off_t>(size);
    if (!IsWithinFileSizeLimit(newSize)) return false;
    std::string kept(static_cast<std::size_t>(std::min(oldSize, newSize)), '\0');
    if (!ReadAllAt(fd, kept.data(), kept.size())) return false;
    if (newSize > oldSize && posix_fallocate(fd, 0, newSize) != 0) {
        [[maybe_unused]] const int cut = ftruncate(fd, oldSize);
        return false;
    }
    if (WriteAllAt(fd, text, size) && ftruncate(fd, newSize) == 0 && fsync(fd) == 0) return true;
    WriteAllAt(fd, kept.data(), kept.size());
    [[maybe_unused]] const int cut = ftruncate(fd, oldSize);
    return false;
}

}  // namespace

bool RefuseFileOfOpenLog(const char* name)
{
    const char* log = OpenLogWritingName(name);
    if (log == nullptr) return false;
    PrintFormatted("File %s is written by the open %s: it is not overwritten\n", name, log);
    return true;
}

xWholeFile::~xWholeFile() { Drop(); }

int xWholeFile::Open(const char* name)
{
    if (std::strcmp(name, "stdout") == 0) {
        file_ = stdout;
        return 1;
    }
    if (OpenFile(name)) return 1;
    Drop();
    PrintFormatted("File %s could not be created\n", name);
    return 0;
}

bool xWholeFile::OpenFile(const char* name)
{
    struct stat earlier = {};
    if (stat(name, &earlier) == 0) {
        if (S_ISREG(earlier.st_mode)) return OpenRegular(name, earlier);
        // A named pipe or a device is the file meant, and takes the text as it comes.
        file_ = OpenWriterTakingTermination(name);
        return file_ != nullptr;
    }
    if (errno != ENOENT) return false;
    name_ = FollowDanglingLinks(name);
    return OpenBeside(nullptr);
}

bool xWholeFile::OpenRegular(const char* name, const struct stat& earlier)
{
    name_ = ResolvedName(name);
    // Opened to be read too, so that what an in-place write covers can be kept and put back.
    earlier_ = open(name_.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    // A file that may not be written is refused: a new file beside it would replace what its owner protected.
    if (earlier_ < 0 && faccessat(AT_FDCWD, name_.c_str(), W_OK, AT_EACCESS) != 0) return false;
    // Other names of the file would keep the earlier text if a new file took this one.
    if (earlier.st_nlink == 1 && OpenBeside(&earlier)) {
        if (earlier_ >= 0) close(earlier_);
        earlier_ = -1;
        return true;
    }
    if (earlier_ < 0) return false;
    file_ = open_memstream(&text_, &size_);
    return file_ != nullptr;
}

bool xWholeFile::OpenBeside(const struct stat* earlier)
{
    const int fd = CreateBeside(name_, &fresh_);
    if (fd < 0) return false;
    if (earlier == nullptr || TakeOwnerAndPermissions(fd, *earlier)) file_ = fdopen(fd, "w");
    if (file_ != nullptr) return true;
    close(fd);
    unlink(fresh_.c_str());
    fresh_.clear();
    return false;
}

int xWholeFile::OpenPrompted(char* name, const char* extension)
{
    if (!ReadPromptedFileName(0, name, extension) || RefuseFileOfOpenLog(name)) return 0;
    return Open(name);
}

int xWholeFile::Close()
{
    const int result = earlier_ >= 0 ? CloseInPlace() : !fresh_.empty() ? CloseBeside() : CloseWrittenFile(&file_);
    Drop();
    return result;
}

int xWholeFile::CloseBeside()
{
    // What a crash of the machine would lose is on the disk before the new file takes the name.
    const bool synced = file_ != nullptr && std::fflush(file_) == 0 && fsync(fileno(file_)) == 0;
    int result = CloseWrittenFile(&file_);
    if (result == 0 && !synced) result = 1;
    if (result == 0 && std::rename(fresh_.c_str(), name_.c_str()) != 0) result = 1;
    if (result == 0) fresh_.clear();
    return result;
}

int xWholeFile::CloseInPlace()
{
    // Closing the memory stream hands over the whole text.
    int result = CloseWrittenFile(&file_);
    if (result == 0 && !ReplaceInPlace(earlier_, text_, size_)) result = 1;
    return result;
}

void xWholeFile::Drop()
{
    ClosePromptedFile(&file_);
    if (!fresh_.empty()) unlink(fresh_.c_str());
    fresh_.clear();
    if (earlier_ >= 0) close(earlier_);
    earlier_ = -1;
    std::free(text_);
    text_ = nullptr;
    size_ = 0;
}
