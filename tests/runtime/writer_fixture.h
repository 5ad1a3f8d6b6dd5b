// A test base for the value writer: known notation settings, an empty writer state, and the text of a value.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "runtime/host/monitor_settings.h"
#include "runtime/kernel/kernel_hooks.h"
#include "runtime/notation/value_writer.h"
#include "value_test_base.h"

class WriterTest : public ValueTest {
protected:
    void SetUp() override
    {
        ValueTest::SetUp();
        buffer_ = NewTextBuffer(16);
    }
    void TearDown() override
    {
        FreeTextBuffer(&buffer_);
        ValueTest::TearDown();
    }
    // The text of one outermost WriteValue in the current settings.
    std::string Text(void* value, const xSortDescriptor* sort)
    {
        ClearTextBuffer(buffer_);
        WriteValue(buffer_, value, sort);
        return std::string(TextBufferText(buffer_), TextBufferLength(buffer_));
    }
    static xValueNotation& Notation() { return MonitorSettings.notation; }

    xTextBuffer buffer_ = nullptr;
};

// A Charstring value over a literal that starts with its marker, for values the writer only reads.
inline xCharstringValue Chars(const char* markedText) { return const_cast<char*>(markedText); }
