// "Restore-State": stops every instance, resets the numbering and replays a state file in restore mode.
#include "monitor/state/state_restore.h"

#include "monitor/lookup/instance_readers.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/lookup/monitor_scope.h"
#include "monitor/lookup/name_prompts.h"
#include "monitor/state/state_file.h"
#include "monitor/trace/trace_texts.h"
#include "runtime/host/command_input.h"
#include "runtime/host/monitor_settings.h"
#include "runtime/host/output_sink.h"
#include "runtime/host/termination.h"
#include "runtime/kernel/create_stop.h"
#include "runtime/kernel/scheduler.h"
#include "runtime/kernel/signal_output.h"
#include "runtime/kernel/timers.h"

#include <algorithm>
#include <cstring>
#include <string>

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

std::string TrimmedLine(const char* line)
{
    std::string text(line);
    const std::size_t end = text.find_last_not_of(" \t\r\n");
    if (end == std::string::npos) return "";
    text.erase(end + 1);
    return text.substr(text.find_first_not_of(" \t"));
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

// The line of the state file read last; 0 when it is not known.
int CurrentLineNumber()
{
    const xIncludeFile* top = TopIncludeFile();
    if (top == nullptr || xMonitor.stateRestore.lineStarts.empty()) return 0;
    const long position = std::ftell(top->file);
    if (position <= 0) return 0;
    const std::vector<long>& starts = xMonitor.stateRestore.lineStarts;
    return static_cast<int>(std::upper_bound(starts.begin(), starts.end(), position - 1) - starts.begin());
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

// Reads the file's lines and where each starts; the file is left at its start.
void ReadStateFileLines(std::FILE* file)
{
    std::string line;
    long position = 0;
    xMonitor.stateRestore.lineStarts.push_back(0);
    for (int c = std::getc(file); c != EOF; c = std::getc(file)) {
        ++position;
        if (c != '\n') {
            line.push_back(static_cast<char>(c));
            continue;
        }
        xMonitor.stateRestore.lines.push_back(line);
        xMonitor.stateRestore.lineStarts.push_back(position);
        line.clear();
    }
    if (!line.empty())
        xMonitor.stateRestore.lines.push_back(line);
    else
        xMonitor.stateRestore.lineStarts.pop_back();
    std::rewind(file);
}

// A file written for another system, or holding a line the writer never writes, is refused as a whole
// before anything is stopped: such a line could run any command (end the simulator, write files).
bool IsStateFileAcceptable(const char* name)
{
    const xSymbolNode* system = FindSystemNode(nullptr);
    const std::string expected = std::string("! System ") + (system != nullptr ? system->name : "");
    const std::vector<std::string>& lines = xMonitor.stateRestore.lines;
    bool acceptable = true;
    if (!lines.empty() && lines[0].rfind("! System ", 0) == 0 && TrimmedLine(lines[0].c_str()) != expected) {
        PrintFormatted("State file %s was not written for this system: %s\n", name, lines[0].c_str());
        acceptable = false;
    }
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string word = CommandWordOf(lines[i]);
        if (word.empty() || IsStateFileCommand(word.c_str())) continue;
        PrintFormatted("State file %s line %d: %s is not allowed in a state file\n", name, static_cast<int>(i + 1),
                       word.c_str());
        acceptable = false;
    }
    return acceptable;
}

}  // namespace

void NoteRestoreFailure()
{
    ++xMonitor.stateRestore.failedLines;
    const int line = CurrentLineNumber();
    std::vector<int>& numbers = xMonitor.stateRestore.failedLineNumbers;
    if (line > 0 && std::find(numbers.begin(), numbers.end(), line) == numbers.end()) numbers.push_back(line);
}

void PrintRestoreFailures()
{
    if (xMonitor.stateRestore.failedLines == 0) return;
    PrintFormatted("State restored, but %d line(s) of the state file could not be applied\n",
                   xMonitor.stateRestore.failedLines);
    for (const int line : xMonitor.stateRestore.failedLineNumbers) {
        const std::size_t index = static_cast<std::size_t>(line - 1);
        const std::string text =
            index < xMonitor.stateRestore.lines.size() ? TrimmedLine(xMonitor.stateRestore.lines[index].c_str()) : "";
        PrintFormatted("Line %d: %s\n", line, text.c_str());
    }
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
        handler(command, word);
        return;
    }
    silencedText.clear();
    SetSilencedTextListener(KeepSilencedText);
    handler(command, word);
    SetSilencedTextListener(nullptr);
    if (!Succeeded(name)) NoteRestoreFailure();
    silencedText.clear();
}

xStateFileEnd CheckStateFileEnd(std::FILE* file)
{
    std::string last;
    std::string line;
    long size = 0;
    xStateFileEnd found = xStateFileEnd::Incomplete;
    for (int c = std::getc(file);; c = std::getc(file)) {
        // Every byte counts, line ends too: an endless run of blank lines is no state file either.
        if (c != EOF && ++size > kMaxStateFileBytes) {
            found = xStateFileEnd::TooLarge;
            break;
        }
        if (c == EOF || c == '\n') {
            const std::string text = TrimmedLine(line.c_str());
            if (!text.empty()) last = text;
            line.clear();
            if (c == EOF) break;
            // A file that goes on and on never holds back a signal to end.
            TakeTermination();
            continue;
        }
        if (c == '\0') {
            found = xStateFileEnd::NotText;
            break;
        }
        // Only the trimmed last line matters: a line longer than any command line is kept no further.
        if (line.size() < static_cast<std::size_t>(kCommandLineSize)) line.push_back(static_cast<char>(c));
    }
    std::rewind(file);
    if (found != xStateFileEnd::Incomplete) return found;
    return last == kLastLine ? xStateFileEnd::Complete : xStateFileEnd::Incomplete;
}

int EndsWithRestoreDone(std::FILE* file) { return CheckStateFileEnd(file) == xStateFileEnd::Complete ? 1 : 0; }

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
    switch (CheckStateFileEnd(file)) {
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
    }
    ResetStateRestore();
    ReadStateFileLines(file);
    if (!IsStateFileAcceptable(name)) {
        PrintFormatted("State file %s is refused\n", name);
        ResetStateRestore();
        return xCommandOutcome::Stay;
    }
    if (!StopAllInstances(&SymbolTableRoot.head) || !AreAllInstancesStopped(&SymbolTableRoot.head)) {
        PrintText("All PId's not stopped, please restart simulation\n");
        return xCommandOutcome::Stay;
    }
    ClearScope();
    // Restore mode ends with "xSet RestoreDone", or at the latest when the file is closed.
    MonitorSettings.stateRestoreActive = 1;
    PushIncludeFile(owned.release());
    return xCommandOutcome::Stay;
}
