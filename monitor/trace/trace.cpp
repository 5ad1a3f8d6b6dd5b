// The textual trace: one printer per SDL event, each printing only when its event is on, installed into the kernel's hooks.
#include "monitor/trace/trace.h"

#include "monitor/control/kernel_trap_settings.h"
#include "monitor/control/symbol_hooks.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/lookup/qualified_names.h"
#include "monitor/trace/trace_line.h"
#include "monitor/trace/trace_settings.h"
#include "monitor/trace/trace_texts.h"
#include "runtime/host/host.h"
#include "runtime/host/output_sink.h"
#include "runtime/kernel/kernel_hooks.h"
#include "runtime/kernel/scheduler.h"
#include "runtime/notation/value_writer.h"
#include "system/support/system_state.h"

// Given its default matcher by ResetTraceLinks during static initialization.
xTraceLinks TraceLinks;

namespace {

// The prefix for parameter lines of signals that came from another node.
constexpr const char* kMainPrefix = "***    ";
// The prefix for every other parameter line.
constexpr const char* kLinePrefix = "*      ";

// Null for a PId with no local part, such as another node's process.
xProcessInstance* InstanceOf(xPId pid) { return pid.local != nullptr ? pid.local->instance : nullptr; }
xProcessInstance* EnvironmentInstance() { return InstanceOf(xKernel.xEnvPId); }
// A PId belongs here when its global node number is this program's.
bool IsOfThisNode(xPId pid) { return pid.globalNode == GetGlobalNodeNumber(); }

// A null instance stands for the running one, as IsRunningOn uses it.
bool IsOn(int event, const xProcessInstance* instance) { return IsEventAtLevel(event, TraceLevelOf(instance)); }
bool IsRunningOn(int event) { return IsOn(event, nullptr); }

// The textual level of an event's instance (null: the running one) for all the event's lines: worked out
// at the first question, and again only after a text went to the user interface, which may have run
// commands (a trace level set, the ready queue changed) while it showed it.
class xEventLevel {
public:
    explicit xEventLevel(const xProcessInstance* instance) : instance_(instance) {}

