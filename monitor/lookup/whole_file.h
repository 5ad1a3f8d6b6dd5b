// A file that a command writes whole (state, breakpoint, delay and coverage files): a failed write never costs the
// earlier file of the name, and a file that may not be written is refused.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdio>
#include <string>

// Prints "File %s is written by the open %s: it is not overwritten\n" and answers true when an open log (the
// interaction, command, MSC or a signal log) writes the file of the name: a whole file written there would be
// mixed with the log's lines, or take the place of the log.
bool RefuseFileOfOpenLog(const char* name);

class xWholeFile {
public:
    xWholeFile() = default;
    ~xWholeFile();  // a file not closed is dropped: the earlier file stays as it was
    xWholeFile(const xWholeFile&) = delete;
    xWholeFile& operator=(const xWholeFile&) = delete;

    // Opens the file to write for the name. "stdout" is the console. A symbolic link stands for its final target.
    // A new regular file, or one with no other name, is written as a new file beside it that takes the earlier
    // file's owner and permissions. A file with other names, another user's file, or a file in a directory where
    // no file may be made is gathered in memory and written in place at the close. A device or a named pipe is
    // written as the text comes, its waits taking a termination signal. An existing file that may not be written
    // is refused. 0 after "File %s could not be created\n".
    int Open(const char* name);
    // The name after the prompt of a file to write (the extension in the hint), refused when an open log writes
    // it, then Open. 0 when there is no file to write.
    int OpenPrompted(char* name, const char* extension);

    std::FILE* file() const { return file_; }

    // Closes the file and puts it in place: 0 when everything written reached the file; else nonzero, with the
    // earlier file of the name as it was (a device or a named pipe keeps what it took).
    int Close();

private:
    bool OpenFile(const char* name);
    bool OpenRegular(const char* name, const struct stat& earlier);
    bool OpenBeside(const struct stat* earlier);
    int CloseBeside();
    int CloseInPlace();
    // Everything still open closed, the new file beside removed, the gathered text freed.
    void Drop();

    std::FILE* file_ = nullptr;
    std::string name_;      // the file meant: a symbolic link's final target
    std::string fresh_;     // the new file beside name_ that takes its place at the close
    int earlier_ = -1;      // the earlier file, open to be written in place at the close
    char* text_ = nullptr;  // the text gathered for earlier_
    std::size_t size_ = 0;
};
