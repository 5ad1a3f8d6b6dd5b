// The MSC log's event lines: signal outputs and inputs, timers, conditions, instance heads, creates, stops, actions.
#include "monitor/trace/msc_log.h"

#include "monitor/lookup/monitor_globals.h"
#include "monitor/lookup/qualified_names.h"
#include "monitor/lookup/step_state.h"
#include "monitor/trace/msc_truncation.h"
#include "monitor/trace/trace_texts.h"
#include "runtime/host/address_slot.h"
#include "runtime/host/host.h"
#include "runtime/host/output_sink.h"
#include "runtime/kernel/instances.h"
#include "runtime/kernel/scheduler.h"
#include "runtime/notation/value_writer.h"

#include <string_view>

namespace {

// Values and informal texts are written into a buffer that starts at 60 characters. A text longer
// than 50 characters is not shown; the caller's ending with "..." is written in its place.
constexpr std::uint32_t kActionValueCapacity = 60;
constexpr std::uint32_t kLongestActionText = 50;

// Every event logger tests this first, so no line is begun while the log is off.
bool IsOff() { return xMonitor.mscLog.active == 0; }

// A PId belongs to this program when its global node number is this program's own. PIds of other
// programs stand for the environment.
bool IsLocal(xPId pid) { return pid.globalNode == GetGlobalNodeNumber(); }

// The instance is drawn as its block whenever a block instance is found for it.
bool AtBlockLevel(xPId pid) { return GetMscBlockInstance(pid) != nullptr; }

// The instance is traced and drawn as itself, not as its block.
bool IsDrawnAsItself(const xMscEnd& end) { return end.level > 0 && end.block == nullptr; }

// This overload looks the end up itself, for callers that have not done so already.
bool IsDrawnAsItself(xPId pid) { return IsDrawnAsItself(GetMscEnd(pid)); }

const char* NameOf(const xSignalRecord* signal) { return signal->signalNode->head.name; }

bool IsTimer(const xSignalRecord* signal) { return signal->signalNode->head.kind == xTimerEC; }

// Serials rise across logs and are not reset at a start. StartMscLog records the serial in
// startMark, so later events compare above it.
void NumberEvent(xSignalRecord* signal) { signal->mscEvent = ++xMonitor.mscLog.eventSerial; }

// A signal's or timer's name with its comma, "requestWrite,", made at its first event and then copied while
// the node and its name are those it was made of.
struct xEventName {
    // The node and its name pointer together identify the entry. A node whose name pointer has
    // changed no longer matches, and the piece is made again.
    const xSignalDefNode* node;
    const char* name;
    // KeepLastMscPiece leaves 0 when the piece needs 48 bytes or more. Such a piece is written
    // anew each time.
    std::uint32_t length;  // 0: nothing kept
    // 48 is a multiple of 16, as AppendMscKeptText requires, and the alignment suits its 16-byte
    // copies.
    alignas(16) char text[48];
};

// 2 << 6 gives 128 entries: two for each of the 64 slots that a 6-bit slot number can name.
constexpr int kEventNameBits = 6;
xEventName eventNames[2U << kEventNameBits];

// This runs only on a miss. It writes the name and comma straight into the line, then copies that
// stretch into the slot's first entry.
[[gnu::noinline]] void MakeEventName(const xSignalDefNode* node, xEventName& kept)
{
    // The line's length before the name marks where the piece starts, so only the name and its
    // comma are kept.
    const std::uint32_t start = TextBufferLength(xMonitor.mscLog.line);
    AppendMscName(node->head.name);
    AppendMscText(",");
    KeepLastMscPiece(kept, start);
    kept.node = node;
    kept.name = node->head.name;
}

void AppendEventName(const xSignalRecord* signal)
{
    const xSignalDefNode* node = signal->signalNode;
    // The slot comes from the node's address. A hit copies the kept text; a miss makes the piece
    // and pushes the slot's older entry to the second place.
    AppendKeptPiece(
        eventNames, AddressSlot(node, kEventNameBits),
        [node](const xEventName& name) {
            // The name pointer is compared as well as the node, so a renamed node does not reuse
            // its old text.
            return name.length != 0 && name.node == node && name.name == node->head.name;
        },
        [node](xEventName& kept) { MakeEventName(node, kept); });
}

// The event's kind (" : out "), then the signal's or timer's name and its event serial: "requestWrite,21".
template <std::size_t N>
void AppendEvent(const char (&kind)[N], const xSignalRecord* signal)
{
    // N - 1 leaves out the literal's terminating zero.
    AppendMscText(std::string_view(kind, N - 1));
    AppendEventName(signal);
    // The serial follows the kept "name,", giving for example "requestWrite,21".
    AppendMscNumber(signal->mscEvent);
}

// The duration of a set line with its brackets, " (1001.0000); /*", kept by timer node while the timer is
// set for that duration again.
struct xSetDuration {
    const xSignalDefNode* node;
    // The duration is kept exactly. A set for any other duration makes a new piece.
    xTime duration;
    std::uint32_t length;  // 0: nothing kept
    alignas(16) char text[48];
};

// 2 << 5 gives 64 entries: two for each of the 32 slots a 5-bit slot number can name.
constexpr int kSetDurationBits = 5;
xSetDuration setDurations[2U << kSetDurationBits];

// An empty entry never matches. Both the seconds and the nanoseconds must be equal.
bool IsDurationOf(const xSetDuration& kept, const xSignalDefNode* node, xTime duration)
{
    return kept.length != 0 && kept.node == node && kept.duration.seconds == duration.seconds &&
           kept.duration.nanoseconds == duration.nanoseconds;
}

[[gnu::noinline]] void MakeSetDuration(const xSignalDefNode* node, xTime duration, xSetDuration& kept)
{
    const std::uint32_t start = TextBufferLength(xMonitor.mscLog.line);
    AppendMscText(" (");
    WriteTimeText(xMonitor.mscLog.line, duration);
    AppendMscText("); /*");
    KeepLastMscPiece(kept, start);
    kept.node = node;
    kept.duration = duration;
}

// Slots are chosen by timer node, so one timer set by turns for two durations keeps both pieces
// side by side.
void AppendSetDuration(const xSignalDefNode* node, xTime duration)
{
    AppendKeptPiece(
        setDurations, AddressSlot(node, kSetDurationBits),
        [node, duration](const xSetDuration& entry) { return IsDurationOf(entry, node, duration); },
        [node, duration](xSetDuration& kept) { MakeSetDuration(node, duration, kept); });
}

// Printed on the console through PrintFormatted, with %s taking the signal's or timer's name.
constexpr const char* kSentBeforeLog = "\nSignal %s is sent before MSC trace started,\n  not displayed in MSCE.\n";
constexpr const char* kSetBeforeLog = "\nTimer %s is set before MSC trace started,\n  not displayed in MSCE.\n";

// An event numbered before the current log started has no out or set line in it: the user is told with
// the note, named after the signal or timer. An input or discard speaks of a sent signal even for an
// expired timer; a lost time-out or a reset speaks of a set timer.
bool WasDrawnInThisLog(xSignalRecord* signal, const char* note)
{
    // The comparison is strict. With startMark 20, event 21 was drawn in this log, while events 20
    // and below belong to an earlier log. A signal never numbered (0) also fails.
    if (signal->mscEvent > xMonitor.mscLog.startMark) return true;
    PrintFormatted(note, NameOf(signal));
    return false;
}

// A PId with no local record does not count as stopped here.
bool HasStopped(xPId pid) { return pid.local != nullptr && !IsPIdAlive(pid); }

bool IsLostOutput(xSignalRecord* signal, int pathResult)
{
    // A path result of 0 or less is treated as lost, whatever the receiver is.
    if (pathResult <= 0) return true;
    const xPId receiver = signal->receiver;
    return IsLocal(receiver) && HasStopped(receiver);
}

// A lost output is drawn from the sender back to the sender, marked LOST. Its parameters are not
// kept for an input line.
void DrawLostOutput(xSignalRecord* signal, const xMscEnd& sender, xSymbolNode** path, int count)
{
    NumberEvent(signal);
    BeginMscLine();
    AppendMscOutputEndName(signal->sender, sender, signal, 1, path, count);
    AppendEvent(" : out ", signal);
    AppendMscText(" ");
    MCATSignalParams(signal);
    AppendMscText(" to ");
    AppendMscOutputEndName(signal->sender, sender, signal, 1, path, count);
    AppendMscText("; /* #ZYTSTATUS(LOST)");
    AppendMscNowAndRef();
    AppendMscText(" */");
    DrawMscLine();
}

// The Void instance stands for every untraced end of an unconditionally traced signal.
void DrawVoidHeadOnce(const xMscEnds& ends)
{
    const std::int32_t s = ends.sender.level;
    const std::int32_t r = ends.receiver.level;
    // The Void head is drawn only when one end has level 2 and the other 0 or less, and at most
    // once per log, since StartMscLog zeroes voidInstance. It takes the next instance serial, as
    // process heads do.
    if (!((s == 2 && r <= 0) || (s <= 0 && r == 2)) || xMonitor.mscLog.voidInstance != 0) return;
    xMonitor.mscLog.voidInstance = ++xMonitor.mscLog.instanceSerial;
    BeginMscLine();
    AppendMscFormatted("Void_%d : instancehead;", xMonitor.mscLog.voidInstance);
    DrawMscLine();
}

// The ends and parameters of the signal last drawn going out. A signal to the environment is drawn coming in
// at once, with nothing run between that could change its ends' levels or how its values are written: that
// line takes them from here. Every output forgets them first, so they serve no other line.
struct xLastOutput {
    const xSignalRecord* signal;
    // Together with the record's address, this tells a reused record apart from the signal that
    // was kept.
    std::int32_t event;
    xMscEnds ends;
    // This is 0 when the parameters needed 128 bytes or more. The input line then writes them
    // again.
    std::uint32_t length;  // of the parameters; 0: nothing kept
    alignas(16) char text[128];
};

xLastOutput lastOutput;

// Both the address and the event serial must match. A record reused for a later signal carries a
// new serial and does not match.
bool IsLastOutput(const xSignalRecord* signal)
{
    return lastOutput.signal == signal && lastOutput.event == signal->mscEvent;
}

// The parameters are written once into the output line. The same stretch is copied out for the
// environment's input line that may follow.
void AppendOutParameters(xSignalRecord* signal, const xMscEnds& ends)
{
    const std::uint32_t start = TextBufferLength(xMonitor.mscLog.line);
    MCATSignalParams(signal);
    KeepLastMscPiece(lastOutput, start);
    lastOutput.signal = signal;
    lastOutput.event = signal->mscEvent;
    lastOutput.ends = ends;
}

xMscEnds EnvironmentInputEnds(const xSignalRecord* signal)
{
    // Reusing the output's ends makes the input line name the same instances as the out line.
    return IsLastOutput(signal) ? lastOutput.ends : GetMscEnds(signal);
}

// Used once: the input line that follows the output line.
void AppendEnvironmentInParameters(xSignalRecord* signal)
{
    if (lastOutput.length != 0 && IsLastOutput(signal))
        AppendMscKeptText(lastOutput.text, lastOutput.length);
    else
        MCATSignalParams(signal);
    // Cleared after use, so the kept parameters serve at most one input line.
    lastOutput.signal = nullptr;
}

void DrawDeliveredOutput(xSignalRecord* signal, const xMscEnds& ends, xSymbolNode** path, int count)
{
    // The Void head is drawn before the event is numbered and begun, so its head line comes before
    // the out line that uses it.
    DrawVoidHeadOnce(ends);
    NumberEvent(signal);
    BeginMscLine();
    AppendMscOutputEndName(signal->sender, ends.sender, signal, 1, path, count);
    AppendEvent(" : out ", signal);
    AppendMscText(" ");
    AppendOutParameters(signal, ends);
    AppendMscText(" to ");
    AppendMscOutputEndName(signal->receiver, ends.receiver, signal, 0, path, count);
    AppendMscText("; /*");
    // A sender in another program gets only the time, without the reference that a local sender's
    // line carries.
    if (IsLocal(signal->sender))
        AppendMscNowAndRef();
    else
        AppendMscNow();
    AppendMscText(" */\n");
    DrawMscLine();
}

// An instance of the environment process other than the environment's own PId (a signal sent to it by
// the monitor) receives at once.
bool IsOtherEnvironmentInstance(xPId receiver)
{
    // Only a local PId whose record holds an instance can be examined. Any other PId is not an
    // environment instance here.
    if (!IsLocal(receiver) || receiver.local == nullptr || receiver.local->instance == nullptr) return false;
    return receiver.local->instance->processNode == xKernel.xEnvProcessNode && !IsPIdEqual(receiver, xKernel.xEnvPId);
}

void AppendInFrom(xSignalRecord* signal)
{
    // The parameters are written afresh, unlike AppendEnvironmentInFrom, which may copy those kept
    // by the output.
    AppendEvent(" : in ", signal);
    MCATSignalParams(signal);
    AppendMscText(" from ");
}

void AppendEnvironmentInFrom(xSignalRecord* signal)
{
    AppendEvent(" : in ", signal);
    AppendEnvironmentInParameters(signal);
    AppendMscText(" from ");
}

void AppendTimeout(xSignalRecord* timer, std::string_view between)
{
    AppendEvent(" : timeout ", timer);
    AppendMscText(between);
}

xProcedureInstance* ActiveFrame(xProcessInstance* instance)
{
    // A running service's procedure frame takes precedence over the process's own frame.
    return instance->ActiveSrv != nullptr ? instance->ActiveSrv->activeProcedure : instance->activeProcedure;
}

xSignalDefNode** AwaitedReply(xProcessInstance* instance)
{
    // The address is returned so that MscLogInput can clear the awaited reply in place.
    return instance->ActiveSrv != nullptr ? &instance->ActiveSrv->pREPLY_Waited_For : &instance->pREPLY_Waited_For;
}

bool IsPseudoSignal(const xSignalRecord* signal)
{
    // Startup signals, the continuous-signal node and the none-signal node are consumed without
    // being drawn as inputs.
    const xSignalDefNode* node = signal->signalNode;
    return node->head.kind == xStartupSignalEC || node == &xContSignalNode || node == &xNoneSignalNode;
}

xStateNode** StateTableOfRunningUnit(xProcessInstance* instance, xProcedureInstance* frame)
{
    // The order of checks is frame, then service, then process, the same order
    // AppendConditionComment uses for its comment.
    if (frame != nullptr) return frame->procedureNode->stateNodes;
    if (instance->ActiveSrv != nullptr) return instance->ActiveSrv->serviceNode->stateNodes;
    return instance->processNode->stateNodes;
}

void AppendConditionComment(xProcessInstance* instance, xProcedureInstance* frame)
{
    const char* unit = nullptr;
    if (frame != nullptr) {
        AppendMscText(" comment 'in procedure ");
        unit = frame->procedureNode->head.name;
    } else if (instance->ActiveSrv != nullptr) {
        AppendMscText(" comment 'in service ");
        unit = instance->ActiveSrv->serviceNode->head.name;
    } else {
        // A condition of the process itself gets no comment.
        return;
    }
    AppendMscName(unit);
    AppendMscText("'");
}

// The environment's PId, or the environment instance a restore creates in place of the stopped one (it becomes
// the environment's PId once created).
bool IsEnvironmentToBe(xPId pid)
{
    if (pid.local == xKernel.xEnvPId.local) return true;
    // The local record and its instance are dereferenced without a test. MscLogInstanceHead checks
    // both before calling this.
    return pid.local->instance->processNode == xKernel.xEnvProcessNode && !IsPIdAlive(xKernel.xEnvPId);
}

// The environment has one lifeline per log: an environment instance created again (by a restore) continues it.
void DrawEnvironmentHeads()
{
    // StartMscLog clears envHeadDrawn, so the environment's heads are drawn once per log.
    if (xMonitor.mscLog.envHeadDrawn) return;
    xMonitor.mscLog.envHeadDrawn = 1;
    xSymbolNode** connections = xKernel.xEnvProcessNode != nullptr ? xKernel.xEnvProcessNode->connections : nullptr;
    // With channel tracing set to 1 and at least one connection, each channel connection gets its
    // own head and other connections are skipped. Otherwise the single head env_0 is drawn.
    if (xMonitor.mscLog.traceChannels == 1 && connections != nullptr && connections[0] != nullptr) {
        // The connection list ends at a null entry.
        for (; *connections != nullptr; ++connections) {
            if ((*connections)->kind != xChannelEC) continue;
            BeginMscLine();
            AppendMscFormatted("%s : instancehead;\n", (*connections)->name);
            DrawMscLine();
        }
        return;
    }
    WriteMscLine("env_0 : instancehead;\n");
}

void DrawProcessHead(xPId pid, xSignalRecord* startupSignal)
{
    // Each process head takes the next instance serial, stored in the PId's local record.
    pid.local->mscSerial = ++xMonitor.mscLog.instanceSerial;
    xProcessInstance* instance = pid.local->instance;
    xProcessNode* process = instance->processNode;
    BeginMscLine();
    AppendMscInstanceName(pid);
    // A process whose name is not unique is qualified by its symbol path, using the instance's
    // block instance number.
    if (IsNameNotUnique(&process->head)) {
        AppendMscText(" : instancehead Process ");
        AppendSymbolPath(xMonitor.mscLog.line, &process->head, instance->BlockInstNumber);
        AppendMscFormatted(" %s;", process->head.name);
    } else {
        AppendMscFormatted(" : instancehead Process %s;", process->head.name);
    }
    // Only an instance created with a startup signal is marked DYNAMIC. Instances whose heads are
    // drawn at the log's start pass no startup signal.
    if (startupSignal != nullptr) AppendMscText(" /* #ZYTSTATUS(DYNAMIC) */");
    AppendMscText("\n");
    DrawMscLine();
}

void DrawCreateLine(xPId pid, xSignalRecord* startupSignal)
{
    const xPId creator = startupSignal->sender;
    // The create arrow needs a drawn creator, so a null or untraced creator gets no line.
    if (IsNullPId(creator) || !IsMscTraced(creator)) return;
    BeginMscLine();
    AppendMscInstanceName(creator);
    AppendMscText(" : create ");
    AppendMscInstanceName(pid);
    AppendMscCreateParams(pid, startupSignal);
    AppendMscText("; /*");
    AppendMscNowAndRef();
    AppendMscText(" */\n");
    DrawMscLine();
}

// An action line: the instance's name, the action's text, then the time and reference comment.
void BeginAction(xProcessInstance* instance)
{
    BeginMscLine();
    AppendMscInstanceName(instance->Self);
}

void EndAction()
{
    AppendMscNowAndRef();
    AppendMscText(" */\n");
    DrawMscLine();
}

// The receiving instance's end: the signal's receiver end when the instance is that receiver.
xMscEnd ReceiverEnd(xPId self, const xSignalRecord* signal, const xMscEnds& ends)
{
    // The receiver end already looked up is reused when the instance is the receiver, sparing a
    // second GetMscEnd.
    return IsPIdEqual(self, signal->receiver) ? ends.receiver : GetMscEnd(self);
}

bool AreActionsShown(xProcessInstance* instance)
{
    // Actions are drawn only at the actions symbol level, and only for an instance drawn as
    // itself.
    return xMonitor.mscLog.symbolLevel == kMscSymbolsActions && IsDrawnAsItself(instance->Self);
}

// A value or text in an action, with its single quotes doubled; "..." in place of a text too long to show.
void AppendActionText(xTextBuffer text, const char* longEnding)
{
    // The length is tested before quotes are doubled, so a 50-character text containing quotes is
    // still shown.
    if (TextBufferLength(text) > kLongestActionText) {
        AppendMscText(longEnding);
        return;
    }
    DoubleQuotesInText(text);
    AppendText(xMonitor.mscLog.line, TextBufferText(text), TextBufferLength(text));
    AppendMscText("'; /*");
}

void AppendActionValue(void* value, const xSortDescriptor* sort, const char* longEnding)
{
    // A value with no sort descriptor cannot be written, so the ending is used in its place.
    if (sort == nullptr) {
        AppendMscText(longEnding);
        return;
    }
    xOwnedTextBuffer text(kActionValueCapacity);
    WriteValue(text, value, sort);
    AppendActionText(text, longEnding);
}

// Class events need the log on and the instance drawn as itself. The log's state is not tested
// again by their callers.
bool IsClassEventShown(xPId pid) { return !IsOff() && IsDrawnAsItself(pid); }

}  // namespace

