// The window-message transport to the broker.
#include "toolbus/transport/window_transport.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>

#include "toolbus/support/bus_memory.h"
#include "toolbus/transport/velo_connection.h"

namespace {

// Class names and titles are read to this many characters, as a longer one cannot be the broker's.
constexpr std::size_t kWindowTextLimit = 99;

int SendToBroker(std::int32_t messageId, const char* data, std::int32_t length, std::int32_t stamp,
                 std::int32_t receiver)
{
    return SendByWindowMessage(messageId, data, length, stamp, receiver, veloConnection.ownClientId);
}

bool OldBrokerWindowExists()
{
    xWindowEntry old{};
    return FindWindowEntry(kBrokerWindowClass, kOldBrokerWindowTitle, &old);
}

void SetText(const char** text, const char* value)
{
    if (text != nullptr) *text = value;
}

// No window of the broker: an old broker's window is worth telling apart, as that broker cannot serve us.
int FailToFindBroker(const char** text)
{
    if (OldBrokerWindowExists()) {
        SetText(text, "Old velomux window");
        return FailWithVeloError(xVeloOldBrokerWindow);
    }
    SetText(text, "Could not find velomux window");
    return FailWithVeloError(xVeloNoBroker);
}

bool IsForClientWindow(const xWindowMessage& message, std::uint32_t id)
{
    return message.window == windowChannel.clientWindow && message.message == id;
}

xSizedBuffer* HolderOf(const xWindowMessage& message) { return reinterpret_cast<xSizedBuffer*>(message.lParam); }

bool ReadHolder(const xSizedBuffer* holder, xVelomuxMessage* frame)
{
    if (holder == nullptr || holder->data == nullptr || holder->size < sizeof(xVelomuxMessage)) return false;
    std::memcpy(frame, holder->data, sizeof *frame);
    return true;
}

void FreeHolder(xSizedBuffer* holder)
{
    xVelomuxMessage frame{};
    if (ReadHolder(holder, &frame)) FreeSizedBuffer(frame.data);
    FreeSizedBuffer(holder);
}

// The block comes from another process: its header and its length are believed only within the datagram.
bool ReadBlock(const xCopyData* copy, xCopyDataBlock* header, const char** data)
{
    if (copy == nullptr || copy->data == nullptr || copy->size < kCopyDataHeaderSize) return false;
    std::memcpy(header, copy->data, kCopyDataHeaderSize);
    if (!IsFrameLengthAcceptable(header->length)) return false;
    if (static_cast<std::size_t>(header->length) > copy->size - kCopyDataHeaderSize) return false;
    *data = static_cast<const char*>(copy->data) + kCopyDataHeaderSize;
    return true;
}

std::intptr_t TakeInCopyData(xWindowHandle window, const xCopyData* copy)
{
    xCopyDataBlock header{};
    const char* data = nullptr;
    if (!ReadBlock(copy, &header, &data)) return 0;
    xVelomuxMessage frame{header.messageId, NewSizedBuffer(static_cast<std::uint32_t>(header.length)),
                          header.length,    header.sender,
                          header.stamp,     header.receiver};
    if (header.length > 0) std::memcpy(frame.data->data, data, static_cast<std::size_t>(header.length));
    xSizedBuffer* holder = NewSizedBuffer(sizeof frame);
    std::memcpy(holder->data, &frame, sizeof frame);
    if (!PostWindowMessage(window, xWmFrameArrived, 0, reinterpret_cast<std::intptr_t>(holder))) {
        FreeHolder(holder);
        return 0;
    }
    return 1;
}

// Frames that are not the connect reply and arrive while the handshake waits are held by the handshake
// itself, in order, for the first receives after it; they need not circulate through the queue here.
std::intptr_t MakeFrameReady(xWindowHandle window, std::intptr_t holder)
{
    if (holder == 0) return 0;
    if (!PostWindowMessage(window, xWmFrameReady, 0, holder)) FreeHolder(reinterpret_cast<xSizedBuffer*>(holder));
    return 0;
}

int TakeReadyFrame(const xWindowMessage& ready, xVelomuxMessage* message)
{
    xSizedBuffer* holder = HolderOf(ready);
    xVelomuxMessage frame{};
    if (!ReadHolder(holder, &frame)) {
        FreeSizedBuffer(holder);
        return FailWithVeloError(xVeloNoMessage);
    }
    message->messageId = frame.messageId;
    message->length = frame.length;
    message->sender = frame.sender;
    message->stamp = frame.stamp;
    message->receiver = frame.receiver;
    if (frame.length > 0) {
        const auto length = static_cast<std::uint32_t>(frame.length);
        message->data = NewSizedBuffer(length + 1);
        std::memcpy(message->data->data, frame.data->data, length);
    }
    FreeHolder(holder);
    return 0;
}

// A poll: what has already arrived at the client window is taken in now, without waiting (the main loop
// polls between transitions and must never sleep there), and the first ready frame is handed over.
// Taking in at most this many blocks per poll keeps the queue short; the next poll takes the rest.
constexpr int kBlocksTakenInPerPoll = 64;

// A broker whose window has gone sends nothing to say so, as a socket's end does: its window is looked for
// once nothing more has come from it.
bool IsBrokerWindowGone() { return windowChannel.brokerWindowKnown && !IsWindowPresent(windowChannel.brokerWindow); }

// The polls at the prompt come every few milliseconds, and between transitions far more often: they look for
// the broker's window only once in a wait's time.
bool IsBrokerWindowGoneAtPoll()
{
    const auto now = std::chrono::steady_clock::now();
    if (now < windowChannel.nextBrokerLook) return false;
    windowChannel.nextBrokerLook = now + std::chrono::milliseconds(kBrokerLookMs);
    return IsBrokerWindowGone();
}

int PollArrivedFrame(xWindowHandle window, xVelomuxMessage* message)
{
    TakeInArrivedBlocks(window, kBlocksTakenInPerPoll);
    xWindowMessage held{};
    while (PeekWindowMessage(&held, window, xWmFrameArrived, xWmFrameArrived))
        DispatchWindowMessage(held);
    xWindowMessage ready{};
    if (PeekWindowMessage(&ready, window, xWmFrameReady, xWmFrameReady)) return TakeReadyFrame(ready, message);
    if (IsBrokerWindowGoneAtPoll()) return DropVeloChannel();
    return FailWithVeloError(xVeloNoMessage);
}

// Waits for the next message of the thread and dispatches it; false when nothing could come any more.
bool NextDispatched(xWindowMessage* current)
{
    if (!GetWindowMessage(current)) return false;
    DispatchWindowMessage(*current);
    return true;
}

bool IsClientTimer(const xWindowMessage& message, std::uintptr_t id)
{
    return IsForClientWindow(message, xWmTimer) && message.wParam == id;
}

// Dispatches the thread's messages until a frame is ready, the receive timer ends the wait, or the broker's
// window is found gone; every block that arrived before is taken in ahead of the timers.
int WaitForReadyFrame(xVelomuxMessage* message)
{
    xWindowMessage current{};
    for (;;) {
        if (!NextDispatched(&current)) return DropVeloChannel();
        if (IsForClientWindow(current, xWmFrameReady)) return TakeReadyFrame(current, message);
        if (IsClientTimer(current, kReceiveTimerId)) return FailWithVeloError(xVeloNoMessage);
        if (IsClientTimer(current, kBrokerLookTimerId) && IsBrokerWindowGone()) return DropVeloChannel();
    }
}

}  // namespace

