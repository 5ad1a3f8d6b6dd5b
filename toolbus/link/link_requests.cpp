// The simulator's messages on the bus: receive and send, requests with their bounded wait, the deferred queue.
#include "toolbus/link/link_requests.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "runtime/host/command_input.h"
#include "runtime/host/host.h"
#include "runtime/host/output_sink.h"
#include "runtime/host/termination.h"
#include "runtime/kernel/kernel_hooks.h"
#include "toolbus/link/bus_readiness.h"
#include "toolbus/link/link_dispatch.h"
#include "toolbus/link/link_message_ids.h"
#include "toolbus/link/simulator_link.h"
#include "toolbus/transport/velo_client.h"

namespace {

using Clock = std::chrono::steady_clock;

bool IsFromReceiver(const xBusMessage& message, std::int32_t receiver)
{
    return message.sender == receiver || message.sender == 0;
}

bool IsLeaveOf(const xBusMessage& message, std::int32_t receiver)
{
    return receiver != 0 && message.messageId == kLeaveNotice && message.sender == receiver;
}

// The replies that the waits under way wait for, innermost first: a wait can run the monitor nested, whose
// own waits then defer the outer reply.
struct xAwaitedReply {
    std::int32_t requestId;
    std::int32_t receiver;
    const xAwaitedReply* outer;
};

const xAwaitedReply* awaitedReplies = nullptr;

class xAwaiting {
public:
    xAwaiting(std::int32_t requestId, std::int32_t receiver) : reply_{requestId, receiver, awaitedReplies}
    {
        awaitedReplies = &reply_;
    }
    ~xAwaiting() { awaitedReplies = reply_.outer; }
    xAwaiting(const xAwaiting&) = delete;
    xAwaiting& operator=(const xAwaiting&) = delete;

private:
    xAwaitedReply reply_;
};

bool IsAwaitedReply(const xBusMessage& message)
{
    for (const xAwaitedReply* wait = awaitedReplies; wait != nullptr; wait = wait->outer)
        if (IsReplyTo(wait->requestId, message.messageId) && IsFromReceiver(message, wait->receiver)) return true;
    return false;
}

// The leave of a partner the link keeps track of, or of a client a wait under way waits for.
bool IsLeaveThatMatters(const xBusMessage& message)
{
    const std::int32_t sender = message.sender;
    if (message.messageId != kLeaveNotice || sender == 0) return false;
    if (sender == ToolBus.uiClient || sender == ToolBus.sdlEditorClient || sender == ToolBus.mscEditorClient ||
        sender == ToolBus.coverageViewerClient)
        return true;
    for (const xAwaitedReply* wait = awaitedReplies; wait != nullptr; wait = wait->outer)
        if (wait->receiver == sender) return true;
    return false;
}

bool IsDeferred(std::int32_t sender, std::int32_t messageId)
{
    for (const xDeferredMessage* entry = ToolBus.deferredHead; entry != nullptr; entry = entry->next)
        if (entry->sender == sender && entry->messageId == messageId) return true;
    return false;
}

bool IsWithinDeferBounds(const xBusMessage& message)
{
    if (ToolBus.deferredCount == 0) return true;
    const auto length = static_cast<std::size_t>(message.length > 0 ? message.length : 0);
    return ToolBus.deferredCount < kMaxDeferredMessages && ToolBus.deferredBytes + length <= kMaxDeferredBytes;
}

bool MustKeep(const xBusMessage& message)
{
    return (IsAwaitedReply(message) || IsLeaveThatMatters(message)) && !IsDeferred(message.sender, message.messageId);
}

void Unlinked(const xDeferredMessage* entry)
{
    --ToolBus.deferredCount;
    ToolBus.deferredBytes -= static_cast<std::size_t>(entry->length > 0 ? entry->length : 0);
}

// A bound that restarts whenever the wait makes progress of its own (a nested monitor run).
class xReplyDeadline {
public:
    xReplyDeadline() { Restart(); }
    void Restart() { end_ = Clock::now() + std::chrono::milliseconds(ToolBus.replyWaitMs); }
    // Milliseconds left, at least 1 while time remains; 0 when the wait has run out.
    int Left() const
    {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end_ - Clock::now()).count();
        return left > 0 ? static_cast<int>(left) : 0;
    }

private:
    Clock::time_point end_;
};

