// Signals leaving the system for the environment tool or QUIM, and signal texts from them entering the system.
#include "toolbus/link/signal_exchange.h"

#include <cerrno>
#include <cstdlib>
#include <string>

#include "runtime/host/command_input.h"
#include "runtime/host/host.h"
#include "runtime/host/monitor_settings.h"
#include "runtime/host/output_sink.h"
#include "runtime/host/text_buffer.h"
#include "runtime/kernel/scheduler.h"
#include "runtime/kernel/signal_output.h"
#include "runtime/notation/lexer.h"
#include "runtime/notation/value_reader.h"
#include "runtime/notation/value_writer.h"
#include "toolbus/link/link_message_ids.h"
#include "toolbus/link/link_requests.h"
#include "toolbus/link/simulator_link.h"
#include "toolbus/link/tool_link_ids.h"
#include "toolbus/link/tool_link_state.h"
#include "toolbus/link/tool_requests.h"

namespace {

constexpr std::uint32_t kSignalTextSize = 100;
// Identities of other simulators are kept up to this many; later ones are known only by their node.
constexpr std::int32_t kMaxForeignPIds = 4096;

// The writer and reader use the bus form of PIds (and for QUIM the test-tool notation) while a signal
// text is made or read; the monitor's choice comes back on every exit.
class xBusNotation {
public:
    explicit xBusNotation(bool forQuim) : saved_(MonitorSettings.notation)
    {
        MonitorSettings.notation.pidBusForm = 1;
        if (forQuim) {
            MonitorSettings.notation.asn1Notation = 0;
            MonitorSettings.notation.testToolNotation = 1;
        }
    }
    ~xBusNotation()
    {
        MonitorSettings.notation.pidBusForm = saved_.pidBusForm;
        MonitorSettings.notation.asn1Notation = saved_.asn1Notation;
        MonitorSettings.notation.testToolNotation = saved_.testToolNotation;
    }
    xBusNotation(const xBusNotation&) = delete;
    xBusNotation& operator=(const xBusNotation&) = delete;

private:
    xValueNotation saved_;
};

// The lexer reads the signal text in place of the line it was reading, which is back on every exit,
// even when the text arrives while another request text is being read.
class xSignalTextInput {
public:
    explicit xSignalTextInput(const char* text)
        : text_(CommandLine.text), cursor_(CommandLine.cursor), switch_(CommandLine.textInput)
    {
        CommandLine.textInput = {};
        BeginTextInput(text);
    }
    ~xSignalTextInput()
    {
        EndTextInput();
        CommandLine.text = text_;
        CommandLine.cursor = cursor_;
        CommandLine.textInput = switch_;
    }
    xSignalTextInput(const xSignalTextInput&) = delete;
    xSignalTextInput& operator=(const xSignalTextInput&) = delete;

private:
    const char* text_;
    const char* cursor_;
    xTextInputSwitch switch_;
};

// A token text buffer as long as a line, on the heap.
class xTokenText {
public:
    xTokenText() : text_(static_cast<char*>(AllocZeroed(kTokenTextSize))) {}
    ~xTokenText() { FreeAndClear(text_); }
    xTokenText(const xTokenText&) = delete;
    xTokenText& operator=(const xTokenText&) = delete;
    char* get() { return text_; }

private:
    char* text_;
};

void* ParameterPlace(xSignalRecord* signal, const xSignalParameterNode* parameter)
{
    return reinterpret_cast<unsigned char*>(signal) + parameter->offset;
}

// A parameter outside its record would be read over memory the record does not own.
bool FitsInRecord(const xSignalRecord* signal, const xSignalParameterNode* parameter)
{
    const xSortDescriptor* sort = parameter->sortDescriptor;
    return sort != nullptr && parameter->offset >= 0 &&
           parameter->offset + sort->size <= signal->signalNode->recordSize;
}

template <typename Visit>
void ForEachParameter(const xSignalDefNode* node, Visit visit)
{
    for (xSymbolNode* child = node->head.firstChild; child != nullptr; child = child->nextSibling)
        if (child->kind == xSignalParameterEC && !visit(NodeAs<xSignalParameterNode>(child))) return;
}

// ---- Sending.

void AppendPId(xTextBuffer text, xPId pid) { WritePId(text, &pid, nullptr, CurrentWriteMode()); }

xOwnedTextBuffer MakeSignalText(xSignalRecord* signal, const xSymbolNode* channel, bool forQuim)
{
    xOwnedTextBuffer text(kSignalTextSize);
    const xBusNotation notation(forQuim);
    if (forQuim) {
        // A signal that the monitor sent to the environment has travelled no channel.
        AppendText(text, channel != nullptr && channel->name != nullptr ? channel->name : "-", 0);
        AppendChar(text, ' ');
    }
    AppendText(text, signal->signalNode->head.name, 0);
    AppendChar(text, ' ');
    AppendPId(text, IsPIdEqual(signal->receiver, xKernel.xEnvPId) ? xNullPId : signal->receiver);
    AppendChar(text, ' ');
    AppendPId(text, signal->sender);
    ForEachParameter(signal->signalNode, [&](xSignalParameterNode* parameter) {
        if (!FitsInRecord(signal, parameter)) return false;
        AppendChar(text, ' ');
        WriteValueOfSort(text, ParameterPlace(signal, parameter), parameter->sortDescriptor, CurrentWriteMode());
        return true;
    });
    TerminateTextBuffer(text);
    return text;
}

void SendToQuim(const char* text, const char* signalName)
{
    if (!FindQuimClient()) return;
    char* reply = nullptr;
    const int status = SendRequestAndWait(ToolBus.quimClient, kQuimSignalRequest, text, &reply);
    FreeAndClear(reply);
    if (status == 0) return;
    PrintText("Error while sending signal to QUIM.\n");
    PrintFormatted("Error in connection with QUIM for SDL signal %s\n", signalName);
}

void Broadcast(const char* text, const char* signalName)
{
    if (BroadcastBusMessage(kEnvironmentSignal, text) == 0) return;
    PrintText("Error while sending signal via the Velomux.\n");
    PrintFormatted("Error in connection with the Velomux for signal %s\n", signalName);
}

bool IsChannelKind(const xSymbolNode* node)
{
    return node != nullptr && (node->kind == xChannelEC || node->kind == xSignalrouteEC || node->kind == xGateEC);
}

// ---- Receiving.

// The whole token as a decimal number in [low, high].
bool ScanNumber(const char* text, long long low, long long high, long long* value)
{
    if (text[0] < '0' || text[0] > '9') return false;
    errno = 0;
    char* end = nullptr;
    const long long number = std::strtoll(text, &end, 10);
    if (errno != 0 || *end != '\0' || number < low || number > high) return false;
    *value = number;
    return true;
}

// An identity this simulator has handed out, stopped or not: the kernel judges a stopped receiver itself.
xLocalPId* IssuedIdentity(std::uint32_t serial)
{
    const xPIdTable& table = xKernel.pids;
    if (serial == 0 || serial > static_cast<std::uint32_t>(table.count)) return nullptr;
    xLocalPId* local = table.entries[serial - 1];
    return local != nullptr && local->instanceNumber > 0 ? local : nullptr;
}

// The receiver must be this simulator's (or NULL: found by path); false when the text names another.
bool ResolveReceiver(xBusPId text, xPId* receiver)
{
    if (text.node == 0 && text.serial == 0) {
        *receiver = xNotDefinedPId;
        return true;
    }
    if (text.node != GetGlobalNodeNumber()) return false;
    xLocalPId* local = IssuedIdentity(text.serial);
    if (local == nullptr) return false;
    *receiver = xPId{text.node, local};
    return true;
}

// No peer may speak for an instance of this simulator.
bool ResolveSender(xBusPId text, xPId* sender)
{
    if (text.node == GetGlobalNodeNumber()) return false;
    if (text.node == 0 && text.serial == 0) {
        *sender = xKernel.xEnvPId;
        return true;
    }
    *sender = xPId{text.node, ForeignIdentity(text.node, text.serial)};
    return true;
}

bool ReadName(char* text) { return ReadToken(text) == xTokenName; }

// From QUIM: the status (not used) and the channel the signal comes through.
bool ReadQuimHead(char* token, xChannelNode** channel)
{
    ReadToken(token);
    if (!ReadName(token)) return false;
    *channel = FindChannelByName(token);
    return *channel != nullptr;
}

void ReportBadParameter(const std::string& signalName, const char* text)
{
    PrintFormatted("\nError in signal parameter while receiving signal from the Velomux\nSignal %s discarded\n",
                   signalName.c_str());
    PrintText("Message was  ");
    PrintText(text);
    PrintText("\n");
}

// Reads every parameter into the record; false when one does not read.
bool ReadParameters(xSignalRecord* signal, char* token)
{
    bool first = true;
    bool read = true;
    ForEachParameter(signal->signalNode, [&](xSignalParameterNode* parameter) {
        if (!first) {
            const xToken separator = ReadToken(token);
            if (separator != xTokenComma) UnreadToken(separator, token);
        }
        first = false;
        read = FitsInRecord(signal, parameter) &&
               ReadValue(ParameterPlace(signal, parameter), parameter->sortDescriptor) == 1;
        return read;
    });
    return read;
}

void InjectDecodedText(const char* text, bool fromQuim)
{
    xTokenText token;
    xChannelNode* channel = nullptr;
    if (fromQuim && !ReadQuimHead(token.get(), &channel)) return;
    if (!ReadName(token.get())) return;
    const std::string signalName = token.get();
    xSignalDefNode* node = FindSignalByName(signalName);
    xBusPId receiverText{};
    xBusPId senderText{};
    if (node == nullptr || !ReadBusPId(&receiverText) || !ReadBusPId(&senderText)) return;
    xPId receiver{};
    xPId sender{};
    if (!ResolveReceiver(receiverText, &receiver) || !ResolveSender(senderText, &sender)) return;
    xSignalRecord* signal = AllocateSignal(node, receiver, sender);
    if (!ReadParameters(signal, token.get())) {
        ReportBadParameter(signalName, text);
        FreeSignal(&signal);
        return;
    }
    xSymbolNode* via[2] = {HeadOf(channel), nullptr};
    OutputSignal(signal, fromQuim ? via : nullptr);
}

}  // namespace

