// "xSet" keys on an instance's input port, its signal to consume, its services and its place in the ready queue.
#include "monitor/lookup/instance_readers.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/lookup/monitor_scope.h"
#include "monitor/lookup/signal_parameters.h"
#include "monitor/state/port_marks.h"
#include "monitor/state/state_restore.h"
#include "monitor/state/xset_keys.h"
#include "runtime/kernel/input_actions.h"
#include "runtime/kernel/scheduler.h"
#include "runtime/kernel/signal_output.h"
#include "runtime/kernel/timers.h"

#include <optional>
#include <unordered_map>

namespace {

// Entry numbers above this one name an entry that is also taken out of the port.
constexpr std::int32_t kTakeOutOfPort = 10000;
// Drops the start-up signal that "Create" put into the port.
constexpr std::int32_t kDropStartup = 20000;

xProcessInstance* Instance() { return xMonitor.scope.process; }

bool IsStartup(const xSignalRecord* signal) { return signal->signalNode->head.kind == xStartupSignalEC; }

// A record leaves the port for good: its timer word forgets it, and it is freed with its parameters.
void DiscardSignal(xProcessInstance* instance, xSignalRecord* signal)
{
    if (IsSignalLinked(signal)) RemoveFromInputPort(instance, signal);
    ClearTimerVariable(signal);
    if (instance->signalToConsume == signal) instance->signalToConsume = nullptr;
    ForgetPortMark(signal);
    FreeSignal(&signal);
}

void TakeOutOfPort(xProcessInstance* instance, xSignalRecord* signal)
{
    if (signal != nullptr && IsSignalLinked(signal)) RemoveFromInputPort(instance, signal);
}

bool DropStartupSignal(xProcessInstance* instance)
{
    xSignalRecord* port = InputPortOf(instance);
    for (xSignalRecord* entry = port->next; entry != port; entry = entry->next)
        if (IsStartup(entry)) {
            DiscardSignal(instance, entry);
            return true;
        }
    // "xSet InTransition" took the start-up signal chosen by "Create" out of the port already.
    xSignalRecord* chosen = instance->signalToConsume;
    if (chosen == nullptr || !IsStartup(chosen)) return false;
    DiscardSignal(instance, chosen);
    return true;
}

void NothingToConsume(xProcessInstance* instance)
{
    if (instance->signalToConsume != nullptr) DiscardSignal(instance, instance->signalToConsume);
    UnlinkFromList(instance);
}

bool IsInTransition(const xProcessInstance* instance)
{
    const xServiceInstance* service = xMonitor.scope.service;
    return service != nullptr ? service->InTransition != 0 : instance->InTransition != 0;
}

enum class xResume { AtInput, PutRight, NotTaken };

// A restart put right was set by an earlier "xSet RestartAddress" line of this instance: that line is at
// fault, not the line that chose the signal. False when no such line is known.
bool BlameRestartLine(xProcessInstance* instance)
{
    const xSetByLine& restart = xMonitor.stateRestore.restart;
    if (restart.field != &instance->RestartAddress || restart.line <= 0) return false;
    NoteRestoreFailureAt(restart.line);
    return true;
}

// The field was set by an earlier line, which is at fault: that line is named and its value taken back.
bool TakeBackLine(xSetByLine& set, std::int32_t* field)
{
    if (set.field != field || set.line <= 0) return false;
    NoteRestoreFailureAt(set.line);
    *field = set.before;
    set = {};
    return true;
}

// The line that last chose the instance's signal to consume; 0 when none did.
int SignalEntryLineOf(const xProcessInstance* instance)
{
    const auto& lines = xMonitor.stateRestore.signalEntryLines;
    const auto at = lines.find(instance);
    return at != lines.end() ? at->second : 0;
}

// An instance that waits in a state of its own process resumes, once it runs, where its state takes the chosen
// signal; only there does a timer input let go of the timer variable that still refers to the signal. A
// restart elsewhere is put right (the line still counts as failed).
xResume ResumeOf(xProcessInstance* instance, xSignalRecord* chosen)
{
    if (IsStartup(chosen) || instance->Services != nullptr || instance->activeProcedure != nullptr)
        return xResume::AtInput;
    const std::int32_t restart = instance->RestartAddress;
    const int action = FindInputAction(chosen->signalNode, instance, 0);
    if (action != xActionInput && action != xActionPriorityInput) return xResume::NotTaken;
    return instance->RestartAddress == restart ? xResume::AtInput : xResume::PutRight;
}

// How the instance would resume with the signal, its restart left as it was.
xResume ResumeLeavingRestart(xProcessInstance* instance, xSignalRecord* chosen)
{
    const std::int32_t restart = instance->RestartAddress;
    const xPADFunction pad = instance->RestartPAD;
    const xResume resume = ResumeOf(instance, chosen);
    instance->RestartAddress = restart;
    instance->RestartPAD = pad;
    return resume;
}

// Whether the instance would resume at the input of the signal, its restart left as it was.
bool WouldResumeAtInput(xProcessInstance* instance, xSignalRecord* chosen)
{
    return ResumeLeavingRestart(instance, chosen) == xResume::AtInput;
}

// Whether the instance's state has an input for the signal, wherever its restart stands.
bool StateTakes(xProcessInstance* instance, xSignalRecord* signal)
{
    return ResumeLeavingRestart(instance, signal) != xResume::NotTaken;
}

// The state of the instance's process (or of a type it inherits) in which the instance, waiting, would take the
// signal at the restart it has: the state the file's other lines agree on. None when no state does.
std::optional<std::int32_t> StateTakingAtRestart(xProcessInstance* instance, xSignalRecord* chosen)
{
    const std::int32_t state = instance->state;
    std::optional<std::int32_t> taking;
    for (xSymbolNode* unit = &instance->processNode->head; unit != nullptr && !taking; unit = SuperTypeOfUnit(unit))
        for (xSymbolNode* child = unit->firstChild; child != nullptr && !taking; child = child->nextSibling) {
            if (child->kind != xStateEC || NodeAs<xStateNode>(child)->stateNumber <= 0) continue;
            instance->state = NodeAs<xStateNode>(child)->stateNumber;
            if (WouldResumeAtInput(instance, chosen)) taking = instance->state;
        }
    instance->state = state;
    return taking;
}

// A waiting instance would resume at the input its state gives the signal: the restart of a transition that is
// still to begin.
bool StandsAtInput(xProcessInstance* instance, xSignalRecord* chosen)
{
    if (IsStartup(chosen) || instance->Services != nullptr || instance->activeProcedure != nullptr) return false;
    return WouldResumeAtInput(instance, chosen);
}

// A port entry, and the last start-up signal passed on the way to it.
struct xFoundEntry {
    xSignalRecord* entry;
    xSignalRecord* startup;
};

// The first entry that is no start-up signal and for which isIt holds; no entry when none does.
template <typename IsIt>
xFoundEntry FindEntry(xProcessInstance* instance, IsIt isIt)
{
    xSignalRecord* port = InputPortOf(instance);
    xSignalRecord* startup = nullptr;
    for (xSignalRecord* entry = port->next; entry != port; entry = entry->next) {
        if (IsStartup(entry))
            startup = entry;
        else if (isIt(entry))
            return {entry, startup};
    }
    return {nullptr, nullptr};
}

// The n-th entry (n from 1), start-up signals not counted.
xFoundEntry EntryNumbered(xProcessInstance* instance, std::int32_t n)
{
    return FindEntry(instance, [&n](const xSignalRecord*) { return --n == 0; });
}

// The entry becomes the signal to consume; a start-up signal passed on the way, which "Create" put there, is
// dropped. A transition under way has consumed its signal already: it leaves the port, and a timer's variable
// no longer refers to it, as after the timer's input.
bool ChooseEntry(xProcessInstance* instance, xFoundEntry found, bool takeOut)
{
    xSignalRecord* chosen = found.entry;
    xSignalRecord* startup = found.startup;
    if (chosen == nullptr) return false;
    xStateRestore& restore = xMonitor.stateRestore;
    bool consumed = takeOut || IsInTransition(instance);
    // A transition under way has passed the input of its signal; one that stands at that input would take it
    // again: the flag is wrong, and the instance waits to consume the signal.
    if (consumed && !takeOut && StandsAtInput(instance, chosen) &&
        TakeBackLine(restore.inTransition, &instance->InTransition))
        consumed = false;
    xResume resume = consumed ? xResume::AtInput : ResumeOf(instance, chosen);
    if (resume == xResume::PutRight && BlameRestartLine(instance)) resume = xResume::AtInput;
    // A state that does not take the chosen signal, where another state takes it at the instance's restart, is
    // the fault of the line that set the state: the instance takes the state the other lines agree on. Where no
    // state does, the choice is this line's fault.
    if (resume == xResume::NotTaken) {
        const std::optional<std::int32_t> taking = StateTakingAtRestart(instance, chosen);
        if (taking && TakeBackLine(restore.state, &instance->state)) {
            instance->state = *taking;
            resume = ResumeOf(instance, chosen);
        }
    }
    if (resume == xResume::NotTaken) {
        // The transition function would run with a signal its state has no transition for.
        NothingToConsume(instance);
        return false;
    }
    xSignalRecord* old = instance->signalToConsume;
    if (old != nullptr && old != chosen) {
        if (old == startup) startup = nullptr;
        DiscardSignal(instance, old);
    }
    instance->signalToConsume = chosen;
    if (consumed) {
        RemoveFromInputPort(instance, chosen);
        ClearTimerVariable(chosen);
    }
    if (startup != nullptr) DiscardSignal(instance, startup);
    return resume == xResume::AtInput;
}

// The entry the writer marked as the signal to consume; null when it marked every entry and none so. No value
// when the marks do not tell: none were read, or an entry has none (a continuous signal, a line added by hand).
std::optional<xSignalRecord*> MarkedChoiceOf(xProcessInstance* instance)
{
    const std::unordered_map<const void*, bool> marks = SpendPortMarks(instance);
    if (marks.empty()) return std::nullopt;
    bool allMarked = true;
    bool anyMarked = false;
    const xFoundEntry chosen = FindEntry(instance, [&](const xSignalRecord* entry) {
        const auto mark = marks.find(entry);
        allMarked = allMarked && mark != marks.end();
        anyMarked = anyMarked || mark != marks.end();
        return mark != marks.end() && mark->second;
    });
    if (chosen.entry != nullptr) return chosen.entry;
    if (allMarked && anyMarked) return nullptr;
    return std::nullopt;
}

// The writer marked the entry the instance was to consume (null: that it had none). A signal entry line that
// names another choice, where the instance's state and the file's ready queue agree with the marks, is the line
// at fault: the answer is the marked choice, which the rest of the block agrees on.
bool ChoosesAgainstMarks(xProcessInstance* instance, xSignalRecord* marked, xSignalRecord* named)
{
    // A transition under way consumed its signal before the save: no mark shows it.
    if (marked == named || IsInTransition(instance)) return false;
    // Waiting with a signal to consume, the instance is in a state that takes it and in the ready queue; with
    // none, its state does not take the signal the line names (it would have chosen it), and it has no place in
    // the queue.
    const bool stateAgrees = marked != nullptr ? StateTakes(instance, marked) : !StateTakes(instance, named);
    return stateAgrees && IsQueuedByStateFile(instance) == (marked != nullptr);
}

void TakeMarkedChoice(xProcessInstance* instance, xSignalRecord* marked)
{
    if (marked == nullptr) {
        NothingToConsume(instance);
        xMonitor.stateRestore.unchosen.insert(instance);
        return;
    }
    ChooseEntry(instance, FindEntry(instance, [marked](const xSignalRecord* entry) { return entry == marked; }), false);
}

// A transition under way keeps the signal it consumed, so every ready instance has one.
bool CanConsume(const xProcessInstance* instance) { return instance->signalToConsume != nullptr; }

}  // namespace

