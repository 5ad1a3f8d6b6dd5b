// The MSC log's state, line output, start with its instance heads, close, and its installation into the kernel.
#include "monitor/trace/msc_log.h"

#include "monitor/lookup/monitor_globals.h"
#include "monitor/lookup/name_prompts.h"
#include "monitor/trace/trace_text.h"
#include "runtime/host/output_sink.h"
#include "runtime/kernel/kernel_hooks.h"
#include "runtime/notation/value_writer.h"
#include "system/support/system_state.h"

#include <cstdarg>
#include <cstring>

xMscLogLinks MscLogLinks;

namespace {

// Room for the longest usual line with a kept piece copied whole after it.
constexpr std::uint32_t kLineCapacity = 512;

void ReportWriteError()
{
    if (xMonitor.mscLog.writeFailed) return;
    xMonitor.mscLog.writeFailed = 1;
    PrintText("Error writing MSC-Log file\n");
}

// A batch log written to a file gathers its finished lines behind each other in the line buffer and
// writes them in blocks of about this size: a line is built where it is written from.
constexpr std::uint32_t kBatchBlockSize = 1 << 18;

// A log on standard output keeps each line's place among the monitor's own prints.
bool IsGatheringLines()
{
    const xMscLogState& log = xMonitor.mscLog;
    return !log.interactive && log.batchFile != nullptr && log.batchFile != stdout;
}

// Text of the file, its line ends included.
void WriteBatchText(const char* text, std::size_t length)
{
    if (xMonitor.mscLog.batchFile == nullptr) return;
    WriteToStream(xMonitor.mscLog.batchFile, text, length);
    if (ferror_unlocked(xMonitor.mscLog.batchFile) != 0) ReportWriteError();
}

// The gathered lines go to the file. A line being built moves to the front of the buffer; a line just
// drawn stays where it is, readable until the next line begins.
void WritePendingLines()
{
    xMscLogState& log = xMonitor.mscLog;
    const std::uint32_t pending = log.pendingEnd;
    if (pending == 0) return;
    log.pendingEnd = 0;
    WriteBatchText(TextBufferText(log.line), pending);
    const std::uint32_t length = TextBufferLength(log.line);
    if (length < pending) return;
    std::memmove(TextBufferText(log.line), TextBufferText(log.line) + pending, length - pending);
    (*log.line)->length = length - pending;
    log.lineStart -= pending;
}

// Every text of the file passes the gathered lines first: the file keeps the order of drawing.
void WriteBatchLine(const char* text)
{
    WritePendingLines();
    WriteBatchText(text, std::strlen(text));
    WriteBatchText("\n", 1);
}

void DrawBlockHead(xBlockNode* block)
{
    block->mscSerial = ++xMonitor.mscLog.instanceSerial;
    BeginMscLine();
    AppendMscName(block->head.name);
    AppendMscText("_");
    AppendMscNumber(block->mscSerial);
    AppendMscText(" : instancehead Block ");
    AppendMscName(block->head.name);
    AppendMscText(";");
    DrawMscLine();
}

// Active instances of a process node: its list starts with the most recently created.
void DrawProcessHeads(xProcessNode* process)
{
    if (process->activeInstances == nullptr) return;
    for (xProcessInstance* instance = *process->activeInstances; instance != nullptr; instance = instance->nextInstance)
        MscLogInstanceHead(instance->Self, nullptr);
}

}  // namespace

void ResetMscLogLinks()
{
    MscLogLinks.IsEditorAttached = +[] { return false; };
    MscLogLinks.DrawMscEvent = +[](const char*) {};
}

void ResetMscLogState()
{
    if (xMonitor.mscLog.batchFile != nullptr) {
        WritePendingLines();
        ClosePromptedFile(&xMonitor.mscLog.batchFile);
    }
    FreeTextBuffer(&xMonitor.mscLog.line);
    ForgetMscLevelWalks();
    xMonitor.mscLog = xMscLogState{};
    xMonitor.mscLog.maxParamState = kMaxParamNotRead;
}

void BeginMscLine()
{
    xMscLogState& log = xMonitor.mscLog;
    if (log.line == nullptr) log.line = NewTextBuffer(kLineCapacity);
    // A line begun and not drawn is dropped; the gathered lines stay.
    (*log.line)->length = log.pendingEnd;
    log.lineStart = log.pendingEnd;
}

std::string_view MscLineText()
{
    const xMscLogState& log = xMonitor.mscLog;
    if (log.line == nullptr) return {};
    return {TextBufferText(log.line) + log.lineStart, TextBufferLength(log.line) - log.lineStart};
}

void AppendMscFormatted(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    AppendFormattedTextV(xMonitor.mscLog.line, format, args);
    va_end(args);
}