void MscLogOutput(xSignalRecord* signal, int pathResult, xSymbolNode** path, int pathCount)
{
    // What an earlier output kept serves no later event than that output's own input.
    lastOutput.signal = nullptr;
    // A signal whose mscEvent is already set has been drawn, so each signal is drawn going out
    // once. Signals with a null sender are not drawn.
    if (IsOff() || IsNullPId(signal->sender) || signal->mscEvent != 0) return;
    if (IsLostOutput(signal, pathResult)) {
        // For a lost output only the sender's level decides, since the line names no receiver.
        const xMscEnd sender = GetMscEnd(signal->sender);
        if (sender.level > 0) DrawLostOutput(signal, sender, path, pathCount);
        return;
    }
    const xMscEnds ends = GetMscEnds(signal);
    if (!IsMscShownBetween(ends)) return;
    DrawDeliveredOutput(signal, ends, path, pathCount);
    // Such a receiver takes the signal at once, so its input line follows right away and reuses
    // the ends and parameters kept just above.
    if (IsOtherEnvironmentInstance(signal->receiver)) MscLogEnvInput(signal);
}

void MscLogEnvInput(xSignalRecord* signal)
{
    if (IsOff()) return;
    // When the signal was just drawn going out, the output's ends are used. Otherwise they are
    // looked up afresh.
    const xMscEnds ends = EnvironmentInputEnds(signal);
    if (!IsMscShownBetween(ends)) return;
    BeginMscLine();
    // An expired timer arriving at the environment is drawn as a timeout with its parameter
    // comment, with no sender.
    if (IsTimer(signal)) {
        AppendMscInstanceName(signal->receiver, ends.receiver);
        AppendTimeout(signal, "; /*");
        AppendMscParamComment(signal);
        AppendMscText(" */\n");
    } else {
        AppendMscSignalInstanceName(signal->receiver, ends.receiver, signal);
        AppendEnvironmentInFrom(signal);
        AppendMscSignalInstanceName(signal->sender, ends.sender, signal);
        AppendMscText("; /*");
        AppendMscNow();
        AppendMscText(" */\n");
    }
    DrawMscLine();
}