    // Recomputes the level on the first call, and whenever the count of texts shown in the user
    // interface has changed since the last computation. For example, the first call reads the
    // level; when a line printed between two questions reached the interface, the count differs
    // and the level is read again.
    bool IsOn(int event)
    {
        const std::uint32_t shown = TextsShownInUserInterface();
        if (!known_ || shown != shown_) {
            level_ = TraceLevelOf(instance_);
            shown_ = shown;
            known_ = true;
        }
        return IsEventAtLevel(event, level_);
    }

private:
    // The instance whose level is asked; null means the running one.
    const xProcessInstance* instance_;
    // The cached level, valid only while known_ is set.
    std::int32_t level_ = xLevelNotSet;
    // The shown-text count at the time level_ was read.
    std::uint32_t shown_ = 0;
    bool known_ = false;
};

void PrintName(const char* format, xSymbolNode* node) { PrintFormatted(format, QualifiedSymbolName(node)); }
void PrintSignalName(const char* format, const xSignalRecord* signal) { PrintName(format, HeadOf(signal->signalNode)); }

// "*   OUTPUT of s to r from s".
void PrintOutputWithSender(const xSignalRecord* signal)
{
    xTraceLine line;
    line.Append("*   OUTPUT of ").AppendSymbolName(HeadOf(signal->signalNode));
    line.Append(" to ").AppendPId(signal->receiver).Append(" from ").AppendPId(signal->sender).Append('\n');
    line.Print();
}

// "*   OUTPUT of s to r from s" with its parameters, as the level-1 rule shows a signal of this node.
void PrintLocalOutputWithSender(xSignalRecord* signal)
{
    PrintOutputWithSender(signal);
    PrintSignalParameters(signal, kLinePrefix);
}

void PrintOutputFromOtherNode(xSignalRecord* signal)
{
    xTraceLine line;
    line.Append("\n*** OUTPUT of ").AppendSymbolName(HeadOf(signal->signalNode));
    line.Append(" to ").AppendPId(signal->receiver).Append(" from ").AppendPId(signal->sender).Append('\n');
    line.Print();
}

// A signal that came from another node (the environment over the tool bus), traced at the level of the
// environment instance.
void TraceOutputFromOtherNode(xSignalRecord* signal)
{
    // The level-one rule and the environment's output event are tested separately, and each prints
    // its own copy when it holds.
    xEventLevel environment(EnvironmentInstance());
    if (IsShownByLevelOne(xKernel.xEnvPId, signal->receiver)) {
        PrintOutputFromOtherNode(signal);
        PrintSignalParameters(signal, kMainPrefix);
    }
    if (!environment.IsOn(xEventOutput)) return;
    PrintOutputFromOtherNode(signal);
    if (environment.IsOn(xEventOutputParameters)) PrintSignalParameters(signal, kMainPrefix);
}

// Traced at the sender's level. The level-one rule is asked with the environment as the receiver.
void TraceOutputToOtherNode(xSignalRecord* signal)
{
    const xPId sender = signal->sender;
    xEventLevel senderLevel(InstanceOf(sender));
    if (IsShownByLevelOne(sender, xKernel.xEnvPId)) PrintLocalOutputWithSender(signal);
    if (!senderLevel.IsOn(xEventOutput)) return;
    PrintOutputWithSender(signal);
    if (senderLevel.IsOn(xEventOutputParameters)) PrintSignalParameters(signal, kLinePrefix);
}

// The line for the output event names no sender. Only the level-one copy does.
void TraceLocalOutput(xSignalRecord* signal)
{
    xEventLevel senderLevel(InstanceOf(signal->sender));
    if (IsShownByLevelOne(signal->sender, signal->receiver)) PrintLocalOutputWithSender(signal);
    if (!senderLevel.IsOn(xEventOutput)) return;
    xTraceLine line;
    line.Append("*   OUTPUT of ").AppendSymbolName(HeadOf(signal->signalNode));
    line.Append(" to ").AppendPId(signal->receiver).Append('\n').Print();
    if (senderLevel.IsOn(xEventOutputParameters)) PrintSignalParameters(signal, kLinePrefix);
}

// An output breakpoint hands over to the monitor at the next statement.
void TestOutputBreakpoint(xSignalRecord* signal)
{
    // While trace is suppressed, or when no output breakpoint matches, nothing happens. Otherwise
    // a statement count of 1, with traps updated, stops the run at the next statement.
    if (xKernel.TraceSuppressCount != 0 || TraceLinks.MatchOutputBreakpoint(signal) == 0) return;
    AskForStop();
    StepState().stepStatementCount = 1;
    UpdateKernelTraps();
}

void TestVisibleTransition(const xProcessInstance* instance)
{
    // Only when a visible transition is awaited, and the event is on for the instance.
    if (StepState().nextVisibleTransition == 1 && IsOn(xEventVisibleTransition, instance)) AskForStop();
}

// The list is circular around the sentinel, so an empty port gives 0.
int CountSignals(const xSignalRecord* sentinel)
{
    int count = 0;
    for (const xSignalRecord* s = sentinel->next; s != sentinel; s = s->next)
        ++count;
    return count;
}

// A timer whose receiver has no local instance is in no port. The walk stops at null as well as at
// the sentinel.
bool IsInInputPort(xSignalRecord* timer)
{
    xProcessInstance* owner = InstanceOf(timer->receiver);
    if (owner == nullptr) return false;
    xSignalRecord* sentinel = InputPortOf(owner);
    for (xSignalRecord* s = sentinel->next; s != nullptr && s != sentinel; s = s->next)
        if (s == timer) return true;
    return false;
}

// For example, 1 gives "(1 signal was discarded)" and 3 gives "(3 signals were discarded)".
void PrintStopLine(int discarded)
{
    if (discarded == 0)
        PrintText("*** STOP   (no signals were discarded)\n");
    else if (discarded == 1)
        PrintText("*** STOP   (1 signal was discarded)\n");
    else
        PrintFormatted("*** STOP   (%d signals were discarded)\n", discarded);
}

// Names and parameters have separate events. Either one alone makes the port be walked.
void TraceDiscardedSignals(xProcessInstance* instance)
{
    const bool names = IsOn(xEventStopDiscardedSignals, instance);
    const bool parameters = IsOn(xEventStopSignalParameters, instance);
    if (!names && !parameters) return;
    xSignalRecord* sentinel = InputPortOf(instance);
    for (xSignalRecord* signal = sentinel->next; signal != sentinel; signal = signal->next) {
        if (names) {
            PrintSignalName("*   Discarded: %s", signal);
            PrintFormatted(" from %s\n", PIdToText(signal->sender));
        }
        if (parameters) PrintSignalParameters(signal, kLinePrefix);
    }
}

// The timer queue is shared by all instances, so it is walked whole and only timers addressed to
// this instance are printed.
void TraceRemovedTimers(xProcessInstance* instance)
{
    const bool names = IsOn(xEventStopRemovedTimers, instance);
    const bool parameters = IsOn(xEventStopTimerParameters, instance);
    if (!names && !parameters) return;
    xSignalRecord* sentinel = &Scheduler().timerQueue->signal;
    for (xSignalRecord* timer = sentinel->next; timer != sentinel; timer = timer->next) {
        if (!IsPIdEqual(timer->receiver, instance->Self)) continue;
        if (names) PrintSignalName("*   Timer of type %s was removed\n", timer);
        if (parameters) PrintSignalParameters(timer, kLinePrefix);
    }
}

// The active service, when there is one, is asked before the process. A running procedure's states
// take precedence over both. frame is set to null when no procedure runs.
xStateNode** StateTableOfRunningUnit(xProcessInstance* instance, xProcedureInstance** frame)
{
    xServiceInstance* service = instance->ActiveSrv;
    *frame = service != nullptr ? service->activeProcedure : instance->activeProcedure;
    if (*frame != nullptr) return (*frame)->procedureNode->stateNodes;
    return service != nullptr ? service->serviceNode->stateNodes : instance->processNode->stateNodes;
}

// The first value opens the line with the prefix and "Parameter(s) : ", and later values follow ",
// ". The caller ends the line when *first became 0. For example, values 1 and 2 print "*
// Parameter(s) : 1, 2".
void PrintParameterValue(int* first, void* value, const xSortDescriptor* sort)
{
    if (*first != 0)
        PrintFormatted("%sParameter(s) : ", kLinePrefix);
    else
        PrintText(", ");
    *first = 0;
    PrintTraceValue(value, sort);
}

// A parameter passed by reference is reached through the address the frame holds.
void* ParameterValue(xProcedureInstance* frame, const xVariableNode* parameter, std::int32_t offset)
{
    // For an in/out parameter, the frame cell holds the value's address, not the value.
    char* cell = reinterpret_cast<char*>(frame) + offset;
    if ((parameter->parameterFlags & xInOutParameter) != 0) return *reinterpret_cast<void**>(cell);
    return cell;
}

// The text is printed even when no sort is given; only the value is then left out.
void PrintValueAfter(const char* text, void* value, const xSortDescriptor* sort)
{
    PrintText(text);
    if (sort != nullptr) PrintTraceValue(value, sort);
}

}  // namespace

