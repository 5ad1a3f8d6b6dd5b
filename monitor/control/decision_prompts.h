// The prompts with which the user chooses the path of an informal decision or of a decision with ANY.
#pragma once

// Texts are Charstring values as the generated code holds them: a marker character, then the characters
// (null is the empty text).

// "Informal decision: '<question>'\n"; at GR level 1 or more the decision is also shown in the SDL editor.
void TraceInformalDecision(const char* question);
// "'<answer>'  <index>\n"; notes the path's first symbol and answer at index - 1. Answers the index.
int ListDecisionAnswer(int index, const char* answer, int symbol, int* symbols, const char** texts);
// "Decision with ANY\n"; at GR level 1 or more the decision is also shown in the SDL editor.
void TraceDecisionWithAny();
// "<index>   go\n<index> ? show\n"; notes the path's first symbol at index - 1.
void ListDecisionAnyPath(int index, int symbol, int* symbols);

// Asks "Enter path : " until one of the pathCount paths is chosen: "?" or an empty line lists them (with
// their answers when withTexts is 1), a number followed by "?" shows that path's first symbol, and a
// number followed by the word break stops the simulation after the decision. Answers 1 with *chosen set, or
// 0 when the input ended first (a tool's request text; the end of standard input ends the program).
int AskDecisionPath(int* chosen, int pathCount, const int* symbols, const char* const* texts, int withTexts);

// Puts the five functions into the kernel's hooks.
void InstallDecisionPrompts();
