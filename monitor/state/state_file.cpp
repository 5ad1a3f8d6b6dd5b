// "Save-State": the file's frame (header, creates, time, timers, stops, ready queue, end) and its line output.
#include "monitor/state/state_file.h"

#include "monitor/commands/log_commands.h"
#include "monitor/lookup/file_text.h"
#include "monitor/lookup/instance_readers.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/lookup/name_prompts.h"
#include "monitor/lookup/qualified_names.h"
#include "monitor/lookup/whole_file.h"
#include "monitor/trace/trace_texts.h"
#include "runtime/host/monitor_settings.h"
#include "runtime/host/output_sink.h"
#include "runtime/kernel/kernel_hooks.h"
#include "runtime/kernel/scheduler.h"
#include "runtime/notation/ref_address.h"
#include "runtime/notation/value_writer.h"
#include "runtime/values/sort_descriptors.h"

#include <algorithm>
#include <cstdarg>
#include <cstring>
#include <vector>

namespace {

constexpr std::uint32_t kValueTextSize = 256;

// Now and timer expiries as a Time value of the file: with every digit the reader takes.
void WriteStateTime(xTime time) { WriteStateValue(&time, &xTimeDescriptor); }

void WriteHeader()
{
    const xSymbolNode* system = FindSystemNode(nullptr);
    WriteStateFormatted("! System %s\n", system != nullptr ? system->name : "");
}

void WriteTimers()
{
    xTimerRecord* sentinel = Scheduler().timerQueue;
    int n = 0;
    for (xSignalRecord* at = sentinel->signal.next; at != &sentinel->signal; at = at->next) {
        xTimerRecord* timer = AsTimer(at);
        const xProcessInstance* owner = IsPIdAlive(at->receiver) ? at->receiver.local->instance : nullptr;
        WriteStateFormatted("Set-Scope %s", PIdToText(at->receiver));
        WriteStateText(owner != nullptr && owner->Services != nullptr ? " -\n" : "\n");
        WriteStateFormatted("/*%d*/ Set-Timer %s", ++n, at->signalNode->head.name);
        WriteParameterList(at);
        WriteStateText(" ");
        WriteStateTime(timer->expiry);
        WriteStateText("\n");
    }
}

void WriteReadyQueue()
{
    xProcessInstance* sentinel = Scheduler().ReadyQ;
    if (sentinel->next == sentinel) return;
    WriteStateText("\n");
    int n = 0;
    for (xProcessInstance* at = sentinel->next; at != sentinel; at = at->next)
        WriteStateFormatted("xSet ReadyQ %d %s\n", ++n, PIdToText(at->Self));
}

void WriteSections()
{
    WriteHeader();
    WriteCreateCommands(&SymbolTableRoot.head);
    WriteStateText("xSet Now ");
    WriteStateTime(GetNow());
    WriteStateText("\n");
    WriteInstanceStates(&SymbolTableRoot.head);
    WriteTimers();
    WriteStopCommands(&SymbolTableRoot.head);
    WriteReadyQueue();
    WriteStateText("xSet RestoreDone\n");
}

// The notation of a state file: decimal integers, referenced data as values with "new" and back-references
// over the whole file, references into instance data as addresses. Put back as it was when the save ends.
class xSaveNotation {
public:
    xSaveNotation() : saved_(MonitorSettings.notation)
    {
        xValueNotation& notation = MonitorSettings.notation;
        std::strcpy(notation.integerOutputFormat, "%d");
        notation.refValueNotation = 1;
        notation.refWithoutNew = 0;
        savedLink_ = xHooks.WriteRefAddress;
        xHooks.WriteRefAddress = WriteRefAddressInSystem;
    }
    ~xSaveNotation()
    {
        FreeWrittenRefs();
        xHooks.WriteRefAddress = savedLink_;
        xValueNotation& notation = MonitorSettings.notation;
        notation.refValueNotation = saved_.refValueNotation;
        notation.refWithoutNew = saved_.refWithoutNew;
        std::memcpy(notation.integerOutputFormat, saved_.integerOutputFormat, sizeof notation.integerOutputFormat);
    }
    xSaveNotation(const xSaveNotation&) = delete;
    xSaveNotation& operator=(const xSaveNotation&) = delete;

private:
    xValueNotation saved_;
    int (*savedLink_)(xTextBuffer, void*);
};

void CloseInteractionLog()
{
    xLogSetting& log = MonitorSettings.interactionLog;
    if (!log.on) return;
    PrintText("Interaction Logfile is closed\n");
    log.on = 0;
    if (ClosePromptedFile(&log.file) != 0) PrintText("Error closing Interaction Logfile\n");
}

}  // namespace

void ResetStateFileWriter()
{
    if (xMonitor.stateFileWriter.valueText != nullptr) FreeTextBuffer(&xMonitor.stateFileWriter.valueText);
    xMonitor.stateFileWriter = xStateFileWriter{};
}

void WriteStateText(const char* text)
{
    if (xMonitor.stateFileWriter.file != nullptr) WriteFileText(xMonitor.stateFileWriter.file, text);
}

void WriteStateFormatted(const char* format, ...)
{
    if (xMonitor.stateFileWriter.file == nullptr) return;
    va_list args;
    va_start(args, format);
    WriteFileFormattedV(xMonitor.stateFileWriter.file, format, args);
    va_end(args);
}

