// The command reader: command files with their $n arguments, queued remote commands, standard input.
#include "runtime/host/command_input.h"

#include "runtime/host/host.h"
#include "runtime/host/monitor_settings.h"
#include "runtime/host/output_sink.h"
#include "runtime/host/standard_input.h"
#include "runtime/host/termination.h"
#include "runtime/kernel/kernel_hooks.h"
#include "runtime/kernel/kernel_traps.h"
#include "runtime/kernel/simulator_exit.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>

xCommandLine CommandLine = {{}, "", "", {}};
xCommandSources CommandSources = {};

void SetRemoteCommandPending(bool pending)
{
    CommandSources.remote.pending = pending ? 1 : 0;
    SetTrap(xTrapRemoteCommand, pending);
}

namespace {

constexpr std::size_t kMaxRemoteLength = kRemoteCommandSize - 1;
constexpr long kKeyWaitTime = 100000;  // 10 ms between polls of a tool bus that wants one at every look
// A text of commands has its line end within this many characters of a NUL byte; a device or a binary file
// need not.
constexpr std::size_t kBinaryProbeLength = 9999;
// The room a long line left in the buffer is given back when the next line starts.
constexpr std::size_t kKeptLineCapacity = 1 << 16;
// A signal is looked at this often while one long line is read or passed over.
constexpr std::size_t kTerminationCheckEvery = 1 << 16;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::vector<char>& Line() { return CommandLine.line; }
// The characters of the line, without its NUL.
std::size_t LineLength() { return Line().empty() ? 0 : Line().size() - 1; }

void SetCursor() { CommandLine.text = CommandLine.cursor = Line().data(); }

// An empty line to build the next one in; nothing reads the old one meanwhile.
void StartLine()
{
    std::vector<char>& line = Line();
    if (line.capacity() > kKeptLineCapacity) std::vector<char>().swap(line);
    line.clear();
    CommandLine.text = CommandLine.cursor = "";
}

void EndLine(std::vector<char>& line) { line.push_back('\0'); }

void MakeLine(const char* text, std::size_t length)
{
    StartLine();
    Line().reserve(length + 1);
    Line().assign(text, text + length);
    EndLine(Line());
}

void CopyToLog(const xLogSetting& log, const char* text)
{
    if (log.on && log.file != nullptr) std::fputs(text, log.file);
}

void EndRestoreMode()
{
    CommandSources.restoreEndPending = 0;
    MonitorSettings.stateRestoreActive = 0;
}

void PopIncludeFile()
{
    xIncludeFile* entry = CommandSources.top;
    CommandSources.top = entry->previous;
    if (entry->endsRestore) CommandSources.restoreEndPending = 1;
    std::fclose(entry->file);
    for (char*& argument : entry->arguments)
        FreeAndClear(argument);
    FreeAndClear(entry);
}

bool AnyOpenFileEndsRestore()
{
    for (const xIncludeFile* entry = CommandSources.top; entry != nullptr; entry = entry->previous)
        if (entry->endsRestore) return true;
    return false;
}

// The next character of a command file, or of standard input: our own block buffer, or a stream set in its
// place (tests).
int NextFileChar(std::FILE* file) { return std::getc(file); }
int NextStandardInputChar(std::FILE* stream) { return stream != nullptr ? std::getc(stream) : TakeStandardInputByte(); }

using xNextChar = int (*)(std::FILE*);

enum class xLineEnd { LineEnd, InputEnd, Bound };

// Skips what is left of a line up to and including its line end, but never more than bound characters (none:
// no bound): how the skip ended. An endless line of NUL bytes (a device, a binary file) so never holds the reader.
xLineEnd SkipToLineEnd(std::FILE* stream, xNextChar next, std::size_t bound = 0)
{
    for (std::size_t taken = 0; bound == 0 || taken < bound; ++taken) {
        if (taken % kTerminationCheckEvery == kTerminationCheckEvery - 1) TakeTermination();
        const int c = next(stream);
        if (c == EOF) return xLineEnd::InputEnd;
        if (c == '\n') return xLineEnd::LineEnd;
    }
    return xLineEnd::Bound;
}

// How reading a line ended: at the end of the stream (or a failure) before a line end; at a NUL byte with no line
// end soon after it (binary).
struct xRawLine {
    bool atEnd = false;
    bool binary = false;
};

// A line past the longest is not run: it is passed over and left empty, and the next line runs.
xRawLine PassOverTooLongLine(std::FILE* stream, xNextChar next)
{
    PrintFormatted("Command line longer than %zu characters: not run\n", kMaxCommandLineLength);
    xRawLine read;
    read.atEnd = SkipToLineEnd(stream, next) == xLineEnd::InputEnd;
    MakeLine("\n", 1);
    return read;
}

// Reads a whole line into the line buffer through its line end (kept) or the end of the stream.
xRawLine ReadRawLine(std::FILE* stream, xNextChar next)
{
    StartLine();
    std::vector<char>& line = Line();
    xRawLine read;
    for (;;) {
        const int c = next(stream);
        if (c == EOF) {
            read.atEnd = true;
            break;
        }
        if (c == '\0') {
            // The line's text ends at a NUL byte: the rest of the line is never read as text, and the line
            // still ends with its line end, so that no token runs on into the next line.
            const xLineEnd end = SkipToLineEnd(stream, next, kBinaryProbeLength);
            read.atEnd = end == xLineEnd::InputEnd;
            read.binary = end == xLineEnd::Bound;
            line.push_back('\n');
            break;
        }
        if (c != '\n' && line.size() == kMaxCommandLineLength) return PassOverTooLongLine(stream, next);
        line.push_back(static_cast<char>(c));
        if (c == '\n') break;
        if (line.size() % kTerminationCheckEvery == 0) TakeTermination();
    }
    EndLine(line);
    return read;
}

// A last line without a line end still reads as a whole line.
void EndWithLineEnd()
{
    std::vector<char>& line = Line();
    const std::size_t length = LineLength();
    if (length > 0 && line[length - 1] == '\n') return;
    line.back() = '\n';
    EndLine(line);
}

// A line of a command file or of standard input ends as the header says: one carriage return before its line end
// goes, the end of the input being the line end of a last line.
void EndAsCommandLine(bool atEnd)
{
    if (atEnd) EndWithLineEnd();
    std::vector<char>& line = Line();
    const std::size_t length = LineLength();
    if (length >= 2 && line[length - 1] == '\n' && line[length - 2] == '\r') {
        line[length - 2] = '\n';
        line.pop_back();
        line.back() = '\0';
    }
}

// A prompt waiting for an answer takes its default rather than a line of another source.
void MakeBlankLineDefault()
{
    const char* text = Line().data();
    if (std::strspn(text, " \t\n") == LineLength()) MakeLine("-\n", 2);
}

bool IsAtEndOfFile(std::FILE* file)
{
    const int c = std::getc(file);
    if (c == EOF) return true;
    std::ungetc(c, file);
    return false;
}

void ReadFromIncludeFile()
{
    xIncludeFile* entry = CommandSources.top;
    const xRawLine read = ReadRawLine(entry->file, NextFileChar);
    bool closed = read.atEnd;
    if (read.binary) {
        // A text of commands has a line end soon after a NUL byte: this is a device or a binary file, whose
        // blank lines would otherwise come for ever.
        PrintText("Command file is not a text file (a NUL byte and no line end within 9999 characters): closed\n");
        closed = true;
    }
    ++entry->line;
    if (std::memchr(Line().data(), '$', LineLength()) != nullptr) SubstituteIncludeArguments();
    EndAsCommandLine(closed);
    // The cursor is on the new line before the file may be closed: restore mode ends only
    // once this line has been read.
    SetCursor();
    CommandSources.lineDepth = entry->depth;
    if (closed) PopIncludeFile();
    // Not copied to the command log: the line that included the file is there, and runs the file again.
    PrintText(CommandLine.text);
    if (!closed && IsAtEndOfFile(CommandSources.top->file)) {
        PopIncludeFile();
        closed = true;
    }
    if (closed) MakeBlankLineDefault();
    SetCursor();
}

[[noreturn]] void EndOfStandardInput()
{
    PrintText("End-Of-File found, terminating ...\n\n");
    ExitSimulator();
}

// What was printed and logged is out before the program waits for the user.
void FlushBeforeWaiting()
{
    FlushConsole();
    xHooks.FlushMonitorLogs();
}

void ReadFromStandardInput()
{
    FlushBeforeWaiting();
    const xRawLine read = ReadRawLine(CommandSources.standardInput, NextStandardInputChar);
    if (read.atEnd && LineLength() == 0) {
        // A signal that came with the end of the input (a closed terminal, an interrupted pipe) is the cause.
        TakeTermination();
        EndOfStandardInput();
    }
    EndAsCommandLine(read.atEnd);
}

void EmptyRemoteQueue()
{
    CommandSources.remote.length = 0;
    CommandSources.remote.text[0] = '\0';
    SetRemoteCommandPending(false);
}

void TakeRemoteCommand()
{
    MakeLine(CommandSources.remote.text, CommandSources.remote.length);
    EmptyRemoteQueue();
    CommandSources.remote.fromRemote = 1;
}

// $n (1-9) or $nn (10-99) followed by a non-digit: the argument it names, or null when
// the text is no such reference or the argument was not given.
const char* ReferencedArgument(const char* dollar, std::size_t& referenceLength)
{
    if (!IsDigit(dollar[1]) || dollar[1] == '0') return nullptr;
    int n = dollar[1] - '0';
    referenceLength = 2;
    if (IsDigit(dollar[2])) {
        if (IsDigit(dollar[3])) return nullptr;
        n = n * 10 + (dollar[2] - '0');
        referenceLength = 3;
    }
    return CommandSources.top->arguments[n - 1];
}

void AppendRemoteText(const char* text, std::size_t count)
{
    xRemoteQueue& remote = CommandSources.remote;
    std::memcpy(remote.text + remote.length, text, count);
    remote.length += count;
    remote.text[remote.length] = '\0';
}

void StoreTooLongRemoteCommand(const char* text, std::size_t count)
{
    xRemoteQueue& remote = CommandSources.remote;
    PrintText("******* Command too long\n");
    PrintFormatted("%.*s", static_cast<int>(count), text);
    AppendRemoteText(text, std::min(count, kMaxRemoteLength - remote.length));
    remote.text[remote.length - 1] = '\n';
    SetRemoteCommandPending(true);
}

// The characters of a line without its line end: the bound is on the text, as it is for a line read as it stands.
std::size_t TextLength(const std::vector<char>& line) { return line.size() - (!line.empty() && line.back() == '\n'); }

}  // namespace

