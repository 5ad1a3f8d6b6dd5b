// A file's text replaced where it lies, never at the cost of the earlier text.
#include "monitor/lookup/in_place_text.h"

#include "runtime/host/termination.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

int ReserveRoom(int fd, off_t size)
{
    const int error = posix_fallocate(fd, 0, size);
    if (error == 0) return 0;
    errno = error;
    return -1;
}

bool IsWithinFileSizeLimit(off_t size)
{
    rlimit limit = {};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return true;
    return static_cast<rlim_t>(size) <= limit.rlim_cur;
}

// The first size bytes of the file read (pread) or written (a step's writeAt) whole.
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

bool WriteAllAt(const xFileSteps& steps, int fd, const char* text, std::size_t size)
{
    return TransferAllAt(steps.writeAt, fd, text, size);
}

}  // namespace

const xFileSteps kSystemFileSteps = {ReserveRoom, pwrite, fsync, ftruncate};

bool ReadWholeFileText(int fd, std::string* text)
{
    struct stat status = {};
    if (fstat(fd, &status) != 0) return false;
    text->assign(static_cast<std::size_t>(status.st_size), '\0');
    return TransferAllAt(pread, fd, text->data(), text->size());
}

bool ReplaceTextInPlace(int fd, const char* text, std::size_t size, const xFileSteps& steps)
{
    const off_t newSize = static_cast<off_t>(size);
    if (!IsWithinFileSizeLimit(newSize)) return false;
    // The whole earlier text: the tail past a shorter new text is put back too when its cut does not last.
    std::string earlier;
    if (!ReadWholeFileText(fd, &earlier)) return false;
    const off_t oldSize = static_cast<off_t>(earlier.size());
    const bool roomMade = newSize <= oldSize || steps.reserve(fd, newSize) == 0;
    const bool written = roomMade && !IsTerminationPending() && WriteAllAt(steps, fd, text, size) &&
                         steps.sync(fd) == 0 && !IsTerminationPending();
    // The text is whole on the disk before the cut takes the earlier tail away.
    if (written && (newSize >= oldSize || (steps.cut(fd, newSize) == 0 && steps.sync(fd) == 0))) return true;
    WriteAllAt(steps, fd, earlier.data(), earlier.size());
    [[maybe_unused]] const int cut = steps.cut(fd, oldSize);
    [[maybe_unused]] const int synced = steps.sync(fd);
    return false;
}
