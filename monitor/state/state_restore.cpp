// "Restore-State": stops every instance, resets the numbering and replays a state file in restore mode.
#include "monitor/state/state_restore.h"

#include "monitor/lookup/instance_readers.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/lookup/monitor_scope.h"
#include "monitor/lookup/name_prompts.h"
#include "monitor/state/port_marks.h"
#include "monitor/state/state_file.h"
#include "monitor/state/xset_keys.h"
#include "monitor/trace/trace_texts.h"
#include "runtime/host/command_input.h"
#include "runtime/host/monitor_settings.h"
#include "runtime/host/output_sink.h"
#include "runtime/host/termination.h"
#include "runtime/kernel/create_stop.h"
#include "runtime/kernel/scheduler.h"
#include "runtime/kernel/signal_output.h"
#include "runtime/kernel/timers.h"
#include "runtime/notation/value_reader.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>

namespace {

constexpr const char* kLastLine = "xSet RestoreDone";

bool IsBusy(const xProcessInstance* instance)
{
    if (instance->InTransition != 0 || instance->activeProcedure != nullptr) return true;
    for (const xServiceInstance* service = instance->Services; service != nullptr; service = service->next)
        if (service->InTransition != 0 || service->activeProcedure != nullptr) return true;
    return false;
}

// Prints the refusal for every instance that may not be stopped; true when there was none.
bool MayStopAll(xSymbolNode* node)
{
    bool may = true;
    ForEachProcessBelow(node, [&may](xProcessNode* process) {
        for (xProcessInstance* at = FirstActiveInstance(&process->head); at != nullptr; at = at->nextInstance) {
            if (!IsBusy(at)) continue;
            PrintText("Stop command on the executing process may not be used\n");
            may = false;
        }
    });
    return may;
}

// The signal the instance was about to consume leaves its port with the instance; a timer's word forgets it.
void DetachSignalToConsume(xProcessInstance* instance)
{
    xSignalRecord* chosen = instance->signalToConsume;
    if (chosen == nullptr) return;
    if (IsSignalLinked(chosen)) RemoveFromInputPort(instance, chosen);
    ClearTimerVariable(chosen);
}

void StopForRestore(xProcessInstance* instance)
{
    int services = 0;
    for (const xServiceInstance* service = instance->Services; service != nullptr; service = service->next)
        ++services;
    // Each stop takes one service away; the last one stops the instance, whose record is then gone.
    for (int i = 0; i < services - 1; ++i) {
        instance->ActiveSrv = instance->Services;
        DetachSignalToConsume(instance);
        StopProcessInstance(instance);
    }
    instance->ActiveSrv = instance->Services;
    DetachSignalToConsume(instance);
    StopProcessInstance(instance);
}

// The length of a state file line without its line end: the line feed, and every carriage return, blank and tab
// before it.
std::size_t LengthWithoutLineEnd(std::string_view line)
{
    const std::size_t end = line.find_last_not_of(" \t\r\n");
    return end == std::string_view::npos ? 0 : end + 1;
}

std::string TrimmedLine(std::string_view line)
{
    line = line.substr(0, LengthWithoutLineEnd(line));
    const std::size_t start = line.find_first_not_of(" \t");
    return start == std::string_view::npos ? std::string() : std::string(line.substr(start));
}

void ClearScope() { xMonitor.scope = xMonitorScope{}; }

}  // namespace

void ResetStateRestore() { xMonitor.stateRestore = xStateRestore{}; }