void ReadCommandLine()
{
    // A signal never waits behind the lines of a command file, however many or endless they are.
    TakeTermination();
    if (CommandSources.restoreEndPending) EndRestoreMode();
    for (;;) {
        if (CommandSources.top != nullptr) {
            ReadFromIncludeFile();
            return;
        }
        if (CommandSources.remote.pending) {
            TakeRemoteCommand();
            break;
        }
        if (!CommandSources.remote.fromRemote) {
            ReadFromStandardInput();
            break;
        }
        if (MonitorSettings.waitForBusInput) WaitForInput();
        if (!CommandSources.remote.pending) CommandSources.remote.fromRemote = 0;
    }
    SetCursor();
    CommandSources.lineDepth = 0;
    CopyLineToInteractionLog(CommandLine.text);
    CopyToLog(MonitorSettings.commandLog, CommandLine.text);
}

int SubstituteIncludeArguments()
{
    if (CommandSources.top == nullptr) return static_cast<int>(LineLength());
    std::vector<char> result;
    result.reserve(Line().size());
    for (const char* p = Line().data(); *p != '\0';) {
        std::size_t referenceLength = 0;
        const char* argument = *p == '$' ? ReferencedArgument(p, referenceLength) : nullptr;
        if (argument == nullptr) {
            result.push_back(*p++);
        } else {
            result.insert(result.end(), argument, argument + std::strlen(argument));
            p += referenceLength;
        }
        if (TextLength(result) > kMaxCommandLineLength) {
            PrintFormatted("Command file line longer than %zu characters once its arguments are put in: not run\n",
                           kMaxCommandLineLength);
            result.assign(1, '\n');
            break;
        }
    }
    EndLine(result);
    Line().swap(result);
    SetCursor();
    return static_cast<int>(LineLength());
}

