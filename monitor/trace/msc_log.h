// The MSC log: its state, MSC trace levels, instance names, every event line, and the log's start and close.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <utility>

#include "monitor/lookup/monitor_globals.h"
#include "monitor/trace/msc_log_links.h"
#include "monitor/trace/msc_log_state.h"
#include "runtime/host/monitor_settings.h"
#include "runtime/host/text_buffer.h"
#include "runtime/kernel/instances.h"
#include "runtime/values/sort_descriptors.h"

// Start values: log off, serials 0, limit not read; frees the line buffer. A log file still open is closed.
void ResetMscLogState();

// MSC trace levels. A NULL PId stands for the running instance, a PId of another program for the
// environment.
std::int32_t GetMscTraceLevel(xPId pid);
bool IsMscTraced(xPId pid);
bool IsProcessNodeInMsc(xProcessNode* node);
bool IsBlockLevelMscTrace(xBlockNode* block);
// The block that stands for the instance at block level, or null.
xBlockNode* GetMscBlockInstance(xPId pid);
bool IsMscSignalShown(xSignalRecord* signal);
// The level and the block instance of one end together, as GetMscTraceLevel and GetMscBlockInstance give them.
struct xMscEnd {
    std::int32_t level;
    xBlockNode* block;
};
xMscEnd GetMscEnd(xPId pid);
// GetMscEnd keeps what it found above each process node: after a block's or the system's MSC level was
// changed other than by the trace commands (which call it), this makes it look again.
void ForgetMscLevelWalks();
// Both ends of a signal, looked up once for all the tests and names of one event.
struct xMscEnds {
    xMscEnd sender;
    xMscEnd receiver;
};
xMscEnds GetMscEnds(const xSignalRecord* signal);
bool IsMscShownBetween(const xMscEnds& ends);

// Instance names and comment pieces, appended to xMonitor.mscLog.line.
// The end is GetMscEnd(pid), given where the caller has it already.
void AppendMscInstanceName(xPId pid);
void AppendMscInstanceName(xPId pid, const xMscEnd& end);
void AppendMscSignalInstanceName(xPId pid, const xMscEnd& end, xSignalRecord* signal);
void AppendMscOutputEndName(xPId pid, const xMscEnd& end, xSignalRecord* signal, int isSender, xSymbolNode** path,
                            int count);
void AppendMscNow();
void AppendMscNowAndRef();
void AppendMscNowAndPreviousRef();
void AppendMscParamComment(xSignalRecord* timer);
void AppendMscCreateParams(xPId pid, xSignalRecord* startupSignal);
// Doubles every single quote of the buffer's text, so that it stays inside one MSC character string.
void DoubleQuotesInText(xTextBuffer buffer);

// The line buffer ready for the next line (created on first use).
void BeginMscLine();
// The line last begun: as far as it is built, or as it was drawn, without the line end the drawing added.
std::string_view MscLineText();
// Pieces of a line, inline: the length of a literal is known where it is written, and a line is made of many.
inline void AppendMscText(std::string_view text)
{
    if (!text.empty()) AppendText(xMonitor.mscLog.line, text.data(), static_cast<std::uint32_t>(text.size()));
}
// A node's name; a null name is written "(null)", as the formatted print writes it.
inline void AppendMscName(const char* name) { AppendMscText(name != nullptr ? name : "(null)"); }
inline void AppendMscNumber(std::int64_t number) { AppendDecimal(xMonitor.mscLog.line, number); }
// Copies 16 bytes for each index, each a plain move: one copy of the whole may be compiled into a string
// move or a loop.
template <std::size_t... I>
inline void CopyBySixteen(char* to, const char* from, std::index_sequence<I...>)
{
    (std::memcpy(to + 16 * I, from + 16 * I, 16), ...);
}
// A piece kept in a fixed array of the log's own (a name or comment made once): while the line has room
// for the whole array, the array is copied whole, a copy of known size, and the line grows by the length.
template <std::size_t N>
inline void AppendMscKeptText(const char (&text)[N], std::uint32_t length)
{
    static_assert(N % 16 == 0, "kept arrays are a multiple of 16 long");
    xTextBlock* block = *xMonitor.mscLog.line;
    if (std::uint64_t{block->length} + N + 1 < block->capacity) {
        CopyBySixteen(TextOf(block) + block->length, text, std::make_index_sequence<N / 16>{});
        block->length += length;
        return;
    }
    AppendText(xMonitor.mscLog.line, text, length);
}
// Keeps the line's text from start on in kept.text and kept.length, when it fits the array (else length 0).
template <typename Kept>
void KeepLastMscPiece(Kept& kept, std::uint32_t start)
{
    const std::uint32_t length = TextBufferLength(xMonitor.mscLog.line) - start;
    kept.length = 0;
    if (length >= sizeof kept.text) return;
    std::memcpy(kept.text, TextBufferText(xMonitor.mscLog.line) + start, length);
    kept.length = length;
}
// Kept pieces live in small tables of the log's own, two entries to each slot of an address: a piece whose
// slot is taken sits beside the piece there, so that two pieces used by turns do not drive each other out.
// Copies the kept piece that matches into the line; else make writes the piece and keeps it in the slot's
// first entry, whose piece moves to the second.
template <typename Entry, std::size_t N, typename Matches, typename Make>
inline void AppendKeptPiece(Entry (&table)[N], std::size_t slot, Matches matches, Make make)
{
    static_assert(N % 2 == 0, "two entries to a slot");
    Entry* pair = &table[2 * slot];
    const Entry* kept = matches(pair[0]) ? &pair[0] : matches(pair[1]) ? &pair[1] : nullptr;
    if (kept != nullptr) {
        AppendMscKeptText(kept->text, kept->length);
        return;
    }
    pair[1] = pair[0];
    make(pair[0]);
}
void AppendMscFormatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Emits the finished line in xMonitor.mscLog.line.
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
