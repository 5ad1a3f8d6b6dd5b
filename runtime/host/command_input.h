// The command reader: command lines from the stack of command files, the queue of remote commands, or standard input.
//
// One line is one line: whatever its source (standard input, a command file with its $-arguments put in, the tool
// bus, a breakpoint's command), the line buffer holds the whole line, grown as it needs up to kMaxCommandLineLength
// characters; the lexer and every reader of the line read it as it is and never meet a part of one.
//
// How a line ends, by its source, so that a script written on another system runs as it does here:
// - a command file and standard input: one carriage return before the line end is dropped, and a last line
//   without a line end gets one (the end of the input stands for it, a carriage return before it dropped too);
// - a state file (Restore-State): the line end and every carriage return, blank and tab before it are dropped
//   before the replay, which then reads each line as a command file's;
// - a command from the tool bus: its text as sent, nothing dropped (another tool's command gets a line end when
//   it has none);
// - a breakpoint's command: the rest of the line that defined it (which ended as its own source says), with a
//   line end.
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>
#include <vector>

#include "runtime/host/standard_input.h"

#include <sys/stat.h>

// The longest command line; a longer one is refused with a message and passed over to its line end.
constexpr std::size_t kMaxCommandLineLength = 1 << 24;
constexpr int kRemoteCommandSize = 10000;  // a queued remote command holds at most 9999 characters and its NUL
constexpr int kIncludeArgumentCount = 99;  // $1 to $99
constexpr int kMaxIncludeDepth = 20;       // nesting limit checked by "Include-File"

// One open command file; the innermost is the top of the stack.
struct xIncludeFile {
    std::FILE* file;
    char* arguments[kIncludeArgumentCount];  // owned copies; null when not given
    xIncludeFile* previous;
    int endsRestore;  // this file was pushed by a state restore: closing it ends restore mode
    int depth;        // its nesting depth, 1 for a file included from the keyboard or the tool bus
    long line;        // the number of the line last read from the file, from 1
};

// While a tool's request text stands in place of the command line, the switch keeps the
// line the lexer was reading; the end of the request text is then the end of input.
struct xTextInputSwitch {
    int on;
    const char* savedText;
    const char* savedCursor;
};

// What the lexer reads: `text` is the line (or a request text) and `cursor` its read position, set to the start
// of each new line by ReadCommandLine. The line's characters and their NUL stay where they are while it is read,
// also while it is set aside (TakeCommandLine), so that `text` and `cursor` stay valid.
struct xCommandLine {
    std::vector<char> line;
    const char* text;
    const char* cursor;
    xTextInputSwitch textInput;
};

extern xCommandLine CommandLine;

// The whole text of the last token when it was longer than a token buffer (the lexer keeps it here, with the
// sources of the input it reads): a line, and so a value in it, may
// be longer than any buffer a caller keeps, and is read whole, not cut.
struct xLongToken {
    std::string text;
    bool cut = false;
};

// A command line received over the tool bus, waiting to be read.
struct xRemoteQueue {
    char text[kRemoteCommandSize];
    std::size_t length;
    int pending;     // a whole command line waits to be read
    int fromRemote;  // the last command line came from the tool bus
};

// Where command lines come from: the stack of command files, the remote queue, standard input.
struct xCommandSources {
    xIncludeFile* top;
    xRemoteQueue remote;
    int restoreEndPending;     // the replayed state file is closed; its last line is still being read
    std::FILE* standardInput;  // null: stdin
    int lineDepth;             // depth of the file the current line came from, 0 for other sources
    xStandardInputBuffer standardInputBuffer;
    xLongToken longToken;
};

extern xCommandSources CommandSources;

// Fills the line buffer with the next command line and sets the cursor to its start. At
// the end of standard input it prints "End-Of-File found, terminating ...\n\n" and ends
// the program in order; it never returns then.
void ReadCommandLine();

// Replaces $1..$99 in the line by the innermost command file's arguments; answers the new length. References to
// missing arguments, $0 and $ with three or more digits stay. A line that would pass kMaxCommandLineLength is not
// run: it becomes an empty line, with a message.
int SubstituteIncludeArguments();

// The line becomes the text followed by a line end, with the cursor at its start: the next line the lexer reads.
void ReplaceCommandLine(const char* text);
// Sets the line being read aside, with its cursor, leaving an empty line read to its end; PutBackCommandLine gives
// it back, so that a command line that came in between leaves it as it was.
xCommandLine TakeCommandLine();
void PutBackCommandLine(xCommandLine&& line);

// The stack of command files. A pushed file is owned by the stack and closed when popped.
// A file pushed while restore mode is on (and no open file ends it yet) ends restore mode
// once it is closed and its last line has been read.
xIncludeFile* PushIncludeFile(std::FILE* file);
// Stores a copy of the text as argument n (1..99) of the entry; 1 when n is out of range.
int SetIncludeArgument(xIncludeFile* entry, int n, const char* text);
xIncludeFile* TopIncludeFile();
int CountIncludeFiles();
// The depth of the command files around the current line: the open files, and also the files closed
// because this line was their last one. A file that includes itself on its last line so nests deeper
// at each turn instead of running for ever.
int IncludeNestingDepth();
// Closes every command file (an interrupt); a replayed state file among them ends restore mode.
void CloseIncludeFiles();

// Restore mode whose state file was closed ends as soon as the file's last line has been
// read; answers 1 when it ended it. Called by the output sink while restore mode is on.
int EndRestoreAfterItsFile();

// A command line received over the tool bus; `length` counts the terminating NUL. A second
// command arriving before the first was read replaces it, with a message.
void QueueRemoteCommand(int source, const char* text, int length);
// Asked in every main-loop pass: inline, a load.
inline bool IsRemoteCommandPending() { return CommandSources.remote.pending != 0; }
// A whole remote command line waits, or none does; a waiting one stops the quiet passes of a run.
void SetRemoteCommandPending(bool pending);
// The last command line came from the tool bus.
bool IsFromRemote();

// Waits for the keyboard or a remote command when connected to the tool bus; returns at
// once when stand-alone. The console is flushed first.
void WaitForInput();

// Lets the lexer read a given text in place of the command line, and back.
void BeginTextInput(const char* text);
void EndTextInput();

// The open log of the session that writes the file (a regular file the stream reads): "interaction log" or
// "command log"; null when none does. Read as commands, such a file would grow by every line read from it.
const char* OpenLogWriting(std::FILE* file);
// The same for a file known by its status (a regular file; null for any other).
const char* OpenLogWritingFile(const struct stat& file);
// The stream writes or reads the file of the status.
bool IsStreamOnFile(std::FILE* stream, const struct stat& file);

// Reads standard input from another stream (tests); null goes back to standard input.
void SetCommandInputStream(std::FILE* stream);

// Closes the command files, empties the line, the remote queue, standard input's buffer and the lexer's long
// token; the from-remote flag starts set when a user interface is attached.
void ResetCommandInput();