void ReplaceCommandLine(const char* text)
{
    MakeLine(text, std::strlen(text));
    Line().back() = '\n';
    EndLine(Line());
    SetCursor();
}

xCommandLine TakeCommandLine()
{
    // A vector moves its characters with it: the pointers into the line stay valid.
    xCommandLine taken = std::move(CommandLine);
    CommandLine.line = std::vector<char>(1, '\0');
    CommandLine.textInput = {};
    SetCursor();
    return taken;
}

void PutBackCommandLine(xCommandLine&& line) { CommandLine = std::move(line); }

xIncludeFile* PushIncludeFile(std::FILE* file)
{
    auto* entry = static_cast<xIncludeFile*>(AllocZeroed(sizeof(xIncludeFile)));
    entry->file = file;
    entry->previous = CommandSources.top;
    entry->depth = IncludeNestingDepth() + 1;
    if (MonitorSettings.stateRestoreActive && !AnyOpenFileEndsRestore()) {
        entry->endsRestore = 1;
        CommandSources.restoreEndPending = 0;  // a new restore started on the last line of the old one
    }
    CommandSources.top = entry;
    return entry;
}

int SetIncludeArgument(xIncludeFile* entry, int n, const char* text)
{
    if (n < 1 || n > kIncludeArgumentCount) return 1;
    char*& argument = entry->arguments[n - 1];
    FreeAndClear(argument);
    const std::size_t size = std::strlen(text) + 1;
    argument = static_cast<char*>(AllocZeroed(size));
    std::memcpy(argument, text, size);
    return 0;
}

xIncludeFile* TopIncludeFile() { return CommandSources.top; }

