// A trace line or block assembled in one reused buffer and handed to the output sink in one piece.
#pragma once

#include <cstdint>
#include <string_view>

#include "monitor/lookup/qualified_names.h"
#include "runtime/host/text_buffer.h"
#include "runtime/kernel/instances.h"
#include "runtime/kernel/symbols.h"
#include "runtime/kernel/time_values.h"

// The pieces of a line are printed together: one pass of the sink instead of one per piece, with the same
// bytes. A line assembled while another one is being printed (the user interface may run a command as it
// shows text) gets a buffer of its own.
class xTraceLine {
public:
    // Inline, as every trace line makes one: the idle buffer is taken, or a new one when a line holds it.
    xTraceLine() : buffer_(idle_)
    {
        idle_ = nullptr;
        if (buffer_ == nullptr) buffer_ = NewLineBuffer();
        ClearTextBuffer(buffer_);
    }
    ~xTraceLine()
    {
        if (idle_ == nullptr && TextBufferCapacity(buffer_) <= kLineKept)
            idle_ = buffer_;
        else
            FreeTextBuffer(&buffer_);
    }
    xTraceLine(const xTraceLine&) = delete;
    xTraceLine& operator=(const xTraceLine&) = delete;

    // Inline, so that the length of a literal is known where it is written.
    xTraceLine& Append(std::string_view text)
    {
        // A count of 0 would ask the buffer to measure the text itself.
        if (!text.empty()) AppendText(buffer_, text.data(), static_cast<std::uint32_t>(text.size()));
        return *this;
    }
    // A null text is written "(null)", as the formatted print writes it.
    xTraceLine& Append(const char* text) { return Append(std::string_view(text != nullptr ? text : "(null)")); }
    xTraceLine& Append(char c)
    {
        AppendChar(buffer_, c);
        return *this;
    }
    xTraceLine& AppendNumber(std::int64_t number);
    // The PId and the time in value notation, as PIdToText and TimeToText write them.
    xTraceLine& AppendPId(xPId pid);
    xTraceLine& AppendTime(xTime time);
    // The node's name as QualifiedSymbolName writes it.
    xTraceLine& AppendSymbolName(xSymbolNode* node) { return Append(QualifiedSymbolNameView(node)); }

    // Prints what was assembled and starts an empty line.
    void Print();

private:
    friend void ResetTraceLine();

    // A buffer grown past this by one long line is given back rather than kept.
    static constexpr std::uint32_t kLineKept = 5000;
    static xTextBuffer NewLineBuffer();

    // The buffer not in use; null while a line holds it.
    static inline xTextBuffer idle_ = nullptr;
    xTextBuffer buffer_;
};

// Frees the reused buffer.
void ResetTraceLine();
