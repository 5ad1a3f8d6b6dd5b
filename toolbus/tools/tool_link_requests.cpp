// The request forms the tool links use: a request whose reply is only a status, and one that answers a number.
#include "toolbus/tools/tool_link_requests.h"

#include <cstdio>

#include "runtime/host/host.h"
#include "toolbus/link/link_requests.h"

int RequestStatus(std::int32_t receiver, std::int32_t requestId, const char* text)
{
    char* reply = nullptr;
    const int status = SendRequestAndWait(receiver, requestId, text, &reply);
    FreeAndClear(reply);
    return status;
}

int RequestStatus(std::int32_t receiver, std::int32_t requestId, const std::string& text)
{
    return RequestStatus(receiver, requestId, text.c_str());
}

bool RequestSecondNumber(std::int32_t receiver, std::int32_t requestId, const std::string& text, std::int32_t* second)
{
    char* reply = nullptr;
    const int status = SendRequestAndWait(receiver, requestId, text.c_str(), &reply);
    int first = 0;
    int number = 0;
    const bool read = status == 0 && reply != nullptr && std::sscanf(reply, "%d %d", &first, &number) == 2;
    FreeAndClear(reply);
    if (read) *second = number;
    return read;
}