void ResetTraceLinks()
{
    // Members not named are value-initialized. The default matcher never matches, so
    // TestOutputBreakpoint does nothing until another matcher is set.
    TraceLinks = xTraceLinks{
        .MatchOutputBreakpoint = +[](xSignalRecord*) { return 0; },
    };
}

namespace {

// Out of TraceOutput, so that an output with every event off pays nothing for the lines.
[[gnu::noinline]] void TraceOutputLines(xSignalRecord* signal)
{
    // A sender on another node is checked first. So a signal with both ends elsewhere is traced as
    // coming from another node.
    if (!IsOfThisNode(signal->sender))
        TraceOutputFromOtherNode(signal);
    else if (!IsOfThisNode(signal->receiver))
        TraceOutputToOtherNode(signal);
    else
        TraceLocalOutput(signal);
}

}  // namespace

void TraceOutput(xSignalRecord* signal)
{
    // A null sender gives neither lines nor a breakpoint test.
    if (IsNullPId(signal->sender)) return;
    // With every event off no line can be printed; the output breakpoints are tested all the same.
    if (!IsTraceSilenced()) TraceOutputLines(signal);
    TestOutputBreakpoint(signal);
}

void TraceImmediateNullTransition(xSignalRecord* signal)
{
    // A signal from another node is judged at the environment instance's level and printed with
    // the "***" prefix.
    const bool fromOtherNode = !IsOfThisNode(signal->sender);
    const xProcessInstance* level = fromOtherNode ? EnvironmentInstance() : InstanceOf(signal->sender);
    if (!IsOn(xEventOutputNullTransition, level)) return;
    PrintText(fromOtherNode ? "***    The signal caused an immediate null transition\n"
                            : "*      The signal caused an immediate null transition\n");
}

