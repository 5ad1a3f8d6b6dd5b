// Texts and lookups shared by the trace and the monitor: PIds, times, parameters, state nodes, the running unit, the instance status block.
#include "monitor/trace/trace_texts.h"

#include <cinttypes>
#include <cstdio>
#include <string>
#include <string_view>

#include "monitor/control/symbol_hook_links.h"
#include "monitor/lookup/qualified_names.h"
#include "runtime/host/host.h"
#include "runtime/host/output_sink.h"
#include "runtime/kernel/scheduler.h"
#include "runtime/notation/value_writer.h"

namespace {

constexpr std::uint32_t kShortTextCapacity = 20;
constexpr std::uint32_t kValueTextCapacity = 1000;
constexpr std::uint32_t kValueTextKept = 5000;

// One buffer per kind of text, created on first use and cleared at each call, so the text that
// PIdToText or TimeToText returns is overwritten by the next call of the same function. queueText
// is a fixed array written in place by PIdToQueueText.
struct xTraceTexts {
    xTextBuffer pidText;
    xTextBuffer timeText;
    xTextBuffer valueText;
    char queueText[kQueueTextSize];
};

xTraceTexts Texts = {};

// The buffer is taken by reference, so a buffer created here with the given capacity is stored
// back into Texts and reused by later calls.
xTextBuffer EmptyBuffer(xTextBuffer& buffer, std::uint32_t capacity)
{
    if (buffer == nullptr) buffer = NewTextBuffer(capacity);
    ClearTextBuffer(buffer);
    return buffer;
}

// '*' after the state name marks a unit that is inside a transition; a space otherwise.
char TransitionMark(std::int32_t inTransition) { return inTransition != 0 ? '*' : ' '; }

// "-" stands for a state node that was not found.
const char* StateName(const xStateNode* state) { return state != nullptr ? state->head.name : "-"; }

// A type line is shown only for a unit two or more levels down a chain of types.
template <typename Unit>
bool IsTypeOfType(const Unit* unit)
{
    // A unit whose supertype has no supertype of its own is one level down and gets no type line;
    // it needs a supertype with a supertype.
    return unit->superType != nullptr && unit->superType->superType != nullptr;
}

// The heads of the status block's lines, the block's prefix included, so that each head is one piece.
struct xPrefixedLabels {
    // Each head is joined once from the caller's prefix, so that every status line starts with a
    // single Append.
    explicit xPrefixedLabels(std::string_view prefix)
        : pid(Join(prefix, "PId    : ")),
          inType(Join(prefix, "In type: ")),
          service(Join(prefix, "Service: ")),
          prd(Join(prefix, "Prd    : ")),
          state(Join(prefix, "State  : ")),
          input(Join(prefix, "Input  : ")),
          sender(Join(prefix, "Sender : ")),
          now(Join(prefix, "Now    : "))
    {}
    static std::string Join(std::string_view prefix, std::string_view label)
    {
        std::string head(prefix);
        head.append(label);
        return head;
    }
    std::string pid, inType, service, prd, state, input, sender, now;
};

// The same heads behind the trace's prefix: literals, whose lengths are known where they are copied.
struct xTraceLabels {
    static constexpr std::string_view pid = "*      PId    : ";
    static constexpr std::string_view inType = "*      In type: ";
    static constexpr std::string_view service = "*      Service: ";
    static constexpr std::string_view prd = "*      Prd    : ";
    static constexpr std::string_view state = "*      State  : ";
    static constexpr std::string_view input = "*      Input  : ";
    static constexpr std::string_view sender = "*      Sender : ";
    static constexpr std::string_view now = "*      Now    : ";
};

template <typename Labels>
void AppendTypeLine(xTraceLine& line, const Labels& labels, xSymbolNode* type)
{
    line.Append(labels.inType).AppendSymbolName(type).Append('\n');
}

// The Prd line names the stacked entry. A type line follows only when the procedure that runs is
// not the frame's own procedure node.
template <typename Labels>
void AppendProcedureLines(xTraceLine& line, const Labels& labels, xProcedureInstance* frame)
{
    line.Append(labels.prd).Append(StackedEntryName(frame)).Append('\n');
    xProcedureNode* running = ProcedureRunning(frame);
    if (running != frame->procedureNode) AppendTypeLine(line, labels, HeadOf(running));
}

// For example, unit state Idle, procedure state Wait and InTransition nonzero give "Idle*, Wait*".
// With no active procedure the line is just "Idle*".
template <typename Labels>
void AppendStateLine(xTraceLine& line, const Labels& labels, const xStateNode* unitState,
                     const xStateNode* procedureState, std::int32_t inTransition)
{
    line.Append(labels.state).Append(StateName(unitState));
    if (procedureState != nullptr) line.Append("*, ").Append(StateName(procedureState));
    line.Append(TransitionMark(inTransition)).Append('\n');
}

// The frame's state number is looked up among the state nodes of the frame's own procedure.
xStateNode* FrameState(xProcessInstance* instance, xProcedureInstance* frame)
{
    return GetStateNode(instance, frame, frame->procedureNode->stateNodes, frame->state);
}

// The type line appears only for a service type two or more levels deep. In the start state it
// names the start type; otherwise it names the type that runs according to RestartPAD. The
// procedure lines come before the state line, as they do for a process.
template <typename Labels>
void AppendServiceLines(xTraceLine& line, xProcessInstance* instance, xServiceInstance* service, const Labels& labels)
{
    xServiceNode* node = service->serviceNode;
    line.Append(labels.service).AppendSymbolName(HeadOf(node)).Append('\n');
    if (IsTypeOfType(node))
        AppendTypeLine(line, labels,
                       HeadOf(service->state == xStartStateNumber ? StartTypeOf(node)
                                                                  : TypeRunning(node, service->RestartPAD)));
    xStateNode* serviceState = GetStateNode(instance, nullptr, node->stateNodes, service->state);
    xProcedureInstance* frame = service->activeProcedure;
    if (frame != nullptr) AppendProcedureLines(line, labels, frame);
    AppendStateLine(line, labels, serviceState, frame != nullptr ? FrameState(instance, frame) : nullptr,
                    service->InTransition);
}

// The same lines as a service, taken from the instance itself. The process's type line is added by
// AppendStatusLines instead.
template <typename Labels>
void AppendProcessLines(xTraceLine& line, xProcessInstance* instance, const Labels& labels)
{
    xProcessNode* process = instance->processNode;
    xStateNode* processState = GetStateNode(instance, nullptr, process->stateNodes, instance->state);
    xProcedureInstance* frame = instance->activeProcedure;
    if (frame != nullptr) AppendProcedureLines(line, labels, frame);
    AppendStateLine(line, labels, processState, frame != nullptr ? FrameState(instance, frame) : nullptr,
                    instance->InTransition);
}

// The state of the unit that runs, and whether that unit waits for an RPC reply.
std::int32_t RunningState(const xProcessInstance* instance, bool* waitsForReply)
{
    // The active service, when there is one, stands for the running unit. Within that unit, an
    // active procedure's state takes precedence over the unit's own state.
    const xServiceInstance* service = instance->ActiveSrv;
    const xProcedureInstance* frame = service != nullptr ? service->activeProcedure : instance->activeProcedure;
    *waitsForReply = (service != nullptr ? service->pREPLY_Waited_For : instance->pREPLY_Waited_For) != nullptr;
    if (frame != nullptr) return frame->state;
    return service != nullptr ? service->state : instance->state;
}

template <typename Labels>
void AppendInputLines(xTraceLine& line, xProcessInstance* instance, const Labels& labels)
{
    xSignalRecord* signal = instance->signalToConsume;
    bool waitsForReply = false;
    const std::int32_t state = RunningState(instance, &waitsForReply);
    // Input lines are left out when no signal waits to be consumed. They are also left out when
    // the running unit is still in its start state and waits for no RPC reply.
    if (signal == nullptr || (state == xStartStateNumber && !waitsForReply)) return;
    line.Append(labels.input).AppendSymbolName(HeadOf(signal->signalNode));
    // A continuous signal has no sender line; its priority goes on the same line, followed by the
    // newline.
    if (signal->signalNode == &xContSignalNode) {
        line.Append(" Prio ").AppendNumber(static_cast<int>(signal->priority)).Append('\n');
        return;
    }
    line.Append('\n').Append(labels.sender).AppendPId(signal->sender).Append('\n');
}

template <typename Labels>
void AppendStatusLines(xTraceLine& line, xProcessInstance* instance, const Labels& labels)
{
    // The order of the block is fixed: PId, the process type line, then the service or process
    // lines, then the input lines, then Now. The process type line is shown only for a process
    // without service nodes, because services show their own type.
    line.Append(labels.pid).AppendPId(instance->Self).Append('\n');
    xProcessNode* process = instance->processNode;
    if (IsTypeOfType(process) && !HasServiceNodes(process))
        AppendTypeLine(line, labels,
                       HeadOf(instance->state == xStartStateNumber ? StartTypeOf(process)
                                                                   : TypeRunning(process, instance->RestartPAD)));
    if (instance->ActiveSrv != nullptr)
        AppendServiceLines(line, instance, instance->ActiveSrv, labels);
    else
        AppendProcessLines(line, instance, labels);
    AppendInputLines(line, instance, labels);
    line.Append(labels.now).AppendTime(GetNow()).Append('\n');
}

}  // namespace

