// The bus client's interface over the connection and its transports.
#include "toolbus/transport/velo_client.h"

#include <cstdlib>
#include <cstring>

#include "toolbus/support/bus_memory.h"
#include "toolbus/transport/velo_transport.h"

namespace {

// Starting capacity of the send buffer in bytes; StageMessage grows it as needed.
constexpr std::uint32_t kSendBufferSize = 100;
// Added when growing, so a slightly longer message later need not grow it again: a 250-byte
// message grows the buffer to 350.
constexpr std::uint32_t kSendBufferSlack = 100;

// Types whose every message may be sent.
constexpr std::int32_t privilegedToolTypes[] = {2000,  16000, 19000, 25000, 26000, 32000, 33000, 40000, 41000,
                                                42000, 43000, 44000, 45000, 46000, 47000, 60000, 98000};
// Messages any tool may send.
constexpr std::int32_t openMessageIds[] = {1101, 1104, 3003, 3101, 16101, 18102, 18103, 26001};

template <std::size_t N>
bool Contains(const std::int32_t (&table)[N], std::int32_t value)
{
    for (std::int32_t entry : table)
        if (entry == value) return true;
    return false;
}

// The caller's list ends at an entry with messageId 0; a null list allows nothing.
bool IsListedByCaller(std::int32_t messageId)
{
    for (const xVeloMessageEntry* entry = veloConnection.allowedMessages; entry != nullptr && entry->messageId != 0;
         ++entry)
        if (entry->messageId == messageId) return true;
    return false;
}

// Checks and copies the message into the send buffer; the length sent, or -1.
std::int32_t StageMessage(std::int32_t messageId, const char* data, std::int32_t length)
{
    // The send buffer exists only between ConnectToVelomux and DisconnectFromVelomux, so its
    // absence marks a client that is not connected.
    if (veloConnection.sendBuffer == nullptr) return FailWithVeloError(xVeloNotInitialised);
    if (IsMessageAllowed(messageId) != 0) return FailWithVeloError(xVeloRefused);
    // Null data stages nothing and sends length 0 whatever length says; the filter above still
    // applies to it.
    if (data == nullptr) return 0;
    if (!IsFrameLengthAcceptable(length)) return FailWithVeloError(xVeloSendFailure);
    const auto size = static_cast<std::uint32_t>(length);
    // Grows only when too small and never shrinks, so the buffer keeps the largest size staged so
    // far.
    if (veloConnection.sendBuffer->size < size) GrowSizedBuffer(veloConnection.sendBuffer, size + kSendBufferSlack);
    std::memcpy(veloConnection.sendBuffer->data, data, size);
    return length;
}

}  // namespace

int ConnectToVelomux(std::int32_t toolType, const char* programPath, const xVeloMessageEntry* allowed)
{
    // Any value of VELODEBUG, even an empty one, turns the send filter off; nothing here turns it
    // back on.
    if (std::getenv("VELODEBUG") != nullptr) veloConnection.filterOff = true;
    const int clientId = OpenVeloConnection(toolType, programPath);
    if (clientId == -1) return -1;
    // Discards data kept from an earlier connection's last receive.
    FreeMessageData(&veloConnection.lastReceived);
    veloConnection.ownToolType = toolType;
    veloConnection.allowedMessages = allowed;
    // An existing buffer is kept across reconnects.
    if (veloConnection.sendBuffer == nullptr) veloConnection.sendBuffer = NewSizedBuffer(kSendBufferSize);
    return clientId;
}

int DisconnectFromVelomux()
{
    // After this, sends and receives fail with xVeloNotInitialised until the next connect.
    FreeSizedBuffer(veloConnection.sendBuffer);
    veloConnection.sendBuffer = nullptr;
    FreeMessageData(&veloConnection.lastReceived);
    return CloseVeloConnection();
}

void LeaveVelomuxAtOnce(std::int32_t notice) { LeaveVeloConnectionAtOnce(notice); }

int VeloSendTo(std::int32_t receiver, std::int32_t messageId, const char* data, std::int32_t length)
{
    const std::int32_t staged = StageMessage(messageId, data, length);
    if (staged < 0) return -1;
    return TransportSendTo(messageId, veloConnection.sendBuffer->data, staged, receiver);
}

int VeloBroadcast(std::int32_t messageId, const char* data, std::int32_t length)
{
    const std::int32_t staged = StageMessage(messageId, data, length);
    if (staged < 0) return -1;
    return TransportBroadcast(messageId, veloConnection.sendBuffer->data, staged);
}

// The outputs are cleared first, so a failed call leaves no stale data. The message is kept in
// lastReceived and replaced by the next receive; the caller gets its own copy with a closing zero
// byte, to be released with VeloFreeData.
int VeloReceive(int timeoutMs, std::int32_t* sender, std::int32_t* messageId, char** data, std::int32_t* length)
{
    if (data != nullptr) *data = nullptr;
    if (length != nullptr) *length = 0;
    if (veloConnection.sendBuffer == nullptr) return FailWithVeloError(xVeloNotInitialised);
    xVelomuxMessage& received = veloConnection.lastReceived;
    if (TransportReceive(&received, timeoutMs) != 0) return -1;
    if (sender != nullptr) *sender = received.sender;
    if (messageId != nullptr) *messageId = received.messageId;
    if (length != nullptr) *length = received.length;
    if (data != nullptr && received.length > 0) {
        const auto size = static_cast<std::uint32_t>(received.length);
        *data = static_cast<char*>(AllocOrExit(size + 1));
        std::memcpy(*data, received.data->data, size);
        (*data)[size] = '\0';
    }
    return 0;
}

void VeloFreeData(char* data)
{
    if (data != nullptr) FreeBlock(data);
}

std::uint16_t VeloGetError() { return veloConnection.lastError; }

// -1 while disconnected or without a transport.
int VeloReadableDescriptor()
{
    if (!veloConnection.connected || veloConnection.transport == nullptr) return -1;
    return veloConnection.transport->Descriptor();
}

int IsMessageAllowed(std::int32_t messageId)
{
    // Checked in order: the debug switch, ids above 100000, a privileged own tool type, the open
    // ids, then the caller's list. 0 allows, -1 refuses; for example 1101 passes for any tool.
    if (veloConnection.filterOff || messageId > 100000) return 0;
    if (Contains(privilegedToolTypes, veloConnection.ownToolType)) return 0;
    if (Contains(openMessageIds, messageId)) return 0;
    return IsListedByCaller(messageId) ? 0 : -1;
}