void TraceTimerOutput(xSignalRecord* timer)
{
    // The parameters have their own event, so they can print without the header. The breakpoint is
    // tested in every case.
    xEventLevel receiver(InstanceOf(timer->receiver));
    if (receiver.IsOn(xEventTimerOutput)) {
        xTraceLine line;
        line.Append("\n*** TIMER signal was sent\n*   Timer    : ").AppendSymbolName(HeadOf(timer->signalNode));
        line.Append("\n*   Receiver : ").AppendPId(timer->receiver);
        line.Append("\n*** Now      : ").AppendTime(GetNow()).Append('\n').Print();
    }
    if (receiver.IsOn(xEventTimerParameters)) PrintSignalParameters(timer, kLinePrefix);
    TestOutputBreakpoint(timer);
}

void TraceTimerNullTransition(xSignalRecord* timer)
{
    if (IsOn(xEventTimerNullTransition, InstanceOf(timer->receiver)))
        PrintText("*      The signal caused an immediate null transition\n");
}

void TraceCreate(xSignalRecord* startupSignal)
{
    if (!IsRunningOn(xEventCreate)) return;
    PrintFormatted("*   CREATE %s\n", PIdToText(startupSignal->receiver));
    xProcessInstance* created = InstanceOf(startupSignal->receiver);
    // Without a local created instance, no parameter line is printed. The newline ends a parameter
    // line only when one was started.
    if (created == nullptr || !IsRunningOn(xEventCreateParameters)) return;
    int first = 1;
    TraceFormalParameters(created->processNode, startupSignal, &first);
    if (first == 0) PrintText("\n");
}

void TraceCreateFailed(xProcessNode* node)
{
    if (IsRunningOn(xEventCreate)) PrintName("*   Attempt to CREATE %s was unsuccessful\n", HeadOf(node));
}

void TraceSet(xTime time, xSignalRecord* timer)
{
    xEventLevel running(nullptr);
    if (running.IsOn(xEventSet)) {
        xTraceLine line;
        line.Append("*   SET on timer ").AppendSymbolName(HeadOf(timer->signalNode));
        line.Append(" at ").AppendTime(time).Append('\n').Print();
    }
    if (running.IsOn(xEventSetParameters)) PrintSignalParameters(timer, kLinePrefix);
    // The warning appears only when the requested time is earlier than now.
    if (running.IsOn(xEventSetBeforeNow) && IsTimeLess(time, GetNow()))
        PrintText("*     Time value given in SET less than Now. Replaced by Now\n");
}

void TraceReset(xSignalRecord* timer)
{
    xEventLevel running(nullptr);
    if (running.IsOn(xEventReset)) PrintSignalName("*   RESET on timer %s\n", timer);
    if (running.IsOn(xEventResetParameters)) PrintSignalParameters(timer, kLinePrefix);
}