namespace {

// The commands the state file writer writes; a state file may hold no other.
constexpr const char* kStateFileCommands[] = {"Create",      "Set-Scope", "Assign-Value", "Output-Internal",
                                              "Output-None", "Set-Timer", "Stop",         "xSet"};

// The text a command prints when it did what the line asks; the restore silences it.
struct xCommandSuccess {
    const char* command;
    const char* text;
};
constexpr xCommandSuccess kSuccessTexts[] = {
    {"Create", "Process instance "},        {"Assign-Value", "Value assigned\n"},
    {"Output-Internal", " was sent to "},   {"Output-None", "Signal 'none' sent to "},
    {"Set-Timer", "Set action performed "}, {"Stop", " stopped\n"},
};

std::string silencedText;

void KeepSilencedText(const char* text, std::size_t length) { silencedText.append(text, length); }

bool IsStateFileCommand(const char* name)
{
    for (const char* command : kStateFileCommands)
        if (std::strcmp(command, name) == 0) return true;
    return false;
}

// Whether the silenced text of a command says that it did what its line asks.
bool Succeeded(const char* name)
{
    if (std::strcmp(name, "Set-Scope") == 0) return xMonitor.scope.process != nullptr;
    if (std::strcmp(name, "Stop") == 0 && silencedText.find("Service is stopped") != std::string::npos) return false;
    for (const xCommandSuccess& success : kSuccessTexts)
        if (std::strcmp(success.command, name) == 0) return silencedText.find(success.text) != std::string::npos;
    return true;
}

// A command of the state file reads its arguments from its own line, whole: a value missing at the line's end
// must not take the next line as its text, which would be lost and the fault named at that line.
void RunOnItsLine(xCommandHandler handler, const xCommandNode* command, const char* word)
{
    if (CommandLine.textInput.on) {
        handler(command, word);
        return;
    }
    const char* lineText = CommandLine.text;
    const char* lineCursor = CommandLine.cursor;
    // The rest of the line is read where it stands, as a text of its own: its end is the end of the input.
    const std::string_view rest = lineCursor;
    BeginTextInput(lineCursor);
    handler(command, word);
    // Past the end of the text the lexer stands one beyond its NUL: the line is used up.
    const bool stillOnRest = CommandLine.textInput.on && CommandLine.text == lineCursor;
    const std::size_t read =
        stillOnRest ? std::min(static_cast<std::size_t>(CommandLine.cursor - lineCursor), rest.size()) : rest.size();
    EndTextInput();
    CommandLine.text = lineText;
    CommandLine.cursor = lineCursor + read;
}

// The first word of a state file line, after blanks and comments; empty for a line that holds no command.
std::string CommandWordOf(const std::string& line)
{
    std::size_t at = 0;
    for (;;) {
        at = line.find_first_not_of(" \t\r\n", at);
        if (at == std::string::npos || line[at] == '!') return "";
        if (line.compare(at, 2, "/*") != 0) break;
        const std::size_t end = line.find("*/", at + 2);
        if (end == std::string::npos) return "";
        at = end + 2;
    }
    const std::size_t end = line.find_first_of(" \t\r\n;", at);
    return line.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// Calls visit(number, line) for each line of the text, numbered from 1, without its line end.
template <typename Visit>
void ForEachLine(const std::string& text, Visit visit)
{
    int number = 0;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        if (!visit(++number, std::string_view(text).substr(start, end - start))) return;
        start = end + 1;
    }
}

// The last line of the text that is not blank, trimmed; empty when there is none.
std::string LastLineOf(const std::string& text)
{
    for (std::size_t end = text.size(); end > 0;) {
        const std::size_t lineEnd = text.rfind('\n', end - 1);
        const std::size_t start = lineEnd == std::string::npos ? 0 : lineEnd + 1;
        const std::string line = TrimmedLine(std::string_view(text).substr(start, end - start));
        if (!line.empty() || lineEnd == std::string::npos) return line;
        end = lineEnd;
    }
    return "";
}

constexpr std::size_t kReadBlockSize = 1 << 16;

// The next block of the file; 0 at its end, -1 when it cannot be read. A pipe whose writer is slow is waited
// for only as long as no termination signal arrives.
long ReadBlock(std::FILE* file, char* block, std::size_t size)
{
    const int fd = fileno(file);
    if (fd < 0) {
        const std::size_t count = std::fread(block, 1, size, file);
        return count > 0 || std::ferror(file) == 0 ? static_cast<long>(count) : -1;
    }
    for (;;) {
        WaitUntilReadable(fd);
        const ssize_t count = read(fd, block, size);
        if (count >= 0) return static_cast<long>(count);
        if (errno != EINTR && errno != EAGAIN) return -1;
        TakeTermination();
    }
}

// Every line of the text as the replay reads it: without its line end by the rule above, then a line feed.
// Done where the text lies, as no line grows but the last, which may gain its line feed. False when the text
// was so already.
bool EndLinesAsReplayed(std::string* text)
{
    const bool lastEnded = text->empty() || text->back() == '\n';
    // The room for it was reserved when the file was read.
    if (!lastEnded) text->push_back('\n');
    char* data = text->data();
    std::size_t kept = 0;
    for (std::size_t start = 0; start < text->size();) {
        const std::size_t end = text->find('\n', start);
        const std::size_t length = LengthWithoutLineEnd(std::string_view(data + start, end - start));
        std::memmove(data + kept, data + start, length);
        kept += length;
        data[kept++] = '\n';
        start = end + 1;
    }
    const bool changed = !lastEnded || kept != text->size();
    text->resize(kept);
    return changed;
}

// The stream the monitor replays: the file itself back at its start when its lines are as replayed, or else,
// and for a file that cannot go back to its start (a pipe), a copy of the lines. Null when neither can be had.
std::FILE* ReplayStream(xPromptedFile& file, const std::string& text, bool linesChanged)
{
    if (!linesChanged && std::fseek(file.get(), 0, SEEK_SET) == 0) return file.release();
    std::FILE* copy = std::tmpfile();
    if (copy == nullptr) return nullptr;
    if (std::fwrite(text.data(), 1, text.size(), copy) != text.size() || std::fseek(copy, 0, SEEK_SET) != 0) {
        std::fclose(copy);
        return nullptr;
    }
    return copy;
}

// A file written for another system, or holding a line the writer never writes, is refused as a whole
// before anything is stopped: such a line could run any command (end the simulator, write files).
bool IsStateFileAcceptable(const char* name, const std::string& text)
{
    const xSymbolNode* system = FindSystemNode(nullptr);
    const std::string expected = std::string("! System ") + (system != nullptr ? system->name : "");
    bool acceptable = true;
    ForEachLine(text, [&](int number, std::string_view line) {
        const std::string lineText(line);
        if (number == 1 && lineText.rfind("! System ", 0) == 0 && TrimmedLine(lineText) != expected) {
            PrintFormatted("State file %s was not written for this system: %s\n", name, lineText.c_str());
            acceptable = false;
        }
        const std::string word = CommandWordOf(lineText);
        if (word.empty() || IsStateFileCommand(word.c_str())) return true;
        PrintFormatted("State file %s line %d: %s is not allowed in a state file\n", name, number, word.c_str());
        acceptable = false;
        return true;
    });
    return acceptable;
}

// The reader passes over a line past the longest with a message, which the restore silences: the line is named in
// the report instead, as one that could not be applied.
void NoteLinesPastTheLongest(const std::string& replayed)
{
    ForEachLine(replayed, [](int number, std::string_view line) {
        if (line.size() > kMaxCommandLineLength) NoteRestoreFailureAt(number);
        return true;
    });
}

// A failed line as the report names it: a line past the longest by its head, so that the report stays short.
std::string ShownLine(std::string_view line)
{
    constexpr std::size_t kShownHead = 40;
    if (LengthWithoutLineEnd(line) <= kMaxCommandLineLength) return TrimmedLine(line);
    const std::size_t start = std::min(line.find_first_not_of(" \t"), line.size());
    return std::string(line.substr(start, kShownHead)) + "... (longer than " + std::to_string(kMaxCommandLineLength) +
           " characters: not run)";
}

// The texts of the failed lines, by number, found in one pass over the file.
std::map<int, std::string> FailedLineTexts()
{
    const xStateRestore& restore = xMonitor.stateRestore;
    std::map<int, std::string> texts;
    for (const int line : restore.failedLineNumbers)
        texts[line];
    auto next = texts.begin();
    ForEachLine(restore.text, [&](int number, std::string_view line) {
        if (next == texts.end()) return false;
        if (number == next->first) (next++)->second = ShownLine(line);
        return true;
    });
    return texts;
}

}  // namespace