const xVeloTransport windowTransport = {OpenWindowChannel, CloseWindowChannel, SendToBroker, ReceiveByWindowMessage,
                                        WindowChannelDescriptor};

xWindowChannel windowChannel{};

std::uint32_t CopyDataBlockSize(std::int32_t length)
{
    return length <= 1 ? sizeof(xCopyDataBlock) : static_cast<std::uint32_t>(length) + sizeof(xCopyDataBlock);
}

void ResetWindowChannel()
{
    DestroyClientWindow();
    windowChannel = xWindowChannel{};
}

int OpenWindowChannel(const xBrokerAddress* broker)
{
    std::int32_t brokerPid = broker->brokerPid;
    if (brokerPid == 0 && (brokerPid = FindVelomuxPid()) == 0) return -1;
    veloConnection.brokerPid = brokerPid;
    SetCopyDataStallMs(veloConnection.limits.sendStallMs);
    if (CreateClientWindow(nullptr) != 0) return -1;
    if (FindVelomuxWindow(brokerPid, nullptr) != 0) {
        // Leaving the window would make the next connect fail to register its class.
        DestroyClientWindow();
        return -1;
    }
    return 0;
}

int WindowChannelDescriptor() { return LocalWindowDescriptor(windowChannel.clientWindow); }

void CloseWindowChannel()
{
    DestroyClientWindow();
    windowChannel.brokerWindowKnown = false;
    windowChannel.brokerWindow = xWindowEntry{};
}

std::int32_t FindVelomuxPid()
{
    windowChannel.candidates.clear();
    EnumerateWindows(CollectVelomuxWindow, nullptr);
    if (windowChannel.candidates.size() == 1) return windowChannel.candidates.front();
    if (windowChannel.candidates.size() > 1)
        FailWithVeloError(xVeloSeveralBrokers);
    else
        FailToFindBroker(nullptr);
    return 0;
}

int CollectVelomuxWindow(const xWindowEntry& window, void*)
{
    if (window.pid == LocalProcessId()) return 1;
    const std::string title = window.title.substr(0, kWindowTextLimit);
    const std::string className = window.className.substr(0, kWindowTextLimit);
    if (title.empty() || className != kBrokerWindowClass) return 1;
    const std::int32_t brokerPid = ConvertDecimal(title.c_str());
    // An entry outlives a broker that was killed, and its process id is soon another program's: only a window
    // that answers is a broker.
    if (brokerPid == 0 || !IsWindowPresent(window)) return 1;
    if (windowChannel.candidates.size() < kMaxBrokerCandidates) windowChannel.candidates.push_back(brokerPid);
    return 1;
}

