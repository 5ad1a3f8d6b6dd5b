// Fuzz target: the command lexer, on a tool's request text (text-input mode) and on a command file.
// Oracle: every token pushed back reads back as the same token with the same text.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "fuzz/fuzz_support.h"
#include "runtime/host/command_input.h"
#include "runtime/host/monitor_settings.h"
#include "runtime/host/output_sink.h"
#include "runtime/kernel/kernel_hooks.h"
#include "runtime/notation/lexer.h"

namespace {

constexpr int kMaxTokens = 20000;  // far beyond any input of the fuzzer's length; stops a lexer that loops

char token[kTokenTextSize];
char again[kTokenTextSize];

// Reads tokens up to the end of input; each one is pushed back and read a second time.
void ReadAllTokens()
{
    for (int n = 0; n < kMaxTokens; ++n) {
        const xToken first = ReadToken(token);
        if (first == xTokenEndOfInput) return;
        const char* after = CommandLine.cursor;
        UnreadToken(first, token);
        const xToken second = ReadToken(again);
        if (second != first || std::strcmp(token, again) != 0 || CommandLine.cursor != after) {
            std::fprintf(stderr, "token %d \"%s\" read back as %d \"%s\"\n", first, token, second, again);
            std::abort();
        }
    }
    std::fprintf(stderr, "the lexer did not reach the end of its input\n");
    std::abort();
}

void ResetLexerState()
{
    ResetCommandInput();
    ResetTerminalHooks();
    ResetOutputSink();
    InitMonitorSettings();
    SetConsoleStream(NullStream());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    TakeBackProgramEnd();
    return 0;
}

// The first byte chooses the mode: even bytes a request text, odd ones a command file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) return 0;
    ResetLexerState();
    const bool commandFile = (data[0] & 1) != 0;
    ++data;
    --size;
    if (commandFile) {
        // The file's end is followed by an empty standard input: its end is the program's end.
        std::FILE* typed = StreamOf(data, 0);
        SetCommandInputStream(typed);
        PushIncludeFile(StreamOf(data, size));
        try {
            ReadAllTokens();
        } catch (const xFuzzProgramEnd&) {}
        ResetCommandInput();
        std::fclose(typed);
    } else {
        const std::string text(reinterpret_cast<const char*>(data), size);
        BeginTextInput(text.c_str());
        ReadAllTokens();
        EndTextInput();
    }
    ResetLexerState();
    return 0;
}
