// External synonyms: their values read from a synonym file or asked of the user, for generated code.
#include "monitor/lookup/external_synonyms.h"

#include "monitor/lookup/monitor_globals.h"
#include "monitor/lookup/name_prompts.h"
#include "runtime/host/file_owner.h"
#include "runtime/host/output_sink.h"
#include "runtime/kernel/scheduler.h"
#include "runtime/notation/lexer.h"
#include "runtime/notation/name_match.h"
#include "runtime/notation/value_reader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

void ResetExternalSynonyms() { xMonitor.externalSynonyms = {1, {}, 0}; }

namespace {

// Only so much of a value text in the file is read.
constexpr std::size_t kMaxSynonymValueLength = 998;

const char* SortName(const xSortDescriptor* sort) { return sort->name != nullptr ? sort->name : ""; }

void ZeroValue(void* value, const xSortDescriptor* sort)
{
    if (sort->size > 0) std::memset(value, 0, static_cast<std::size_t>(sort->size));
}

// The rest of a line already read is dropped; after its end nothing more is.
void DropRestOfLine()
{
    if (!IsCommandLineUsedUp()) SkipRestOfLine();
}

void TakeFileFromEnvironment(const char* setting)
{
    if (std::strcmp(setting, "[[") == 0) {
        xMonitor.externalSynonyms.abort = 1;
        PrintText("Aborted input of external synonyms according to environment variable \"ZYTEXTSYNFILE\".\n");
        return;
    }
    xMonitor.externalSynonyms.fileName = setting;
    PrintFormatted("Using external synonym file \"%s\"", setting);
    PrintText(" according to environment variable \"ZYTEXTSYNFILE\".\n");
}

// "[" answers "no file"; "[[" gives up on every synonym.
void TakeAbandon(char* text)
{
    const xToken second = ReadToken(text);
    if (second == xTokenLeftBracket) {
        xMonitor.externalSynonyms.abort = 1;
        PrintText("Aborted input of external synonyms\n");
    }
    if (second != xTokenEndOfLine) DropRestOfLine();
}

enum class xFileAnswer { Done, AskAgain };

// The answers that choose no file; anything else names the file, which must open.
xFileAnswer TakeFileAnswer(xToken token, char* text, xFile& file)
{
    switch (token) {
    case xTokenLeftBracket:
        TakeAbandon(text);
        return xFileAnswer::Done;
    case xTokenMinus:
        DropRestOfLine();
        return xFileAnswer::Done;
    case xTokenEndOfLine:
    case xTokenEndOfInput:
        return xFileAnswer::Done;
    default:
        break;
    }
    UnreadToken(token, text);
    const int named = ReadFileName(" Name of existing file (*.syn) : ", text);
    DropRestOfLine();
    if (!named) return xFileAnswer::AskAgain;
    file.reset(std::fopen(text, "r"));
    if (file == nullptr) {
        PrintFormatted("File %s not found\n", text);
        return xFileAnswer::AskAgain;
    }
    xMonitor.externalSynonyms.fileName = text;
    return xFileAnswer::Done;
}

// The first synonym without "ZYTEXTSYNFILE": the user names the file, or none.
xFile AskForSynonymFile()
{
    const auto text = std::make_unique<char[]>(kTokenTextSize);
    xFile file;
    for (;;) {
        PrintText("External synonym file : ");
        xToken token = ReadToken(text.get());
        if (token == xTokenQuestion) {
            PrintText(" Name of existing file (*.syn) : ");
            DropRestOfLine();
            token = ReadToken(text.get());
            if (token == xTokenQuestion) {
                DropRestOfLine();
                continue;
            }
        }
        if (TakeFileAnswer(token, text.get(), file) == xFileAnswer::Done) return file;
    }
}

xFile ChooseSynonymFile()
{
    xFile file;
    if (const char* setting = std::getenv("ZYTEXTSYNFILE"))
        TakeFileFromEnvironment(setting);
    else
        file = AskForSynonymFile();
    xMonitor.externalSynonyms.firstCall = 0;
    return file;
}

bool ReadFileLine(std::FILE* file, std::string& line)
{
    line.clear();
    int c = 0;
    while ((c = std::fgetc(file)) != EOF && c != '\n')
        line += static_cast<char>(c);
    return c != EOF || !line.empty();
}

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

// The value text of the line that gives the synonym: the rest after its name, cut to its length limit,
// with a line end; false when the line names another synonym.
bool FindValueText(const std::string& line, const char* name, std::string& valueText)
{
    std::size_t start = 0;
    while (start < line.size() && IsBlankOrTab(line[start]))
        ++start;
    std::size_t end = start;
    while (end < line.size() && !IsBlankOrTab(line[end]) && line[end] != '\r')
        ++end;
    if (MatchName(line.substr(start, end - start).c_str(), name) != xNameMatch::Full) return false;
    while (end < line.size() && IsBlankOrTab(line[end]))
        ++end;
    valueText = line.substr(end, kMaxSynonymValueLength);
    if (!valueText.empty() && valueText.back() == '\r') valueText.pop_back();
    valueText += "\n";
    return true;
}

// The value text stands in for the command line, so that its end ends the value.
int ReadValueFromText(void* value, const xSortDescriptor* sort, const std::string& text)
{
    BeginTextInput(text.c_str());
    const int read = ReadValue(value, sort);
    EndTextInput();
    return read;
}

// 1 when the file held the synonym; a value that does not read ends the simulator.
int ReadFromFile(std::FILE* file, void* value, const xSortDescriptor* sort, const char* name)
{
    std::string line;
    std::string valueText;
    while (ReadFileLine(file, line)) {
        if (!FindValueText(line, name, valueText)) continue;
        if (ReadValueFromText(value, sort, valueText)) return 1;
        PrintFormatted("Error in value for %s (%s)\n", name, SortName(sort));
        ExitSimulator();
    }
    PrintFormatted("Value not found for %s (%s)\n", name, SortName(sort));
    return 0;
}

void AskUser(void* value, const xSortDescriptor* sort, const char* name)
{
    for (;;) {
        PrintFormatted("Synonym %s (%s) : ", name, SortName(sort));
        if (ReadValue(value, sort)) break;
        const char* line = CommandLine.text != nullptr ? CommandLine.text : "";
        if (line[0] == '[') {
            if (line[1] == '[') {
                xMonitor.externalSynonyms.abort = 1;
                PrintText("Aborted input of external synonyms\n");
            }
            ZeroValue(value, sort);
            break;
        }
        DropRestOfLine();
        PrintText("Error in value\n");
    }
    DropRestOfLine();
}

}  // namespace

void ReadExternalSynonym(void* value, const xSortDescriptor* sort, const char* name)
{
    xFile file;
    if (xMonitor.externalSynonyms.firstCall) file = ChooseSynonymFile();
    if (!xMonitor.externalSynonyms.fileName.empty() && file == nullptr) {
        file.reset(std::fopen(xMonitor.externalSynonyms.fileName.c_str(), "r"));
        if (file == nullptr) {
            PrintFormatted("Cannot reopen external synonym file (%s)", xMonitor.externalSynonyms.fileName.c_str());
            PrintText(" for reading more synonyms\n");
            ExitSimulator();
        }
    }
    if (file != nullptr) {
        const int found = ReadFromFile(file.get(), value, sort, name);
        file.reset();
        if (found) return;
    } else if (xMonitor.externalSynonyms.abort) {
        ZeroValue(value, sort);
        return;
    }
    AskUser(value, sort, name);
}
