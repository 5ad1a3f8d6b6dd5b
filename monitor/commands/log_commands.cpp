// Interaction and command logs, command files, versions, the xSet guard, performance simulation, closing the logs.
#include "monitor/commands/log_commands.h"

#include "monitor/commands/settings_commands.h"
#include "monitor/control/delays.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/lookup/name_prompts.h"
#include "monitor/trace/msc_log.h"
#include "runtime/host/command_input.h"
#include "runtime/host/file_waits.h"
#include "runtime/host/host.h"
#include "runtime/host/monitor_settings.h"
#include "runtime/host/output_sink.h"
#include "runtime/kernel/kernel_hooks.h"
#include "runtime/notation/lexer.h"
#include "system/support/system_state.h"

#include <cstring>
#include <string>
#include <vector>

// Each entry is checked for null before this file calls it, so a log command still runs when the
// signal logs or the state restore have not filled the table.
xLogCommandLinks LogCommandLinks;

namespace {

// Only the interaction log compares the typed name with this one, and only to print the notice;
// the command log opens such a file like any other.
constexpr const char* kNoEchoLogName = "xNoEcho.log";
// A remembered name equal to this reopens on standard output instead of a file of that name.
constexpr const char* kConsoleName = "stdout";

// The messages and default extension that differ between the two logs, so that one set of helpers
// serves both.
struct xLogTexts {
    const char* alreadyActive;
    const char* notActive;
    const char* closeError;
    const char* writeError;
    const char* extension;
};

constexpr xLogTexts kInteractionLog = {"Log is already active\n", "Log is not active\n",
                                       "Error closing Interaction Logfile\n", "Error writing Interaction Logfile\n",
                                       "log"};
constexpr xLogTexts kCommandLog = {"Command Log is already active\n", "Command Log is not active\n",
                                   "Error closing Command Logfile\n", "Error writing Command Logfile\n", "com"};

// A write error is reported once per opening: the flag stays set until OpenLog clears it, so later
// flushes and the close stay quiet.
void ReportWriteError(std::FILE* file, const xLogTexts& texts, int* reported)
{
    if (file == nullptr || std::ferror(file) == 0 || *reported) return;
    *reported = 1;
    PrintText(texts.writeError);
}

// The error flag is read before the close, since it is lost with the stream; the log is off even
// when the close fails.
void CloseLog(xLogSetting& log, const xLogTexts& texts, int* reported)
{
    ReportWriteError(log.file, texts, reported);
    log.on = 0;
    if (ClosePromptedFile(&log.file) != 0) PrintText(texts.closeError);
}

// The remembered file again, appended to; the console when it was "stdout".
bool ReopenLog(xLogSetting& log)
{
    // Mode "a" keeps what the file held when the log was switched off.
    log.file = std::strcmp(log.name, kConsoleName) == 0 ? stdout : OpenFileTakingTermination(log.name, "a");
    if (log.file == nullptr) {
        PrintFormatted("File %s could not be created\n", log.name);
        return false;
    }
    return true;
}

// With nothing after the command and a remembered name, the earlier file is reopened. For example,
// "Log-On run.log", "Log-Off" and then "Log-On" append to run.log. Any other input goes to the
// file prompt.
void OpenLog(xLogSetting& log, const xLogTexts& texts, int* reported, bool noEchoAllowed)
{
    if (log.on) {
        PrintText(texts.alreadyActive);
        return;
    }
    char text[kTokenTextSize];
    const xToken token = ReadToken(text);
    if (token == xTokenEndOfLine && log.name[0] != '\0') {
        if (ReopenLog(log)) {
            *reported = 0;
            log.on = 1;
        }
        return;
    }
    // The token goes back into the line, so that OpenPromptedFile reads the name itself or prompts
    // when it is missing.
    UnreadToken(token, text);
    std::FILE* file = nullptr;
    if (!OpenPromptedFile(&file, 0, text, texts.extension)) return;
    // A name too long for the field leaves the field empty, so a later bare "Log-On" prompts
    // instead of reopening a cut name.
    RememberFileName(log.name, text);
    if (noEchoAllowed && std::strcmp(text, kNoEchoLogName) == 0)
        PrintText("No output on console. Give log-off to restore output.\n");
    log.file = file;
    *reported = 0;
    log.on = 1;
}

void CloseLogCommand(xLogSetting& log, const xLogTexts& texts, int* reported)
{
    if (!log.on) {
        PrintText(texts.notActive);
        return;
    }
    CloseLog(log, texts, reported);
}

// Errors show only after buffered data is written, so the check follows the fflush.
void FlushLog(xLogSetting& log, const xLogTexts& texts, int* reported)
{
    if (!log.on || log.file == nullptr) return;
    std::fflush(log.file);
    ReportWriteError(log.file, texts, reported);
}

bool IsLineEnd(char c) { return c == '\0' || c == '\n' || c == '\r'; }
bool IsBlankChar(char c) { return c == ' ' || c == '\t'; }

// The file name was left in the line: pass over it and the blanks after it.
void PassOverFileName()
{
    const char* at = CommandLine.cursor;
    while (!IsLineEnd(*at) && !IsBlankChar(*at))
        ++at;
    while (IsBlankChar(*at))
        ++at;
    CommandLine.cursor = at;
}

// The text of a token as it stands in the line: names and strings have it, keywords and punctuation
// are known by their code, so their characters are taken from the line.
std::string TokenAsTyped(xToken token, const char* text)
{
    // Keywords and punctuation give no text: the token is unread to move the cursor back to its
    // start, the characters up to the old cursor are copied, and the cursor is set past the token
    // again.
    if (text[0] != '\0') return text;
    const char* end = CommandLine.cursor;
    UnreadToken(token, text);
    std::string typed(CommandLine.cursor, end);
    CommandLine.cursor = end;
    return typed;
}

// Every token after the file name, as the lexer reads it (a quoted text keeps its quotes, a comment is
// no part of it, a token longer than a token buffer is whole), up to the line end.
std::vector<std::string> ReadIncludeArguments()
{
    std::vector<std::string> arguments;
    char text[kTokenTextSize];
    // Arguments beyond kIncludeArgumentCount are dropped along with the rest of the line.
    while (arguments.size() < static_cast<std::size_t>(kIncludeArgumentCount)) {
        while (IsBlankChar(*CommandLine.cursor))
            ++CommandLine.cursor;
        // A token may have taken the line end with it (an opening quote at the end of the line).
        if (IsCommandLineUsedUp()) return arguments;
        // A carriage return ends the arguments; the break lets SkipRestOfLine consume it.
        if (*CommandLine.cursor == '\r') break;
        const xToken token = ReadToken(text);
        if (token == xTokenEndOfLine || token == xTokenEndOfInput) return arguments;
        arguments.push_back(text[0] != '\0' ? WholeTokenText(text) : TokenAsTyped(token, text));
    }
    if (!IsCommandLineUsedUp()) SkipRestOfLine();
    return arguments;
}

// Arguments are numbered from 1 in the order typed.
void StoreIncludeArguments(xIncludeFile* entry, const std::vector<std::string>& arguments)
{
    for (std::size_t n = 0; n < arguments.size(); ++n)
        SetIncludeArgument(entry, static_cast<int>(n + 1), arguments[n].c_str());
}

}  // namespace

