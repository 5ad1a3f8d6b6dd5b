// The value reader's prompted reads without a monitor, used until the monitor installs its own.
#include "runtime/notation/stand_alone_reads.h"

#include "runtime/host/command_input.h"
#include "runtime/host/output_sink.h"
#include "runtime/kernel/kernel_hooks.h"
#include "runtime/kernel/kernel_state.h"

namespace {

void PromptUnlessReadingFile(const char* prompt)
{
    if (TopIncludeFile() == nullptr) PrintText(prompt);
}

}  // namespace

xToken ReadPromptedTokenAlone(const char* prompt, const char* hint, char* text)
{
    xToken token = ReadToken(text);
    if (token == xTokenEndOfLine) {
        // A tool's request text has no further lines to ask for.
        if (CommandLine.textInput.on) return xTokenEndOfInput;
        PromptUnlessReadingFile(prompt);
        token = ReadToken(text);
    }
    const char* shown = hint != nullptr ? hint : prompt;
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
    const xToken token = xHooks.ReadPromptedToken(prompt, nullptr, text);
    if (token == xTokenNull) {
        *pid = xNullPId;
        return 1;
    }
    if (token == xTokenEnv) {
        *pid = xKernel.xEnvPId;
        return 1;
    }
    PrintText("Name was not found\n");
    return 0;
}