bool ResumesAtItsInput(xProcessInstance* instance)
{
    xSignalRecord* chosen = instance->signalToConsume;
    if (chosen == nullptr || !IsSignalLinked(chosen) || IsInTransition(instance)) return true;
    return WouldResumeAtInput(instance, chosen);
}

bool XSetContSignal()
{
    std::int32_t n = 0;
    if (!ReadXSetNumber("Value : ", &n)) return false;
    xSignalRecord* signal = AllocateSignal(&xContSignalNode, Instance()->Self, Instance()->Self);
    signal->priority = n;
    AppendToInputPort(Instance(), signal);
    return true;
}

bool XSetInTransition()
{
    std::int32_t n = 0;
    // A flag: the monitor stopped the unit inside a transition, or not.
    if (!ReadXSetNumber("Value : ", &n) || (n != 0 && n != 1)) return false;
    xProcessInstance* instance = Instance();
    std::int32_t* flag =
        xMonitor.scope.service != nullptr ? &xMonitor.scope.service->InTransition : &instance->InTransition;
    if (n == 0) {
        const std::int32_t old = *flag;
        *flag = 0;
        if (ResumesAtItsInput(instance)) return true;
        *flag = old;
        return false;
    }
    // A transition under way that stands at the input of the signal chosen later is this line's fault.
    xMonitor.stateRestore.inTransition = {flag, CurrentStateFileLine(), *flag};
    // The signal of a transition under way has been consumed: it is no longer in the port, and a timer's
    // variable no longer refers to it, as after the timer's input.
    xSignalRecord* chosen = instance->signalToConsume;
    if (chosen != nullptr && IsSignalLinked(chosen)) {
        TakeOutOfPort(instance, chosen);
        ClearTimerVariable(chosen);
    }
    *flag = n;
    return true;
}

