// The output sink: routing of printed text, formatted printing, the buffered console and the capture.
#include "runtime/host/output_sink.h"

#include "runtime/host/command_input.h"
#include "runtime/host/host.h"
#include "runtime/host/monitor_settings.h"
#include "runtime/host/plain_format.h"
#include "runtime/kernel/kernel_hooks.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr const char* kPrompt = "\nCommand : ";
constexpr const char* kNoEchoLogName = "xNoEcho.log";
constexpr std::size_t kCaptureCut = kCaptureSize - 4;  // room left for "..." and the NUL
constexpr std::uint32_t kFormatBufferSize = 1000;
constexpr std::uint32_t kFormatBufferKeepLimit = 5000;  // a larger reused buffer is given back
constexpr std::size_t kConsoleBufferSize = 1 << 16;

struct xCapture {
    int on;
    std::size_t length;
    char text[kCaptureSize];
};

struct xOutputSink {
    std::FILE* console;          // null: standard output
    int standardOutputBuffered;  // standard output got its large buffer (once per process)
    // The last text written to the console, or to the interaction log, left its line open (a prompt).
    int consoleLineOpen;
    int logLineOpen;
    xCapture capture;
    std::uint32_t textsShownInUI;
    xTextBuffer formatBuffer;  // reused by PrintFormatted
    int formatBufferInUse;     // a nested print (through the user interface) needs its own
};

xOutputSink sink = {};
xSilencedTextListener silencedTextListener = nullptr;

// Standard output gets one large buffer. A file or a pipe takes the text in whole blocks; a terminal is written
// at every line end, so that an answer or a trace block is seen as soon as it is complete, also while the
// simulation runs on.
std::FILE* ConsoleStream()
{
    if (sink.console != nullptr) return sink.console;
    if (!sink.standardOutputBuffered) {
        static char buffer[kConsoleBufferSize];
        const int mode = isatty(fileno(stdout)) ? _IOLBF : _IOFBF;
        std::setvbuf(stdout, buffer, mode, sizeof buffer);
        RegisterExitFlusher(FlushConsole);
        sink.standardOutputBuffered = 1;
    }
    return stdout;
}

bool IsLineLeftOpen(const char* text, std::size_t length) { return length > 0 && text[length - 1] != '\n'; }

void AddToCapture(const char* text, std::size_t count)
{
    xCapture& capture = sink.capture;
    if (capture.length + count < kCaptureSize) {
        std::memcpy(capture.text + capture.length, text, count);
        capture.length += count;
    } else {
        const std::size_t room = capture.length < kCaptureCut ? kCaptureCut - capture.length : 0;
        std::memcpy(capture.text + capture.length, text, std::min(count, room));
        std::memcpy(capture.text + kCaptureCut, "...", 3);
        capture.length = kCaptureCut + 3;
    }
    capture.text[capture.length] = '\0';
}

bool IsConsoleEchoOff()
{
    const xLogSetting& log = MonitorSettings.interactionLog;
    return log.on && std::strcmp(log.name, kNoEchoLogName) == 0;
}

void ShowText(const char* text, std::size_t length)
{
    if (IsConsoleEchoOff() && std::strcmp(text, kPrompt) != 0) return;
    if (MonitorSettings.stateSaveActive) return;
    if (xHooks.IsUserInterfaceAttached()) {
        ++sink.textsShownInUI;
        xHooks.SendOutputToUI(text);
    } else {
        WriteToStream(ConsoleStream(), text, length);
        if (length > 0) sink.consoleLineOpen = IsLineLeftOpen(text, length);
    }
}

void CopyToInteractionLog(const char* text, std::size_t length)
{
    const xLogSetting& log = MonitorSettings.interactionLog;
    if (!log.on || log.file == nullptr) return;
    std::fwrite(text, 1, length, log.file);
    if (length > 0) sink.logLineOpen = IsLineLeftOpen(text, length);
}

// PrintFormatted reuses one buffer; a print made while that buffer is being shown (the
// user interface handles bus messages while it waits, which may print) gets its own.
class FormatBufferLease {
public:
    FormatBufferLease()
    {
        if (sink.formatBufferInUse) {
            buffer_ = NewTextBuffer(kFormatBufferSize);
            return;
        }
        if (sink.formatBuffer == nullptr) sink.formatBuffer = NewTextBuffer(kFormatBufferSize);
        buffer_ = sink.formatBuffer;
        shared_ = true;
        sink.formatBufferInUse = 1;
        ClearTextBuffer(buffer_);
    }
    ~FormatBufferLease()
    {
        if (!shared_) {
            FreeTextBuffer(&buffer_);
            return;
        }
        sink.formatBufferInUse = 0;
        if (TextBufferLength(buffer_) > kFormatBufferKeepLimit) FreeTextBuffer(&sink.formatBuffer);
    }
    FormatBufferLease(const FormatBufferLease&) = delete;
    FormatBufferLease& operator=(const FormatBufferLease&) = delete;

    xTextBuffer buffer() const { return buffer_; }

private:
    xTextBuffer buffer_ = nullptr;
    bool shared_ = false;
};

// Largest need a text buffer can express.
constexpr std::uint64_t kLargestTextNeed = 0x7fff0000u;

