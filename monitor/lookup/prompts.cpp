// The monitor's small prompts: a token read with a prompt, and yes-or-no questions.
#include "monitor/lookup/prompts.h"

#include "runtime/host/output_sink.h"

void PromptUnlessReadingFile(const char* prompt)
{
    if (TopIncludeFile() == nullptr) PrintText(prompt);
}

xToken ReadPromptedToken(const char* prompt, const char* hint, char* text)
{
    xToken token = ReadToken(text);
    if (token == xTokenEndOfInput) return token;
    if (token == xTokenEndOfLine) {
        if (CommandLine.textInput.on) return xTokenEndOfInput;
        PromptUnlessReadingFile(prompt);
        token = ReadToken(text);
    }
    if (hint != nullptr) {
        while (token == xTokenQuestion || token == xTokenEndOfLine) {
            PrintText(hint);
            if (token == xTokenQuestion) SkipRestOfLine();
            token = ReadToken(text);
        }
    } else {
        while (token == xTokenQuestion) {
            PrintText(prompt);
            SkipRestOfLine();
            token = ReadToken(text);
        }
    }
    return token;
}

int AskYesNo(const char* question)
{
    char answer[kTokenTextSize];
    ReadPromptedToken(question, "Yes if first nonblank character is 'y' or 'Y', otherwise No : ", answer);
    return answer[0] == 'y' || answer[0] == 'Y';
}
