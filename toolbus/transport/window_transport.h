// The window-message transport to the broker: its window, the client window, frame blocks, send and receive.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "toolbus/support/broker_location.h"
#include "toolbus/transport/local_windows.h"
#include "toolbus/transport/velo_transport.h"

constexpr const char* kBrokerWindowClass = "ZYT3-ZYT3";
constexpr const char* kOldBrokerWindowTitle = "ZYT Velomux";
constexpr const char* kClientWindowClass = "ZYT3-Client";

// Private messages to the client window; their lParam is a holder: an xSizedBuffer whose data is one
// xVelomuxMessage.
constexpr std::uint32_t xWmFrameArrived = xWmUser + 5;  // 1029: taken in, held
constexpr std::uint32_t xWmFrameReady = xWmUser + 6;    // 1030: ready for the receiver
constexpr std::uintptr_t kReceiveTimerId = 11111;
// While a receive waits, the broker's window is looked for at this timer: a broker that has gone sends nothing.
constexpr std::uintptr_t kBrokerLookTimerId = 11112;
constexpr int kBrokerLookMs = 100;

// Room for broker process ids found in one search; two already mean several brokers.
constexpr std::size_t kMaxBrokerCandidates = 1000;

// The frame as it travels between windows, all words in host byte order. The block is length + 24 bytes,
// and 24 when the length is 0 or 1; an empty frame carries one zero byte with the length 0.
struct xCopyDataBlock {
    std::int32_t messageId;
    std::int32_t sender;
    std::int32_t receiver;
    std::int32_t stamp;
    std::int32_t length;
    char data[4];
};

static_assert(sizeof(xCopyDataBlock) == 24, "the block size of an empty frame");
constexpr std::size_t kCopyDataHeaderSize = offsetof(xCopyDataBlock, data);

std::uint32_t CopyDataBlockSize(std::int32_t length);

struct xWindowChannel {
    bool classRegistered;
    xWindowHandle clientWindow;  // 0 when none
    bool brokerWindowKnown;
    xWindowEntry brokerWindow;
    std::vector<std::int32_t> candidates;  // broker process ids of the last search
    std::uint32_t socketNotification;      // the registered socket notification; 0 when none is
    // The polls look for the broker's window again from then on.
    std::chrono::steady_clock::time_point nextBrokerLook;
};

extern xWindowChannel windowChannel;

// Destroys the client window and forgets the broker window and the last search.
void ResetWindowChannel();

extern const xVeloTransport windowTransport;

// Finds the broker's process id (when none is known) and its window, and creates the client window.
int OpenWindowChannel(const xBrokerAddress* broker);
void CloseWindowChannel();
// The client window's descriptor, on which the broker's blocks arrive; -1 when there is no client window.
int WindowChannelDescriptor();

// The broker's process id, or 0 with the last error 1018 (several), 1019 (only an old broker's window)
// or 1004 (none). Windows of this process are never taken for the broker.
std::int32_t FindVelomuxPid();
// One window of the enumeration; always 1, so it goes on.
int CollectVelomuxWindow(const xWindowEntry& window, void* ignored);
// 0 with the broker window remembered, or -1 with 1019 ("Old velomux window") or 1004 ("Could not find
// velomux window"); *text is set only when text is not null.
int FindVelomuxWindow(std::int32_t brokerPid, const char** text);
// 0, or -1 with 1003 ("Failed to register velomux window class" or "Failed to create local velomux window").
int CreateClientWindow(const char** text);
// Frames still queued for the window are freed with it.
void DestroyClientWindow();
bool FindClientWindow(std::int32_t clientId, xWindowEntry* found);

// 0, or -1 with 1001, 1013, 1105, or 1003 when the block was not delivered (the connection stays open).
int SendByWindowMessage(std::int32_t messageId, const char* buffer, std::int32_t length, std::int32_t stamp,
                        std::int32_t receiver, std::int32_t sender);
// timeoutMs: 0 takes in, without waiting, what has already arrived and gives the first frame; -1 (or any
// negative) waits without limit.
// 0, or -1 with 1001, 1005, or 1003 when the client window or the broker's window is gone (the broker's is
// looked for when nothing has come: in a wait every kBrokerLookMs, and at most as often by the polls).
int ReceiveByWindowMessage(xVelomuxMessage* message, int timeoutMs);

std::intptr_t ClientWindowProc(xWindowHandle window, std::uint32_t message, std::uintptr_t wParam,
                               std::intptr_t lParam);
// 1 when the message is the registered socket notification (consumed, nothing else to do), else 0.
int HandleSocketNotification(xWindowHandle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam);
