// A token read with a prompt, the one rule of every prompt for a missing argument.
#include "runtime/notation/prompted_token.h"

#include "runtime/host/command_input.h"
#include "runtime/host/output_sink.h"

void PromptUnlessReadingFile(const char* prompt)
{
    if (TopIncludeFile() == nullptr) PrintText(prompt);
}

xToken ReadPromptedToken(const char* prompt, const char* hint, char* text)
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
