// The request forms the tool links use: a request whose reply is only a status, and one that answers a number.
#pragma once

#include <cstdint>
#include <string>

// Sends the request (text null: without data) and waits; the reply text is freed. The status: 0 success.
int RequestStatus(std::int32_t receiver, std::int32_t requestId, const char* text);
int RequestStatus(std::int32_t receiver, std::int32_t requestId, const std::string& text);
// True when the request succeeded and its reply reads as "%d %d"; the second number in *second.
bool RequestSecondNumber(std::int32_t receiver, std::int32_t requestId, const std::string& text, std::int32_t* second);
