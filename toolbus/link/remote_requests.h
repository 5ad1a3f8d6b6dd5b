// A tool's information request: a command line whose output is captured, or a "[n" question answered at once.
#pragma once

#include <cstdint>

// length counts the terminating NUL. A command line is queued and its output captured for the sender
// until the monitor has run it: null then. A "[1".."[4" request is answered now: the capture, starting
// "0 ". Any other "[" request answers "0 "; a request without text answers "Empty message".
const char* HandleRemoteRequest(std::int32_t source, const char* text, std::int32_t length);
