// A trace line or block assembled in one reused buffer and handed to the output sink in one piece.
#include "monitor/trace/trace_line.h"

#include "runtime/host/output_sink.h"
#include "runtime/notation/value_writer.h"

namespace {

constexpr std::uint32_t kLineCapacity = 256;

}  // namespace

xTextBuffer xTraceLine::NewLineBuffer() { return NewTextBuffer(kLineCapacity); }

xTraceLine& xTraceLine::AppendNumber(std::int64_t number)
{
    char digits[24];
    char* end = digits + sizeof digits;
    char* first = end;
    std::uint64_t magnitude = number < 0 ? 0 - static_cast<std::uint64_t>(number) : static_cast<std::uint64_t>(number);
    do {
        *--first = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (number < 0) *--first = '-';
    return Append(std::string_view(first, static_cast<std::size_t>(end - first)));
}

xTraceLine& xTraceLine::AppendPId(xPId pid)
{
    WritePIdText(buffer_, pid);
    return *this;
}

xTraceLine& xTraceLine::AppendTime(xTime time)
{
    WriteTimeText(buffer_, time);
    return *this;
}

void xTraceLine::Print()
{
    TerminateTextBuffer(buffer_);
    // The length is known (a line holds no NUL): the sink need not measure it again.
    PrintTextOfLength(TextBufferText(buffer_), TextBufferLength(buffer_));
    ClearTextBuffer(buffer_);
}

void ResetTraceLine()
{
    if (xTraceLine::idle_ != nullptr) FreeTextBuffer(&xTraceLine::idle_);
}
