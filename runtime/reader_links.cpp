// Stand-alone answers of the value reader's links, used until the monitor installs its own.
#include "runtime/reader_links.h"

#include <cstring>

#include "runtime/command_input.h"
#include "runtime/output_sink.h"
#include "runtime/scheduler.h"

namespace {

void PromptUnlessReadingFile(const char* prompt)
{
    // No prompt is printed while a command file is being read.
    if (TopIncludeFile() == nullptr) PrintText(prompt);
}

xToken ReadPromptedTokenAlone(const char* prompt, const char* hint, char* text)
{
    xToken token = ReadToken(text);
    // An end-of-line token means the current line is used up, so one more line is read, after the
    // prompt.
    if (token == xTokenEndOfLine) {
        // A tool's request text has no further lines to ask for.
        if (CommandLine.textInput.on) return xTokenEndOfInput;
        PromptUnlessReadingFile(prompt);
        token = ReadToken(text);
    }
    const char* shown = hint != nullptr ? hint : prompt;
    // A "?" prints the hint, or the prompt when there is none, and skips the rest of its line.
    // With a hint, an empty line also reprints it.
    while (token == xTokenQuestion || (hint != nullptr && token == xTokenEndOfLine)) {
        PrintText(shown);
        if (token == xTokenQuestion) SkipRestOfLine();
        token = ReadToken(text);
    }
    return token;
}

int ReadProcessInstanceAlone(const char* prompt, xPId* pid)
{
    char text[kTokenTextSize];
    // The read goes through ReaderLinks, so an installed token reader is used even by this
    // default.
    const xToken token = ReaderLinks.readPromptedToken(prompt, nullptr, text);
    if (token == xTokenNull) {
        *pid = xNullPId;
        return 1;
    }
    if (token == xTokenEnv) {
        *pid = xKernel.xEnvPId;
        return 1;
    }
    // Any other token, a process name included, is unknown without the monitor.
    PrintText("Name was not found\n");
    return 0;
}

xProcedureInstance* NoProcedureInstance() { return nullptr; }
xSignalDefNode* NoRpcSignal(const char*) { return nullptr; }
xProcessInstance* NoScopeProcess() { return nullptr; }
xServiceInstance* NoScopeService() { return nullptr; }
const char* NoStackedEntryName(xProcedureInstance*) { return nullptr; }
xLocalPId* NoForeignIdentity(std::int32_t, std::uint32_t) { return nullptr; }

// The initializers follow the field order of xReaderLinks, one stand-alone function per link.
constexpr xReaderLinks kStandAlone = {
    ReadPromptedTokenAlone, ReadProcessInstanceAlone, NoProcedureInstance, NoRpcSignal,
    NoScopeProcess,         NoScopeService,           NoStackedEntryName,    NoForeignIdentity,
};

}  // namespace

xReaderLinks ReaderLinks = kStandAlone;

// Any functions the monitor installed are dropped here.
void ResetReaderLinks() { ReaderLinks = kStandAlone; }