void WriteStateValue(void* value, const xSortDescriptor* sort)
{
    if (xMonitor.stateFileWriter.valueText == nullptr)
        xMonitor.stateFileWriter.valueText = NewTextBuffer(kValueTextSize);
    ClearTextBuffer(xMonitor.stateFileWriter.valueText);
    // The value writer keeps its references over the whole file and names places inside instances while
    // the save mode is on. It is on only while a value is composed: the sink hides the console in that
    // mode, and a state file saved to "stdout" is meant to be seen.
    MonitorSettings.stateSaveActive = 1;
    WriteValue(xMonitor.stateFileWriter.valueText, value, sort);
    MonitorSettings.stateSaveActive = 0;
    WriteStateText(TextBufferText(xMonitor.stateFileWriter.valueText));
}

void WriteParameterList(xSignalRecord* signal)
{
    const char* separator = " (";
    for (xSymbolNode* child = signal->signalNode->head.firstChild; child != nullptr; child = child->nextSibling) {
        if (child->kind != xSignalParameterEC) continue;
        auto* parameter = NodeAs<xSignalParameterNode>(child);
        WriteStateText(separator);
        WriteStateValue(reinterpret_cast<char*>(signal) + parameter->offset, parameter->sortDescriptor);
        separator = ", ";
    }
    if (separator[0] == ',') WriteStateText(")");
}

void WriteSignalName(xSymbolNode* signal)
{
    // Timers are not qualified in listings, but a timer name that several processes declare must carry its
    // path here, or the restore could not tell which timer the line means.
    if (signal->kind == xTimerEC && IsNameNotUnique(signal)) {
        if (xMonitor.stateFileWriter.valueText == nullptr)
            xMonitor.stateFileWriter.valueText = NewTextBuffer(kValueTextSize);
        ClearTextBuffer(xMonitor.stateFileWriter.valueText);
        AppendSymbolPath(xMonitor.stateFileWriter.valueText, signal, 0);
        TerminateTextBuffer(xMonitor.stateFileWriter.valueText);
        WriteStateFormatted("%s ", TextBufferText(xMonitor.stateFileWriter.valueText));
    }
    WriteStateText(QualifiedSymbolName(signal));
}

void WriteReceiverAndSender(const xSignalRecord* signal)
{
    WriteStateFormatted(" %s", PIdToText(signal->receiver));
    WriteStateFormatted(" %s\n", PIdToText(signal->sender));
}

bool HasFormalParameters(const xProcessNode* process)
{
    for (; process != nullptr; process = process->superType)
        for (const xSymbolNode* child = process->head.firstChild; child != nullptr; child = child->nextSibling)
            if (child->kind == xFormalParameterEC) return true;
    return false;
}

void WriteCreateCommands(xSymbolNode* node)
{
    ForEachProcessBelow(node, [](xProcessNode* process) {
        const bool parameters = HasFormalParameters(process);
        for (std::int32_t i = 1; i < process->nextInstanceNumber; ++i) {
            WriteStateFormatted("Create %s null", QualifiedSymbolName(&process->head));
            // "Create" asks about the instance limit before it reads the actual parameters.
            if (process->maxInstances != -1 && i > process->maxInstances) WriteStateText(" yes");
            if (parameters) WriteStateText(" ()");
            WriteStateText("\n");
        }
    });
}

void WriteStopCommands(xSymbolNode* node)
{
    ForEachProcessBelow(node, [](xProcessNode* process) {
        // The live numbers in one pass over the instances: a search per number would take the time of their
        // square, tens of seconds for tens of thousands, in which no line is written.
        const std::int32_t next = std::max<std::int32_t>(process->nextInstanceNumber, 1);
        std::vector<bool> alive(static_cast<std::size_t>(next), false);
        for (const xProcessInstance* at = FirstActiveInstance(&process->head); at != nullptr; at = at->nextInstance) {
            const std::int32_t number = at->Self.local->instanceNumber;
            if (number > 0 && number < next) alive[static_cast<std::size_t>(number)] = true;
        }
        for (std::int32_t i = next - 1; i >= 1; --i)
            if (!alive[static_cast<std::size_t>(i)])
                WriteStateFormatted("Stop %s:%d\n", QualifiedSymbolName(&process->head), i);
    });
}

xCommandOutcome CmdSaveState(const xCommandNode*, const char*)
{
    // The name is read before the interaction log is closed: a state file is never written over an open log.
    char name[kTokenTextSize];
    const int named = ReadPromptedFileName(0, name, "sta");
    if (named && RefuseFileOfOpenLog(name)) return xCommandOutcome::Stay;
    CloseInteractionLog();
    xWholeFile file;
    if (!named || !file.Open(name)) return xCommandOutcome::Stay;
    // The state file is not made the remembered interaction log: a later "Log-On" without a name would
    // append the session to it, and it would no longer restore.
    xMonitor.stateFileWriter.file = file.file();
    {
        xSaveNotation notation;
        WriteSections();
    }
    xMonitor.stateFileWriter.file = nullptr;
    if (file.Close() != 0) PrintText("Error closing State file\n");
    return xCommandOutcome::Stay;
}
