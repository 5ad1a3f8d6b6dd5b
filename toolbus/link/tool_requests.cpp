// Requests to the broker and to other tools: start, find, probe and stop tools, and their directories.
#include "toolbus/link/tool_requests.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "runtime/host/host.h"
#include "runtime/host/output_sink.h"
#include "toolbus/link/link_message_ids.h"
#include "toolbus/link/link_partners.h"
#include "toolbus/link/link_requests.h"
#include "toolbus/link/simulator_link.h"

namespace {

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

// The directory of a successful "status directory" reply: all of the text after the status and its blanks
// (a directory may hold blanks), without a closing line end. A new copy with room for one more character,
// or null.
char* RequestDirectory(std::int32_t receiver, std::int32_t requestId, const char* text)
{
    char* reply = nullptr;
    const int status = SendRequestAndWait(receiver, requestId, text, &reply);
    char* copy = nullptr;
    if (status == 0 && reply != nullptr) {
        const char* directory = reply + std::strspn(reply, " \t");
        directory += std::strspn(directory, "+-0123456789");
        directory += std::strspn(directory, " \t");
        std::size_t length = std::strlen(directory);
        while (length > 0 && (directory[length - 1] == '\n' || directory[length - 1] == '\r'))
            --length;
        if (length > 0) {
            copy = static_cast<char*>(AllocZeroed(length + 2));
            std::memcpy(copy, directory, length);
        }
    }
    FreeAndClear(reply);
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
