// "Restore-State": stops every instance, resets the numbering and replays a state file in restore mode.
#include "monitor/state_restore.h"

#include "monitor/instance_readers.h"
#include "monitor/log_commands.h"
#include "monitor/monitor_scope.h"
#include "monitor/name_prompts.h"
#include "monitor/state_file.h"
#include "monitor/xset_command.h"
#include "runtime/command_input.h"
#include "runtime/create_stop.h"
#include "runtime/monitor_settings.h"
#include "runtime/output_sink.h"
#include "runtime/scheduler.h"
#include "runtime/signal_output.h"
#include "runtime/timers.h"

#include <cstring>
#include <string>

// Reset by ResetStateRestore before each replay, so the count of failed lines covers one file
// only.
xStateRestore StateRestore = {};

namespace {

constexpr const char* kLastLine = "xSet RestoreDone";

bool IsBusy(const xProcessInstance* instance)
{
    // An instance counts as busy when it, or any of its services, is inside a transition or a
    // procedure call.
    if (instance->InTransition != 0 || instance->activeProcedure != nullptr) return true;
    for (const xServiceInstance* service = instance->Services; service != nullptr; service = service->next)
        if (service->InTransition != 0 || service->activeProcedure != nullptr) return true;
    return false;
}

// Prints the refusal for every instance that may not be stopped; true when there was none.
bool MayStopAll(xSymbolNode* node)
{
    bool may = true;
    // Every process below node is checked, and each busy instance prints its own refusal rather
    // than stopping at the first.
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
    // With no services the loop below does not run, and a single stop ends the instance. With 3
    // services, two stops happen in the loop and the third follows it.
    int services = 0;
    for (const xServiceInstance* service = instance->Services; service != nullptr; service = service->next)
        ++services;
    // Each stop takes one service away; the last one stops the instance, whose record is then gone.
    for (int i = 0; i < services - 1; ++i) {
        // Each stop acts on the current first service, which the previous stop removed.
        instance->ActiveSrv = instance->Services;
        // The chosen signal is detached before every stop, not only the last, since each stop may
        // free the port it is linked into.
        DetachSignalToConsume(instance);
        StopProcessInstance(instance);
    }
    instance->ActiveSrv = instance->Services;
    DetachSignalToConsume(instance);
    StopProcessInstance(instance);
}

std::string TrimmedLine(const char* line)
{
    // Trailing spaces, tabs, CR and LF are cut, then leading spaces and tabs; a blank line gives
    // "".
    std::string text(line);
    const std::size_t end = text.find_last_not_of(" \t\r\n");
    if (end == std::string::npos) return "";
    text.erase(end + 1);
    return text.substr(text.find_first_not_of(" \t"));
}

void ClearScope() { MonitorScope = xMonitorScope{}; }

}  // namespace

void ResetStateRestore() { StateRestore = xStateRestore{}; }

void NoteRestoreFailure() { ++StateRestore.failedLines; }

int EndsWithRestoreDone(std::FILE* file)
{
    std::string last;
    char line[kCommandLineSize];
    // Blank lines are skipped, so trailing empty lines do not hide the final "xSet RestoreDone".
    while (std::fgets(line, sizeof line, file) != nullptr) {
        const std::string text = TrimmedLine(line);
        if (!text.empty()) last = text;
    }
    std::rewind(file);
    return last == kLastLine;
}

int StopAllInstances(xSymbolNode* node)
{
    if (!MayStopAll(node)) return 0;
    // The guard lives until the function returns, so every stop below runs under it.
    xSuppressedEvents quiet;
    ForEachProcessBelow(node, [](xProcessNode* process) {
        xProcessInstance* next = nullptr;
        for (xProcessInstance* at = FirstActiveInstance(&process->head); at != nullptr; at = next) {
            // The next instance is read first, because StopForRestore removes the current
            // instance's record.
            next = at->nextInstance;
            StopForRestore(at);
        }
        // The file's "Create" lines give out the old numbers again.
        process->nextInstanceNumber = 1;
    });
    return 1;
}

int AreAllInstancesStopped(xSymbolNode* node)
{
    // Run after StopAllInstances as a second check that each process below node has no live
    // instance left.
    int stopped = 1;
    ForEachProcessBelow(node, [&stopped](xProcessNode* process) {
        if (FirstActiveInstance(&process->head) != nullptr) stopped = 0;
    });
    return stopped;
}

xCommandOutcome CmdRestoreState(const xCommandNode*, const char*)
{
    const xProcessInstance* running = FirstReadyInstance();
    // Only the first ready instance is tested here; busy instances elsewhere are refused later by
    // StopAllInstances.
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
    // owned holds the file until release hands it to the include stack, so each early return below
    // leaves it with owned.
    xPromptedFile owned(file);
    if (!IsCommandLineUsedUp()) SkipRestOfLine();
    // The file is checked before anything is stopped, so a file cut short leaves the running
    // system untouched.
    if (!EndsWithRestoreDone(file)) {
        PrintFormatted("State file %s is incomplete: its last line is not %s\n", name, kLastLine);
        return xCommandOutcome::Stay;
    }
    if (!StopAllInstances(&SymbolTableRoot.head) || !AreAllInstancesStopped(&SymbolTableRoot.head)) {
        PrintText("All PId's not stopped, please restart simulation\n");
        return xCommandOutcome::Stay;
    }
    // The failure count and scope are cleared only after everything has stopped, just before the
    // file's lines begin to run.
    ResetStateRestore();
    ClearScope();
    // Restore mode ends with "xSet RestoreDone", or at the latest when the file is closed.
    MonitorSettings.stateRestoreActive = 1;
    PushIncludeFile(owned.release());
    return xCommandOutcome::Stay;
}

// Routes the log's "xSet" link to CmdXSet, which the replayed "xSet" lines go through.
void InstallStateRestore() { LogCommandLinks.CmdXSet = CmdXSet; }