void NoteRestoreFailure() { NoteRestoreFailureAt(0); }

void NoteRestoreFailureAt(int line)
{
    if (line <= 0) line = CurrentStateFileLine();
    if (line <= 0) {
        ++xMonitor.stateRestore.failedLines;
        return;
    }
    std::vector<int>& numbers = xMonitor.stateRestore.failedLineNumbers;
    if (std::find(numbers.begin(), numbers.end(), line) == numbers.end()) numbers.push_back(line);
}

int CurrentStateFileLine()
{
    const xIncludeFile* top = TopIncludeFile();
    return top != nullptr && top->endsRestore != 0 ? static_cast<int>(top->line) : 0;
}

void PrintRestoreFailures()
{
    const xStateRestore& restore = xMonitor.stateRestore;
    // What is counted is what is listed, and the failures whose line is not known.
    const int count = restore.failedLines + static_cast<int>(restore.failedLineNumbers.size());
    if (count == 0) return;
    PrintFormatted("State restored, but %d line(s) of the state file could not be applied\n", count);
    const std::map<int, std::string> texts = FailedLineTexts();
    for (const int line : restore.failedLineNumbers)
        PrintFormatted("Line %d: %s\n", line, texts.at(line).c_str());
}

void FinishRestore()
{
    xMonitor.stateRestore.underWay = false;
    FreeReadRefs();
    DropIdleReadyInstances();
    MonitorSettings.stateRestoreActive = 0;
    PrintRestoreFailures();
}

