// The simulator's messages on the bus: receiving, sending, requests that wait for their reply, the deferred queue.
#pragma once

#include <cstdint>

// One message taken from the bus or from the deferred queue; the text is owned.
struct xBusMessage {
    std::int32_t sender;
    std::int32_t messageId;
    char* text;  // NUL-terminated; null when the message had no data
    std::int32_t length;
};

void FreeBusMessage(xBusMessage* message);

// Message ids TTHNN: hundreds digit 1 a request, 2 its reply, 0 a notification.
bool IsRequestId(std::int32_t messageId);
// The message answers the request: hundreds digit 2, same thousands and same last two digits.
bool IsReplyTo(std::int32_t requestId, std::int32_t messageId);

// Results of SendRequestAndWait other than the reply's own status.
constexpr int kReplyUnreadable = 10;  // no text, or a text that does not begin with an integer
constexpr int kRequestNotSent = 11;
constexpr int kReplyNotReceived = 12;  // the bus failed, the receiver left, or the wait ran out

// timeoutMs: 0 polls, -1 waits without limit. 0, or -1 with the reason in VeloGetError.
int ReceiveBusMessage(int timeoutMs, xBusMessage* message);
// Receiver 0 broadcasts. The text travels with its NUL. 0 sent, 1 failed.
int SendBusMessage(std::int32_t receiver, std::int32_t messageId, const char* text);
int BroadcastBusMessage(std::int32_t messageId, const char* text);

// Sends the request and waits, at most ToolBus.replyWaitMs without a message that moves it on, for the
// reply from the receiver (or from the broker). Other messages are deferred, except while waiting for
// QUIM's scheduling reply, when they are handled at once and may run the monitor nested. Answers the
// reply's status with its text in *reply (the caller frees it), or one of the results above.
int SendRequestAndWait(std::int32_t receiver, std::int32_t requestId, const char* text, char** reply);

// Bounds of the deferred queue: a partner that floods the simulator while it waits for a reply must not
// exhaust its memory. The first message is taken whatever its size.
constexpr int kMaxDeferredMessages = 1000;
constexpr std::size_t kMaxDeferredBytes = 8 * 1024 * 1024;

// Takes the message over and appends it to the deferred queue.
void DeferBusMessage(xBusMessage* message);
// As DeferBusMessage within the bounds. Beyond them a request is refused at once with kSimulatorBusy and
// anything else dropped, both counted for ReportTurnedAwayMessages; a reply that a wait under way still
// waits for, and the leave of a partner, are kept in any case (once each).
void DeferWithinBounds(xBusMessage* message);
// Tells once how many messages were turned away since it last told.
void ReportTurnedAwayMessages();
// The first deferred reply to the request from the receiver or from the broker: 1 taken, 0 none.
int TakeDeferredReply(std::int32_t requestId, std::int32_t receiver, xBusMessage* message);
// The head of the deferred queue, else a message from the bus.
int NextBusMessage(int timeoutMs, xBusMessage* message);
int CountDeferredMessages();
void DropDeferredMessages();