// Codes 0 and 3 become 1 and 4 when the timer is already in its receiver's input port, which picks
// the "Timer signal" wording. For example, code 3 with the timer queued gives 4 and "Timer signal
// of type".
void TraceTimerRemoved(int code, xSignalRecord* timer)
{
    // A SET (3, 4) and a RESET (0, 1, 2) have their own events; the port is searched only when one is on.
    if (!IsRunningOn(code >= 3 ? xEventSetRemovedTimer : xEventResetRemovedTimer)) return;
    if ((code == 0 || code == 3) && IsInInputPort(timer)) ++code;
    if (code == 0 || code == 3)
        PrintSignalName("*   Timer of type %s was removed\n", timer);
    else if (code == 1 || code == 4)
        PrintSignalName("*   Timer signal of type %s was removed\n", timer);
    else if (code == 2)
        PrintText("*   No timer was removed\n");
}

namespace {

// Kept out of TraceNextstate, so that with every event off and no visible transition awaited it pays for no
// frame of them.
[[gnu::noinline]] void TraceNextstateInDetail(xProcessInstance* instance, std::int32_t state)
{
    // The visible-transition test asks about the running instance.
    TestVisibleTransition(nullptr);
    if (!IsRunningOn(xEventNextstate)) return;
    xProcedureInstance* frame = nullptr;
    // A state number with no node prints "-".
    xStateNode** table = StateTableOfRunningUnit(instance, &frame);
    xStateNode* node = GetStateNode(instance, frame, table, state);
    xTraceLine line;
    line.Append("*** NEXTSTATE  ");
    if (node != nullptr)
        line.AppendSymbolName(HeadOf(node));
    else
        line.Append('-');
    line.Append('\n').Print();
}

}  // namespace

void TraceNextstate(xProcessInstance* instance, std::int32_t state)
{
    // The detail is entered when a visible transition is awaited, even with trace silenced.
    if (StepState().nextVisibleTransition == 1 || !IsTraceSilenced()) TraceNextstateInDetail(instance, state);
}

void TraceNullTransition(xProcessInstance* instance, xSignalRecord* signal)
{
    xEventLevel level(instance);
    if (level.IsOn(xEventNullTransition)) PrintSignalName("*   Null transition : %s\n", signal);
    if (level.IsOn(xEventNullTransitionParameters)) PrintSignalParameters(signal, kLinePrefix);
}

void TraceStop(xProcessInstance* instance)
{
    TestVisibleTransition(instance);
    const bool on = IsOn(xEventStop, instance);
    // The service STOP line prints for any service. The instance's lines follow only when its
    // service list holds at most one service.
    if (instance->ActiveSrv != nullptr) {
        if (on) PrintText("*** Service STOP\n");
        // Other services go on: nothing of the instance is discarded yet.
        if (instance->Services != nullptr && instance->Services->next != nullptr) return;
    }
    // The discarded count is the number of signals left in the input port.
    if (on) PrintStopLine(CountSignals(InputPortOf(instance)));
    TraceDiscardedSignals(instance);
    TraceRemovedTimers(instance);
}

namespace {

// The lines; kept out of TraceTransitionStart, so that with every event off it pays for no frame of them.
[[gnu::noinline]] void TraceTransitionStartInDetail(xProcessInstance* instance)
{
    xEventLevel level(instance);
    if (level.IsOn(xEventTransitionStart)) {
        xTraceLine line;
        line.Append("\n*** TRANSITION START\n");
        AppendTraceInstanceStatus(line, instance);
        line.Print();
    }
    // Without a signal to consume, no parameters are printed.
    xSignalRecord* signal = instance->signalToConsume;
    if (signal == nullptr || !level.IsOn(xEventTransitionParameters)) return;
    // A startup signal carries the process's formal parameters; any other signal, its own
    // parameters.
    if (signal->signalNode->head.kind == xStartupSignalEC) {
        int first = 1;
        TraceFormalParameters(instance->processNode, signal, &first);
        if (first == 0) PrintText("\n");
    } else {
        PrintSignalParameters(signal, kLinePrefix);
    }
}

}  // namespace

