// Standard input read in blocks into a buffer of our own, which every wait for input looks at first.
#include "runtime/host/standard_input.h"

#include "runtime/host/command_input.h"
#include "runtime/host/termination.h"

#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>

namespace {

// The buffer lives in the command sources' record, which ResetCommandInput empties.
xStandardInputBuffer& input = CommandSources.standardInputBuffer;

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
