// Incoming bus messages, the poll between transitions with QUIM's time synchronisation, and the user interface.
#include "toolbus/link/link_dispatch.h"

#include <cstring>

#include "runtime/host/command_input.h"
#include "runtime/host/host.h"
#include "runtime/host/output_sink.h"
#include "runtime/host/text_buffer.h"
#include "runtime/kernel/scheduler.h"
#include "runtime/notation/lexer.h"
#include "runtime/notation/value_reader.h"
#include "runtime/notation/value_writer.h"
#include "runtime/values/predefined_sorts.h"
#include "toolbus/link/bus_readiness.h"
#include "toolbus/link/link_message_ids.h"
#include "toolbus/link/link_partners.h"
#include "toolbus/link/link_requests.h"
#include "toolbus/link/remote_requests.h"
#include "toolbus/link/simulator_link.h"
#include "toolbus/link/tool_requests.h"
#include "toolbus/transport/velo_client.h"

namespace {

constexpr std::uint32_t kTimeTextSize = 64;

void Refuse(std::int32_t sender, std::int32_t messageId)
{
    SendBusMessage(sender, VeloReplyId(messageId), kServiceNotSupported);
}

void HandleStopRequest(std::int32_t sender)
{
    if (sender != 0 && !IsCommandSource(sender)) return Refuse(sender, kStopRequest);
    SendBusMessage(sender, kStopReply, "");
    ExitSimulator();
}

void HandleLeave(std::int32_t sender)
{
    if (sender == 0) return;
    if (sender == ToolBus.mscEditorClient) {
        ToolBus.mscEditorClient = 0;
        LinkPartners.stopMscLogByEditor();
    }
    if (sender == ToolBus.uiClient) {
        if (ToolBus.startedByBroker) ExitSimulator();
        ToolBus.uiClient = 0;
    }
    if (sender == ToolBus.coverageViewerClient) ToolBus.coverageViewerClient = 0;
    if (sender == ToolBus.sdlEditorClient) ToolBus.sdlEditorClient = 0;
}

void HandleInformationRequest(std::int32_t sender, const char* text, std::int32_t length)
{
    if (!IsCommandSource(sender)) return Refuse(sender, kInformationRequest);
    const char* answer = HandleRemoteRequest(sender, text, length);
    if (answer != nullptr) SendCapturedOutput(sender, answer);
}

void HandleCommandLine(std::int32_t sender, std::int32_t messageId, const char* text, std::int32_t length)
{
    if (!IsCommandSource(sender)) return Refuse(sender, messageId);
    QueueRemoteCommand(sender, text, length);
    // The user interface's own command is confirmed when it is done.
    if (!IsUserInterfaceClient(sender)) SendBusMessage(sender, VeloReplyId(messageId), "0");
}

void StoreNestedReply(const char* text, std::int32_t length)
{
    FreeAndClear(ToolBus.nestedReplyText);
    const auto size = static_cast<std::size_t>(length > 0 ? length : 0) + 1;
    ToolBus.nestedReplyText = static_cast<char*>(AllocZeroed(size));
    if (text != nullptr && length > 0) std::memcpy(ToolBus.nestedReplyText, text, size - 1);
    ToolBus.nestedReplyLength = length;
    ToolBus.nestedReplyPresent = 1;
}

void HandleOtherMessage(std::int32_t sender, std::int32_t messageId, const char* text, std::int32_t length)
{
    if (ToolBus.nestedWaitClient != 0 && sender == ToolBus.nestedWaitClient && IsReplyTo(kSchedulingRequest, messageId))
        return StoreNestedReply(text, length);
    if (IsRequestId(messageId)) Refuse(sender, messageId);
    // Notifications and replies nobody waits for are dropped.
}

bool IsBrokerLost() { return VeloGetError() == xVeloChannelLost || VeloGetError() == xVeloNotConnected; }

void LoseBroker(const char* message)
{
    SetBusConnected(0);
    DisconnectFromVelomux();  // releases what the lost channel left behind
    if (ToolBus.startedByBroker) ExitSimulator();
    PrintText(message);
    // The user learns of it now, not at the next key pressed.
    FlushConsole();
}

// Now while anything can happen at once, else the first timer's expiry, else the largest time.
xTime NextEventTime()
{
    if (ToolBus.environmentHandling || FirstReadyInstance() != nullptr) return GetNow();
    if (const xTimerRecord* timer = FirstTimer()) return timer->expiry;
    return xMaxTime;
}

// Reads "status time count" from QUIM's reply; false when it does not read so.
bool ReadSchedulingReply(const char* reply, xTime* time, std::int32_t* count)
{
    std::int32_t status = 0;
    BeginTextInput(reply);
    const bool read = ReadValue(&status, xIntegerSortNode.sortDescriptor) == 1 &&
                      ReadValue(time, xTimeSortNode.sortDescriptor) == 1 &&
                      ReadValue(count, xIntegerSortNode.sortDescriptor) == 1;
    EndTextInput();
    return read;
}

void FetchQuimSignals(std::int32_t count)
{
    for (std::int32_t i = 0; i < count; ++i) {
        char* reply = nullptr;
        if (SendRequestAndWait(ToolBus.quimClient, kFetchSignalRequest, nullptr, &reply) != 0) {
            FreeAndClear(reply);
            PrintText("Error in QUIM communication while receiving signals\n");
            return;
        }
        LinkPartners.injectSignalFromText(reply, 1);
        FreeAndClear(reply);
    }
}

void SynchroniseWithQuim()
{
    xTime next = NextEventTime();
    xOwnedTextBuffer text(kTimeTextSize);
    WriteValue(text, &next, xTimeSortNode.sortDescriptor);
    if (!FindQuimClient()) return;
    char* reply = nullptr;
    const int status = SendRequestAndWait(ToolBus.quimClient, kSchedulingRequest, TextBufferText(text), &reply);
    xTime now{};
    std::int32_t count = 0;
    if (status != 0 || !ReadSchedulingReply(reply, &now, &count)) {
        FreeAndClear(reply);
        PrintText("Error in QUIM communication while scheduling\n");
        return;
    }
    FreeAndClear(reply);
    // Simulated time never runs backwards: timers already due would be lost in the past. QUIM is asked at
    // every poll, so the refusal is told once until QUIM's time is taken again.
    if (IsTimeLess(now, GetNow())) {
        if (!ToolBus.quimBehindTold) PrintText("QUIM time is before Now: the time was not changed\n");
        ToolBus.quimBehindTold = 1;
    } else {
        Scheduler().Now = now;
        ToolBus.quimBehindTold = 0;
    }
    FetchQuimSignals(count);
}

// A request to the user interface; a UI that lets the wait run out is not waited for again until it speaks.
void RequestFromUI(std::int32_t requestId, const char* text)
{
    if (ToolBus.uiSilent) {
        SendBusMessage(ToolBus.uiClient, requestId, text);
        return;
    }
    char* reply = nullptr;
    if (SendRequestAndWait(ToolBus.uiClient, requestId, text, &reply) == kReplyNotReceived) ToolBus.uiSilent = 1;
    FreeAndClear(reply);
}

}  // namespace

