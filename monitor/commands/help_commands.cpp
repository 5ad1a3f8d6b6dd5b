// The "Help" and "News" commands: the command list and the sections of the help file.
#include "monitor/commands/help_commands.h"

#include "monitor/lookup/monitor_globals.h"
#include "monitor/lookup/name_lookup.h"
#include "monitor/loop/command_nodes.h"
#include "runtime/host/file_owner.h"
#include "runtime/host/host.h"
#include "runtime/host/output_sink.h"
#include "runtime/notation/lexer.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string_view>

xHelpLinks HelpLinks = {+[]() -> char* { return nullptr; }};

void ResetHelpLinks()
{
    HelpLinks = {+[]() -> char* { return nullptr; }};
}

namespace {

xFile OpenForReading(const std::string& path) { return xFile(std::fopen(path.c_str(), "r")); }

std::string InstallationHelpPath()
{
    char* directory = HelpLinks.getInstallationDirectory();
    if (directory == nullptr) return {};
    std::string path = std::string(directory) + "/zyt/zytdir/wini386/" + kHelpFileName;
    FreeAndClear(directory);
    return path;
}

// Where the project installs its help file: beside the simulator's program file.
xFile OpenBesideProgram(std::string& path)
{
    const std::string directory = ProgramDirectory();
    if (directory.empty()) return nullptr;
    path = directory + "/" + kHelpFileName;
    return OpenForReading(path);
}

// The file a variable names: "ZYTVKRHELP" as a directory, else "ZYTDIR" as a prefix and then as a directory.
// path is the last name tried, empty when neither variable is set.
xFile OpenNamedByVariable(std::string& path)
{
    path.clear();
    if (const char* help = std::getenv("ZYTVKRHELP")) {
        path = std::string(help) + "/" + kHelpFileName;
        return OpenForReading(path);
    }
    if (const char* zytdir = std::getenv("ZYTDIR")) {
        path = std::string(zytdir) + kHelpFileName;
        if (xFile file = OpenForReading(path)) return file;
        path = std::string(zytdir) + "/" + kHelpFileName;
        return OpenForReading(path);
    }
    return nullptr;
}

// The places to look, in order: the installation, the variables, beside the program. A variable left over
// from another installation must not hide the file beside the program, but the user is told that the file
// it names is missing. Answers no file after saying why.
xFile FindHelpFile(std::string& path)
{
    path = InstallationHelpPath();
    if (!path.empty())
        if (xFile file = OpenForReading(path)) return file;
    if (xFile file = OpenNamedByVariable(path)) return file;
    const std::string named = path;
    if (xFile file = OpenBesideProgram(path)) {
        if (!named.empty())
            PrintFormatted("File %s not found; using the help file beside the program\n", named.c_str());
        return file;
    }
    if (!named.empty()) {
        PrintFormatted("File %s not found\n", named.c_str());
        return nullptr;
    }
    PrintText("Sorry, the help file is not available.\n");
    PrintText("Environment variable \"ZYTVKRHELP\" is not set.\n");
    PrintText("\nPlease set the environment variable \"ZYTVKRHELP\" to:\n");
    PrintText("<VOR installation>\\zyt\\zytdir\\wini386\n");
    return nullptr;
}

// What makes a text read in full no help text; null for a sound one. A NUL byte marks a binary file,
// whose "lines" would print as noise.
const char* ProblemOfHelpText(const std::string& text)
{
    if (text.size() > kMaxHelpFileSize) return "is too large";
    if (text.empty()) return "is empty";
    if (text.find('\0') != std::string::npos) return "is not a text file";
    return nullptr;
}

// Stops as soon as the text passes the limit, so that a larger file is told apart without reading it all.
int ReadHelpText(std::FILE* file, const std::string& path, std::string& text)
{
    text.clear();
    char block[4096];
    std::size_t got = 0;
    while (text.size() <= kMaxHelpFileSize && (got = std::fread(block, 1, sizeof block, file)) > 0)
        text.append(block, got);
    const char* problem = std::ferror(file) ? "could not be read" : ProblemOfHelpText(text);
    if (problem == nullptr) return 1;
    PrintFormatted("Sorry, the help file %s %s\n", path.c_str(), problem);
    return 0;
}

// Walks the text line by line; each line keeps its line end.
class xLineReader {
public:
    explicit xLineReader(std::string_view text, std::size_t start = 0) : text_(text), position_(start) {}
    bool Next(std::string_view& line)
    {
        if (position_ >= text_.size()) return false;
        const std::size_t end = text_.find('\n', position_);
        const std::size_t next = end == std::string_view::npos ? text_.size() : end + 1;
        line = text_.substr(position_, next - position_);
        position_ = next;
        return true;
    }

private:
    std::string_view text_;
    std::size_t position_;
};

// An empty line separates the free text of the command list from the rows of command names.
bool IsEmptyLine(std::string_view line) { return line == "\n" || line == "\r\n"; }
bool StartsSection(std::string_view line) { return !line.empty() && line.front() == '#'; }

void PrintLineText(std::string_view line) { PrintText(std::string(line).c_str()); }

bool IsRegisteredCommand(const std::string& word)
{
    xSymbolNode* table = StepState().commandTable;
    return table != nullptr &&
           SearchScope(word.c_str(), table, MaskOf(xCommandEC), nullptr).status == xLookupStatus::Found;
}

// Up to three names a row; the names of commands this simulator does not have are left out.
void PrintCommandRow(std::string_view line)
{
    std::istringstream words{std::string(line)};
    std::string row;
    std::string word;
    for (int column = 0; column < 3 && words >> word; ++column) {
        if (!IsRegisteredCommand(word)) continue;
        if (column < 2) word.resize(std::max<std::size_t>(word.size(), 27), ' ');
        row += word;
    }
    if (row.empty()) return;
    row += "\n";
    PrintText(row.c_str());
}

// The section number after "#" as "%d" reads it: blanks, a sign, digits. False when no number stands
// there; a number too large for an int is kept out of range, so that it is no command's code.
bool ReadSectionNumber(std::string_view text, std::size_t& position, long& number)
{
    while (position < text.size() && (text[position] == ' ' || text[position] == '\t'))
        ++position;
    const bool negative = position < text.size() && text[position] == '-';
    if (position < text.size() && (text[position] == '-' || text[position] == '+')) ++position;
    const std::size_t digits = position;
    number = 0;
    for (; position < text.size() && text[position] >= '0' && text[position] <= '9'; ++position)
        if (number <= INT_MAX) number = number * 10 + (text[position] - '0');
    if (negative) number = -number;
    return position > digits;
}

enum class xSectionSearch { Found, NotFound, Malformed };

// Finds the "#" line of the code; position then lies just behind its number.
xSectionSearch FindSection(std::string_view text, int code, std::size_t& position)
{
    for (std::size_t at = text.find("\n#"); at != std::string_view::npos; at = text.find("\n#", position)) {
        position = at + 2;
        long number = 0;
        if (!ReadSectionNumber(text, position, number)) return xSectionSearch::Malformed;
        if (number == code) return xSectionSearch::Found;
    }
    return xSectionSearch::NotFound;
}

void ShowHelp(bool help)
{
    std::string text;
    if (!LoadHelpFile(text)) return;
    auto tokenText = std::make_unique<char[]>(kTokenTextSize);
    const xToken token = ReadToken(tokenText.get());
    if (!help) {
        PrintHelpSection(text, kNewsSection);
        return;
    }
    if (token == xTokenEndOfLine || token == xTokenEndOfInput) {
        PrintCommandList(text);
        return;
    }
    const xCommandNode* command = FindCommand(tokenText.get(), token, StepState().commandTable);
    if (command == nullptr) {
        PrintText("Type help to get available commands\n");
        return;
    }
    PrintHelpSection(text, command->code);
}

}  // namespace

