// Time stamps of bus messages.
#include "toolbus/support/message_stamp.h"

#include <sys/time.h>

#include <ctime>

std::int32_t MessageStampOf(int hours, int minutes, int seconds, int milliseconds)
{
    // For 13:05:09.042 the stamp is 130509042. The largest value, 235959999, fits in 32 bits.
    return hours * 10000000 + minutes * 100000 + seconds * 1000 + milliseconds;
}

std::int32_t GetMessageStamp()
{
    timeval now{};
    gettimeofday(&now, nullptr);
    std::tm local{};
    const std::time_t seconds = now.tv_sec;
    localtime_r(&seconds, &local);
    // Dividing microseconds by 1000 truncates, which keeps milliseconds in the range 0 to 999.
    return MessageStampOf(local.tm_hour, local.tm_min, local.tm_sec, static_cast<int>(now.tv_usec / 1000));
}
