// A file that a command writes whole: written beside the file of its name and put in its place after a good close.
#include "monitor/lookup/whole_file.h"

#include "monitor/lookup/file_text.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/lookup/name_prompts.h"
#include "runtime/host/command_input.h"
#include "runtime/host/file_waits.h"
#include "runtime/host/output_sink.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

constexpr int kFreshNameTries = 100;
constexpr mode_t kNewFileMode = 0666;  // as fopen makes a file: the umask applies
constexpr mode_t kPermissionBits = 07777;

// The open log that writes the file of the name; null when none does.
const char* OpenLogWritingName(const char* name)
{
    struct stat target = {};
    if (stat(name, &target) != 0) return nullptr;
    if (const char* log = OpenLogWritingFile(target)) return log;
    const xMscLogState& msc = xMonitor.mscLog;
    if (S_ISREG(target.st_mode) && msc.active && msc.batchFile != nullptr && IsStreamOnFile(msc.batchFile, target))
        return "MSC log";
    return nullptr;
}

// A regular file with no other name, or no file yet, is replaced by a new file. The target of a symbolic link,
// a device, a FIFO or a file with other names is the file meant, and is written in place.
bool IsReplaced(const char* name, struct stat* old, bool* exists)
{
    *exists = lstat(name, old) == 0;
    if (!*exists) return errno == ENOENT;
    return S_ISREG(old->st_mode) && old->st_nlink == 1;
}

// The directory part of the name with its slash; empty for a name in the working directory.
std::string DirectoryOf(const std::string& name)
{
    const std::size_t slash = name.rfind('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
}

// A new file in the directory of the name, with the earlier file's permissions or those a new file gets;
// -1 with errno when none can be made.
int CreateBeside(const std::string& name, const struct stat* old, std::string* fresh)
{
    // A name left by a program that ended while it saved is passed over.
    const std::string stem = DirectoryOf(name) + ".saving-" + std::to_string(getpid()) + "-";
    for (int i = 1; i <= kFreshNameTries; ++i) {
        *fresh = stem + std::to_string(i);
        const int fd = open(fresh->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, kNewFileMode);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd >= 0 && old != nullptr) fchmod(fd, old->st_mode & kPermissionBits);
        if (fd < 0) fresh->clear();
        return fd;
    }
    fresh->clear();
    errno = EEXIST;
    return -1;
}

// A directory where no file may be made still lets a file in it be written in place, as before.
bool MayWriteInPlace(int error) { return error == EACCES || error == EPERM || error == EEXIST; }

}  // namespace

bool RefuseFileOfOpenLog(const char* name)
{
    const char* log = OpenLogWritingName(name);
    if (log == nullptr) return false;
    PrintFormatted("File %s is written by the open %s: it is not overwritten\n", name, log);
    return true;
}

xWholeFile::~xWholeFile()
{
    ClosePromptedFile(&file_);
    if (!fresh_.empty()) unlink(fresh_.c_str());
}

int xWholeFile::Open(const char* name)
{
    name_ = name;
    if (name_ == "stdout") {
        file_ = stdout;
        return 1;
    }
    struct stat old = {};
    bool exists = false;
    bool inPlace = !IsReplaced(name, &old, &exists);
    if (!inPlace) {
        const int fd = CreateBeside(name_, exists ? &old : nullptr, &fresh_);
        if (fd >= 0) {
            file_ = fdopen(fd, "w");
            if (file_ == nullptr) close(fd);
        }
        inPlace = fd < 0 && MayWriteInPlace(errno);
    }
    // A FIFO with no reader yet is waited for in slices that take a termination signal.
    if (inPlace) file_ = OpenFileTakingTermination(name, "w");
    if (file_ != nullptr) return 1;
    if (!fresh_.empty()) unlink(fresh_.c_str());
    fresh_.clear();
    PrintFormatted("File %s could not be created\n", name);
    return 0;
}

int xWholeFile::OpenPrompted(char* name, const char* extension)
{
    if (!ReadPromptedFileName(0, name, extension) || RefuseFileOfOpenLog(name)) return 0;
    return Open(name);
}

int xWholeFile::Close()
{
    if (fresh_.empty()) return CloseWrittenFile(&file_);
    // What a crash of the machine would lose is on the disk before the new file takes the name.
    const bool synced = file_ != nullptr && std::fflush(file_) == 0 && fsync(fileno(file_)) == 0;
    int result = CloseWrittenFile(&file_);
    if (result == 0 && !synced) result = 1;
    if (result == 0 && std::rename(fresh_.c_str(), name_.c_str()) != 0) result = 1;
    if (result != 0) unlink(fresh_.c_str());
    fresh_.clear();
    return result;
}