void MscLogLostInput(xSignalRecord* signal)
{
    if (IsOff()) return;
    const xMscEnds ends = GetMscEnds(signal);
    if (!IsMscShownBetween(ends)) return;
    BeginMscLine();
    // The input was lost at the receiver, so its line is drawn at the receiver, not at the sender.
    AppendMscInstanceName(signal->receiver, ends.receiver);
    AppendInFrom(signal);
    AppendMscSignalInstanceName(signal->sender, ends.sender, signal);
    AppendMscText("; /* #ZYTSTATUS(LOST) */\n");
    DrawMscLine();
}

void MscLogInput(xProcessInstance* instance)
{
    if (IsOff()) return;
    xSignalDefNode** awaited = AwaitedReply(instance);
    xProcedureInstance* frame = ActiveFrame(instance);
    // A procedure frame in state 0 while no reply is awaited consumes its signal without a line.
    if (frame != nullptr && frame->state == 0 && *awaited == nullptr) return;
    xSignalRecord* signal = instance->signalToConsume;
    if (signal == nullptr || IsPseudoSignal(signal)) return;
    // The awaited reply is cleared before any tracing test, so it is cleared even when no line is
    // drawn.
    if (signal->signalNode == *awaited) *awaited = nullptr;
    const xMscEnds ends = GetMscEnds(signal);
    // The "sent before" note is printed only for a signal that would otherwise be shown.
    if (!IsMscShownBetween(ends) || !WasDrawnInThisLog(signal, kSentBeforeLog)) return;
    BeginMscLine();
    AppendMscInstanceName(instance->Self, ReceiverEnd(instance->Self, signal, ends));
    if (IsTimer(signal)) {
        AppendTimeout(signal, "; /*");
        AppendMscParamComment(signal);
    } else {
        AppendInFrom(signal);
        AppendMscSignalInstanceName(signal->sender, ends.sender, signal);
        AppendMscText("; /*");
    }
    AppendMscNowAndRef();
    AppendMscText(" */\n");
    DrawMscLine();
}

