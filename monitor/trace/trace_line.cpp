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
    AppendDecimal(buffer_, number);
    return *this;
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