int LoadHelpFile(std::string& text)
{
    std::string path;
    const xFile file = FindHelpFile(path);
    return file != nullptr && ReadHelpText(file.get(), path, text);
}

void PrintCommandList(const std::string& text)
{
    xLineReader lines(text);
    std::string_view line;
    if (!lines.Next(line)) return;
    PrintText("\n");
    PrintLineText(line);
    int emptyLines = 0;
    while (lines.Next(line) && !StartsSection(line)) {
        if (IsEmptyLine(line)) {
            ++emptyLines;
        } else if (emptyLines > 0) {
            for (; emptyLines > 0; --emptyLines)
                PrintText("\n");
            PrintLineText(line);
        } else {
            PrintCommandRow(line);
        }
    }
}

void PrintHelpSection(const std::string& text, int code)
{
    std::size_t position = 0;
    switch (FindSection(text, code, position)) {
    case xSectionSearch::Malformed:
        PrintText("Sorry, an error is found in the help file\n");
        return;
    case xSectionSearch::NotFound:
        PrintText("Sorry, no help is available about this\n");
        return;
    case xSectionSearch::Found:
        break;
    }
    xLineReader lines(text, position);
    std::string_view line;
    if (lines.Next(line)) PrintLineText(line);
    while (lines.Next(line) && !StartsSection(line))
        PrintLineText(line);
}

xCommandOutcome CmdHelp(const xCommandNode*, const char*)
{
    ShowHelp(true);
    return xCommandOutcome::Stay;
}

xCommandOutcome CmdNews(const xCommandNode*, const char*)
{
    ShowHelp(false);
    return xCommandOutcome::Stay;
}