void FinishRestoreCutShort()
{
    if (!xMonitor.stateRestore.underWay || MonitorSettings.stateRestoreActive) return;
    PrintText("Restore-State ended before the last line of the state file: the state is restored only in part\n");
    FinishRestore();
}

bool IsReplayingStateFile()
{
    const xIncludeFile* top = TopIncludeFile();
    return MonitorSettings.stateRestoreActive != 0 && top != nullptr && top->endsRestore != 0;
}

void RunStateFileCommand(xCommandHandler handler, const xCommandNode* command, const char* word)
{
    const char* name = command->head.name;
    if (!IsStateFileCommand(name)) {
        NoteRestoreFailure();
        return;
    }
    // "xSet" counts its own failures.
    if (std::strcmp(name, "xSet") == 0) {
        RunOnItsLine(handler, command, word);
        return;
    }
    // The mark before a port entry's command is a comment to the lexer: it is read from the line as it stands.
    const xMarkedPortLine marked = ReadPortMark(CommandLine.text, name);
    silencedText.clear();
    SetSilencedTextListener(KeepSilencedText);
    RunOnItsLine(handler, command, word);
    SetSilencedTextListener(nullptr);
    if (Succeeded(name))
        KeepPortMark(marked);
    else
        NoteRestoreFailure();
    silencedText.clear();
}

bool IsQueuedByStateFile(const xProcessInstance* instance)
{
    std::optional<std::unordered_set<std::string>>& queued = xMonitor.stateRestore.queuedPIds;
    if (!queued) {
        queued.emplace();
        constexpr std::string_view kReadyQ = "xSet ReadyQ ";
        ForEachLine(xMonitor.stateRestore.text, [&queued, kReadyQ](int, std::string_view line) {
            const std::string text = TrimmedLine(line);
            if (text.rfind(kReadyQ, 0) != 0) return true;
            // "xSet ReadyQ", the position, then the PId text.
            const std::size_t position = text.find_first_not_of(" \t", kReadyQ.size());
            const std::size_t pid = text.find_first_not_of(" \t", text.find_first_of(" \t", position));
            if (pid != std::string::npos) queued->insert(text.substr(pid, text.find_first_of(" \t", pid) - pid));
            return true;
        });
    }
    return queued->count(PIdToText(instance->Self)) != 0;
}

xStateFileEnd ReadStateFile(std::FILE* file, std::string* text)
{
    text->clear();
    // A file of known size is held once, not in a string grown by doubling.
    struct stat status = {};
    const int fd = fileno(file);
    if (fd >= 0 && fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
        // A regular file tells its size before it is read: one past the bound is refused at once.
        if (status.st_size > kMaxStateFileBytes) return xStateFileEnd::TooLarge;
        // With room for the line feed the replay may add after the last line.
        text->reserve(static_cast<std::size_t>(status.st_size) + 1);
    }
    std::string block(kReadBlockSize, '\0');
    for (;;) {
        const long count = ReadBlock(file, block.data(), block.size());
        // A file that goes on and on never holds back a signal to end.
        TakeTermination();
        if (count < 0) return xStateFileEnd::Unreadable;
        if (count == 0) break;
        const std::size_t size = static_cast<std::size_t>(count);
        if (std::memchr(block.data(), '\0', size) != nullptr) return xStateFileEnd::NotText;
        if (text->size() + size > static_cast<std::size_t>(kMaxStateFileBytes)) return xStateFileEnd::TooLarge;
        text->append(block.data(), size);
    }
    return LastLineOf(*text) == kLastLine ? xStateFileEnd::Complete : xStateFileEnd::Incomplete;
}

