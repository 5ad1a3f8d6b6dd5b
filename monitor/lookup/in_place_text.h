// A file's text replaced where it lies: its inode, and with it every other name, the owner, the access list and
// the extended attributes stay; a step that fails leaves the earlier text and size as they were.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

// The steps of a replace that may fail, each answering as the system call of its name does (-1 with errno on
// failure). The program takes the system's; a test puts in one that fails, as a failing disk would.
struct xFileSteps {
    int (*reserve)(int fd, off_t size);  // room for size bytes (posix_fallocate)
    ssize_t (*writeAt)(int fd, const void* text, std::size_t size, off_t at);
    int (*sync)(int fd);
    int (*cut)(int fd, off_t size);
};
extern const xFileSteps kSystemFileSteps;

// Replaces the whole text of the regular file open for reading and writing on fd. Room for the new text is
// made first (a full disk or a file-size limit refuses it before any byte is written), then the text is written
// and synced, and only then is the file cut to the new size and synced again. When any step fails, or a
// termination signal is pending after one, every byte and the earlier size are put back: false.
bool ReplaceTextInPlace(int fd, const char* text, std::size_t size, const xFileSteps& steps = kSystemFileSteps);

// The whole text of the regular file open on fd, read from its start; false when it cannot be read.
bool ReadWholeFileText(int fd, std::string* text);