void TraceTransitionStart(xProcessInstance* instance)
{
    if (!IsTraceSilenced()) TraceTransitionStartInDetail(instance);
}

void TraceStartService(xServiceInstance* service)
{
    // Asked at the level of the service's process, under the transition-start event.
    if (IsOn(xEventTransitionStart, service->process))
        PrintName("*   Start service %s\n", HeadOf(service->serviceNode));
}

void TraceProcedureStart(xProcedureInstance* frame)
{
    if (!IsRunningOn(xEventProcedureStart)) return;
    xProcedureNode* procedure = frame->procedureNode;
    // An operator and a procedure differ only in the word printed.
    PrintName(procedure->head.kind == xOperatorEC ? "*   OPERATOR START %s\n" : "*   PROCEDURE START %s\n",
              HeadOf(procedure));
    if (!IsRunningOn(xEventProcedureParameters)) return;
    int first = 1;
    TraceProcedureParameters(procedure, frame, &first);
    if (first == 0) PrintText("\n");
}

void TraceProcedureReturn(xProcedureInstance* frame)
{
    if (!IsRunningOn(xEventProcedureReturn)) return;
    xProcedureNode* procedure = frame->procedureNode;
    PrintName(procedure->head.kind == xOperatorEC ? "*   OPERATOR RETURN %s" : "*   PROCEDURE RETURN %s",
              HeadOf(procedure));
    // The return line is ended here, whether or not a value was printed.
    if (IsRunningOn(xEventProcedureParameters)) TraceReturnValue(procedure, frame);
    PrintText("\n");
}

void TraceAssign(const char* text, void* value, const xSortDescriptor* sort)
{
    // Both events are asked before anything is printed: one level answers both.
    const std::int32_t level = TraceLevelOf(nullptr);
    // With the task event off, nothing prints, even when the value event is on.
    if (!IsEventAtLevel(xEventTask, level)) return;
    xTraceLine line;
    line.Append("*   ASSIGN  ").Append(text);
    // The text is printed first so that the value follows it on the same line.
    if (sort != nullptr && IsEventAtLevel(xEventTaskValue, level)) {
        // The value keeps a piece of its own, as every traced value does.
        line.Print();
        PrintTraceValue(value, sort);
    }
    line.Append('\n').Print();
}

void TraceTask(const char* text)
{
    if (IsRunningOn(xEventTask)) PrintFormatted("*   TASK  %s\n", text);
}

void TraceTaskText(const char* text)
{
    if (IsRunningOn(xEventTask)) PrintFormatted("*   %s\n", text);
}

void TraceTaskValue(const char* text, void* value, const xSortDescriptor* sort)
{
    if (!IsRunningOn(xEventTask)) return;
    PrintFormatted("*   %s", text);
    if (sort != nullptr && IsRunningOn(xEventTaskValue)) PrintTraceValue(value, sort);
    PrintText("\n");
}

void TraceDecision(void* value, const xSortDescriptor* sort)
{
    // The value is printed only when a sort is given; the label always is.
    if (!IsRunningOn(xEventDecision)) return;
    PrintText("*   DECISION  Value:");
    PrintValueAfter(" ", value, sort);
    PrintText("\n");
}

void TraceCreateUnimplemented(const char* text)
{
    if (IsRunningOn(xEventCreate)) PrintFormatted("*   CREATE %s (UNIMPLEMENTED)\n", text);
}

void TraceProcedureCallUnimplemented(const char* text)
{
    if (IsRunningOn(xEventProcedureStart)) PrintFormatted("*   PROCEDURE CALL %s (UNIMPLEMENTED)\n", text);
}

void TraceExport(const char* text)
{
    if (IsRunningOn(xEventExport)) PrintFormatted("*   EXPORT : %s\n", text);
}