bool XSetServices()
{
    xProcessInstance* instance = Instance();
    // Started twice, every service would run twice.
    if (instance->Services != nullptr || instance->processNode->serviceNodes == nullptr) return false;
    TakeOutOfPort(instance, instance->signalToConsume);
    StartServices(instance);
    return true;
}

bool XSetSignalEntry()
{
    std::int32_t n = 0;
    if (!ReadXSetNumber("Value : ", &n) || n < 0) return false;
    xProcessInstance* instance = Instance();
    xMonitor.stateRestore.signalEntryLines[instance] = CurrentStateFileLine();
    if (n == kDropStartup && DropStartupSignal(instance)) return true;
    const bool takeOut = n > kTakeOutOfPort;
    if (takeOut) n -= kTakeOutOfPort;
    const xFoundEntry named = n == 0 ? xFoundEntry{nullptr, nullptr} : EntryNumbered(instance, n);
    const std::optional<xSignalRecord*> marked = MarkedChoiceOf(instance);
    // An entry the port does not have is a choice that cannot be made, whatever the marks say.
    if (marked && (n == 0 || named.entry != nullptr) && ChoosesAgainstMarks(instance, *marked, named.entry)) {
        TakeMarkedChoice(instance, *marked);
        return false;
    }
    if (n == 0) {
        NothingToConsume(instance);
        return true;
    }
    if (ChooseEntry(instance, named, takeOut)) return true;
    xMonitor.stateRestore.unchosen.insert(instance);
    return false;
}

