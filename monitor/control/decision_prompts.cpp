// The prompts with which the user chooses the path of an informal decision or of a decision with ANY.
#include "monitor/control/decision_prompts.h"

#include <memory>

#include "monitor/control/symbol_hooks.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/trace/trace_settings.h"
#include "monitor/trace/trace_texts.h"
#include "runtime/host/command_input.h"
#include "runtime/host/output_sink.h"
#include "runtime/kernel/kernel_hooks.h"
#include "runtime/notation/lexer.h"
#include "runtime/notation/name_match.h"

namespace {

// The characters of a Charstring value, behind its marker.
const char* CharactersOf(const char* value)
{
    if (value == nullptr || value[0] == '\0') return "";
    return value + 1;
}

// The decision is the current symbol: the editor shows it while the user chooses.
void ShowDecisionAtGrLevel()
{
    if (GetGrTraceLevel(nullptr) >= 1) SymbolHookLinks.ShowReference(SymbolReferenceText(RunPosition.CurrentSymbolRef));
}

void PrintPathPrompt()
{
    // A command file answers: the prompt goes out in two pieces, as the command prompt does for a user
    // interface.
    if (TopIncludeFile() != nullptr) {
        PrintText("Enter path :");
        PrintText(" ");
    } else {
        PrintText("Enter path : ");
    }
}

void ListPaths(int pathCount, const char* const* texts, int withTexts)
{
    for (int path = 1; path <= pathCount; ++path) {
        if (withTexts) {
            const char* answer = texts[path - 1] != nullptr ? texts[path - 1] : "";
            PrintFormatted("%d /* \"%s\" */ ", path, answer);
            if (path < pathCount) PrintText("\n");
        } else {
            PrintFormatted("%d ", path);
        }
    }
    PrintText(": ");
}

enum class xPathAnswer {
    Valid,
    NotAName,  // a string, a sign or another token that no number can be
    NotANumber,
    OutOfRange,
};

// The path a token names: its decimal digits, however many, compared with the number of paths.
xPathAnswer JudgeAnswer(xToken token, const char* text, int pathCount, int* path)
{
    if (token != xTokenName) return xPathAnswer::NotAName;
    if (text[0] == '\0') return xPathAnswer::NotANumber;
    long long value = 0;
    for (const char* digit = text; *digit != '\0'; ++digit) {
        if (*digit < '0' || *digit > '9') return xPathAnswer::NotANumber;
        // Past the number of paths the value only needs to stay out of range.
        if (value <= pathCount) value = value * 10 + (*digit - '0');
    }
    if (value < 1 || value > pathCount) return xPathAnswer::OutOfRange;
    *path = static_cast<int>(value);
    return xPathAnswer::Valid;
}

void ReportBadAnswer(xPathAnswer answer, int pathCount)
{
    if (answer == xPathAnswer::NotAName)
        PrintFormatted("Illegal value, must be in range 1..%d\n", pathCount);
    else if (answer == xPathAnswer::NotANumber)
        PrintText("Error in value\n");
    else
        PrintFormatted("Error in value, must be in range 1..%d\n", pathCount);
}

// The rest of the answer's line is dropped, unless its last token read was the line's end.
void DropRestOfAnswer(xToken last)
{
    if (last != xTokenEndOfLine && last != xTokenEndOfInput) SkipRestOfLine();
}

// "break" after the path: the monitor stops after the decision, and command files stay open so that the
// one that answered can go on.
void StopAfterDecision()
{
    RequestInterrupt();
    xMonitor.decisionBreak = 1;
}

}  // namespace

void TraceInformalDecision(const char* question)
{
    PrintFormatted("Informal decision: '%s'\n", CharactersOf(question));
    ShowDecisionAtGrLevel();
}

int ListDecisionAnswer(int index, const char* answer, int symbol, int* symbols, const char** texts)
{
    const char* characters = CharactersOf(answer);
    PrintFormatted("'%s'  %d\n", characters, index);
    symbols[index - 1] = symbol;
    texts[index - 1] = characters;
    return index;
}

void TraceDecisionWithAny()
{
    PrintText("Decision with ANY\n");
    ShowDecisionAtGrLevel();
}

void ListDecisionAnyPath(int index, int symbol, int* symbols)
{
    PrintFormatted("%d   go\n", index);
    PrintFormatted("%d ? show\n", index);
    symbols[index - 1] = symbol;
}

int AskDecisionPath(int* chosen, int pathCount, const int* symbols, const char* const* texts, int withTexts)
{
    const auto text = std::make_unique<char[]>(kTokenTextSize);
    for (;;) {
        PrintPathPrompt();
        xToken token = ReadToken(text.get());
        while (token == xTokenQuestion || token == xTokenEndOfLine) {
            ListPaths(pathCount, texts, withTexts);
            if (token == xTokenQuestion) SkipRestOfLine();
            token = ReadToken(text.get());
        }
        // Only a tool's request text ends so (standard input ends the program): asking again would read
        // its end for ever.
        if (token == xTokenEndOfInput) return 0;
        int path = 0;
        const xPathAnswer answer = JudgeAnswer(token, text.get(), pathCount, &path);
        if (answer != xPathAnswer::Valid) {
            ReportBadAnswer(answer, pathCount);
            DropRestOfAnswer(token);
            continue;
        }
        token = ReadToken(text.get());
        if (token == xTokenQuestion) {
            ShowSymbolReference(symbols[path - 1]);
            DropRestOfAnswer(token);
            continue;
        }
        *chosen = path;
        if (token == xTokenName && MatchName(text.get(), "break") == xNameMatch::Full) StopAfterDecision();
        DropRestOfAnswer(token);
        return 1;
    }
}

void InstallDecisionPrompts()
{
    xHooks.TraceInformalDecision = TraceInformalDecision;
    xHooks.ListDecisionAnswer = ListDecisionAnswer;
    xHooks.TraceDecisionWithAny = TraceDecisionWithAny;
    xHooks.ListDecisionAnyPath = ListDecisionAnyPath;
    xHooks.AskDecisionPath = AskDecisionPath;
}
