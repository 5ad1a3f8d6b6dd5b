// Prompts that ask for one of a few words.
#pragma once

// Asks for one of two words (letter case ignored, abbreviations allowed; the first word wins when the answer
// abbreviates both). Answers 1 for the first word, 2 for the second, 0 when the answer names neither or
// "-" leaves the choice open. An empty line prints the prompt; "?" lists the two words.
int AskOnOff(const char* prompt, const char* first, const char* second);
