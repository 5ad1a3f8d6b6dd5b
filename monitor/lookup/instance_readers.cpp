// Reading a process instance, a service instance or a unit with an optional instance number by name.
#include "monitor/lookup/instance_readers.h"

#include "monitor/lookup/name_prompts.h"
#include "monitor/lookup/prompts.h"
#include "runtime/host/command_input.h"
#include "runtime/host/monitor_settings.h"
#include "runtime/host/output_sink.h"
#include "runtime/kernel/kernel_hooks.h"

namespace {

bool IsProcess(const xSymbolNode* node) { return node != nullptr && node->kind == xProcessEC; }

// False both for no active instance and for two or more, so it can gate reading without a number.
bool HasSingleActiveInstance(xSymbolNode* process)
{
    const xProcessInstance* first = FirstActiveInstance(process);
    return first != nullptr && first->nextInstance == nullptr;
}

// Answers "?" at the instance prompt with the numbers and a space after each, e.g. "1 3 ".
void PrintActiveInstanceNumbers(xSymbolNode* process)
{
    for (xProcessInstance* instance = FirstActiveInstance(process); instance != nullptr;
         instance = instance->nextInstance)
        PrintFormatted("%d ", static_cast<int>(instance->Self.local->instanceNumber));
}

// The instance number after "Process:" (or asked for); null after a message.
xProcessInstance* ReadNumberedInstance(xSymbolNode* process, bool afterColon)
{
    char text[kTokenTextSize];
    xToken token = ReadToken(text);
    // An empty line after the name prompts for the number; the wording tells whether ":" was typed
    // or several instances forced the question.
    if (token == xTokenEndOfLine) {
        PrintText(afterColon ? "Instance number : " : "More than one active instance\nInstance number : ");
        token = ReadToken(text);
    }
    // Each "?" lists the numbers, drops the rest of its line and reads again, until some other
    // token comes.
    while (token == xTokenQuestion) {
        PrintActiveInstanceNumbers(process);
        PrintText(": ");
        SkipRestOfLine();
        token = ReadToken(text);
    }
    std::int32_t number = 0;
    // Only a name token can start with digits; anything else is refused at once.
    const xNumberScan scan = token == xTokenName ? ScanDecimalPrefix(text, &number) : xNumberScan::NotANumber;
    if (scan == xNumberScan::NotANumber) {
        PrintText("Illegal instance number\n");
        return nullptr;
    }
    // A state file writes "Io:1+" for an instance that has stopped since.
    if (MonitorSettings.stateRestoreActive) {
        // During a state restore an optional "+" after the number is consumed; any other token is
        // put back for the caller.
        token = ReadToken(text);
        if (token != xTokenPlus) UnreadToken(token, text);
    }
    // A number too large for any instance names none.
    xProcessInstance* instance = scan == xNumberScan::Number ? FindActiveInstance(process, number) : nullptr;
    if (instance == nullptr) PrintText("Instance with specified number is not active\n");
    return instance;
}

// The kinds a unit name may have without a keyword; channels and signal routes are added only when
// the caller allows them.
constexpr xLookupMask kUnitMask = MaskOf(xSystemEC) | MaskOf(xBlockEC) | MaskOf(xProcessEC);
constexpr xLookupMask kConnectionMask = MaskOf(xChannelEC) | MaskOf(xSignalrouteEC);

// Zero means the token is no unit keyword, so it is taken as the name itself.
xLookupMask UnitKeywordMask(xToken token)
{
    switch (token) {
    case xTokenSystem:
        return MaskOf(xSystemEC);
    case xTokenBlock:
        return MaskOf(xBlockEC);
    case xTokenProcess:
        return MaskOf(xProcessEC);
    case xTokenChannel:
        return MaskOf(xChannelEC);
    case xTokenSignalroute:
        return MaskOf(xSignalrouteEC);
    default:
        return 0;
    }
}

bool StartsWithDigit(xToken token, const char* text)
{
    std::int32_t ignored = 0;
    return token == xTokenName && ScanDecimalPrefix(text, &ignored) != xNumberScan::NotANumber;
}

// "-" and a number choose the root; a number is the value that follows, so it stays in the input.
bool ChoosesRoot(xToken token, const char* text, bool endOfLineToo)
{
    // Only the digits of a name token count as a number here, so a name starting with a letter
    // never chooses the root.
    const bool number = StartsWithDigit(token, text);
    if (!(token == xTokenMinus || number || (endOfLineToo && token == xTokenEndOfLine))) return false;
    // "-" is consumed; a number or end of line is put back.
    if (token != xTokenMinus) UnreadToken(token, text);
    return true;
}

// ":" after a process: the instance it names, asked for when missing.
xProcessInstance* ReadUnitInstance(xSymbolNode* process)
{
    std::int32_t number = 0;
    int useDefault = 0;
    // A false answer means nothing usable was read, and null follows without a message here.
    if (!ReadInstanceNumber("Instance number : ", &number, &useDefault)) return nullptr;
    // With no number typed, only a process with exactly one active instance gives one.
    if (useDefault) {
        if (HasSingleActiveInstance(process)) return FirstActiveInstance(process);
        PrintText("Instance number missing\n");
        return nullptr;
    }
    xProcessInstance* instance = FindActiveInstance(process, number);
    if (instance == nullptr) PrintText("Instance with specified number is not active\n");
    return instance;
}

// A PId value typed by name: "null" is the NULL PId, any other process needs an active instance.
int ReadPIdByName(const char* prompt, xPId* pid)
{
    xSymbolNode* process = nullptr;
    xProcessInstance* instance = ReadProcessInstance(prompt, &process, nullptr);
    // The "null" process is checked before the instance, since ReadProcessInstance answers no
    // instance for it.
    if (process == &xNullProcessNode.head) {
        *pid = xNullPId;
        return 1;
    }
    // 0: nothing chosen, the reason already printed by the lookup.
    if (instance == nullptr) return 0;
    *pid = instance->Self;
    return 1;
}

}  // namespace

