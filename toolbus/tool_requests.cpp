// Requests to the broker and to other tools: start, find, probe and stop tools, and their directories.
#include "toolbus/tool_requests.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/host.h"
#include "runtime/output_sink.h"
#include "toolbus/link_message_ids.h"
#include "toolbus/link_partners.h"
#include "toolbus/link_requests.h"
#include "toolbus/simulator_link.h"

namespace {

constexpr std::size_t kDirectorySize = 255;  // "%254s" and its NUL

// Sends the request and reads the number at position `wanted` (1-based) of a successful reply.
std::int32_t RequestNumber(std::int32_t receiver, std::int32_t requestId, const std::string& text, int wanted)
{
    char* reply = nullptr;
    const int status = SendRequestAndWait(receiver, requestId, text.c_str(), &reply);
    int numbers[3] = {};
    const int count = reply != nullptr ? std::sscanf(reply, "%d %d %d", &numbers[0], &numbers[1], &numbers[2]) : 0;
    FreeAndClear(reply);
    if (status != 0 || count < wanted) return 0;
    return numbers[wanted - 1];
}

// A new copy of the directory of a successful "%d %254s" reply, with room for one more character.
char* RequestDirectory(std::int32_t receiver, std::int32_t requestId, const char* text)
{
    char* reply = nullptr;
    const int status = SendRequestAndWait(receiver, requestId, text, &reply);
    int replyStatus = 0;
    char directory[kDirectorySize] = {};
    const int count = reply != nullptr ? std::sscanf(reply, "%d %254s", &replyStatus, directory) : 0;
    FreeAndClear(reply);
    if (status != 0 || count != 2) return nullptr;
    auto* copy = static_cast<char*>(AllocZeroed(std::strlen(directory) + 2));
    std::strcpy(copy, directory);
    return copy;
}

}  // namespace

std::int32_t StartTool(std::int32_t toolType)
{
    return RequestNumber(0, kStartToolRequest, std::to_string(toolType), 2);
}

std::int32_t FindToolClient(std::int32_t toolType)
{
    return RequestNumber(0, kFindToolRequest, std::to_string(toolType), 3);
}

std::int32_t GetToolOfClient(std::int32_t clientId)
{
    return RequestNumber(0, kClientPresentRequest, std::to_string(clientId), 2);
}

void StopTool(std::int32_t clientId)
{
    char* reply = nullptr;
    SendRequestAndWait(clientId, kStopRequest, "1", &reply);
    FreeAndClear(reply);
}

std::int32_t StartToolForSimulator(std::int32_t toolType)
{
    const std::string text = std::to_string(toolType) + " simulator " + LinkPartners.systemName() + " " +
                             std::to_string(ToolBus.ownClientId);
    return RequestNumber(0, kStartToolRequest, text, 2);
}

std::int32_t StartSimUI()
{
    if (ToolBus.connected) ToolBus.uiClient = StartToolForSimulator(kSimulatorUIToolType);
    return ToolBus.uiClient;
}

char* GetOrganizerDirectory()
{
    if (!IsUserInterfaceAttached()) return nullptr;
    const std::int32_t organizer = FindToolClient(kOrganizerToolType);
    if (organizer == 0) return nullptr;
    char* directory = RequestDirectory(organizer, kOrganizerDirectoryRequest, "0");
    // The directory is joined to file names as it is: it must end in a separator.
    if (directory != nullptr && directory[std::strlen(directory) - 1] != '/') std::strcat(directory, "/");
    return directory;
}

char* GetInstallationDirectory()
{
    if (!ToolBus.connected) return nullptr;
    const std::int32_t broker = FindToolClient(kBrokerToolType);
    if (broker == 0) return nullptr;
    return RequestDirectory(broker, kInstallDirectoryRequest, "");
}

bool FindQuimClient()
{
    if (ToolBus.quimClient == 0) ToolBus.quimClient = FindToolClient(kQuimToolType);
    if (ToolBus.quimClient != 0) return true;
    PrintText("\nNo contact with QUIM.\n");
    PrintText("Continuing without QUIM communication.\n");
    ToolBus.testToolHandling = 0;
    return false;
}
