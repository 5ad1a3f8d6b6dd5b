// A file that a command writes whole: never at the cost of the earlier file of its name.
#include "monitor/lookup/whole_file.h"

#include "monitor/lookup/file_text.h"
#include "monitor/lookup/in_place_text.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/lookup/name_prompts.h"
#include "runtime/host/command_input.h"
#include "runtime/host/file_waits.h"
#include "runtime/host/output_sink.h"
#include "runtime/host/termination.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/xattr.h>
#include <unistd.h>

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

// The names of the extended attributes of the file (path) or of the open file (fd), each ended by a NUL; false
// when they cannot be listed. A file system without attributes has none.
bool ListAttributes(const char* path, int fd, std::string* names)
{
    for (;;) {
        const ssize_t size = path != nullptr ? listxattr(path, nullptr, 0) : flistxattr(fd, nullptr, 0);
        if (size < 0) {
            names->clear();
            return errno == ENOTSUP;
        }
        names->assign(static_cast<std::size_t>(size), '\0');
        const ssize_t listed = path != nullptr ? listxattr(path, names->data(), names->size())
                                               : flistxattr(fd, names->data(), names->size());
        if (listed >= 0) {
            names->resize(static_cast<std::size_t>(listed));
            return true;
        }
        // The list grew meanwhile: it is asked for again.
        if (errno != ERANGE) return false;
    }
}

template <typename Visit>
bool ForEachAttribute(const std::string& names, Visit visit)
{
    for (std::size_t at = 0; at < names.size(); at += std::strlen(names.c_str() + at) + 1)
        if (!visit(names.c_str() + at)) return false;
    return true;
}

bool HasAttribute(const std::string& names, const char* name)
{
    return !ForEachAttribute(names, [name](const char* listed) { return std::strcmp(listed, name) != 0; });
}

// The new file gets exactly the extended attributes of the earlier one, its access list among them
// ("system.posix_acl_access"), as a file written where it lies keeps them; one the directory gave the new file
// (a default access list) goes. False when one cannot be copied or removed.
bool TakeAttributes(const std::string& earlier, int fd)
{
    std::string kept;
    std::string made;
    if (!ListAttributes(earlier.c_str(), -1, &kept) || !ListAttributes(nullptr, fd, &made)) return false;
    const bool removed = ForEachAttribute(made, [&](const char* name) {
        return HasAttribute(kept, name) || fremovexattr(fd, name) == 0;
    });
    return removed && ForEachAttribute(kept, [&](const char* name) {
               const ssize_t size = getxattr(earlier.c_str(), name, nullptr, 0);
               if (size < 0) return false;
               std::string value(static_cast<std::size_t>(size), '\0');
               if (getxattr(earlier.c_str(), name, value.data(), value.size()) != size) return false;
               return fsetxattr(fd, name, value.data(), value.size(), 0) == 0;
           });
}

// The new file gets the earlier file's owner, group, extended attributes and permissions; false when it cannot
// (another user's file, an attribute only its owner may set): it is then written in place.
bool TakeOwnerAndAttributes(int fd, const std::string& name, const struct stat& earlier)
{
    struct stat made = {};
    if (fstat(fd, &made) != 0) return false;
    const bool owned = made.st_uid == earlier.st_uid && made.st_gid == earlier.st_gid;
    if (!owned && fchown(fd, earlier.st_uid, earlier.st_gid) != 0) return false;
    // The permissions last: the access list's mask is the group's permission bits again.
    return TakeAttributes(name, fd) && fchmod(fd, earlier.st_mode & kPermissionBits) == 0;
}

// A rename that the name refuses (a mount point, another file system, a directory that forbids it) leaves the new
// file to be written in place.
bool IsRenameRefused(int error) { return error == EBUSY || error == EXDEV || error == EPERM; }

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
        way_ = xSaveWay::Console;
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
        way_ = xSaveWay::Stream;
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
    // Opened to be read too, so that what an in-place write covers can be kept and put back; kept open beside
    // too, for a name that refuses the new file at the close.
    earlier_ = open(name_.c_str(), O_RDWR | O_CLOEXEC | O_NOCTTY);
    // A file that may not be written is refused: a new file beside it would replace what its owner protected.
    if (earlier_ < 0 && faccessat(AT_FDCWD, name_.c_str(), W_OK, AT_EACCESS) != 0) return false;
    // Other names of the file would keep the earlier text if a new file took this one.
    if (earlier.st_nlink == 1 && OpenBeside(&earlier)) return true;
    if (earlier_ < 0) return false;
    way_ = xSaveWay::InPlace;
    return OpenSaveStream();
}