xProcessInstance* FirstActiveInstance(xSymbolNode* process)
{
    // A null or non-process node yields null, as does a process whose list pointer is null.
    if (!IsProcess(process)) return nullptr;
    xProcessInstance** list = NodeAs<xProcessNode>(process)->activeInstances;
    return list != nullptr ? *list : nullptr;
}

xProcessInstance* FindActiveInstance(xSymbolNode* process, std::int32_t number)
{
    // A linear walk of the active list; the first instance with the number wins.
    for (xProcessInstance* instance = FirstActiveInstance(process); instance != nullptr;
         instance = instance->nextInstance)
        if (instance->Self.local->instanceNumber == number) return instance;
    return nullptr;
}

xProcessInstance* ReadProcessInstance(const char* prompt, xSymbolNode** process, xSymbolNode* context)
{
    int defaulted = 0;
    *process = ReadSymbolName(prompt, MaskOf(xProcessEC), &SymbolTableRoot.head, &defaulted, 0, context);
    // Neither a failed lookup nor "null" has instances to read.
    if (*process == nullptr || *process == &xNullProcessNode.head) return nullptr;
    if (FirstActiveInstance(*process) == nullptr) {
        PrintText("No active instance\n");
        return nullptr;
    }
    char text[kTokenTextSize];
    const xToken token = ReadToken(text);
    // With ":" a number is always read, even when one instance would do; without it the token is
    // put back.
    const bool afterColon = token == xTokenColon;
    if (!afterColon) {
        UnreadToken(token, text);
        if (HasSingleActiveInstance(*process)) return FirstActiveInstance(*process);
    }
    // Reached with several instances and no ":": the number is read or asked for under "More than
    // one active instance".
    return ReadNumberedInstance(*process, afterColon);
}

xServiceInstance* ReadServiceInstance(const char* prompt, xSymbolNode** service, xProcessInstance* instance,
                                      int* defaulted)
{
    *service = ReadSymbolName(prompt, MaskOf(xServiceEC), &instance->processNode->head, defaulted, 1, nullptr);
    // A service found by name but with no running instance in this process also answers null.
    if (*service == nullptr) return nullptr;
    for (xServiceInstance* running = instance->Services; running != nullptr; running = running->next)
        if (HeadOf(running->serviceNode) == *service) return running;
    return nullptr;
}

void ReadUnitAndInstance(int allowChannels, xSymbolNode** unit, xProcessInstance** instance)
{
    *unit = nullptr;
    *instance = nullptr;
    char text[kTokenTextSize];
    xToken token = ReadToken(text);
    // End of input leaves both results null without a message.
    if (token == xTokenEndOfInput) return;
    if (token == xTokenEndOfLine) {
        // Under text input an empty line chooses nothing rather than prompting.
        if (CommandLine.textInput.on) return;
        PromptUnlessReadingFile("Unit name : ");
        token = ReadToken(text);
    }
    xSymbolNode* root = &SymbolTableRoot.head;
    const xLookupMask mask = kUnitMask | (allowChannels ? kConnectionMask : 0);
    if (ChoosesRoot(token, text, false)) {
        *unit = root;
        return;
    }
    // "?", or an empty line after the prompt, lists the candidates from the root and reads again;
    // an empty line there also chooses the root.
    while (token == xTokenQuestion || token == xTokenEndOfLine) {
        ListNameCandidates(mask, root, nullptr, 0);
        PrintText(": ");
        // An empty line has no rest to skip.
        if (token != xTokenEndOfLine) SkipRestOfLine();
        token = ReadToken(text);
        if (ChoosesRoot(token, text, true)) {
            *unit = root;
            return;
        }
    }
    const xLookupMask keywordMask = UnitKeywordMask(token);
    // A keyword narrows the lookup to its kind and is consumed, so the next token is the name.
    if (keywordMask != 0) token = ReadToken(text);
    xSymbolNode* node = ResolveQualifiedName(token, text, keywordMask != 0 ? keywordMask : mask, root, nullptr);
    // ResolveQualifiedName has already printed why nothing was found.
    if (node == nullptr) return;
    token = ReadToken(text);
    // Without ":" the unit is chosen with no instance, and the token is left for the caller.
    if (token != xTokenColon) {
        UnreadToken(token, text);
        *unit = node;
        return;
    }
    // Only a process has instances; an instance number after another unit names nothing.
    *instance = IsProcess(node) ? ReadUnitInstance(node) : nullptr;
    // A failed instance of a process has its reason printed by ReadUnitInstance, so only a
    // non-process needs the message here.
    if (*instance != nullptr) {
        *unit = node;
    } else if (!IsProcess(node)) {
        PrintText("Instance with specified number is not active\n");
    }
}

// After this call the value reader reads PIds by name through ReadPIdByName.
void InstallInstanceReaders() { xHooks.ReadProcessInstance = ReadPIdByName; }
