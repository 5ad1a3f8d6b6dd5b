// A file that a command writes whole (state, breakpoint, delay and coverage files): a failed write never costs the
// earlier file of the name, and a file that may not be written is refused.
#pragma once

#include "monitor/lookup/in_place_text.h"

#include <sys/stat.h>

#include <cstddef>
#include <cstdio>
#include <string>

// Prints "File %s is written by the open %s: it is not overwritten\n" and answers true when an open log (the
// interaction, command, MSC or a signal log) writes the file of the name: a whole file written there would be
// mixed with the log's lines, or take the place of the log.
bool RefuseFileOfOpenLog(const char* name);

// The way a save is written: chosen when the file is opened, followed when it is closed.
enum class xSaveWay {
    Console,  // "stdout": through the output sink
    Stream,   // a named pipe or a device: written as the text comes, its waits taking a termination signal
    Beside,   // a new file beside the earlier one (or where none is yet) takes the name at the close
    InPlace,  // gathered, then written over the earlier file at the close: its other names and owner stay
};

// The rename that puts a new file beside in the earlier file's place, answering as rename(2) does. The program takes
// the system's; a test puts in one that the name refuses, as a mount point or another file system does.
using xRenameStep = int (*)(const char* from, const char* to);

class xWholeFile {
public:
    xWholeFile() = default;
    // A save through the given rename and the given steps of a replace in place (tests).
    xWholeFile(xRenameStep rename, const xFileSteps& steps) : rename_(rename), steps_(&steps) {}
    ~xWholeFile();  // a file not closed is dropped: the earlier file stays as it was
    xWholeFile(const xWholeFile&) = delete;
    xWholeFile& operator=(const xWholeFile&) = delete;

    // Opens the file to write for the name. "stdout" is the console. A symbolic link stands for its final target.
    // A new regular file, or one with no other name, is written beside it and takes the earlier file's owner,
    // permissions, access list and extended attributes. A file with other names, another user's file, a file in
    // a directory where no file may be made, or one whose attributes the new file cannot take, is written in
    // place. A device or a named pipe is written as the text comes. An existing file that may not be written is
    // refused. 0 after "File %s could not be created\n".
    int Open(const char* name);
    // The name after the prompt of a file to write (the extension in the hint), refused when an open log writes
    // it, then Open. 0 when there is no file to write.
    int OpenPrompted(char* name, const char* extension);

    std::FILE* file() const { return file_; }
    xSaveWay way() const { return way_; }

    // Closes the file and puts it in place: 0 when everything written reached the file; else nonzero, with the
    // earlier file of the name as it was (a device or a named pipe keeps what it took). A name that refuses the
    // new file beside it (a mount point, a file on another file system) is written in place instead. A
    // termination signal that came during the save ends the program here, the earlier file as it was.
    int Close();

private:
    bool OpenFile(const char* name);
    bool OpenRegular(const char* name, const struct stat& earlier);
    bool OpenBeside(const struct stat* earlier);
    bool OpenSaveStream();
    int CloseBeside();
    int CloseInPlace();
    bool WriteFreshInPlace();
    // The save is given up on a termination signal: the new file beside goes, and nothing more is written.
    void Abandon();
    // Everything still open closed, the new file beside removed, the gathered text freed.
    void Drop();

    // The save stream's block writer: every block first looks for a termination signal, so that a long save to
    // a regular file never holds off the end.
    static ssize_t WriteBlock(void* cookie, const char* text, std::size_t size);
    static int CloseStream(void* cookie);

    xRenameStep rename_ = ::rename;
    const xFileSteps* steps_ = &kSystemFileSteps;
    xSaveWay way_ = xSaveWay::Console;
    std::FILE* file_ = nullptr;
    std::string name_;   // the file meant: a symbolic link's final target
    std::string fresh_;  // the new file beside name_ that takes its place at the close
    int freshFd_ = -1;   // open on fresh_ while it is written
    int earlier_ = -1;   // the earlier file, open to be written in place
    std::string text_;   // the text gathered for earlier_
    bool abandoned_ = false;
};
