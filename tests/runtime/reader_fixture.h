// A test base for the value reader: values read from a given text, the messages of each read, writer round trips.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "runtime/host/command_input.h"
#include "runtime/kernel/kernel_hooks.h"
#include "runtime/notation/lexer.h"
#include "runtime/notation/time_reader.h"
#include "runtime/notation/value_reader.h"
#include "writer_fixture.h"

class ReaderTest : public WriterTest {
protected:
    void SetUp() override { WriterTest::SetUp(); }
    void TearDown() override
    {
        EndTextInput();
        ResetCommandInput();
        if (typed_ != nullptr) std::fclose(typed_);
        WriterTest::TearDown();
    }

    // Reads one value from the text as a tool's request text is read: its end is the end of input.
    // Remembers what the read printed and the text it left unread.
    int Read(const std::string& text, void* value, const xSortDescriptor* sort)
    {
        source_ = text;
        const std::size_t printedBefore = Printed().size();
        BeginTextInput(source_.c_str());
        const int result = ReadValue(value, sort);
        rest_ = CommandLine.cursor != nullptr && CommandLine.cursor >= source_.c_str() &&
                        CommandLine.cursor <= source_.c_str() + source_.size()
                    ? std::string(CommandLine.cursor)
                    : std::string();
        EndTextInput();
        messages_ = Printed().substr(printedBefore);
        return result;
    }

    // The value's text after reading it from the text, or the messages when the read failed.
    std::string ReadAndWrite(const std::string& text, void* value, const xSortDescriptor* sort)
    {
        if (Read(text, value, sort) == 0) return "failed: " + messages_;
        return Text(value, sort);
    }

    // The text the writer gives the value in the notation, read back and written again.
    std::string RoundTrip(void* value, void* scratch, const xSortDescriptor* sort)
    {
        const std::string written = Text(value, sort);
        return ReadAndWrite(written, scratch, sort);
    }

    // Reads one value from typed lines (standard input), as the monitor does; prompts are printed.
    int ReadTyped(const std::string& lines, void* value, const xSortDescriptor* sort)
    {
        typed_ = std::tmpfile();
        std::fwrite(lines.data(), 1, lines.size(), typed_);
        std::rewind(typed_);
        SetCommandInputStream(typed_);
        const std::size_t printedBefore = Printed().size();
        const int result = ReadValue(value, sort);
        messages_ = Printed().substr(printedBefore);
        return result;
    }

    std::FILE* typed_ = nullptr;
    std::string source_;
    std::string rest_;
    std::string messages_;
};