bool xWholeFile::OpenBeside(const struct stat* earlier)
{
    freshFd_ = CreateBeside(name_, &fresh_);
    if (freshFd_ < 0) return false;
    way_ = xSaveWay::Beside;
    if ((earlier == nullptr || TakeOwnerAndAttributes(freshFd_, name_, *earlier)) && OpenSaveStream()) return true;
    close(freshFd_);
    freshFd_ = -1;
    unlink(fresh_.c_str());
    fresh_.clear();
    return false;
}

bool xWholeFile::OpenSaveStream()
{
    const cookie_io_functions_t functions = {nullptr, WriteBlock, nullptr, CloseStream};
    file_ = fopencookie(this, "w", functions);
    return file_ != nullptr;
}

ssize_t xWholeFile::WriteBlock(void* cookie, const char* text, std::size_t size)
{
    auto* save = static_cast<xWholeFile*>(cookie);
    if (IsTerminationPending() && !IsEndingOnTermination()) {
        save->Abandon();
        EndOnTermination();
    }
    if (save->abandoned_) return -1;
    if (save->way_ == xSaveWay::InPlace) {
        save->text_.append(text, size);
        return static_cast<ssize_t>(size);
    }
    std::size_t written = 0;
    while (written < size) {
        const ssize_t count = write(save->freshFd_, text + written, size - written);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        written += static_cast<std::size_t>(count);
    }
    // A short count marks the stream failed.
    return written > 0 ? static_cast<ssize_t>(written) : -1;
}

int xWholeFile::CloseStream(void* cookie)
{
    auto* save = static_cast<xWholeFile*>(cookie);
    if (save->freshFd_ < 0) return 0;
    const int closed = close(save->freshFd_);
    save->freshFd_ = -1;
    return closed;
}

int xWholeFile::OpenPrompted(char* name, const char* extension)
{
    if (!ReadPromptedFileName(0, name, extension) || RefuseFileOfOpenLog(name)) return 0;
    return Open(name);
}

int xWholeFile::Close()
{
    int result = 1;
    switch (way_) {
    case xSaveWay::Console:
    case xSaveWay::Stream:
        result = CloseWrittenFile(&file_);
        break;
    case xSaveWay::Beside:
        result = CloseBeside();
        break;
    case xSaveWay::InPlace:
        result = CloseInPlace();
        break;
    }
    Drop();
    TakeTermination();
    return result;
}

int xWholeFile::CloseBeside()
{
    // What a crash of the machine would lose is on the disk before the new file takes the name.
    const bool synced = file_ != nullptr && std::fflush(file_) == 0 && fsync(freshFd_) == 0;
    int result = CloseWrittenFile(&file_);
    if (result == 0 && !synced) result = 1;
    // A signal that came meanwhile ends the program with the earlier file in its place.
    if (result != 0 || IsTerminationPending()) return 1;
    if (rename_(fresh_.c_str(), name_.c_str()) == 0) {
        fresh_.clear();
        return 0;
    }
    if (!IsRenameRefused(errno) || earlier_ < 0) return 1;
    return WriteFreshInPlace() ? 0 : 1;
}

bool xWholeFile::WriteFreshInPlace()
{
    const int fd = open(fresh_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool read = ReadWholeFileText(fd, &text_);
    close(fd);
    return read && ReplaceTextInPlace(earlier_, text_.data(), text_.size(), *steps_);
}

int xWholeFile::CloseInPlace()
{
    // Closing the stream hands over the whole text.
    int result = CloseWrittenFile(&file_);
    if (result == 0 && !ReplaceTextInPlace(earlier_, text_.data(), text_.size(), *steps_)) result = 1;
    return result;
}

void xWholeFile::Abandon()
{
    if (!fresh_.empty()) unlink(fresh_.c_str());
    fresh_.clear();
    abandoned_ = true;
}

void xWholeFile::Drop()
{
    ClosePromptedFile(&file_);
    if (freshFd_ >= 0) close(freshFd_);
    freshFd_ = -1;
    if (!fresh_.empty()) unlink(fresh_.c_str());
    fresh_.clear();
    if (earlier_ >= 0) close(earlier_);
    earlier_ = -1;
    std::string().swap(text_);
}
