// Commands that change how values are printed and switch simple modes: notations, array indices, integer output.
#include "monitor/commands/settings_commands.h"

#include "monitor/lookup/choice_prompts.h"
#include "monitor/lookup/prompts.h"
#include "runtime/host/monitor_settings.h"
#include "runtime/host/output_sink.h"
#include "runtime/notation/name_match.h"

#include <cstdio>

namespace {

// -1 in a column: the setting is left as it is.
struct xNotationRow {
    // The command code this row applies to, compared with command->code in CmdValueNotation.
    std::int32_t code;
    int asn1Notation;
    int refValueNotation;
    int refWithoutNew;
    int detailedExaVar;
    const char* message;
};

// For example, the row for code 94 sets refValueNotation and refWithoutNew to 0 and leaves
// asn1Notation and detailedExaVar as they are.
constexpr xNotationRow kNotationRows[] = {
    {92, 1, -1, -1, -1, "Now using ASN1 value notation.\n"},
    {93, 0, -1, -1, -1, "Now using SDL value notation.\n"},
    {94, -1, 0, 0, -1, "Now printing HEX address for REF value.\n"},
    {95, -1, 1, 0, -1, "Now printing value of data referenced by REF pointer.\n"},
    {109, -1, 1, 1, -1, "Now printing value of data referenced by REF pointer without new.\n"},
    {117, -1, -1, -1, 1, "Now printing struct default components.\n"},
};

void SetUnlessKept(int* setting, int value)
{
    // Any negative value keeps the setting, not only -1.
    if (value >= 0) *setting = value;
}

struct xIntegerMode {
    const char* word;
    const char* outputFormat;
    const char* inputFormat;
};
// The entries are parallel to kIntegerModeWords: the index AskKeywordChoice answers selects both.
// The input format "%i" lets scanf-style reading accept 0x and leading-0 prefixes, matching the
// "%#x" and "%#o" output.
constexpr xIntegerMode kIntegerModes[] = {{"dec", "%d", "%d"}, {"hex", "%#x", "%i"}, {"oct", "%#o", "%i"}};
// The null entry ends the list for ListKeywords and MatchKeyword.
constexpr const char* kIntegerModeWords[] = {"dec", "hex", "oct", nullptr};

void ListKeywords(const char* const* words)
{
    // Each word is printed with a trailing space, then ": ", as the prompt to answer again.
    for (; *words != nullptr; ++words)
        PrintFormatted("%s ", *words);
    PrintText(": ");
}

int MatchKeyword(const char* text, const char* const* words)
{
    // An empty answer names no word. Otherwise the first word the text matches wins, so the list
    // order decides between abbreviations shared by several words.
    if (text[0] == '\0') return kChoiceInvalid;
    for (int i = 0; words[i] != nullptr; ++i)
        if (MatchName(text, words[i]) != xNameMatch::None) return i;
    return kChoiceInvalid;
}

// "-" and "[" answer at every point; anything else is matched against the words.
bool IsFinalAnswer(xToken token, const char* text, const char* const* words, int* choice)
{
    // End of input abandons like "[". End of line and "?" are not answers: the caller prompts or
    // lists the words and reads again. A word that matches nothing is still final and answers
    // kChoiceInvalid.
    if (token == xTokenMinus)
        *choice = kChoiceDefault;
    else if (token == xTokenLeftBracket)
        *choice = kChoiceAbandon;
    else if (token == xTokenEndOfInput)
        *choice = kChoiceAbandon;
    else if (token == xTokenEndOfLine || token == xTokenQuestion)
        return false;
    else
        *choice = MatchKeyword(text, words);
    return true;
}

}  // namespace

int AskKeywordChoice(const char* prompt, const char* const* words)
{
    char text[kTokenTextSize];
    xToken token = ReadToken(text);
    int choice = kChoiceInvalid;
    // A bare end of line shows the prompt, unless input comes from a file. A "?" discards the rest
    // of the line and lists the words instead. After that the loop keeps reading until a final
    // answer; each further "?" or empty line lists the words again.
    if (IsFinalAnswer(token, text, words, &choice)) return choice;
    if (token == xTokenEndOfLine) {
        PromptUnlessReadingFile(prompt);
    } else {
        SkipRestOfLine();
        ListKeywords(words);
    }
    for (;;) {
        token = ReadToken(text);
        if (IsFinalAnswer(token, text, words, &choice)) return choice;
        if (token == xTokenQuestion) SkipRestOfLine();
        ListKeywords(words);
    }
}

void AskSwitch(const xSwitchTexts& texts, int* flag)
{
    // An answer of 1 sets the flag and 2 clears it. Anything else, such as "-" or an abandon,
    // leaves the flag and prints the unchanged message with its current state.
    switch (AskOnOff(texts.prompt, "On", "Off")) {
    case 1:
        *flag = 1;
        PrintText(texts.onMessage);
        break;
    case 2:
        *flag = 0;
        PrintText(texts.offMessage);
        break;
    default:
        PrintFormatted(texts.unchangedFormat, *flag ? "On" : "Off");
        break;
    }
}

xCommandOutcome CmdValueNotation(const xCommandNode* command, const char*)
{
    xValueNotation& notation = MonitorSettings.notation;
    // Every row is tried, so a code that matches no row changes nothing and prints nothing.
    for (const xNotationRow& row : kNotationRows) {
        if (row.code != command->code) continue;
        SetUnlessKept(&notation.asn1Notation, row.asn1Notation);
        SetUnlessKept(&notation.refValueNotation, row.refValueNotation);
        SetUnlessKept(&notation.refWithoutNew, row.refWithoutNew);
        SetUnlessKept(&notation.detailedExaVar, row.detailedExaVar);
        PrintText(row.message);
    }
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdDisplayArrayWithIndex(const xCommandNode*, const char*)
{
    static constexpr xSwitchTexts kTexts = {"Display-Array-With-Index(on/off) : ",
                                            "Display-Array-With-Index is now on\n",
                                            "Display-Array-With-Index is now off\n",
                                            "Display-Array-With-Index not changed (%s).\n"};
    AskSwitch(kTexts, &MonitorSettings.notation.displayArrayWithIndex);
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdDefineIntegerOutputMode(const xCommandNode*, const char*)
{
    xValueNotation& notation = MonitorSettings.notation;
    const int choice = AskKeywordChoice("Integer-Output-Mode : ", kIntegerModeWords);
    if (choice == kChoiceAbandon) return xCommandOutcome::Stay;
    if (choice >= 0) {
        const xIntegerMode& mode = kIntegerModes[choice];
        // snprintf bounds the copy to kIntegerFormatSize and always null-terminates it.
        std::snprintf(notation.integerOutputFormat, kIntegerFormatSize, "%s", mode.outputFormat);
        std::snprintf(notation.integerInputFormat, kIntegerFormatSize, "%s", mode.inputFormat);
        notation.integerOutputMode = choice;
        PrintFormatted("Integer-Output-Mode is now %s\n", mode.word);
        return xCommandOutcome::Stay;
    }
    // An unknown word prints "Invalid input" and then "not changed"; "-" prints only "not
    // changed".
    if (choice == kChoiceInvalid) PrintText("Invalid input\n");
    const int mode = notation.integerOutputMode;
    // A stored mode outside 0..2 is reported as "dec".
    const int current = mode >= 0 && mode <= 2 ? mode : 0;
    PrintFormatted("Integer-Output-Mode not changed (%s).\n", kIntegerModeWords[current]);
    return xCommandOutcome::Stay;
}