void DrawMscLine()
{
    xMscLogState& log = xMonitor.mscLog;
    if (!IsGatheringLines()) {
        // Nothing is gathered here: the line starts the buffer.
        TerminateTextBuffer(log.line);
        WriteMscLine(TextBufferText(log.line));
        return;
    }
    if (AppendChar(log.line, '\n') != 0) {
        // No room for the line end: the gathered lines and the line are written, then the line end.
        log.pendingEnd = 0;
        WriteBatchText(TextBufferText(log.line), TextBufferLength(log.line));
        WriteBatchText("\n", 1);
        return;
    }
    // The line end is gathered with the line; the buffer's length stays at the line's end.
    log.pendingEnd = TextBufferLength(log.line);
    --(*log.line)->length;
    if (log.pendingEnd >= kBatchBlockSize) WritePendingLines();
}

void WriteMscLine(const char* text)
{
    if (xMonitor.mscLog.interactive) {
        // An interactive log whose editor has gone drops the line.
        if (MscLogLinks.IsEditorAttached()) MscLogLinks.DrawMscEvent(text);
        return;
    }
    WriteBatchLine(text);
}

void StartMscLog()
{
    ForgetMscLevelWalks();
    xMonitor.mscLog.startMark = xMonitor.mscLog.eventSerial;
    xMonitor.mscLog.voidInstance = 0;
    xMonitor.mscLog.envHeadDrawn = 0;
    xMonitor.mscLog.writeFailed = 0;
    // The gathered blocks go to the file in one write each.
    if (IsGatheringLines()) std::setvbuf(xMonitor.mscLog.batchFile, nullptr, _IONBF, 0);
    xSymbolNode* system = FindSystemNode(nullptr);
    if (!xMonitor.mscLog.interactive) {
        BeginMscLine();
        AppendMscFormatted("msc %sTrace; /* #ZYTMSCTRACE(2.0) */", system != nullptr ? system->name : "");
        DrawMscLine();
    }
    WriteMscLine("text 'Simulation trace\ngenerated by\nSDL Simulator';");
    WriteMscInstanceHeads(&SymbolTableRoot.head);
}

void WriteMscInstanceHeads(xSymbolNode* node)
{
    for (xSymbolNode* child = node->firstChild; child != nullptr; child = child->nextSibling) {
        if (child->kind == xProcessEC)
            DrawProcessHeads(NodeAs<xProcessNode>(child));
        else if (child->kind == xBlockEC && IsBlockLevelMscTrace(NodeAs<xBlockNode>(child)))
            DrawBlockHead(NodeAs<xBlockNode>(child));
    }
    for (xSymbolNode* child = node->firstChild; child != nullptr; child = child->nextSibling)
        WriteMscInstanceHeads(child);
}

void CloseMscLog()
{
    if (!xMonitor.mscLog.active || xMonitor.mscLog.interactive || xMonitor.mscLog.batchFile == nullptr) return;
    WriteMscLine("endmsc;");
    if (std::ferror(xMonitor.mscLog.batchFile) != 0) ReportWriteError();
    if (ClosePromptedFile(&xMonitor.mscLog.batchFile) != 0) PrintText("Error closing MSC-Log file\n");
}

void StopMscLogByEditor()
{
    if (xMonitor.mscLog.active != 1) return;
    xMonitor.mscLog.active = 0;
    xMonitor.mscLog.interactive = 0;
    PrintText("\nMSC-Log stopped since the connected MSCE has stopped.\n");
}

void FlushMscLog()
{
    WritePendingLines();
    if (xMonitor.mscLog.batchFile != nullptr && std::fflush(xMonitor.mscLog.batchFile) != 0) ReportWriteError();
}

void SetMscTraceChannels(int on) { xMonitor.mscLog.traceChannels = on != 0 ? 1 : 0; }
int GetMscTraceChannels() { return xMonitor.mscLog.traceChannels; }

void InstallMscLog()
{
    ResetMscLogState();
    ResetMscLogLinks();
    xHooks.MscLogOutput = MscLogOutput;
    xHooks.MscLogEnvInput = MscLogEnvInput;
    xHooks.MscLogLostInput = MscLogLostInput;
    xHooks.MscLogTimerOutput = MscLogTimerOutput;
    xHooks.MscLogLostTimeout = MscLogLostTimeout;
    xHooks.MscLogSetTimer = MscLogSetTimer;
    xHooks.MscLogResetTimer = MscLogResetTimer;
    xHooks.MscLogExplicitResetTimer = MscLogExplicitResetTimer;
    xHooks.MscLogNextState = MscLogNextState;
    xHooks.MscLogDiscardedSignal = MscLogDiscardedSignal;
    xHooks.MscLogStop = MscLogStop;
    xHooks.MscLogInstanceHead = MscLogInstanceHead;
    xHooks.MscLogCreateFailed = MscLogCreateFailed;
    xHooks.MscLogProcedureStart = MscLogProcedureStart;
    xHooks.MscLogProcedureReturn = MscLogProcedureReturn;
    xHooks.IsMscTracingChannels = +[] { return xMonitor.mscLog.active && xMonitor.mscLog.traceChannels; };
    xSystem.MscLogTaskAssignment = MscLogTaskAssignment;
    xHooks.MscLogInput = MscLogInput;
    xHooks.IsMscLogStarted = +[] { return xMonitor.mscLog.active != 0; };
}