const char* PIdToText(xPId pid)
{
    xTextBuffer buffer = EmptyBuffer(Texts.pidText, kShortTextCapacity);
    WritePIdText(buffer, pid);
    return TextBufferText(buffer);
}

const char* TimeToText(xTime time)
{
    xTextBuffer buffer = EmptyBuffer(Texts.timeText, kShortTextCapacity);
    WriteTimeText(buffer, time);
    return TextBufferText(buffer);
}

// Three forms, each cut to kQueueTextSize by snprintf. A null PId gives "null". A PId of another
// global node, or one without an instance or process node, gives the node number and the local
// pointer in hex. Otherwise the text is "name:number", with a trailing '+' when the instance is no
// longer alive.
const char* PIdToQueueText(xPId pid)
{
    char* text = Texts.queueText;
    const xProcessInstance* instance = pid.local != nullptr ? pid.local->instance : nullptr;
    if (IsNullPId(pid)) {
        std::snprintf(text, kQueueTextSize, "null");
    } else if (pid.globalNode != GetGlobalNodeNumber() || instance == nullptr || instance->processNode == nullptr) {
        std::snprintf(text, kQueueTextSize, "%d 0x%" PRIxPTR, static_cast<int>(pid.globalNode),
                      reinterpret_cast<std::uintptr_t>(pid.local));
    } else {
        std::snprintf(text, kQueueTextSize, IsPIdAlive(pid) ? "%s:%d" : "%s:%d+", instance->processNode->head.name,
                      static_cast<int>(pid.local->instanceNumber));
    }
    return text;
}