// The expired timer's set line stands for its output.
void MscLogTimerOutput(xSignalRecord*) {}

// A lost timeout is written with the time only, without the reference comment that a normal input
// has.
void MscLogLostTimeout(xSignalRecord* timer)
{
    if (IsOff()) return;
    const xMscEnds ends = GetMscEnds(timer);
    if (!IsMscShownBetween(ends) || !WasDrawnInThisLog(timer, kSetBeforeLog)) return;
    BeginMscLine();
    AppendMscInstanceName(timer->receiver, ends.receiver);
    AppendTimeout(timer, "; /* #ZYTSTATUS(LOST)");
    AppendMscParamComment(timer);
    AppendMscNow();
    AppendMscText(" */\n");
    DrawMscLine();
}

void MscLogSetTimer(xTime time, xSignalRecord* timer)
{
    if (IsOff()) return;
    const xMscEnd receiver = GetMscEnd(timer->receiver);
    // Set lines are drawn only for a receiver drawn as itself. A timer set at block level gets no
    // serial, so its later lines are held back as set before the log.
    if (!IsDrawnAsItself(receiver)) return;
    NumberEvent(timer);
    // While the monitor has control, the time of entering it is used. The duration is the expiry
    // time minus now: a timer expiring at 1011, set at 10, gives 1001.
    const xTime now = StepState().inMonitor ? StepState().entryNow : GetNow();
    BeginMscLine();
    AppendMscInstanceName(timer->receiver, receiver);
    AppendEvent(" : set ", timer);
    AppendSetDuration(timer->signalNode, AddDuration(time, NegateDuration(now)));
    AppendMscParamComment(timer);
    AppendMscNowAndRef();
    AppendMscText(" */\n");
    DrawMscLine();
}

