// Standard input read in blocks into a buffer of our own, which every wait for input looks at first.
#include "runtime/host/standard_input.h"

#include "runtime/host/termination.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>

namespace {

// Lines that came together (from a pipe, or typed ahead) wait here, never in the C library's buffer, where the
// waits for the keyboard and for the tool bus could not see them.
struct xStandardInputBuffer {
    unsigned char bytes[4096];
    std::size_t next;
    std::size_t end;
};

xStandardInputBuffer input = {};

// False at the end of the input or on a read error; the buffer then stays empty.
bool Refill()
{
    for (;;) {
        WaitUntilReadable(STDIN_FILENO);
        const ssize_t count = ::read(STDIN_FILENO, input.bytes, sizeof input.bytes);
        if (count > 0) {
            input.next = 0;
            input.end = static_cast<std::size_t>(count);
            return true;
        }
        if (count < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        return false;
    }
}

}  // namespace

bool HasStandardInputWaiting() { return input.next < input.end; }

int TakeStandardInputByte()
{
    if (!HasStandardInputWaiting() && !Refill()) return EOF;
    return input.bytes[input.next++];
}

void PutBackStandardInputByte()
{
    if (input.next > 0) --input.next;
}
