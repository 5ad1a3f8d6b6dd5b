// Test fixture for the terminal interface: the console and the logs captured in memory, every setting at its start value.
#pragma once

#include "runtime/host/command_input.h"
#include "runtime/host/monitor_settings.h"
#include "runtime/host/output_sink.h"
#include "runtime/kernel/kernel_hooks.h"
#include "runtime/kernel/runtime_state.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

// A stream whose text can be read back at any time.
class MemoryStream {
public:
    MemoryStream() : stream_(open_memstream(&text_, &size_)) {}
    ~MemoryStream()
    {
        std::fclose(stream_);
        std::free(text_);
    }
    MemoryStream(const MemoryStream&) = delete;
    MemoryStream& operator=(const MemoryStream&) = delete;

    std::FILE* stream() const { return stream_; }
    std::string Text()
    {
        std::fflush(stream_);
        return std::string(text_, size_);
    }
    // What has reached the stream's owner so far, without flushing.
    std::size_t DeliveredSize() const { return size_; }

private:
    char* text_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* stream_;
};

// A readable stream holding the text, as a command file or standard input.
inline std::FILE* StreamWith(const std::string& text)
{
    std::FILE* file = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), file);
    std::rewind(file);
    return file;
}

class TerminalTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetRuntimeState();
        SetConsoleStream(console_.stream());
    }

    void TearDown() override
    {
        ResetCommandInput();
        if (standardInput_ != nullptr) std::fclose(standardInput_);
        ResetRuntimeState();
    }

    std::string Console()
    {
        FlushConsole();
        return console_.Text();
    }

    void OpenInteractionLog(const char* name)
    {
        xLogSetting& log = MonitorSettings.interactionLog;
        log.on = 1;
        log.file = interactionLog_.stream();
        std::snprintf(log.name, sizeof log.name, "%s", name);
    }

    void OpenCommandLog()
    {
        MonitorSettings.commandLog.on = 1;
        MonitorSettings.commandLog.file = commandLog_.stream();
    }

    void TypeInput(const std::string& text)
    {
        standardInput_ = StreamWith(text);
        SetCommandInputStream(standardInput_);
    }

    static std::string ReadLine()
    {
        ReadCommandLine();
        return CommandLine.cursor;
    }

    MemoryStream console_;
    MemoryStream interactionLog_;
    MemoryStream commandLog_;
    std::FILE* standardInput_ = nullptr;
};