int FindVelomuxWindow(std::int32_t brokerPid, const char** text)
{
    xWindowEntry found{};
    if (!FindWindowEntry(kBrokerWindowClass, std::to_string(brokerPid).c_str(), &found)) return FailToFindBroker(text);
    windowChannel.brokerWindow = found;
    windowChannel.brokerWindowKnown = true;
    return 0;
}

int CreateClientWindow(const char** text)
{
    if (RegisterWindowClass(kClientWindowClass, ClientWindowProc) != 0) {
        SetText(text, "Failed to register velomux window class");
        return FailWithVeloError(xVeloChannelLost);
    }
    windowChannel.classRegistered = true;
    // Our windows are never shown, so the client window is hidden from the start.
    windowChannel.clientWindow =
        CreateLocalWindow(kClientWindowClass, std::to_string(veloConnection.ownClientId).c_str());
    if (windowChannel.clientWindow == 0) {
        DestroyClientWindow();
        SetText(text, "Failed to create local velomux window");
        return FailWithVeloError(xVeloChannelLost);
    }
    return 0;
}

void DestroyClientWindow()
{
    const xWindowHandle window = windowChannel.clientWindow;
    xWindowMessage held{};
    while (window != 0 && PeekWindowMessage(&held, window, xWmFrameArrived, xWmFrameReady))
        FreeHolder(HolderOf(held));
    if (IsLocalWindow(window)) DestroyLocalWindow(window);
    windowChannel.clientWindow = 0;
    if (windowChannel.classRegistered) UnregisterWindowClass(kClientWindowClass);
    windowChannel.classRegistered = false;
}

bool FindClientWindow(std::int32_t clientId, xWindowEntry* found)
{
    return FindWindowEntry(kClientWindowClass, std::to_string(clientId).c_str(), found);
}

int SendByWindowMessage(std::int32_t messageId, const char* buffer, std::int32_t length, std::int32_t stamp,
                        std::int32_t receiver, std::int32_t sender)
{
    if (!veloConnection.connected) return FailWithVeloError(xVeloNotConnected);
    // Checked before the block is sized, so a negative or absurd length never reaches the allocation.
    if (!IsFrameLengthAcceptable(length) || (length > 0 && buffer == nullptr))
        return FailWithVeloError(xVeloSendFailure);
    const std::uint32_t size = CopyDataBlockSize(length);
    auto* block = static_cast<char*>(std::calloc(1, size));
    if (block == nullptr) return FailWithVeloError(xVeloOutOfMemory);
    const xCopyDataBlock header{messageId, sender, receiver, stamp, length, {}};
    std::memcpy(block, &header, kCopyDataHeaderSize);
    if (length > 0) std::memcpy(block + kCopyDataHeaderSize, buffer, static_cast<std::size_t>(length));

    xWindowEntry target{};
    bool haveTarget = windowChannel.brokerWindowKnown;
    if (veloConnection.routeThroughBroker)
        target = windowChannel.brokerWindow;
    else
        haveTarget = FindClientWindow(receiver, &target);
    const bool delivered = haveTarget && IsLocalWindow(windowChannel.clientWindow) &&
                           SendCopyData(target, windowChannel.clientWindow, block, size) != 0;
    std::free(block);
    if (delivered) return 0;
    // The broker's window is gone, or takes nothing within the stall: every later frame would meet the same.
    return veloConnection.routeThroughBroker ? DropVeloChannel() : FailWithVeloError(xVeloChannelLost);
}

int ReceiveByWindowMessage(xVelomuxMessage* message, int timeoutMs)
{
    FreeMessageData(message);
    if (!veloConnection.connected) return FailWithVeloError(xVeloNotConnected);
    const xWindowHandle window = windowChannel.clientWindow;
    if (!IsLocalWindow(window)) return DropVeloChannel();

    xWindowMessage ready{};
    if (PeekWindowMessage(&ready, window, xWmFrameReady, xWmFrameReady)) return TakeReadyFrame(ready, message);
    if (timeoutMs == 0) return PollArrivedFrame(window, message);
    if (timeoutMs > 0) SetWindowTimer(window, kReceiveTimerId, timeoutMs);
    SetWindowTimer(window, kBrokerLookTimerId, kBrokerLookMs);
    const int received = WaitForReadyFrame(message);
    KillWindowTimer(window, kReceiveTimerId);
    KillWindowTimer(window, kBrokerLookTimerId);
    return received;
}

std::intptr_t ClientWindowProc(xWindowHandle window, std::uint32_t message, std::uintptr_t wParam, std::intptr_t lParam)
{
    if (HandleSocketNotification(window, message, wParam, lParam) != 0) return 0;
    switch (message) {
    case xWmCopyData:
        return TakeInCopyData(window, reinterpret_cast<const xCopyData*>(lParam));
    case xWmFrameArrived:
        return MakeFrameReady(window, lParam);
    default:
        return DefaultWindowProcedure(window, message, wParam, lParam);
    }
}

int HandleSocketNotification(xWindowHandle, std::uint32_t message, std::uintptr_t, std::intptr_t)
{
    return windowChannel.socketNotification != 0 && message == windowChannel.socketNotification ? 1 : 0;
}
