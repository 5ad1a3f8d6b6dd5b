// Prompts that ask for one of a few words.
#include "monitor/lookup/choice_prompts.h"

#include "runtime/host/output_sink.h"
#include "runtime/notation/lexer.h"
#include "runtime/notation/name_match.h"
#include "runtime/notation/prompted_token.h"

namespace {

// Lists the two choices for "?" and for further empty lines.
void ListWords(const char* first, const char* second) { PrintFormatted("%s %s : ", first, second); }

// The first word is tried first, so an answer that abbreviates both words picks 1.
int ChooseWord(const char* text, const char* first, const char* second)
{
    if (text[0] == '\0') return 0;
    if (MatchName(text, first) != xNameMatch::None) return 1;
    return MatchName(text, second) != xNameMatch::None ? 2 : 0;
}

}  // namespace

int AskOnOff(const char* prompt, const char* first, const char* second)
{
    char text[kTokenTextSize];
    for (;;) {
        xToken token = ReadToken(text);
        // "-" as the very first token leaves the choice open.
        if (token == xTokenMinus) return 0;
        if (token == xTokenEndOfLine) PromptUnlessReadingFile(prompt);
        if (token == xTokenQuestion) {
            SkipRestOfLine();
            ListWords(first, second);
        }
        // A word as the first token answers at once; after an empty line or "?", the next read
        // decides.
        if (token != xTokenEndOfLine && token != xTokenQuestion) return ChooseWord(text, first, second);
        token = ReadToken(text);
        // Each further empty line or "?" lists the words again, until a word or "-" comes.
        while (token == xTokenEndOfLine || token == xTokenQuestion) {
            if (token == xTokenQuestion) SkipRestOfLine();
            ListWords(first, second);
            token = ReadToken(text);
        }
        if (token != xTokenMinus) return ChooseWord(text, first, second);
        // "-" after the prompt starts the question again with the next token.
    }
}