void MscLogResetTimer(xSignalRecord* timer)
{
    if (IsOff()) return;
    const xMscEnd receiver = GetMscEnd(timer->receiver);
    if (!IsDrawnAsItself(receiver) || !WasDrawnInThisLog(timer, kSetBeforeLog)) return;
    BeginMscLine();
    AppendMscInstanceName(timer->receiver, receiver);
    AppendEvent(" : reset ", timer);
    AppendMscText("; /*");
    // Any reset not made through MscLogExplicitResetTimer is marked implicit.
    if (xMonitor.mscLog.explicitReset != 1) AppendMscText(" #ZYTSTATUS(IMPLICIT_RESET)");
    AppendMscParamComment(timer);
    AppendMscNowAndRef();
    AppendMscText(" */\n");
    DrawMscLine();
}

void MscLogExplicitResetTimer(xSignalRecord* timer)
{
    // The flag is raised only around this one call and set back to 0 after it.
    xMonitor.mscLog.explicitReset = 1;
    MscLogResetTimer(timer);
    xMonitor.mscLog.explicitReset = 0;
}

void MscLogNextState(xProcessInstance* instance, std::int32_t state)
{
    // State lines need at least the states symbol level, as well as an instance drawn as itself.
    if (IsOff() || xMonitor.mscLog.symbolLevel < kMscSymbolsStates) return;
    const xMscEnd end = GetMscEnd(instance->Self);
    if (!IsDrawnAsItself(end)) return;
    xProcedureInstance* frame = ActiveFrame(instance);
    xStateNode* node = GetStateNode(instance, frame, StateTableOfRunningUnit(instance, frame), state);
    BeginMscLine();
    AppendMscInstanceName(instance->Self, end);
    AppendMscText(" : condition ");
    // A state with no node is drawn as the condition "-".
    AppendMscName(node != nullptr ? node->head.name : "-");
    AppendConditionComment(instance, frame);
    AppendMscText("; /*");
    AppendMscNowAndPreviousRef();
    AppendMscText(" */\n");
    DrawMscLine();
}

