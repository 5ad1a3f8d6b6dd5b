// Commands that change how values are printed and switch simple modes: notations, array indices, integer output.
#pragma once

#include "monitor/commands/command_handler.h"

// Answers of AskKeywordChoice other than a word's index.
constexpr int kChoiceDefault = -1;  // "-"
constexpr int kChoiceInvalid = -2;  // an answer that names no word
constexpr int kChoiceAbandon = -3;  // "["

// Asks for one of the words of a null-terminated list (letter case ignored, abbreviations allowed, the
// first word in list order that the answer names wins). Answers its index or one of the codes above.
int AskKeywordChoice(const char* prompt, const char* const* words);

// An on/off switch asked with AskOnOff and the words "On" and "Off": the messages it prints.
struct xSwitchTexts {
    const char* prompt;
    const char* onMessage;
    const char* offMessage;
    const char* unchangedFormat;  // "%s" is "On" or "Off" for the current state
};
void AskSwitch(const xSwitchTexts& texts, int* flag);

// "ASN1-Value-Notation", "SDL-Value-Notation", "REF-Address-Notation", "REF-Value-Notation",
// "REF-Deref-Value-Notation" and "Detailed-Exa-Var": the command's code says which.
xCommandOutcome CmdValueNotation(const xCommandNode* command, const char* word);
xCommandOutcome CmdDisplayArrayWithIndex(const xCommandNode* command, const char* word);
xCommandOutcome CmdDefineIntegerOutputMode(const xCommandNode* command, const char* word);
