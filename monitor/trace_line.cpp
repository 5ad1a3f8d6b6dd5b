// A trace line or block assembled in one reused buffer and handed to the output sink in one piece.
#include "monitor/trace_line.h"

#include <utility>

#include "monitor/qualified_names.h"
#include "runtime/output_sink.h"
#include "runtime/value_writer.h"

namespace {

constexpr std::uint32_t kLineCapacity = 256;
// A buffer grown past this by one long line is given back rather than kept.
constexpr std::uint32_t kLineKept = 5000;

// The buffer not in use; null while a line holds it.
xTextBuffer idleLine = nullptr;

} // namespace

xTraceLine::xTraceLine() : buffer_(std::exchange(idleLine, nullptr))
{
    if (buffer_ == nullptr)
        buffer_ = NewTextBuffer(kLineCapacity);
    ClearTextBuffer(buffer_);
}

xTraceLine::~xTraceLine()
{
    if (idleLine == nullptr && TextBufferCapacity(buffer_) <= kLineKept)
        idleLine = buffer_;
    else
        FreeTextBuffer(&buffer_);
}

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
    if (number < 0)
        *--first = '-';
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

xTraceLine& xTraceLine::AppendSymbolName(xSymbolNode* node) { return Append(QualifiedSymbolNameView(node)); }

void xTraceLine::Print()
{
    TerminateTextBuffer(buffer_);
    PrintText(TextBufferText(buffer_));
    ClearTextBuffer(buffer_);
}

void ResetTraceLine()
{
    if (idleLine != nullptr)
        FreeTextBuffer(&idleLine);
}
