// The signal-sending commands (Output-To, Output-Internal, Output-Via, Output-From-Env, Output-None) and List-Input-Port.
#include "monitor/commands/signal_commands.h"

#include "monitor/commands/scope_commands.h"
#include "monitor/lookup/instance_readers.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/lookup/monitor_scope.h"
#include "monitor/lookup/name_prompts.h"
#include "monitor/lookup/prompts.h"
#include "monitor/lookup/qualified_names.h"
#include "monitor/lookup/scope_variables.h"
#include "monitor/lookup/signal_parameters.h"
#include "monitor/trace/trace_texts.h"
#include "runtime/host/monitor_settings.h"
#include "runtime/host/output_sink.h"
#include "runtime/kernel/input_actions.h"
#include "runtime/kernel/scheduler.h"
#include "runtime/kernel/signal_output.h"
#include "runtime/kernel/signal_routing.h"
#include "runtime/kernel/timers.h"

#include <memory>
#include <string>

namespace {

// In CmdOutputTo this code selects Output-Internal; any other code, or no command, means
// Output-To.
constexpr std::int32_t kOutputInternalCode = 25;

// A signal record taken for a command, freed unless the kernel took it over.
struct xSignalFreer {
    // FreeSignal gets the address of a local copy of the pointer. Calling release() before handing
    // a record to the kernel keeps it from being freed here.
    void operator()(xSignalRecord* record) const { FreeSignal(&record); }
};
using xOwnedSignal = std::unique_ptr<xSignalRecord, xSignalFreer>;

xSymbolNode* EnvironmentNode() { return &xKernel.xEnvProcessNode->head; }

// This can be null; every caller then uses xKernel.xEnvPId as the sender.
xProcessInstance* EnvironmentInstance() { return FirstActiveInstance(EnvironmentNode()); }

// The monitor's outputs leave no trace and no breakpoint, but are drawn in a running MSC log, so that their
// inputs have an output there; with skipPathCheck the kernel takes any sender-receiver pair. A state file's
// signals were drawn when they were first sent: putting them back in their ports draws nothing.
xOutputFate OutputQuietly(xSignalRecord* record, xSymbolNode** via, bool skipPathCheck)
{
    // The trace stays suppressed until quiet leaves scope at return. MscSuppressCount is raised by
    // 1 only while a state file is being restored, and is lowered by the same amount afterwards.
    // xMonitorOutputFlag is cleared after every output, whatever value it had before.
    const xSuppressedTrace quiet;
    const std::int32_t undrawn = MonitorSettings.stateRestoreActive ? 1 : 0;
    xKernel.MscSuppressCount += undrawn;
    if (skipPathCheck) xKernel.xMonitorOutputFlag = 1;
    const xOutputFate fate = OutputSignal(record, via);
    xKernel.xMonitorOutputFlag = 0;
    xKernel.MscSuppressCount -= undrawn;
    return fate;
}

// Chosen and Saved are the fates that leave the signal waiting in the receiver. Callers treat
// every other fate as a null transition, except OutputTo during a state restore, which also
// accepts Environment.
bool IsQueued(xOutputFate fate) { return fate == xOutputFate::Chosen || fate == xOutputFate::Saved; }

void PrintSentLine(const std::string& signalName, xPId receiver, xPId sender)
{
    PrintFormatted("Signal %s", signalName.c_str());
    PrintFormatted(" was sent to %s", PIdToText(receiver));
    PrintFormatted(" from %s\n", PIdToText(sender));
}

void PrintNullTransition(const std::string& signalName)
{
    PrintFormatted("Signal %s caused an immediate null-transition\n", signalName.c_str());
}

void ScopeToReceiver(xPId receiver)
{
    // A receiver that is no longer alive is not followed to an instance, so the scope stays where
    // it was.
    if (IsPIdAlive(receiver)) ScopeToInstanceIfNext(receiver.local->instance);
}

bool IsServiceUnit(const xSymbolNode* node)
{
    return node != nullptr && (node->kind == xServiceEC || node->kind == xServiceTypeEC);
}

// Whether the instance has the timer's variable: its process (or a type it inherits) declares the timer,
// or a running service of it does.
bool HoldsTimerVariable(xProcessInstance* instance, xSignalDefNode* timer)
{
    // For a timer declared in a service, one of the instance's services must be found for it.
    // Otherwise the process type and its super types are walked: a timer declared in P0 is found
    // in the second step for an instance of P1 that inherits P0.
    if (IsServiceUnit(timer->head.parent)) return FindServiceForSignal(instance, timer) != nullptr;
    for (xProcessNode* type = instance->processNode; type != nullptr; type = type->superType)
        if (&type->head == timer->head.parent) return true;
    return false;
}

// A timer signal belongs to its receiver, as an expired timer does: whoever sends it, it takes the place of
// the receiver's active timer in the receiver's timer variable, so that the variable and the timer queue agree.
xSignalRecord** TimerVariableFor(xSignalRecord* record)
{
    // Non-timer signals have no timer variable and answer null.
    return record->signalNode->head.kind == xTimerEC ? TimerWordOf(record) : nullptr;
}

// A timer signal can go only to an instance that has the timer's variable: no other would ever let it go.
bool IsTimerOfReceiver(xSignalDefNode* signal, xProcessInstance* receiver)
{
    // Non-timer signals always pass this check.
    if (signal->head.kind != xTimerEC || HoldsTimerVariable(receiver, signal)) return true;
    PrintFormatted("Timer %s", QualifiedSymbolName(&signal->head));
    PrintFormatted(" does not belong to %s\n", PIdToText(receiver->Self));
    return false;
}

void ResetReplacedTimer(xSignalRecord** word, xSignalDefNode* node)
{
    // Timers with parameters, or an empty timer word, get no implicit reset. The reset runs with
    // the trace suppressed, and the message is printed after it.
    if (HasTimerParameters(node) || *word == nullptr) return;
    {
        xSuppressedTrace quiet;
        ResetTimer(word, node);
    }
    PrintFormatted("Implicit reset action performed for timer %s\n", node->head.name);
}

void RememberTimer(xSignalRecord** word, xSignalRecord* record)
{
    // A timer with parameters is linked to the record previously in the word, building a chain. A
    // plain timer simply replaces it, since ResetReplacedTimer has already reset the old one.
    if (HasTimerParameters(record->signalNode))
        AsTimer(record)->activeLink = *word != nullptr ? AsTimer(*word) : nullptr;
    *word = record;
}

// The sender of "Output-Internal": an instance, or "null" for the NULL PId. False when none was chosen.
bool ReadInternalSender(xPId* sender, xProcessInstance** instance)
{
    xSymbolNode* process = nullptr;
    *instance = ReadProcessInstance("From Process : ", &process, nullptr);
    if (*instance != nullptr) {
        *sender = (*instance)->Self;
        return true;
    }
    *sender = xNullPId;
    // A null instance is a valid sender only when the user named the null process node. Any other
    // failure answers false and the command ends.
    return process == &xNullProcessNode.head;
}

bool IsInValidInputs(xSignalDefNode* signal, xProcessInstance* receiver)
{
    // During a state restore the valid-input check is skipped, so restored signals always reach
    // their receiver's port.
    if (MonitorSettings.stateRestoreActive || IsSignalInSet(signal, receiver->processNode->validInputs)) return true;
    PrintFormatted("Signal %s", QualifiedSymbolName(&signal->head));
    PrintFormatted(" is not in valid input signal set of process %s\n",
                   QualifiedSymbolName(&receiver->processNode->head));
    return false;
}

bool HasPathFromEnvironment(xSignalDefNode* signal, xSymbolNode* process)
{
    // The path buffer is zeroed with one slot beyond xMaxPathLength. Only a search result of
    // exactly 1 counts as a path.
    xSymbolNode* path[xMaxPathLength + 1] = {};
    int depth = 0;
    return FindPathToReceiver(signal, EnvironmentNode(), process, nullptr, path, &depth) == 1;
}

void OutputTo(bool internal)
{
    // Output-Internal reads the signal with the argument false and Output-To with true. Every
    // early return below frees the record through xOwnedSignal.
    xOwnedSignal record(ReadSignalWithParameters(!internal));
    if (record == nullptr) return;
    xSignalDefNode* signal = record->signalNode;
    xSymbolNode* process = nullptr;
    // During a state restore the receiver prompt gets no signal context; otherwise the signal
    // narrows the choice of receiver.
    xSymbolNode* context = MonitorSettings.stateRestoreActive ? nullptr : &signal->head;
    xProcessInstance* receiver = ReadProcessInstance("To Process : ", &process, context);
    if (receiver == nullptr) return;
    record->receiver = receiver->Self;
    xPId sender = xNullPId;
    xProcessInstance* senderInstance = nullptr;
    if (internal) {
        if (!IsInValidInputs(signal, receiver) || !ReadInternalSender(&sender, &senderInstance)) return;
    } else {
        senderInstance = EnvironmentInstance();
        sender = senderInstance != nullptr ? senderInstance->Self : xKernel.xEnvPId;
        if (!HasPathFromEnvironment(signal, &receiver->processNode->head)) {
            PrintText("No path to receiver\n");
            return;
        }
    }
    // A timer declared in a service can be sent only when the sender has a running service for it.
    // This rules out every Output-To sender whose instance is null, which falls back to the
    // environment PId.
    if (signal->head.kind == xTimerEC && IsServiceUnit(signal->head.parent) &&
        (senderInstance == nullptr || FindServiceForSignal(senderInstance, signal) == nullptr)) {
        PrintText("You can not send this timer signal as the service containing the timer is not running\n");
        return;
    }
    if (!IsTimerOfReceiver(signal, receiver)) return;
    // The name and the timer word are taken while the record is still owned here. After release(),
    // only sent refers to the record.
    const std::string signalName = QualifiedSymbolName(&signal->head);
    xSignalRecord** timerWord = TimerVariableFor(record.get());
    record->sender = sender;
    xSignalRecord* sent = record.release();
    const xOutputFate fate = OutputQuietly(sent, nullptr, internal);
    // A state file puts the environment's saved signals back into its port: there that line has done its work.
    const bool restoredToEnvironment = MonitorSettings.stateRestoreActive && fate == xOutputFate::Environment;
    // Only a queued signal, or one restored to the environment's port, prints the sent line and
    // may move the scope; every other fate is reported as a null transition.
    if (IsQueued(fate) || restoredToEnvironment) {
        PrintSentLine(signalName, receiver->Self, sent->sender);
        ScopeToInstanceIfNext(receiver);
    } else {
        PrintNullTransition(signalName);
    }
    // Timer bookkeeping follows the output: the receiver's previous timer is reset first, then the
    // word takes the new record only if it was queued.
    if (timerWord == nullptr) return;
    ResetReplacedTimer(timerWord, signal);
    if (IsQueued(fate)) RememberTimer(timerWord, sent);
}

// The channel or route of "Output-Via" in the direction away from the environment; null for the default
// (no via list). False when a name was given but found nothing.
bool ReadViaChannel(xSignalDefNode* signal, xSymbolNode** via)
{
    int defaulted = 0;
    xSymbolNode* node = ReadSymbolName("Channel name : ", MaskOf(xChannelEC) | MaskOf(xSignalrouteEC),
                                       &SymbolTableRoot.head, &defaulted, 1, &signal->head);
    *via = nullptr;
    // A defaulted answer leaves no via list; a name that found nothing answers false.
    if (defaulted) return true;
    if (node == nullptr) return false;
    auto* channel = NodeAs<xChannelNode>(node);
    // A channel whose first connection is the environment is swapped for its twin when it has one.
    if (channel->connections != nullptr && channel->connections[0] == EnvironmentNode() && channel->twin != nullptr)
        channel = channel->twin;
    *via = &channel->head;
    return true;
}

// Asks for a signal only when the environment can send one now; "?" lists them.
bool ChooseEnvSignal()
{
    int count = 0;
    // A counting pass runs first, so the user is prompted only when some signal can be sent.
    ListEnvSignals(&SymbolTableRoot.head, ' ', &count);
    if (count == 0) {
        PrintText("No signals to send\n");
        return false;
    }
    char text[kTokenTextSize];
    xToken token = ReadToken(text);
    // An empty line prompts once, unless text input is on. A second empty line or "-" lists the
    // signals one per line and ends without sending.
    if (token == xTokenEndOfLine && !CommandLine.textInput.on) {
        PromptUnlessReadingFile("Choose signal : ");
        token = ReadToken(text);
    }
    if (token == xTokenEndOfLine || token == xTokenMinus) {
        ListEnvSignals(&SymbolTableRoot.head, '\n', nullptr);
        return false;
    }
    // "?" lists the signals on one line and reads again. "[" or end of input abandons. Any other
    // token is pushed back for OutputTo's signal reader.
    while (token == xTokenQuestion || token == xTokenEndOfLine) {
        ListEnvSignals(&SymbolTableRoot.head, ' ', nullptr);
        PrintText(": ");
        if (token != xTokenEndOfLine) SkipRestOfLine();
        token = ReadToken(text);
    }
    if (token == xTokenLeftBracket || token == xTokenEndOfInput) return false;
    UnreadToken(token, text);
    return true;
}

// Whether the instance, waiting with nothing to consume, would take the signal as an input now. The
// question must not disturb the instance: the restart and active service it may set are put back.
bool WouldConsumeNow(xSignalDefNode* signal, xProcessInstance* instance)
{
    const std::int32_t restart = instance->RestartAddress;
    const xPADFunction pad = instance->RestartPAD;
    xServiceInstance* const activeService = instance->ActiveSrv;
    // FindInputAction may change the restart address, restart PAD and active service. The three
    // fields saved above are put back whatever it answers.
    const int action = FindInputAction(signal, instance, 1);
    instance->RestartAddress = restart;
    instance->RestartPAD = pad;
    instance->ActiveSrv = activeService;
    return action == xActionInput || action == xActionPriorityInput;
}

void ListProcessEnvSignals(xProcessNode* process, char separator, int* counter)
{
    // A process without a valid-input set is skipped, and so is any instance already holding a
    // signal to consume.
    if (process->validInputs == nullptr) return;
    for (xProcessInstance* instance = FirstActiveInstance(&process->head); instance != nullptr;
         instance = instance->nextInstance) {
        if (instance->signalToConsume != nullptr) continue;
        for (xSignalDefNode** signal = process->validInputs; *signal != nullptr; ++signal) {
            if (!WouldConsumeNow(*signal, instance) || !HasPathFromEnvironment(*signal, &process->head)) continue;
            // With a counter nothing is printed: each matching signal-instance pair adds one.
            // Without one, each pair prints the signal name, "()" when it has parameters, then the
            // PId and the separator.
            if (counter != nullptr) {
                ++*counter;
                continue;
            }
            PrintFormatted("%s%s  ", (*signal)->head.name, HasParameterNodes(*signal) ? "()" : "");
            PrintFormatted("%s%c", PIdToText(instance->Self), separator);
        }
    }
}

// The state of the instance (or of the chosen service, which becomes the active one) whose spontaneous
// transition "Output-None" starts; null when the command ends.
xStateNode* CurrentStateForNone(xProcessInstance* instance)
{
    // An instance without services uses its own state. Otherwise the chosen service becomes
    // ActiveSrv, and stays so even if no spontaneous transition is found later.
    if (instance->Services == nullptr)
        return GetStateNode(instance, nullptr, instance->processNode->stateNodes, instance->state);
    xSymbolNode* named = nullptr;
    int defaulted = 0;
    xServiceInstance* service = ReadServiceInstance("Service : ", &named, instance, &defaulted);
    if (service == nullptr) {
        if (named != nullptr) PrintText("Service is stopped\n");
        return nullptr;
    }
    instance->ActiveSrv = service;
    return GetStateNode(instance, nullptr, service->serviceNode->stateNodes, service->state);
}

bool HasSpontaneousTransition(xStateNode* state)
{
    // A spontaneous transition in the state or in any of its super states counts.
    for (; state != nullptr; state = state->superState)
        if ((state->flags & xStateHasSpontaneous) != 0) return true;
    return false;
}

void PrintInputPortRow(int number, xSignalRecord* signal, xProcessInstance* instance)
{
    std::string name = signal->signalNode->head.name;
    // A continuous signal shows its priority, for example "Prio 3". A "*" in the row marks the
    // signal the instance is about to consume.
    if (signal->signalNode == &xContSignalNode) name += " Prio " + std::to_string(signal->priority);
    PrintFormatted("%c%-7d%-*s", signal == instance->signalToConsume ? '*' : ' ', number, 21, name.c_str());
    PrintFormatted("%s\n", PIdToText(signal->sender));
}

}  // namespace

