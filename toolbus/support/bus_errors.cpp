// Error texts of the bus client.
#include "toolbus/support/bus_errors.h"

#include <cstdio>
#include <cstring>

#include "runtime/host/host.h"

const char* GetErrnoText(int number)
{
    if (number <= 0) return "unknown error";
    // The host answers "Error %d" for numbers outside the library's list.
    char fallback[32];
    std::snprintf(fallback, sizeof fallback, "Error %d", number);
    const char* text = GetSystemErrorText(number);
    return std::strcmp(text, fallback) == 0 ? "unknown error" : text;
}