// The supertype's parameters are printed first and share the first flag, so inherited ones lead on
// one line. Each value is read at exportOffset into the startup signal.
void TraceFormalParameters(xProcessNode* process, xSignalRecord* startupSignal, int* first)
{
    if (process->superType != nullptr) TraceFormalParameters(process->superType, startupSignal, first);
    for (xSymbolNode* child = process->head.firstChild; child != nullptr; child = child->nextSibling) {
        if (child->kind != xFormalParameterEC) continue;
        auto* parameter = NodeAs<xVariableNode>(child);
        PrintParameterValue(first, reinterpret_cast<char*>(startupSignal) + parameter->exportOffset,
                            parameter->sortDescriptor);
    }
}

// Supertype parameters come first. Result parameters are left out here and printed by
// TraceReturnValue.
void TraceProcedureParameters(xProcedureNode* procedure, xProcedureInstance* frame, int* first)
{
    if (procedure->superProcedure != nullptr) TraceProcedureParameters(procedure->superProcedure, frame, first);
    for (xSymbolNode* child = procedure->head.firstChild; child != nullptr; child = child->nextSibling) {
        if (child->kind != xFormalParameterEC) continue;
        auto* parameter = NodeAs<xVariableNode>(child);
        if ((parameter->parameterFlags & xResultParameter) != 0) continue;
        PrintParameterValue(first, ParameterValue(frame, parameter, parameter->offset), parameter->sortDescriptor);
    }
}

// Only the first result parameter is printed. A nonzero exportOffset names a frame cell that holds
// the value's address. Otherwise the value is reached the way other parameters are.
void TraceReturnValue(xProcedureNode* procedure, xProcedureInstance* frame)
{
    for (xSymbolNode* child = procedure->head.firstChild; child != nullptr; child = child->nextSibling) {
        if (child->kind != xFormalParameterEC) continue;
        auto* result = NodeAs<xVariableNode>(child);
        if ((result->parameterFlags & xResultParameter) == 0) continue;
        void* value = result->exportOffset != 0
                          ? *reinterpret_cast<void**>(reinterpret_cast<char*>(frame) + result->exportOffset)
                          : ParameterValue(frame, result, result->offset);
        PrintValueAfter(" : ", value, result->sortDescriptor);
        return;
    }
}

void ResetTraceAtStartUp()
{
    ResetTraceSettings();
    ForgetNameUniqueness();
}

// Installs every printer into the kernel's hooks, and the assignment trace and event query into
// the system's links.
void InstallTrace()
{
    xHooks.ResetMonitorAtStartUp = ResetTraceAtStartUp;
    xHooks.EnterSymbol = EnterSymbol;

    xHooks.TraceTransitionStart = TraceTransitionStart;
    xHooks.TraceTimerOutput = TraceTimerOutput;
    xHooks.TraceTimerNullTransition = TraceTimerNullTransition;
    xHooks.TraceStartService = TraceStartService;
    xHooks.TraceProcedureStart = TraceProcedureStart;
    xHooks.TraceProcedureReturn = TraceProcedureReturn;
    xHooks.TraceOutput = TraceOutput;
    xHooks.TraceImmediateNullTransition = TraceImmediateNullTransition;
    xHooks.TraceCreate = TraceCreate;
    xHooks.TraceCreateFailed = TraceCreateFailed;
    xHooks.TraceSet = TraceSet;
    xHooks.TraceReset = TraceReset;
    xHooks.TraceTimerRemoved = TraceTimerRemoved;
    xHooks.TraceNextstate = TraceNextstate;
    xHooks.TraceNullTransition = TraceNullTransition;
    xHooks.TraceStop = TraceStop;

    xSystem.TraceAssign = TraceAssign;
    xSystem.IsTraceEventOn = IsRunningTraceEventOn;
    xHooks.AppendProcessQualifier = AppendProcessQualifier;
}

namespace {
// Gives TraceLinks its default matcher during static initialization, without an explicit call.
const bool traceLinksReady = (ResetTraceLinks(), true);
}  // namespace