void ListEnvSignals(xSymbolNode* node, char separator, int* counter)
{
    // The walk is depth-first over the whole subtree, so process nodes at any depth are visited.
    for (xSymbolNode* child = node->firstChild; child != nullptr; child = child->nextSibling) {
        if (child->kind == xProcessEC) ListProcessEnvSignals(NodeAs<xProcessNode>(child), separator, counter);
        ListEnvSignals(child, separator, counter);
    }
}

xCommandOutcome CmdOutputTo(const xCommandNode* command, const char*)
{
    // A null command sends as Output-To, with the environment as sender.
    OutputTo(command != nullptr && command->code == kOutputInternalCode);
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdOutputVia(const xCommandNode*, const char*)
{
    xOwnedSignal record(ReadSignalWithParameters(true));
    if (record == nullptr) return xCommandOutcome::Stay;
    xSignalDefNode* signal = record->signalNode;
    // via[1] stays null and ends the list; a defaulted channel passes no list at all.
    xSymbolNode* via[2] = {nullptr, nullptr};
    if (!ReadViaChannel(signal, &via[0])) return xCommandOutcome::Stay;
    xProcessInstance* environment = EnvironmentInstance();
    const xPId sender = environment != nullptr ? environment->Self : xKernel.xEnvPId;
    xSymbolNode** viaList = via[0] != nullptr ? via : nullptr;
    xSymbolNode* path[xMaxPathLength + 1] = {};
    int depth = 0;
    int found = 0;
    const xPId receiver = FindReceiver(signal, sender, viaList, &found, path, &depth);
    if (found == 0) {
        PrintText("No possible receiver\n");
        return xCommandOutcome::Stay;
    }
    // With several receivers the output goes ahead only when FindReceiver still named one; a null
    // receiver ends the command.
    if (found > 1) {
        if (IsNullPId(receiver)) {
            PrintText("Several receivers are found\n");
            return xCommandOutcome::Stay;
        }
        PrintText("Several receivers are found - choosing one\n");
    }
    const std::string signalName = QualifiedSymbolName(&signal->head);
    record->receiver = receiver;
    record->sender = sender;
    const xOutputFate fate = OutputQuietly(record.release(), viaList, true);
    // Unlike OutputTo, the sent line is printed for every fate, followed by the null-transition
    // message when the signal was not queued.
    PrintSentLine(signalName, receiver, sender);
    if (IsQueued(fate))
        ScopeToReceiver(receiver);
    else
        PrintNullTransition(signalName);
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdOutputFromEnv(const xCommandNode*, const char*)
{
    if (ChooseEnvSignal()) OutputTo(false);
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdOutputNone(const xCommandNode*, const char*)
{
    xSymbolNode* process = nullptr;
    xProcessInstance* instance = ReadProcessInstance("Process name : ", &process, nullptr);
    if (instance == nullptr) return xCommandOutcome::Stay;
    xStateNode* state = CurrentStateForNone(instance);
    if (state == nullptr) return xCommandOutcome::Stay;
    if (!HasSpontaneousTransition(state)) {
        PrintText("No spontaneous transition in current state\n");
        return xCommandOutcome::Stay;
    }
    // The none signal is sent by the instance to itself.
    xSignalRecord* record = AllocateSignal(&xNoneSignalNode, instance->Self, instance->Self);
    const xOutputFate fate = OutputQuietly(record, nullptr, true);
    PrintFormatted("Signal 'none' sent to %s\n", instance->processNode->head.name);
    if (IsQueued(fate)) ScopeToInstanceIfNext(instance);
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdListInputPort(const xCommandNode*, const char*)
{
    char text[kTokenTextSize];
    xToken token = ReadToken(text);
    xProcessInstance* instance = nullptr;
    // A process can be given in parentheses; the closing ")" may be left out, and another token is
    // pushed back. Without "(" the scope process is used.
    if (token == xTokenLeftParen) {
        xSymbolNode* process = nullptr;
        instance = ReadProcessInstance("Process : ", &process, nullptr);
        if (instance == nullptr) return xCommandOutcome::Stay;
        token = ReadToken(text);
        if (token != xTokenRightParen) UnreadToken(token, text);
    } else {
        UnreadToken(token, text);
        if (!HasScopeOrSaysSo()) return xCommandOutcome::Stay;
        instance = xMonitor.scope.process;
    }
    PrintFormatted("Input port of %s\n", PIdToText(instance->Self));
    int number = 0;
    xSignalRecord* port = InputPortOf(instance);
    // The port is a circular list with the port record as its sentinel. Startup signals are
    // neither numbered nor shown, and the header is printed just before the first row.
    for (xSignalRecord* signal = port->next; signal != port; signal = signal->next) {
        if (signal->signalNode->head.kind == xStartupSignalEC) continue;
        if (++number == 1) PrintFormatted("%-8s%-*sSender\n", "Entry", 21, "Signal name");
        PrintInputPortRow(number, signal, instance);
    }
    if (number == 0) PrintText("The input port is empty\n");
    return xCommandOutcome::Stay;
}