bool XSetStartUpSignalPar()
{
    xSignalRecord* chosen = Instance()->signalToConsume;
    if (chosen == nullptr || !IsStartup(chosen)) return false;
    return ReadFormalParameters(Instance()->processNode, chosen) != 0;
}

bool XSetReadyQ()
{
    std::int32_t n = 0;
    if (!ReadXSetNumber("Value : ", &n) || n < 1) return false;
    xSymbolNode* process = nullptr;
    xProcessInstance* instance = ReadProcessInstance("Process : ", &process, nullptr);
    if (instance == nullptr) return false;
    // The main loop would find nothing to consume. Where the line that chose the signal failed, that line is
    // named, and the instance stays out of the queue as it says.
    if (!CanConsume(instance)) return xMonitor.stateRestore.unchosen.count(instance) != 0;
    xProcessInstance* sentinel = Scheduler().ReadyQ;
    xProcessInstance* at = sentinel->next;
    for (; at != sentinel && --n > 0; at = at->next) {}
    if (at == instance) return true;
    UnlinkFromList(instance);
    LinkInstanceBefore(instance, at);
    return true;
}

int DropIdleReadyInstances()
{
    int dropped = 0;
    xProcessInstance* sentinel = Scheduler().ReadyQ;
    xProcessInstance* next = nullptr;
    for (xProcessInstance* at = sentinel->next; at != sentinel; at = next) {
        next = at->next;
        if (CanConsume(at)) continue;
        UnlinkFromList(at);
        NoteRestoreFailureAt(SignalEntryLineOf(at));
        ++dropped;
    }
    return dropped;
}