// The kernel sends anything addressed to another simulator to the environment; the entry keeps the
// serial for the text of such a signal.
xLocalPId* ForeignIdentity(std::int32_t node, std::uint32_t serial)
{
    xProcessInstance* environment = xKernel.xEnvPId.local != nullptr ? xKernel.xEnvPId.local->instance : nullptr;
    for (xForeignPIdEntry* entry = ToolLinks.foreignPIds; entry != nullptr; entry = entry->next)
        if (entry->globalNode == node && static_cast<std::uint32_t>(entry->local.serial) == serial) {
            entry->local.instance = environment;
            return &entry->local;
        }
    if (ToolLinks.foreignPIdCount >= kMaxForeignPIds) return xKernel.xEnvPId.local;
    auto* entry = static_cast<xForeignPIdEntry*>(AllocZeroed(sizeof(xForeignPIdEntry)));
    entry->globalNode = node;
    entry->local.serial = static_cast<std::int32_t>(serial);
    entry->local.instance = environment;
    entry->next = ToolLinks.foreignPIds;
    ToolLinks.foreignPIds = entry;
    ++ToolLinks.foreignPIdCount;
    return &entry->local;
}

void SendSignalToEnvironment(xSignalRecord* signal, xSymbolNode* channel)
{
    if (!ToolBus.connected) return FreeSignal(&signal);
    const xChannelNode* through = IsChannelKind(channel) ? NodeAs<xChannelNode>(channel) : nullptr;
    const bool toQuim = ToolBus.testToolHandling && (!ToolBus.environmentHandling || IsQuimChannel(through));
    const xOwnedTextBuffer text = MakeSignalText(signal, channel, toQuim);
    const char* name = signal->signalNode->head.name;
    if (toQuim)
        SendToQuim(TextBufferText(text), name);
    else
        Broadcast(TextBufferText(text), name);
    FreeSignal(&signal);
}

void InjectSignalFromText(const char* text, int fromQuim)
{
    if (text == nullptr) return;
    const xSignalTextInput input(text);
    const xBusNotation notation(false);
    InjectDecodedText(text, fromQuim != 0);
}

bool ReadBusPId(xBusPId* pid)
{
    xTokenText token;
    long long node = 0;
    long long serial = 0;
    if (!ReadName(token.get()) || !ScanNumber(token.get(), INT32_MIN, INT32_MAX, &node)) return false;
    if (!ReadName(token.get()) || !ScanNumber(token.get(), 0, UINT32_MAX, &serial)) return false;
    pid->node = static_cast<std::int32_t>(node);
    pid->serial = static_cast<std::uint32_t>(serial);
    return true;
}