void MscLogDiscardedSignal(xProcessInstance* instance, xSignalRecord* signal)
{
    if (IsOff()) return;
    const xMscEnds ends = GetMscEnds(signal);
    // Discards by the environment process are not drawn.
    if (!IsMscShownBetween(ends) || instance->processNode == xKernel.xEnvProcessNode ||
        !WasDrawnInThisLog(signal, kSentBeforeLog))
        return;
    BeginMscLine();
    AppendMscInstanceName(signal->receiver, ends.receiver);
    if (IsTimer(signal)) {
        AppendTimeout(signal, "; /* #ZYTSTATUS(LOST)");
        AppendMscParamComment(signal);
    } else {
        AppendInFrom(signal);
        // When a local sender has stopped, the receiver is named as both ends. This mirrors
        // DrawLostOutput, which names the sender twice.
        if (IsLocal(signal->sender) && HasStopped(signal->sender))
            AppendMscInstanceName(signal->receiver, ends.receiver);
        else
            AppendMscSignalInstanceName(signal->sender, ends.sender, signal);
        AppendMscText("; /* #ZYTSTATUS(LOST)");
    }
    AppendMscNow();
    AppendMscText(" */\n");
    DrawMscLine();
}

void MscLogStop(xProcessInstance* instance)
{
    // The environment's lifeline is not ended: its instance stops only to be created again by a restore.
    if (IsOff() || instance->Self.local == xKernel.xEnvPId.local) return;
    const xMscEnd end = GetMscEnd(instance->Self);
    if (!IsDrawnAsItself(end)) return;
    BeginMscLine();
    AppendMscInstanceName(instance->Self, end);
    AppendMscText(" : stop; /*");
    AppendMscNowAndPreviousRef();
    AppendMscText(" */\n");
    DrawMscLine();
}

