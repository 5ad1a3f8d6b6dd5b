// The signal-log commands: "Signal-Log" defines a log, "Close-Signal-Log" ends one, "List-Signal-Log" shows them.
#include "monitor/commands/signal_log_commands.h"

#include "monitor/lookup/file_text.h"
#include "monitor/lookup/instance_readers.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/lookup/name_prompts.h"
#include "monitor/lookup/qualified_names.h"
#include "monitor/trace/signal_log.h"
#include "monitor/trace/trace_texts.h"
#include "runtime/host/output_sink.h"

#include <memory>

namespace {

// The unit kinds a signal log may be attached to; any other kind is refused before the user is
// asked for a file.
bool IsLoggableKind(xSymbolKind kind)
{
    return kind == xSystemEC || kind == xBlockEC || kind == xProcessEC || kind == xChannelEC || kind == xSignalrouteEC;
}

const char* KindText(const xSymbolNode* unit) { return SymbolKindText(unit->kind); }

// The header names the system found from the symbol-table root, and an empty name when none is
// found, so the formatter never receives null.
const char* SystemName()
{
    const xSymbolNode* system = FindSystemNode(&SymbolTableRoot.head);
    return system != nullptr ? system->name : "";
}

// Echoes the chosen filter before the file prompt: the unit by its qualified name and the instance
// by its PId. Either may be absent, and each present one gets its own line.
void EchoFilter(xSymbolNode* unit, xProcessInstance* instance)
{
    if (unit != nullptr) PrintFormatted("%s %s\n", KindText(unit), QualifiedSymbolName(unit));
    if (instance != nullptr) PrintFormatted("PId %s\n", PIdToText(instance->Self));
}

// A process and its instance follow each other without a blank.
void WriteHeader(std::FILE* file, const xSymbolNode* unit, const xProcessInstance* instance, const char* name)
{
    WriteFileFormatted(file, "Signal log for system %s with unit ", SystemName());
    if (unit != nullptr) WriteFileFormatted(file, "%s %s", KindText(unit), unit->name);
    if (instance != nullptr) WriteFileFormatted(file, "PId %s", PIdToText(instance->Self));
    WriteFileFormatted(file, " on file %s\n", name);
}

// Guard shared by the close and list commands. When no log exists it says so and answers false, so
// neither command prompts for an entry or prints anything else.
bool AnyLogDefined()
{
    if (xMonitor.signalLogs.first != nullptr) return true;
    PrintText("No signal log defined\n");
    return false;
}

}  // namespace

xCommandOutcome CmdSignalLog(const xCommandNode*, const char*)
{
    xSymbolNode* unit = nullptr;
    xProcessInstance* instance = nullptr;
    ReadUnitAndInstance(1, &unit, &instance);
    // With neither a unit nor an instance read, the command ends here with no file opened and no
    // log added.
    if (unit == nullptr && instance == nullptr) return xCommandOutcome::Stay;
    if (unit != nullptr && !IsLoggableKind(unit->kind)) {
        PrintFormatted("Not possible to set signallog on %s\n", KindText(unit));
        return xCommandOutcome::Stay;
    }
    EchoFilter(unit, instance);
    // The buffer is sized to a token's text and freed when the command returns; OpenPromptedFile
    // fills it, and the header and the new log entry both receive it.
    const auto name = std::make_unique<char[]>(kTokenTextSize);
    std::FILE* file = nullptr;
    // A failed or refused open leaves the list of logs unchanged and writes no header.
    if (!OpenPromptedFile(&file, 0, name.get(), "log")) return xCommandOutcome::Stay;
    WriteHeader(file, unit, instance, name.get());
    AppendSignalLog(unit, instance, name.get(), file);
    PrintText("New signal log was defined\n");
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdCloseSignalLog(const xCommandNode*, const char*)
{
    if (!AnyLogDefined()) return xCommandOutcome::Stay;
    std::int32_t number = 0;
    // The entry number is read against the current count of logs, and List-Signal-Log numbers the
    // same list from 1.
    if (!ReadEntryNumber("Signal log entry : ", &number, CountSignalLogs())) return xCommandOutcome::Stay;
    // The entry goes even when its file fails to close.
    if (RemoveSignalLog(SignalLogAt(number)) != 0) PrintText("Error closing signal log file\n");
    PrintText("Signal log was closed\n");
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdListSignalLog(const xCommandNode*, const char*)
{
    if (!AnyLogDefined()) return xCommandOutcome::Stay;
    // Numbering starts at 1 and rises by one per log in list order; with three logs the lines read
    // 1, 2 and 3.
    std::int32_t number = 1;
    for (const xSignalLog* log = xMonitor.signalLogs.first; log != nullptr; log = log->next, ++number) {
        PrintFormatted("\n%d\n", static_cast<int>(number));
        if (log->unit != nullptr)
            PrintFormatted("Unit name : %s %s\n", KindText(log->unit), QualifiedSymbolName(log->unit));
        // A log may carry a unit, a PId filter, both or neither, and each one present prints its
        // own "Unit name" line.
        if (log->pidFilter != nullptr) PrintFormatted("Unit name : PId %s\n", PIdToText(log->pidFilter->Self));
        PrintFormatted("File name : %s\n", log->fileName);
    }
    return xCommandOutcome::Stay;
}