int CountIncludeFiles()
{
    int count = 0;
    for (const xIncludeFile* entry = CommandSources.top; entry != nullptr; entry = entry->previous)
        ++count;
    return count;
}

int IncludeNestingDepth() { return std::max(CountIncludeFiles(), CommandSources.lineDepth); }

void CloseIncludeFiles()
{
    while (CommandSources.top != nullptr)
        PopIncludeFile();
    CommandSources.lineDepth = 0;
    if (CommandSources.restoreEndPending) EndRestoreMode();
}

int EndRestoreAfterItsFile()
{
    if (!CommandSources.restoreEndPending || CommandLine.textInput.on || *CommandLine.cursor != '\0') return 0;
    EndRestoreMode();
    return 1;
}

void QueueRemoteCommand(int source, const char* text, int length)
{
    // The text is never read past its length, whether or not it is terminated there.
    const std::size_t count = text != nullptr && length > 0 ? strnlen(text, static_cast<std::size_t>(length)) : 0;
    if (text == nullptr) text = "";
    xRemoteQueue& remote = CommandSources.remote;
    if (remote.pending) {
        PrintText("******* Previous command is lost:\n");
        PrintText(remote.text);
        EmptyRemoteQueue();
    }
    if (remote.length > 0) AppendRemoteText(" ", 1);
    if (remote.length + count + 1 >= kRemoteCommandSize) {
        StoreTooLongRemoteCommand(text, count);
        return;
    }
    AppendRemoteText(text, count);
    const bool endsLine = count > 0 && text[count - 1] == '\n';
    // The user interface sends a line in pieces; other tools send whole lines.
    if (xHooks.IsUserInterfaceClient(source)) {
        SetRemoteCommandPending(endsLine);
        return;
    }
    if (!endsLine) AppendRemoteText("\n", 1);
    SetRemoteCommandPending(true);
}

bool IsFromRemote() { return CommandSources.remote.fromRemote != 0; }

void WaitForInput()
{
    FlushBeforeWaiting();
    if (!xHooks.IsBusConnected()) return;
    if (xHooks.IsUserInterfaceAttached()) {
        if (!CommandSources.remote.pending) xHooks.WaitForRemoteCommand();
        // Without a command, the user interface left or the bus failed: no one else sends one, so the keyboard
        // is the user's again.
        if (CommandSources.remote.pending || xHooks.IsUserInterfaceAttached() || !xHooks.IsBusConnected()) return;
    }
    while (!WaitForKeyOrBus(kKeyWaitTime) && !CommandSources.remote.pending) {
        TakeTermination();
        xHooks.PollToolBus();
    }
}

void BeginTextInput(const char* text)
{
    xTextInputSwitch& textInput = CommandLine.textInput;
    textInput.savedText = CommandLine.text;
    textInput.savedCursor = CommandLine.cursor;
    textInput.on = 1;
    CommandLine.text = CommandLine.cursor = text;
}

void EndTextInput()
{
    xTextInputSwitch& textInput = CommandLine.textInput;
    if (!textInput.on) return;
    CommandLine.text = textInput.savedText;
    CommandLine.cursor = textInput.savedCursor;
    textInput = {};
}

const char* OpenLogWriting(std::FILE* file)
{
    struct stat read = {};
    if (file == nullptr || fstat(fileno(file), &read) != 0) return nullptr;
    return OpenLogWritingFile(read);
}

const char* OpenLogWritingFile(const struct stat& file)
{
    if (!S_ISREG(file.st_mode)) return nullptr;
    const auto writes = [&file](const xLogSetting& log) {
        return log.on && log.file != nullptr && IsStreamOnFile(log.file, file);
    };
    if (writes(MonitorSettings.interactionLog)) return "interaction log";
    if (writes(MonitorSettings.commandLog)) return "command log";
    return nullptr;
}

bool IsStreamOnFile(std::FILE* stream, const struct stat& file)
{
    struct stat written = {};
    return fstat(fileno(stream), &written) == 0 && written.st_dev == file.st_dev && written.st_ino == file.st_ino;
}

void SetCommandInputStream(std::FILE* stream) { CommandSources.standardInput = stream; }

void ResetCommandInput()
{
    while (CommandSources.top != nullptr)
        PopIncludeFile();
    CommandSources.restoreEndPending = 0;
    CommandSources.lineDepth = 0;
    CommandSources.standardInput = nullptr;
    CommandSources.standardInputBuffer.next = CommandSources.standardInputBuffer.end = 0;
    CommandSources.longToken = {};
    EmptyRemoteQueue();
    CommandSources.remote.fromRemote = xHooks.IsUserInterfaceAttached();
    MakeLine("", 0);
    CommandLine.textInput = {};
    SetCursor();
}
