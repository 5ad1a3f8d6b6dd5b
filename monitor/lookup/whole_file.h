// A file that a command writes whole (state, breakpoint, delay and coverage files): written beside the file of its
// name and put in its place only after a good close, so that a failed write keeps the earlier file.
#pragma once

#include <cstdio>
#include <string>

// Prints "File %s is written by the open %s: it is not overwritten\n" and answers true when an open log (the
// interaction, command or MSC log) writes the file of the name: a whole file written there would be mixed with
// the log's lines, or take the place of the log.
bool RefuseFileOfOpenLog(const char* name);

class xWholeFile {
public:
    xWholeFile() = default;
    ~xWholeFile();  // a file not closed is dropped: the earlier file stays as it was
    xWholeFile(const xWholeFile&) = delete;
    xWholeFile& operator=(const xWholeFile&) = delete;

    // Opens the file to write for the name. "stdout" is the console. A new regular file, or one with no other
    // name, is written as a new file beside it; a symbolic link, a device, a FIFO, a file with other names, or a
    // file in a directory where no file may be made is written in place. 0 after "File %s could not be
    // created\n".
    int Open(const char* name);
    // The name after the prompt of a file to write (the extension in the hint), refused when an open log writes
    // it, then Open. 0 when there is no file to write.
    int OpenPrompted(char* name, const char* extension);

    std::FILE* file() const { return file_; }

    // Closes the file and puts it in place: 0 when everything written reached the file; else nonzero, the new
    // file removed and the earlier one kept.
    int Close();

private:
    std::FILE* file_ = nullptr;
    std::string name_;
    std::string fresh_;  // the new file beside name_; empty when the file is written in place
};
