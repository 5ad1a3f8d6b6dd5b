// The connect handshake with the broker.
#include "toolbus/transport/velo_handshake.h"

#include <cctype>
#include <chrono>
#include <cstring>
#include <string_view>

#include "toolbus/support/bus_memory.h"
#include "toolbus/support/program_path.h"
#include "toolbus/transport/velo_connection.h"

namespace {

// A path from the root has no directory part when its file lies there, yet it is
// already absolute and must not be put below the current directory.
bool IsFromTheRoot(const char* programPath)
{
    // A path that cannot be parsed counts as not from the root, so it is joined to the current
    // directory like a bare file name.
    xParsedPath* path = ParsePath(programPath);
    const bool fromRoot = path != nullptr && path->relative == 0;
    FreeParsedPath(path);
    return fromRoot;
}

std::string AbsoluteProgramPath(const char* programPath)
{
    // A path with a directory part, or one from the root, goes out as given. A bare file name is
    // placed under the current directory. An empty result, when there is no current directory,
    // makes BuildHandshakeText send the tool type alone.
    char* directoryPart = GetDirectoryPart(programPath);
    const bool hasDirectory = directoryPart[0] != '\0';
    FreeBlock(directoryPart);
    if (hasDirectory || IsFromTheRoot(programPath)) return programPath;
    char* current = GetCurrentDirectoryText(nullptr);
    if (current == nullptr) return {};
    std::string joined = JoinDirectoryAndFile(current, programPath);
    FreeBlock(current);
    return joined;
}

void SkipSpace(std::string_view& text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
}

// One decimal integer in 32 bits after optional white space and sign.
bool TakeInteger(std::string_view& text, std::int32_t* value)
{
    SkipSpace(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    std::int64_t number = 0;
    std::size_t digits = 0;
    while (digits < text.size() && std::isdigit(static_cast<unsigned char>(text[digits]))) {
        number = number * 10 + (text[digits] - '0');
        // The bound INT32_MAX + 1 lets "-2147483648" through to become INT32_MIN. It also stops a
        // long run of digits before the 64-bit sum could overflow. "2147483648" with no sign
        // passes here but fails the range check below.
        if (number > std::int64_t{INT32_MAX} + 1) return false;
        ++digits;
    }
    // A sign with no digits fails, though the sign has already been consumed; the whole parse then
    // fails anyway.
    if (digits == 0) return false;
    text.remove_prefix(digits);
    if (negative) number = -number;
    if (number > INT32_MAX || number < INT32_MIN) return false;
    *value = static_cast<std::int32_t>(number);
    return true;
}

bool TakeWord(std::string_view& text)
{
    // Only checks that something other than white space remains; nothing is consumed.
    SkipSpace(text);
    return !text.empty();
}

int HoldFrame(xVelomuxMessage* frame)
{
    // Past maxHeldFrames the frame is freed and the wait ends with xVeloNoMessage, so a chatty
    // broker cannot hold the handshake open without limit.
    if (static_cast<int>(veloConnection.heldFrames.size()) >= veloConnection.limits.maxHeldFrames) {
        FreeMessageData(frame);
        return FailWithVeloError(xVeloNoMessage);
    }
    veloConnection.heldFrames.push_back(*frame);
    // The held copy now owns the data block, so the record passed to the next receive no longer
    // points at it.
    frame->data = nullptr;
    frame->length = 0;
    return 0;
}

}  // namespace

std::string BuildHandshakeText(std::int32_t toolType, const char* programPath)
{
    std::string text = std::to_string(toolType);
    if (programPath == nullptr || programPath[0] == '\0') return text;
    const std::string path = AbsoluteProgramPath(programPath);
    // Tool type, space, path and NUL must fit. With "26000", the path may have at most 1036 − 7 =
    // 1029 characters.
    if (path.empty() || text.size() + 1 + path.size() + 1 > kHandshakeTextArea) return text;
    return text + ' ' + path;
}

int ParseConnectReply(const char* data, std::int32_t length, xConnectReply* reply)
{
    if (data == nullptr || length <= 0) return -1;
    std::string_view text(data, static_cast<std::size_t>(length));
    // The text ends at the first NUL, or at length when there is none.
    text = text.substr(0, text.find('\0'));
    xConnectReply parsed{};
    // Status, then client id, then at least one non-space character for the text field.
    if (!TakeInteger(text, &parsed.status) || !TakeInteger(text, &parsed.clientId) || !TakeWord(text)) return -1;
    *reply = parsed;
    return 0;
}

int AwaitConnectReply(xVelomuxMessage* reply)
{
    using Clock = std::chrono::steady_clock;
    // The deadline is fixed once, and each receive gets only what is left of it, so held frames
    // never lengthen the wait.
    const auto deadline = Clock::now() + std::chrono::milliseconds(veloConnection.limits.handshakeReplyMs);
    veloConnection.handshakeWaiting = true;
    int result = -1;
    for (;;) {
        // Truncation turns less than a millisecond into 0, which ends the wait instead of polling.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            result = FailWithVeloError(xVeloNoMessage);
            break;
        }
        // A transport failure keeps the transport's own error as the reason.
        if (veloConnection.transport->Receive(reply, static_cast<int>(left)) != 0) break;
        if (reply->messageId == xVeloConnectReply) {
            result = 0;
            break;
        }
        if (HoldFrame(reply) != 0) break;
    }
    // Every exit from the loop is a break, so the flag is always cleared.
    veloConnection.handshakeWaiting = false;
    return result;
}
