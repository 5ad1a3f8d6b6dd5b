// Time stamps of bus messages: the local time of day as the number HHMMSSmmm.
#pragma once

#include <cstdint>

std::int32_t MessageStampOf(int hours, int minutes, int seconds, int milliseconds);
std::int32_t GetMessageStamp();
