// The MSC log: its state, MSC trace levels, instance names, every event line, and the log's start and close.
#pragma once

#include <cstdint>
#include <cstdio>

#include "runtime/host/monitor_settings.h"
#include "runtime/host/text_buffer.h"
#include "runtime/kernel/instances.h"
#include "runtime/values/sort_descriptors.h"

// The parameter-length limit has not been read from the environment yet.
constexpr int kMaxParamNotRead = 737;
constexpr int kMscSymbolsBasic = 0;
constexpr int kMscSymbolsStates = 1;
constexpr int kMscSymbolsActions = 2;
constexpr int kMscBlockTrace = 3;

struct xMscLogState {
    int active;       // 1 while a log runs
    int interactive;  // the log is drawn in an MSC editor, not written to batchFile
    std::FILE* batchFile;
    char batchFileName[kLogNameSize];
    int symbolLevel;     // 0 basic MSC, 1 with conditions, 2 with actions
    int traceChannels;   // environment ends are named after the channel the signal travels
    int instanceSerial;  // last serial given to an MSC instance
    int eventSerial;     // last serial given to a signal or timer event
    int startMark;       // eventSerial when the current log started
    int voidInstance;    // serial of the current log's Void instance, 0 while none was drawn
    int explicitReset;   // the kernel performs an SDL RESET: no implicit-reset status
    int maxParamState;   // kMaxParamNotRead, 0 no limit, 1 limit in maxParamLength
    std::uint32_t maxParamLength;
    xTextBuffer line;  // each line is built here
    int writeFailed;   // the batch file reported a write error (said once per log)
};

extern xMscLogState MscLog;

// Start values: log off, serials 0, limit not read; frees the line buffer. A log file still open is closed.
void ResetMscLogState();

// What the log asks of the tool bus; the defaults answer "no editor".
struct xMscLogLinks {
    // True while the tool bus is connected and an MSC editor is attached.
    bool (*IsEditorAttached)();
    void (*DrawMscEvent)(const char* text);
};
extern xMscLogLinks MscLogLinks;
void ResetMscLogLinks();

// MSC trace levels. A NULL PId stands for the running instance, a PId of another program for the
// environment.
std::int32_t GetMscTraceLevel(xPId pid);
bool IsMscTraced(xPId pid);
bool IsProcessNodeInMsc(xProcessNode* node);
bool IsBlockLevelMscTrace(xBlockNode* block);
// The block that stands for the instance at block level, or null.
xBlockNode* GetMscBlockInstance(xPId pid);
bool IsMscSignalShown(xSignalRecord* signal);

// Instance names and comment pieces, appended to MscLog.line.
void AppendMscInstanceName(xPId pid);
void AppendMscSignalInstanceName(xPId pid, xSignalRecord* signal);
void AppendMscOutputEndName(xPId pid, xSignalRecord* signal, int isSender, xSymbolNode** path, int count);
void AppendMscNow();
void AppendMscNowAndRef();
void AppendMscNowAndPreviousRef();
void AppendMscParamComment(xSignalRecord* timer);
void AppendMscCreateParams(xPId pid, xSignalRecord* startupSignal);
// Doubles every single quote of the buffer's text, so that it stays inside one MSC character string.
void DoubleQuotesInText(xTextBuffer buffer);

// The line buffer emptied for the next line (created on first use).
void BeginMscLine();
void AppendMscText(const char* text);
void AppendMscFormatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Emits the finished line in MscLog.line.
void DrawMscLine();
// Emits a finished line: to the MSC editor when one is attached, else to the batch file.
void WriteMscLine(const char* text);

// Life cycle. StartMscLog is called after `active` was set.
void StartMscLog();
void WriteMscInstanceHeads(xSymbolNode* node);
// Ends an active batch log with "endmsc;" and closes its file (standard output is only flushed).
// The caller clears `active`.
void CloseMscLog();
void StopMscLogByEditor();
// Pushes the buffered lines of a batch log to its file.
void FlushMscLog();
void SetMscTraceChannels(int on);
int GetMscTraceChannels();

// Event loggers; each does nothing while the log is off.
void MscLogOutput(xSignalRecord* signal, int pathResult, xSymbolNode** path, int pathCount);
void MscLogEnvInput(xSignalRecord* signal);
void MscLogLostInput(xSignalRecord* signal);
void MscLogInput(xProcessInstance* instance);
void MscLogTimerOutput(xSignalRecord* timer);
void MscLogLostTimeout(xSignalRecord* timer);
void MscLogSetTimer(xTime time, xSignalRecord* timer);
void MscLogResetTimer(xSignalRecord* timer);
void MscLogExplicitResetTimer(xSignalRecord* timer);
void MscLogNextState(xProcessInstance* instance, std::int32_t state);
void MscLogDiscardedSignal(xProcessInstance* instance, xSignalRecord* signal);
void MscLogStop(xProcessInstance* instance);
void MscLogInstanceHead(xPId pid, xSignalRecord* startupSignal);
void MscLogCreateFailed(xProcessNode* node, xPId creator, xSignalRecord* startupSignal);
void MscLogProcedureStart(xProcessInstance* instance, xProcedureInstance* frame);
void MscLogProcedureReturn(xProcessInstance* instance, xProcedureInstance* frame);
void MscLogTaskAssignment(xProcessInstance* instance, const char* text, void* value, const xSortDescriptor* sort);
void MscLogInformalTask(xProcessInstance* instance, const char* text);
void MscLogDecision(xProcessInstance* instance, void* value, const xSortDescriptor* sort);
void MscLogClassCreate(xPId creator, const char* instanceName, const char* className);
void MscLogClassStop(xPId pid, const char* instanceName);
void MscLogRemoteCall(xPId pid, const char* remoteName, const char* procedureName);

// Fills the kernel's MSC entries, the system's task entry, the per-symbol hook's input entry and the value
// writer's question, and resets the log's state.
void InstallMscLog();