int StopAllInstances(xSymbolNode* node)
{
    if (!MayStopAll(node)) return 0;
    // Not traced, but drawn in a running MSC log: each old lifeline ends before the file heads the new ones.
    xSuppressedTrace quiet;
    ForEachProcessBelow(node, [](xProcessNode* process) {
        xProcessInstance* next = nullptr;
        for (xProcessInstance* at = FirstActiveInstance(&process->head); at != nullptr; at = next) {
            next = at->nextInstance;
            StopForRestore(at);
        }
        // The file's "Create" lines give out the old numbers again.
        process->nextInstanceNumber = 1;
    });
    return 1;
}

bool AreAllInstancesStopped(xSymbolNode* node)
{
    int stopped = 1;
    ForEachProcessBelow(node, [&stopped](xProcessNode* process) {
        if (FirstActiveInstance(&process->head) != nullptr) stopped = 0;
    });
    return stopped;
}

xCommandOutcome CmdRestoreState(const xCommandNode*, const char*)
{
    const xProcessInstance* running = FirstReadyInstance();
    if (running != nullptr && running->InTransition != 0) {
        PrintText("Command not possible when in transition\n");
        return xCommandOutcome::Stay;
    }
    if (CountIncludeFiles() >= kMaxIncludeDepth) {
        PrintFormatted("Too many nested include files, maximum is %d\n", kMaxIncludeDepth);
        return xCommandOutcome::Stay;
    }
    char name[kTokenTextSize];
    std::FILE* file = nullptr;
    if (!OpenPromptedFile(&file, 1, name, "sta")) return xCommandOutcome::Stay;
    xPromptedFile owned(file);
    if (!IsCommandLineUsedUp()) SkipRestOfLine();
    // The file is read once: a pipe gives its text only once, and nothing may be stopped before it is known whole.
    std::string text;
    switch (ReadStateFile(file, &text)) {
    case xStateFileEnd::Complete:
        break;
    case xStateFileEnd::Incomplete:
        PrintFormatted("State file %s is incomplete: its last line is not %s\n", name, kLastLine);
        return xCommandOutcome::Stay;
    case xStateFileEnd::NotText:
        PrintFormatted("State file %s is not a text file: it holds a NUL byte\n", name);
        return xCommandOutcome::Stay;
    case xStateFileEnd::TooLarge:
        PrintFormatted("State file %s is larger than %ld bytes: it is not read\n", name, kMaxStateFileBytes);
        return xCommandOutcome::Stay;
    case xStateFileEnd::Unreadable:
        PrintFormatted("State file %s could not be read: %s\n", name, std::strerror(errno));
        return xCommandOutcome::Stay;
    }
    ResetStateRestore();
    if (!IsStateFileAcceptable(name, text)) {
        PrintFormatted("State file %s is refused\n", name);
        return xCommandOutcome::Stay;
    }
    const bool linesChanged = EndLinesAsReplayed(&text);
    std::FILE* replay = ReplayStream(owned, text, linesChanged);
    if (replay == nullptr) {
        PrintFormatted("State file %s could not be kept for its replay: %s\n", name, std::strerror(errno));
        return xCommandOutcome::Stay;
    }
    // Kept to name the lines that fail; nothing else is kept per line.
    xMonitor.stateRestore.text = std::move(text);
    xPromptedFile replayed(replay);
    if (!StopAllInstances(&SymbolTableRoot.head) || !AreAllInstancesStopped(&SymbolTableRoot.head)) {
        PrintText("All PId's not stopped, please restart simulation\n");
        return xCommandOutcome::Stay;
    }
    ClearScope();
    NoteLinesPastTheLongest(xMonitor.stateRestore.text);
    // Restore mode ends with "xSet RestoreDone", or at the latest when the file is closed.
    MonitorSettings.stateRestoreActive = 1;
    xMonitor.stateRestore.underWay = true;
    PushIncludeFile(replayed.release());
    return xCommandOutcome::Stay;
}