void PrintTraceValue(void* value, const xSortDescriptor* sort)
{
    // A value text is printed as soon as it is written. A buffer that grew past kValueTextKept is
    // freed, so the next value starts again at kValueTextCapacity.
    xTextBuffer buffer = EmptyBuffer(Texts.valueText, kValueTextCapacity);
    WriteValue(buffer, value, sort);
    PrintText(TextBufferText(buffer));
    if (TextBufferLength(buffer) > kValueTextKept) FreeTextBuffer(&Texts.valueText);
}

// Nothing is printed for a signal without parameters. Each value is read at its parameter's offset
// inside the signal record, and the values are separated by ", ".
void PrintSignalParameters(xSignalRecord* record, const char* prefix)
{
    if (!HasSignalParameters(record)) return;
    PrintFormatted("%sParameter(s) : ", prefix);
    const char* separator = "";
    for (xSignalParameterNode* parameter = FirstSignalParameter(record); parameter != nullptr;
         parameter = NextSignalParameter(parameter->head.nextSibling)) {
        PrintText(separator);
        PrintTraceValue(reinterpret_cast<char*>(record) + parameter->offset, parameter->sortDescriptor);
        separator = ", ";
    }
    PrintText("\n");
}

void AppendInstanceStatus(xTraceLine& line, xProcessInstance* instance, const char* prefix)
{
    // The prefixed heads are built anew at each call; the trace form below uses the literal heads.
    AppendStatusLines(line, instance, xPrefixedLabels(prefix));
}

void AppendTraceInstanceStatus(xTraceLine& line, xProcessInstance* instance)
{
    AppendStatusLines(line, instance, xTraceLabels{});
}

// The whole status block goes to the output sink in one piece.
void PrintInstanceStatus(xProcessInstance* instance, const char* prefix)
{
    xTraceLine line;
    AppendInstanceStatus(line, instance, prefix);
    line.Print();
}

void ShowSymbolReference(int symbolNumber)
{
    xProcessInstance* running = FirstReadyInstance();
    // With no running instance there is nothing to refer to. Otherwise the reference is printed
    // when no editor is connected, and sent to the editor when one is.
    if (running == nullptr) return;
    const char* reference = UnitReference(FindRunningUnit(running), symbolNumber);
    if (!SymbolHookLinks.IsEditorConnected())
        PrintFormatted("ZYT reference: %s\n", reference);
    else
        SymbolHookLinks.ShowReference(reference);
}

void ResetTraceTexts()
{
    // Every buffer is freed and nulled, so EmptyBuffer and xTraceLine create fresh ones on their
    // next use.
    if (Texts.pidText != nullptr) FreeTextBuffer(&Texts.pidText);
    if (Texts.timeText != nullptr) FreeTextBuffer(&Texts.timeText);
    if (Texts.valueText != nullptr) FreeTextBuffer(&Texts.valueText);
    ResetTraceLine();
}