void MscLogInstanceHead(xPId pid, xSignalRecord* startupSignal)
{
    // A PId with no local record or no instance is skipped.
    if (IsOff() || !IsDrawnAsItself(pid) || pid.local == nullptr || pid.local->instance == nullptr) return;
    // The environment's heads replace the process head. They are drawn once per log, even across a
    // restore.
    if (IsEnvironmentToBe(pid)) {
        DrawEnvironmentHeads();
        return;
    }
    DrawProcessHead(pid, startupSignal);
    // A create arrow is drawn only for an instance started with a startup signal.
    if (startupSignal != nullptr) DrawCreateLine(pid, startupSignal);
}

void MscLogCreateFailed(xProcessNode* node, xPId creator, xSignalRecord*)
{
    // The failure is drawn at a traced creator of a node in the MSC, except when the creator is
    // drawn as its block.
    if (IsOff() || !IsMscTraced(creator) || !IsProcessNodeInMsc(node) || AtBlockLevel(creator)) return;
    BeginMscLine();
    AppendMscInstanceName(creator);
    AppendMscFormatted(" : action 'Create %s failed'; /*", node->head.name);
    AppendMscNowAndRef();
    AppendMscText(" */\n");
    DrawMscLine();
}

void MscLogProcedureStart(xProcessInstance* instance, xProcedureInstance* frame)
{
    if (IsOff() || !AreActionsShown(instance)) return;
    BeginAction(instance);
    AppendMscText(" : action 'procedure start ");
    AppendMscName(frame->procedureNode->head.name);
    AppendMscText("'; /*");
    EndAction();
}

