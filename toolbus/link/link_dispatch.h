// Incoming bus messages, the poll between transitions with QUIM's time synchronisation, and the user interface.
#pragma once

#include <cstdint>

// Acts on one message. Command lines and stop requests are taken only from the user interface and the
// connected SDL editor (a stop also from the broker, sender 0); other senders get the refusal reply.
void HandleBusMessage(std::int32_t sender, std::int32_t messageId, const char* text, std::int32_t length);

// Handles every message that is already there, notices the loss of the broker, and with test-tool
// handling on exchanges the next event time and the due signals with QUIM. Costs nothing stand-alone.
void PollToolBus();
// Handles bus messages until a command line is queued; returns when the user interface leaves and on any
// bus failure.
void WaitForRemoteCommand();

// The user interface: output waits for its reply (for none once it has let a wait run out, until it
// speaks again); the command-done message does not wait.
void SendOutputToUI(const char* text);
void SendReadyToUI();
void SendCommandDone();
// The answer to an information request, as message 18207. As SendBusMessage.
int SendCapturedOutput(std::int32_t receiver, const char* text);
// The answer of a command that came in an information request, to the client that sent it.
void SendCapturedOutputToSource(const char* text);

// The senders whose command lines run: the user interface and the connected SDL editor.
bool IsCommandSource(std::int32_t sender);
bool IsUserInterfaceClient(std::int32_t sender);
