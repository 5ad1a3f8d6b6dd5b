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

xCommandLine CommandLine = {{}, CommandLine.buffer, CommandLine.buffer, {}, 0};
xCommandSources CommandSources = {};

void SetRemoteCommandPending(bool pending)
{
    CommandSources.remote.pending = pending ? 1 : 0;
    SetTrap(xTrapRemoteCommand, pending);
}

namespace {

constexpr std::size_t kMaxLineLength = kCommandLineSize - 1;
constexpr long kKeyWaitTime = 100000;  // 10 ms between polls of the tool bus

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// The cursor at the start of the new piece; a piece that does not end with a line end is followed by more of
// its line.
void SetCursor()
{
    CommandLine.text = CommandLine.cursor = CommandLine.buffer;
    const std::size_t length = std::strlen(CommandLine.buffer);
    CommandLine.continues = length > 0 && CommandLine.buffer[length - 1] != '\n' ? 1 : 0;
}

void ForgetLineRest()
{
    CommandSources.lineRest.clear();
    CommandSources.lineRest.shrink_to_fit();
    CommandSources.lineRestAt = 0;
}

bool HasLineRest() { return CommandSources.lineRestAt < CommandSources.lineRest.size(); }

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

// Skips what is left of a line up to and including its line end, but never past the line's bound: how the skip
// ended. An endless line of NUL bytes (a device, a binary file) so never holds the reader.
xLineEnd SkipToLineEnd(std::FILE* stream, xNextChar next, std::size_t taken)
{
    for (; taken < kMaxLineLength; ++taken) {
        const int c = next(stream);
        if (c == EOF) return xLineEnd::InputEnd;
        if (c == '\n') return xLineEnd::LineEnd;
    }
    return xLineEnd::Bound;
}

// Reads into the line buffer through a line end (kept), the end of the stream, or the longest line; a longer line
// comes in pieces. Answers the length; atEnd tells whether the stream ended (or failed) before a line end, and
// binary whether a NUL byte stood in a piece that ran to the longest line without a line end.
std::size_t ReadRawLine(std::FILE* stream, bool& atEnd, xNextChar next, bool* binary = nullptr)
{
    char* line = CommandLine.buffer;
    std::size_t length = 0;
    atEnd = false;
    while (length < kMaxLineLength) {
        const int c = next(stream);
        if (c == EOF) {
            atEnd = true;
            break;
        }
        if (c == '\0') {
            // The line's text ends at a NUL byte: the rest of the line is never read as text, and the line
            // still ends with its line end, so that no token runs on into the next line.
            const xLineEnd end = SkipToLineEnd(stream, next, length + 1);
            atEnd = end == xLineEnd::InputEnd;
            if (binary != nullptr) *binary = end == xLineEnd::Bound;
            line[length++] = '\n';
            break;
        }
        line[length++] = static_cast<char>(c);
        if (c == '\n') break;
    }
    line[length] = '\0';
    return length;
}

std::size_t DropCarriageReturn(std::size_t length)
{
    char* line = CommandLine.buffer;
    if (length >= 2 && line[length - 1] == '\n' && line[length - 2] == '\r') {
        line[length - 2] = '\n';
        line[--length] = '\0';
    }
    return length;
}

// A last line without a line end still reads as a whole line.
void EndWithLineEnd(std::size_t length)
{
    char* line = CommandLine.buffer;
    if (length > 0 && line[length - 1] == '\n') return;
    length = std::min(length, kMaxLineLength - 1);
    line[length] = '\n';
    line[length + 1] = '\0';
}

// A prompt waiting for an answer takes its default rather than a line of another source.
void MakeBlankLineDefault()
{
    if (std::strspn(CommandLine.buffer, " \t\n") == std::strlen(CommandLine.buffer))
        std::strcpy(CommandLine.buffer, "-\n");
}

bool IsAtEndOfFile(std::FILE* file)
{
    const int c = std::getc(file);
    if (c == EOF) return true;
    std::ungetc(c, file);
    return false;
}

// The line of the file a new piece belongs to: the next one, unless the last piece left its line open.
void CountLine(xIncludeFile* entry, std::size_t length, bool atEnd)
{
    if (!entry->lineOpen) ++entry->line;
    entry->lineOpen = !atEnd && length > 0 && CommandLine.buffer[length - 1] != '\n' ? 1 : 0;
}

// The last line of a file ends with a line end, in its last piece.
void EndLastLine(std::size_t length)
{
    if (!HasLineRest()) {
        EndWithLineEnd(length);
        return;
    }
    if (CommandSources.lineRest.back() != '\n') CommandSources.lineRest.push_back('\n');
}

void ReadFromIncludeFile()
{
    bool atEnd = false;
    bool binary = false;
    std::size_t length = ReadRawLine(CommandSources.top->file, atEnd, NextFileChar, &binary);
    if (binary) {
        // A text of commands has a line end within the longest line: this is a device or a binary file, whose
        // blank pieces would otherwise come for ever.
        PrintText("Command file is not a text file (a NUL byte and no line end within 9999 characters): closed\n");
        atEnd = true;
    }
    CountLine(CommandSources.top, length, atEnd);
    if (std::memchr(CommandLine.buffer, '$', length) != nullptr)
        length = static_cast<std::size_t>(SubstituteIncludeArguments());
    if (!HasLineRest()) length = DropCarriageReturn(length);
    if (atEnd) EndLastLine(length);
    // The cursor is on the new line before the file may be closed: restore mode ends only
    // once this line has been read.
    SetCursor();
    CommandSources.lineDepth = CommandSources.top->depth;
    bool closed = atEnd;
    if (closed) PopIncludeFile();
    // Not copied to the command log: the line that included the file is there, and runs the file again.
    PrintText(CommandLine.buffer);
    if (!closed && IsAtEndOfFile(CommandSources.top->file)) {
        PopIncludeFile();
        closed = true;
        EndLastLine(std::strlen(CommandLine.buffer));
    }
    if (closed && !HasLineRest()) MakeBlankLineDefault();
    // A piece ended by the file's end goes on nowhere.
    SetCursor();
}

// The next piece of a command file's line that its arguments made longer than the buffer.
void TakeLineRest()
{
    std::string& rest = CommandSources.lineRest;
    const std::size_t length = std::min(rest.size() - CommandSources.lineRestAt, kMaxLineLength);
    std::memcpy(CommandLine.buffer, rest.data() + CommandSources.lineRestAt, length);
    CommandLine.buffer[length] = '\0';
    CommandSources.lineRestAt += length;
    if (!HasLineRest()) {
        ForgetLineRest();
        DropCarriageReturn(length);
    }
    SetCursor();
    PrintText(CommandLine.buffer);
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
    bool atEnd = false;
    const std::size_t length = ReadRawLine(CommandSources.standardInput, atEnd, NextStandardInputChar);
    if (atEnd && length == 0) {
        // A signal that came with the end of the input (a closed terminal, an interrupted pipe) is the cause.
        TakeTermination();
        EndOfStandardInput();
    }
    if (atEnd) EndWithLineEnd(length);
}

void EmptyRemoteQueue()
{
    CommandSources.remote.length = 0;
    CommandSources.remote.text[0] = '\0';
    SetRemoteCommandPending(false);
}

void TakeRemoteCommand()
{
    std::memcpy(CommandLine.buffer, CommandSources.remote.text, CommandSources.remote.length + 1);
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

// The pieces of a line that is not run are passed over in its file: none of them runs on its own.
void DropRestOfFileLine(xIncludeFile* entry)
{
    if (!entry->lineOpen) return;
    for (int c = std::getc(entry->file); c != EOF && c != '\n';)
        c = std::getc(entry->file);
    entry->lineOpen = 0;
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
    AppendRemoteText(text, std::min(count, kMaxLineLength - remote.length));
    remote.text[remote.length - 1] = '\n';
    SetRemoteCommandPending(true);
}

}  // namespace

void ReadCommandLine()
{
    // A signal never waits behind the lines of a command file, however many or endless they are.
    TakeTermination();
    if (HasLineRest()) {
        TakeLineRest();
        return;
    }
    if (CommandSources.restoreEndPending) EndRestoreMode();
    // The rest of a typed line comes before a command from the tool bus.
    const bool typedLineGoesOn = CommandLine.continues != 0 && CommandSources.lineDepth == 0;
    for (;;) {
        if (CommandSources.top != nullptr) {
            ReadFromIncludeFile();
            return;
        }
        if (typedLineGoesOn) {
            ReadFromStandardInput();
            break;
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
    CopyLineToInteractionLog(CommandLine.buffer);
    CopyToLog(MonitorSettings.commandLog, CommandLine.buffer);
}

int SubstituteIncludeArguments()
{
    const std::size_t lineLength = std::strlen(CommandLine.buffer);
    if (CommandSources.top == nullptr) return static_cast<int>(lineLength);
    std::string result;
    for (const char* p = CommandLine.buffer; *p != '\0';) {
        std::size_t referenceLength = 0;
        const char* argument = *p == '$' ? ReferencedArgument(p, referenceLength) : nullptr;
        if (argument == nullptr) {
            result.push_back(*p++);
            continue;
        }
        result.append(argument);
        p += referenceLength;
        if (result.size() > kMaxSubstitutedLineLength) {
            PrintFormatted("Command file line longer than %zu characters once its arguments are put in: not run\n",
                           kMaxSubstitutedLineLength);
            result.assign(1, '\n');
            DropRestOfFileLine(CommandSources.top);
            break;
        }
    }
    // The line keeps every character and its line end: what passes the buffer is its next pieces.
    const std::size_t length = std::min(result.size(), kMaxLineLength);
    std::memcpy(CommandLine.buffer, result.data(), length);
    CommandLine.buffer[length] = '\0';
    if (length < result.size()) {
        CommandSources.lineRest = result.substr(length);
        CommandSources.lineRestAt = 0;
    }
    return static_cast<int>(length);
}

char PeekNextPiece()
{
    if (!DoesLineGoOn()) return '\0';
    if (HasLineRest()) return CommandSources.lineRest[CommandSources.lineRestAt];
    int c = EOF;
    if (CommandSources.top != nullptr) {
        c = std::getc(CommandSources.top->file);
        if (c != EOF) std::ungetc(c, CommandSources.top->file);
    } else if (CommandSources.standardInput != nullptr) {
        c = std::getc(CommandSources.standardInput);
        if (c != EOF) std::ungetc(c, CommandSources.standardInput);
    } else {
        c = TakeStandardInputByte();
        if (c != EOF) PutBackStandardInputByte();
    }
    // At the end of the input the line ends there.
    return c == EOF ? '\n' : static_cast<char>(c);
}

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
    ForgetLineRest();
    while (CommandSources.top != nullptr)
        PopIncludeFile();
    // The rest of a file's line is gone with the file: the line ends with its piece.
    if (CommandSources.lineDepth != 0) CommandLine.continues = 0;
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
    if (remote.length + count + 1 >= kCommandLineSize) {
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
    while (!WaitForKey(kKeyWaitTime) && !CommandSources.remote.pending) {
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
    CommandSources.pendingToken = {};
    ForgetLineRest();
    EmptyRemoteQueue();
    CommandSources.remote.fromRemote = xHooks.IsUserInterfaceAttached();
    CommandLine.buffer[0] = '\0';
    CommandLine.textInput = {};
    SetCursor();
}