bool IsCommandSource(std::int32_t sender)
{
    return sender != 0 && (sender == ToolBus.uiClient || sender == ToolBus.sdlEditorClient);
}

bool IsUserInterfaceClient(std::int32_t sender) { return sender != 0 && sender == ToolBus.uiClient; }

void HandleBusMessage(std::int32_t sender, std::int32_t messageId, const char* text, std::int32_t length)
{
    if (IsUserInterfaceClient(sender)) ToolBus.uiSilent = 0;
    switch (messageId) {
    case kStopRequest:
        return HandleStopRequest(sender);
    case kLeaveNotice:
        return HandleLeave(sender);
    case kInformationRequest:
        return HandleInformationRequest(sender, text, length);
    case kEnvironmentSignal:
        return LinkPartners.injectSignalFromText(text, 0);
    case kEditorCommand:
        if (ToolBus.sdlEditorClient != 0 && sender == ToolBus.sdlEditorClient) QueueRemoteCommand(sender, text, length);
        return;
    case kCommandRequest:
    case kOutputRequest:
        return HandleCommandLine(sender, messageId, text, length);
    default:
        return HandleOtherMessage(sender, messageId, text, length);
    }
}

void PollToolBus()
{
    // Lowered before the bus is read: whatever arrives from now on raises it again, and is read now or at the
    // next pass.
    LowerBusReadable();
    if (!ToolBus.connected) return;
    xBusMessage message{};
    while (ToolBus.connected && NextBusMessage(0, &message) == 0) {
        HandleBusMessage(message.sender, message.messageId, message.text, message.length);
        FreeBusMessage(&message);
    }
    ReportTurnedAwayMessages();
    if (ToolBus.connected && IsBrokerLost())
        return LoseBroker("\nLost contact with the Velomux. Running stand-alone.\n");
    if (ToolBus.connected && ToolBus.testToolHandling && ToolBus.nestedWaitClient == 0) SynchroniseWithQuim();
    if (IsPollWantedAtEveryPass()) RaiseBusReadable();
}

void WaitForRemoteCommand()
{
    xBusMessage message{};
    // Only the user interface's commands are waited for: once it has left, the keyboard is read again.
    while (IsUserInterfaceAttached() && !IsRemoteCommandPending()) {
        if (NextBusMessage(-1, &message) != 0) {
            if (IsBrokerLost()) LoseBroker("\nLost contact with the Velomux. Running stand alone.\n");
            return;
        }
        HandleBusMessage(message.sender, message.messageId, message.text, message.length);
        FreeBusMessage(&message);
        ReportTurnedAwayMessages();
    }
}

void SendOutputToUI(const char* text) { RequestFromUI(kOutputRequest, text); }

void SendReadyToUI() { RequestFromUI(kReadyRequest, "0"); }

void SendCommandDone() { SendBusMessage(ToolBus.uiClient, kCommandReply, "0"); }

int SendCapturedOutput(std::int32_t receiver, const char* text)
{
    return SendBusMessage(receiver, kInformationReply, text);
}

void SendCapturedOutputToSource(const char* text) { SendCapturedOutput(ToolBus.lastCommandSource, text); }