// Trace and MSC lines are nearly all plain %s and %d: they skip the C library's formatter. Answers -1 for
// a format that needs it.
int AppendPlainFormattedText(xTextBuffer buffer, const char* format, va_list args)
{
    const std::uint32_t length = TextBufferLength(buffer);
    const xPlainFormatResult result = AppendPlainFormatted(buffer, format, args);
    if (result == xPlainFormatResult::NotPlain) return -1;
    const int failed =
        result == xPlainFormatResult::NoRoom || std::uint64_t{TextBufferLength(buffer)} + 2 > kLargestTextNeed;
    if (failed) (*buffer)->length = length;
    const int unterminated = TerminateTextBuffer(buffer);
    return failed ? 1 : unterminated;
}

}  // namespace

// The text goes into the stream's buffer in place when it fits there, the test that putc_unlocked makes for
// one character (the C library keeps no room there for a line-buffered or unbuffered stream, whose write
// position may even lie past that end, nor while the stream reads); else through the library's write, which
// empties the buffer first. The build finds whether the library shows its write area in FILE; without it
// every text takes the library's write. The program has one thread: the stream's lock guards nothing.
void WriteToStream(std::FILE* stream, const char* text, std::size_t length)
{
#if defined(QUORVEX_STDIO_WRITE_AREA)
    char* at = stream->_IO_write_ptr;
    char* end = stream->_IO_write_end;
    if (at < end && static_cast<std::size_t>(end - at) >= length) {
        std::memcpy(at, text, length);
        stream->_IO_write_ptr = at + length;
        return;
    }
    fwrite_unlocked(text, 1, length, stream);
#else
    std::fwrite(text, 1, length, stream);
#endif
}

void SetSilencedTextListener(xSilencedTextListener listener) { silencedTextListener = listener; }

void PrintText(const char* text) { PrintTextOfLength(text, std::strlen(text)); }

void PrintTextOfLength(const char* text, std::size_t length)
{
    if (MonitorSettings.stateRestoreActive && !EndRestoreAfterItsFile()) {
        if (silencedTextListener != nullptr) silencedTextListener(text, length);
        return;
    }
    if (sink.capture.on) {
        AddToCapture(text, length);
        return;
    }
    ShowText(text, length);
    CopyToInteractionLog(text, length);
}

int AppendFormattedTextV(xTextBuffer buffer, const char* format, va_list args)
{
    const int plain = AppendPlainFormattedText(buffer, format, args);
    if (plain >= 0) return plain;
    va_list again;
    va_copy(again, args);
    const std::uint32_t length = TextBufferLength(buffer);
    const std::size_t room = TextBufferCapacity(buffer) - length;
    const int count = std::vsnprintf(TextBufferText(buffer) + length, room, format, args);
    int failed = count < 0;
    // The text is measured, never estimated: when the first attempt did not fit, the
    // buffer grows to the exact length and the text is formatted again.
    if (!failed && static_cast<std::size_t>(count) >= room) {
        const std::uint64_t needed = std::uint64_t{length} + static_cast<std::uint64_t>(count) + 2;
        failed = needed > kLargestTextNeed || GrowTextBuffer(buffer, static_cast<std::uint32_t>(needed)) != 0;
        if (!failed)
            std::vsnprintf(TextBufferText(buffer) + length, static_cast<std::size_t>(count) + 1, format, again);
    }
    va_end(again);
    if (failed) {
        TerminateTextBuffer(buffer);
        return 1;
    }
    (*buffer)->length = length + static_cast<std::uint32_t>(count);
    return TerminateTextBuffer(buffer);
}

int AppendFormattedText(xTextBuffer buffer, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int answer = AppendFormattedTextV(buffer, format, args);
    va_end(args);
    return answer;
}

void PrintFormattedV(const char* format, va_list args)
{
    FormatBufferLease lease;
    if (AppendFormattedTextV(lease.buffer(), format, args) == 0) PrintText(TextBufferText(lease.buffer()));
}

void PrintFormatted(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    PrintFormattedV(format, args);
    va_end(args);
}

std::uint32_t TextsShownInUserInterface() { return sink.textsShownInUI; }

void CopyLineToInteractionLog(const char* line) { CopyToInteractionLog(line, std::strlen(line)); }

void EndOpenConsoleLine()
{
    if (sink.capture.on) return;
    if (sink.consoleLineOpen && !xHooks.IsUserInterfaceAttached()) WriteToStream(ConsoleStream(), "\n", 1);
    if (sink.logLineOpen) CopyToInteractionLog("\n", 1);
    sink.consoleLineOpen = sink.logLineOpen = 0;
}

void FlushConsole() { std::fflush(sink.console != nullptr ? sink.console : stdout); }

void SetConsoleStream(std::FILE* stream)
{
    sink.console = stream;
    RegisterExitFlusher(FlushConsole);
}

void StartCapture()
{
    sink.capture.on = 1;
    sink.capture.length = 0;
    AddToCapture("0 ", 2);
}

bool IsCapturing() { return sink.capture.on; }

const char* CapturedText() { return sink.capture.text; }

void EndCapture() { sink.capture.on = 0; }

void ResetOutputSink()
{
    sink.console = nullptr;
    sink.consoleLineOpen = sink.logLineOpen = 0;
    sink.capture.on = 0;
    sink.capture.length = 0;
    sink.capture.text[0] = '\0';
}