// The QUIM scheduling wait: the message is handled now; a command from the user interface runs the
// monitor nested, and a reply that reached it meanwhile ends the wait. True when the reply is in *reply.
bool HandleDuringSchedulingWait(std::int32_t receiver, xBusMessage* message, xBusMessage* reply,
                                xReplyDeadline& deadline)
{
    const bool command = message->messageId == kCommandRequest;
    HandleBusMessage(message->sender, message->messageId, message->text, message->length);
    FreeBusMessage(message);
    if (command && IsRemoteCommandPending()) {
        ToolBus.nestedWaitClient = receiver;
        xHooks.RunMonitor();
        ToolBus.nestedWaitClient = 0;
        deadline.Restart();
        if (ToolBus.nestedReplyPresent) {
            reply->text = ToolBus.nestedReplyText;
            reply->length = ToolBus.nestedReplyLength;
            ToolBus.nestedReplyText = nullptr;
            ToolBus.nestedReplyPresent = 0;
            return true;
        }
    }
    return TakeDeferredReply(kSchedulingRequest, receiver, reply) == 1;
}

// True with the reply's text in *reply; false when the bus failed, the receiver left or the wait ran out.
bool AwaitReply(std::int32_t receiver, std::int32_t requestId, xBusMessage* reply)
{
    const xAwaiting awaiting(requestId, receiver);
    xReplyDeadline deadline;
    for (;;) {
        const int left = deadline.Left();
        if (left == 0) return false;
        xBusMessage message{};
        if (ReceiveBusMessage(left, &message) != 0) return false;
        if (IsReplyTo(requestId, message.messageId) && IsFromReceiver(message, receiver)) {
            *reply = message;
            return true;
        }
        const bool leftBus = IsLeaveOf(message, receiver);
        if (requestId != kSchedulingRequest) {
            DeferWithinBounds(&message);
        } else if (HandleDuringSchedulingWait(receiver, &message, reply, deadline)) {
            return true;
        }
        if (leftBus) return false;
    }
}

// The integer status a reply text begins with; false when there is none.
bool ReadReplyStatus(const char* text, int* status)
{
    if (text == nullptr) return false;
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text) return false;
    *status = static_cast<int>(value);
    return true;
}

// Every wait on the bus (for the user interface's next command, for a reply) is cut into slices, so that a
// termination signal ends the program within one slice however long the wait would be.
constexpr int kTerminationSliceMs = 200;

int ReceiveTakingTermination(int timeoutMs, xBusMessage* message, char** data)
{
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : 0);
    for (;;) {
        TakeTermination();
        int slice = kTerminationSliceMs;
        if (timeoutMs >= 0) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(end - Clock::now()).count();
            slice = static_cast<int>(std::clamp<long long>(left, 0, kTerminationSliceMs));
        }
        const int received = VeloReceive(slice, &message->sender, &message->messageId, data, &message->length);
        if (received == 0 || VeloGetError() != xVeloNoMessage) return received;
        if (timeoutMs >= 0 && Clock::now() >= end) return -1;
    }
}

}  // namespace

void FreeBusMessage(xBusMessage* message)
{
    FreeAndClear(message->text);
    message->length = 0;
}

bool IsRequestId(std::int32_t messageId) { return messageId / 100 % 10 == 1; }

bool IsReplyTo(std::int32_t requestId, std::int32_t messageId)
{
    return IsRequestId(requestId) && messageId / 100 % 10 == 2 && messageId / 1000 == requestId / 1000 &&
           messageId % 100 == requestId % 100;
}

int ReceiveBusMessage(int timeoutMs, xBusMessage* message)
{
    *message = xBusMessage{};
    char* data = nullptr;
    if (ReceiveTakingTermination(timeoutMs, message, &data) != 0) return -1;
    if (data != nullptr) {
        const auto size = static_cast<std::size_t>(message->length) + 1;
        message->text = static_cast<char*>(AllocZeroed(size));
        std::memcpy(message->text, data, size - 1);
        VeloFreeData(data);
    }
    return 0;
}