// The terminator needs room too, so a name must be at most kLogNameSize - 1 characters; memcpy
// copies length + 1 bytes to include it.
bool RememberFileName(char* field, const char* name)
{
    const std::size_t length = std::strlen(name);
    if (length >= static_cast<std::size_t>(kLogNameSize)) {
        field[0] = '\0';
        return false;
    }
    std::memcpy(field, name, length + 1);
    return true;
}

// Value-initialization sets both flags to zero.
void ResetMonitorLogs() { xMonitor.logs = xMonitorLogState{}; }

xCommandOutcome CmdLogOn(const xCommandNode*, const char*)
{
    OpenLog(MonitorSettings.interactionLog, kInteractionLog, &xMonitor.logs.interactionWriteFailed, true);
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdLogOff(const xCommandNode*, const char*)
{
    CloseLogCommand(MonitorSettings.interactionLog, kInteractionLog, &xMonitor.logs.interactionWriteFailed);
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdCommandLogOn(const xCommandNode*, const char*)
{
    OpenLog(MonitorSettings.commandLog, kCommandLog, &xMonitor.logs.commandWriteFailed, false);
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdCommandLogOff(const xCommandNode*, const char*)
{
    CloseLogCommand(MonitorSettings.commandLog, kCommandLog, &xMonitor.logs.commandWriteFailed);
    return xCommandOutcome::Stay;
}

// The depth is checked before any file is opened, so a refused include leaves nothing open.
xCommandOutcome CmdIncludeFile(const xCommandNode*, const char*)
{
    if (IncludeNestingDepth() >= kMaxIncludeDepth) {
        PrintFormatted("Too many nested include files, maximum is %d\n", kMaxIncludeDepth);
        return xCommandOutcome::Stay;
    }
    char name[kTokenTextSize];
    std::FILE* file = nullptr;
    if (!OpenPromptedFile(&file, 1, name, "com")) return xCommandOutcome::Stay;
    // The file name is still in the line, so it is skipped before the arguments are read.
    PassOverFileName();
    const std::vector<std::string> arguments = ReadIncludeArguments();
    // The file is pushed first, so its entry exists to receive the arguments.
    StoreIncludeArguments(PushIncludeFile(file), arguments);
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdShowVersions(const xCommandNode*, const char*)
{
    // With no generator banner, an empty line keeps the output to two lines.
    PrintFormatted("%s\n", xSystem.generatorBanner != nullptr ? xSystem.generatorBanner : "");
    PrintFormatted("%s\n", "SDL Simulator library, version 6.0.0");
    return xCommandOutcome::Stay;
}

// The call is forwarded only while a state file is restored and a handler is linked; in every
// other case only the refusal is printed.
xCommandOutcome CmdXSetGuard(const xCommandNode* command, const char* word)
{
    if (MonitorSettings.stateRestoreActive && LogCommandLinks.CmdXSet != nullptr)
        return LogCommandLinks.CmdXSet(command, word);
    PrintText("Command only allowed when doing Restore-State\n");
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdPerformanceSimulation(const xCommandNode*, const char*)
{
    static constexpr xSwitchTexts kTexts = {"Performance Simulation (on/off) : ", "Performance Simulation is now on\n",
                                            "Performance Simulation is now off\n",
                                            "Performance Simulation mode not changed (%s).\n"};
    // AskSwitch reads on or off and changes the delays flag, printing one of these texts.
    AskSwitch(kTexts, &xMonitor.delays.performanceSimulationOn);
    return xCommandOutcome::Stay;
}

void CloseMonitorLogs()
{
    // Signal logs come first, then each of the other logs only while it is on. A second call
    // therefore finds those logs off and skips them.
    if (LogCommandLinks.CloseSignalLogs != nullptr) LogCommandLinks.CloseSignalLogs();
    if (MonitorSettings.interactionLog.on)
        CloseLog(MonitorSettings.interactionLog, kInteractionLog, &xMonitor.logs.interactionWriteFailed);
    if (MonitorSettings.commandLog.on)
        CloseLog(MonitorSettings.commandLog, kCommandLog, &xMonitor.logs.commandWriteFailed);
    if (xMonitor.mscLog.active) {
        CloseMscLog();
        // Clearing the flag after the close keeps a later call from closing the MSC log twice.
        xMonitor.mscLog.active = 0;
    }
}

void FlushMonitorLogs()
{
    FlushLog(MonitorSettings.interactionLog, kInteractionLog, &xMonitor.logs.interactionWriteFailed);
    FlushLog(MonitorSettings.commandLog, kCommandLog, &xMonitor.logs.commandWriteFailed);
    if (LogCommandLinks.FlushSignalLogs != nullptr) LogCommandLinks.FlushSignalLogs();
    FlushMscLog();
}

// The hooks and the exit flusher both point to the same close, so logs are closed whichever way
// the program ends.
void InstallMonitorLogs()
{
    ResetMonitorLogs();
    xHooks.CloseMonitorLogs = CloseMonitorLogs;
    xHooks.FlushMonitorLogs = FlushMonitorLogs;
    RegisterExitFlusher(CloseMonitorLogs);
}