void MscLogProcedureReturn(xProcessInstance* instance, xProcedureInstance* frame)
{
    if (IsOff() || !AreActionsShown(instance)) return;
    BeginAction(instance);
    AppendMscText(" : action 'return from ");
    AppendMscName(frame->procedureNode->head.name);
    AppendMscText("'; /*");
    EndAction();
}

void MscLogTaskAssignment(xProcessInstance* instance, const char* text, void* value, const xSortDescriptor* sort)
{
    if (IsOff() || !AreActionsShown(instance)) return;
    BeginAction(instance);
    AppendMscText(" : action 'task\n");
    AppendMscName(text);
    AppendActionValue(value, sort, " ...'; /*");
    EndAction();
}

void MscLogInformalTask(xProcessInstance* instance, const char* text)
{
    if (IsOff() || !AreActionsShown(instance)) return;
    BeginAction(instance);
    xOwnedTextBuffer copy(kActionValueCapacity);
    AppendText(copy, text, 0);
    // A text over 50 characters is replaced by "..." inside the same action.
    if (TextBufferLength(copy) > kLongestActionText) {
        AppendMscText(" : action 'task\n...'; /*");
    } else {
        AppendMscText(" : action 'task\n");
        AppendActionText(copy, "");
    }
    EndAction();
}

void MscLogDecision(xProcessInstance* instance, void* value, const xSortDescriptor* sort)
{
    if (IsOff() || !AreActionsShown(instance)) return;
    BeginAction(instance);
    AppendMscText(" : action 'decision ");
    AppendActionValue(value, sort, "...'; /*");
    EndAction();
}

void MscLogClassCreate(xPId creator, const char* instanceName, const char* className)
{
    if (!IsClassEventShown(creator)) return;
    BeginMscLine();
    // The class gets its head first, so the create line that follows names an instance that
    // already exists.
    AppendMscFormatted("%s : instancehead Class %s;\n", instanceName, className);
    DrawMscLine();
    BeginMscLine();
    AppendMscInstanceName(creator);
    AppendMscFormatted(" : create %s;", instanceName);
    DrawMscLine();
}

void MscLogClassStop(xPId pid, const char* instanceName)
{
    if (!IsClassEventShown(pid)) return;
    BeginMscLine();
    AppendMscFormatted("%s : stop;", instanceName);
    DrawMscLine();
}

void MscLogRemoteCall(xPId pid, const char* remoteName, const char* procedureName)
{
    if (!IsClassEventShown(pid)) return;
    // All four lines share one event serial: the call out, its input at the remote side, the reply
    // out and the reply's input. With serial 7, each line shows "procedureName,7".
    const int n = ++xMonitor.mscLog.eventSerial;
    BeginMscLine();
    AppendMscInstanceName(pid);
    AppendMscFormatted(" : out %s,%d to %s;", procedureName, n, remoteName);
    DrawMscLine();
    BeginMscLine();
    AppendMscFormatted("%s : in %s,%d from ", remoteName, procedureName, n);
    AppendMscInstanceName(pid);
    AppendMscText(";");
    DrawMscLine();
    BeginMscLine();
    AppendMscFormatted("%s : out %s,%d to ", remoteName, procedureName, n);
    AppendMscInstanceName(pid);
    AppendMscText(";");
    DrawMscLine();
    BeginMscLine();
    AppendMscInstanceName(pid);
    AppendMscFormatted(" : in %s,%d from %s;", procedureName, n, remoteName);
    DrawMscLine();
}