int SendBusMessage(std::int32_t receiver, std::int32_t messageId, const char* text)
{
    const auto length = text != nullptr ? static_cast<std::int32_t>(std::strlen(text) + 1) : 0;
    const int sent =
        receiver != 0 ? VeloSendTo(receiver, messageId, text, length) : VeloBroadcast(messageId, text, length);
    return sent == 0 ? 0 : 1;
}

int BroadcastBusMessage(std::int32_t messageId, const char* text) { return SendBusMessage(0, messageId, text); }

int SendRequestAndWait(std::int32_t receiver, std::int32_t requestId, const char* text, char** reply)
{
    *reply = nullptr;
    if (SendBusMessage(receiver, requestId, text) != 0) return kRequestNotSent;
    xBusMessage answer{};
    if (!AwaitReply(receiver, requestId, &answer)) return kReplyNotReceived;
    int status = 0;
    if (!ReadReplyStatus(answer.text, &status)) {
        FreeBusMessage(&answer);
        return kReplyUnreadable;
    }
    *reply = answer.text;
    return status;
}

void DeferBusMessage(xBusMessage* message)
{
    auto* entry = static_cast<xDeferredMessage*>(AllocZeroed(sizeof(xDeferredMessage)));
    entry->sender = message->sender;
    entry->messageId = message->messageId;
    entry->text = message->text;
    entry->length = message->length;
    message->text = nullptr;
    if (ToolBus.deferredTail != nullptr)
        ToolBus.deferredTail->next = entry;
    else
        ToolBus.deferredHead = entry;
    ToolBus.deferredTail = entry;
    ++ToolBus.deferredCount;
    ToolBus.deferredBytes += static_cast<std::size_t>(entry->length > 0 ? entry->length : 0);
    // Taken from the channel already, it is announced by nothing else.
    RaiseBusReadable();
}

void DeferWithinBounds(xBusMessage* message)
{
    if (IsWithinDeferBounds(*message) || MustKeep(*message)) return DeferBusMessage(message);
    // The broker's own messages are never answered: a reply to client 0 would go to every client.
    if (IsRequestId(message->messageId) && message->sender != 0)
        SendBusMessage(message->sender, VeloReplyId(message->messageId), kSimulatorBusy);
    ++ToolBus.messagesTurnedAway;
    FreeBusMessage(message);
}

void ReportTurnedAwayMessages()
{
    const int count = ToolBus.messagesTurnedAway;
    if (count == 0) return;
    ToolBus.messagesTurnedAway = 0;
    PrintFormatted("Too many bus messages came while waiting for a reply: %d refused or dropped.\n", count);
}

int TakeDeferredReply(std::int32_t requestId, std::int32_t receiver, xBusMessage* message)
{
    xDeferredMessage* previous = nullptr;
    for (xDeferredMessage* entry = ToolBus.deferredHead; entry != nullptr; previous = entry, entry = entry->next) {
        const xBusMessage candidate{entry->sender, entry->messageId, entry->text, entry->length};
        if (!IsReplyTo(requestId, entry->messageId) || !IsFromReceiver(candidate, receiver)) continue;
        (previous != nullptr ? previous->next : ToolBus.deferredHead) = entry->next;
        if (ToolBus.deferredTail == entry) ToolBus.deferredTail = previous;
        Unlinked(entry);
        *message = candidate;
        FreeAndClear(entry);
        return 1;
    }
    return 0;
}

int NextBusMessage(int timeoutMs, xBusMessage* message)
{
    xDeferredMessage* head = ToolBus.deferredHead;
    if (head == nullptr) return ReceiveBusMessage(timeoutMs, message);
    *message = xBusMessage{head->sender, head->messageId, head->text, head->length};
    ToolBus.deferredHead = head->next;
    if (ToolBus.deferredHead == nullptr) ToolBus.deferredTail = nullptr;
    Unlinked(head);
    FreeAndClear(head);
    return 0;
}

int CountDeferredMessages()
{
    int count = 0;
    for (const xDeferredMessage* entry = ToolBus.deferredHead; entry != nullptr; entry = entry->next)
        ++count;
    return count;
}

void DropDeferredMessages()
{
    xBusMessage message{};
    while (ToolBus.deferredHead != nullptr) {
        NextBusMessage(0, &message);
        FreeBusMessage(&message);
    }
}
