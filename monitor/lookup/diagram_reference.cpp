// Diagram references: the parser of the four forms, the symbols of a unit, the search for a typed reference.
#include "monitor/lookup/diagram_reference.h"

#include "monitor/lookup/prompts.h"
#include "monitor/lookup/symbol_type_names.h"
#include "runtime/host/command_input.h"
#include "runtime/host/output_sink.h"
#include "runtime/kernel/symbol_types.h"
#include "runtime/notation/lexer.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstring>

namespace {

// Stand-alone, the paths typed are those of the generated references.
std::string KeepPath(int, const std::string& path) { return path; }

constexpr const char* kReferencePrompt = "ZYT reference : ";
constexpr const char* kReferenceTag = "#ZYTREF(";
constexpr std::size_t kReferenceTagLength = 8;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsSeparator(char c) { return c == ',' || c == ')' || c == '('; }
char Lower(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool EqualsIgnoringCase(const char* a, const char* b, std::size_t length)
{
    for (std::size_t i = 0; i < length; ++i)
        if (Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

bool IsKind(const char* kind, const char* wanted)
{
    const std::size_t length = std::strlen(wanted);
    return std::strlen(kind) == length && EqualsIgnoringCase(kind, wanted, length);
}

// A reading position in one reference text. Every refusal prints the whole text and then its cause.
class xReferenceScanner {
public:
    explicit xReferenceScanner(const char* text) : text_(text), at_(text) {}

    char Peek() const { return *at_; }
    void Skip(std::size_t count) { at_ += count; }
    void SkipComma()
    {
        if (*at_ == ',') ++at_;
    }

    // Copies up to the next stop character or the end; false when the copy would not fit the field.
    bool CopyUntil(const char* stops, char* out, std::size_t size)
    {
        std::size_t length = 0;
        for (; *at_ != '\0' && std::strchr(stops, *at_) == nullptr; ++at_) {
            if (length + 1 >= size) return false;
            out[length++] = *at_;
        }
        out[length] = '\0';
        return true;
    }

    // Skips to the next c and past it; false when the text ends first.
    bool SkipPast(char c)
    {
        const char* found = std::strchr(at_, c);
        if (found == nullptr) return false;
        at_ = found + 1;
        return true;
    }

    // Decimal digits into an int32 (none leaves 0); false when they exceed it.
    bool ReadNumber(std::int32_t* value)
    {
        std::int64_t number = 0;
        for (; IsDigit(*at_); ++at_) {
            number = number * 10 + (*at_ - '0');
            if (number > INT32_MAX) return false;
        }
        *value = static_cast<std::int32_t>(number);
        return true;
    }

    int Refuse(const char* cause) const
    {
        PrintFormatted("Illegal ZYT reference: %s\n", text_);
        PrintText(cause);
        return 0;
    }

    int RefuseCharacter(const char* where) const
    {
        PrintFormatted("Illegal ZYT reference: %s\n", text_);
        PrintFormatted("Illegal character '%c' in %s\n", *at_, where);
        return 0;
    }

private:
    const char* text_;
    const char* at_;
};

constexpr const char* kPathTooLong = "File name longer than 255 characters\n";

int ParseBareNumber(xReferenceScanner& s, ParsedReference* parsed)
{
    if (!s.ReadNumber(&parsed->symbol)) return s.Refuse("Symbol number too large\n");
    if (s.Peek() == '-' || s.Peek() == '\0') return 1;
    return s.RefuseCharacter("symbol number");
}

// The line number that ends the SDL and TEXT forms; what follows it is not examined.
int ParseLineNumber(xReferenceScanner& s, std::int32_t* line)
{
    s.SkipComma();
    if (!s.ReadNumber(line)) return s.Refuse("Line number too large\n");
    if (s.Peek() == '\0') return s.Refuse("End of string found before line number was complete\n");
    if (!IsSeparator(s.Peek())) return s.RefuseCharacter("line number");
    return 1;
}

int ParseSdlReference(xReferenceScanner& s, ParsedReference* parsed)
{
    s.SkipComma();
    if (!s.CopyUntil(",)(", parsed->path, sizeof parsed->path)) return s.Refuse(kPathTooLong);
    if (s.Peek() == ')' || s.Peek() == '\0')
        return s.Refuse("Ending ) or end of string found before symbol number was found\n");
    if (s.Peek() == '(' && !s.SkipPast(')'))  // the page
        return s.Refuse("End of string found before symbol number was found\n");
    s.SkipComma();
    if (IsSeparator(s.Peek())) return s.Refuse("Symbol number not found\n");
    if (!s.ReadNumber(&parsed->symbol)) return s.Refuse("Symbol number too large\n");
    if (s.Peek() == '\0') return s.Refuse("End of string found before symbol number was complete\n");
    if (!IsSeparator(s.Peek())) return s.RefuseCharacter("symbol number");
    if (s.Peek() == '(' && !s.SkipPast(')'))  // the position
        return s.Refuse("End of string found before line number was found\n");
    return ParseLineNumber(s, &parsed->line);
}

// A line of a textual file: the line number is the symbol.
int ParseTextReference(xReferenceScanner& s, ParsedReference* parsed)
{
    s.SkipComma();
    if (!s.CopyUntil(",)(", parsed->path, sizeof parsed->path)) return s.Refuse(kPathTooLong);
    if (s.Peek() == ')' || s.Peek() == '\0')
        return s.Refuse("Ending ) or end of string found before line number was found\n");
    s.SkipComma();
    if (IsSeparator(s.Peek())) return s.Refuse("Line number not found\n");
    return ParseLineNumber(s, &parsed->symbol);
}

// The Y3 form is never refused: its text is kept (cut to the field) with a closing quote and parenthesis,
// and a line is read from "|pos(" where it is complete.
int ParseY3Reference(xReferenceScanner& s, ParsedReference* parsed)
{
    s.SkipComma();
    std::string path;
    for (; s.Peek() != '\0' && s.Peek() != '|' && s.Peek() != ')'; s.Skip(1))
        path += s.Peek();
    const bool bar = s.Peek() == '|';
    if (bar) path += '"';
    path += ')';
    path.copy(parsed->path, sizeof parsed->path - 1);
    parsed->path[std::min(path.size(), sizeof parsed->path - 1)] = '\0';
    if (!bar) return 1;
    s.Skip(1);
    for (const char* expected = "pos("; *expected != '\0'; ++expected, s.Skip(1))
        if (Lower(s.Peek()) != *expected) return 1;
    std::int32_t line = 0;
    if (s.ReadNumber(&line)) parsed->line = line;
    return 1;
}

bool IsY3Kind(const char* kind) { return std::strlen(kind) == 2 && Lower(kind[0]) == 'y' && kind[1] == '3'; }

int ParseTaggedReference(xReferenceScanner& s, const char* text, ParsedReference* parsed)
{
    if (std::strlen(text) < kReferenceTagLength || !EqualsIgnoringCase(text, kReferenceTag, kReferenceTagLength))
        return s.Refuse("ZYT reference should start with #ZYTREF(\n");
    s.Skip(kReferenceTagLength);
    char kind[kReferencePathSize];
    // A kind too long for its field is no kind this parser knows: what fits is named in the refusal.
    if (!s.CopyUntil(",)(", kind, sizeof kind)) kind[sizeof kind - 1] = '\0';
    if (IsKind(kind, "SDL")) return ParseSdlReference(s, parsed);
    if (IsKind(kind, "TEXT")) return ParseTextReference(s, parsed);
    if (IsY3Kind(kind)) return ParseY3Reference(s, parsed);
    PrintFormatted("Illegal ZYT reference: %s\n", text);
    PrintFormatted("Reference type: %s  not recognized\n", kind);
    return 0;
}

// A process or service that inherits holds no symbols of its own: they are found in its type.
bool IsSearchCandidate(xSymbolNode* node)
{
    switch (node->kind) {
    case xProcessTypeEC:
    case xServiceTypeEC:
    case xProcedureEC:
        return true;
    case xProcessEC:
        return NodeAs<xProcessNode>(node)->superType == nullptr;
    case xServiceEC:
        return NodeAs<xServiceNode>(node)->superType == nullptr;
    default:
        return false;
    }
}

bool MatchesReference(const ParsedReference& candidate, const char* path, std::int32_t symbol, std::int32_t line)
{
    return candidate.symbol == symbol && (line == 0 || candidate.line == line) &&
           (path[0] == '\0' || std::strcmp(candidate.path, path) == 0);
}

// The first matching symbol of the unit; every later one is noted with its kind.
int SearchUnit(xSymbolNode* node, const char* path, std::int32_t symbol, std::int32_t line, std::int32_t* symbolNumber)
{
    const xUnitSymbols unit = UnitSymbolsOf(node);
    int found = 0;
    for (std::int32_t i = 0; i <= unit.highestSymbol; ++i) {
        int type = xNoSymbol;
        ParsedReference candidate{};
        if (!ParseSymbolReference(UnitSymbolReference(node, i, &type), &candidate) ||
            !MatchesReference(candidate, path, symbol, line))
            continue;
        if (found) {
            PrintFormatted("\nNOTE! Found another symbol (%s) matching the ZYT reference\n",
                           SymbolTypeDisplayName(type));
            continue;
        }
        found = 1;
        *symbolNumber = i;
    }
    return found;
}

// Copies the reference at the read position and moves past it: through the ")" that closes the first "(",
// or to the line end. A bare symbol number ends at white space, so that a value may follow it on the line
// (as in the delay file). False when the parentheses do not balance.
bool CopyReferenceText(char* text)
{
    const char* at = CommandLine.cursor;
    const bool bareNumber = IsDigit(*at);
    std::size_t length = 0;
    int depth = 0;
    while (*at != '\0' && *at != '\n' && length + 1 < static_cast<std::size_t>(kTokenTextSize)) {
        const char c = *at;
        if (bareNumber && (c == ' ' || c == '\t')) break;
        text[length++] = c;
        ++at;
        if (c == '(') ++depth;
        if (c == ')' && --depth <= 0) break;
    }
    text[length] = '\0';
    CommandLine.cursor = at;
    if (depth != 0) return false;
    // A trailing "-" answers the next prompt (the breakpoint command of a breakpoint file).
    if (length > 0 && text[length - 1] == '-') {
        text[--length] = '\0';
        --CommandLine.cursor;
    }
    while (length > 0 && (text[length - 1] == ' ' || text[length - 1] == '\t'))
        text[--length] = '\0';
    return true;
}

}  // namespace

xDiagramReferenceLinks DiagramReferenceLinks = {KeepPath};

int ParseSymbolReference(const char* text, ParsedReference* parsed)
{
    *parsed = ParsedReference{};
    if (text == nullptr || text[0] == '\0') return 0;
    xReferenceScanner scanner(text);
    if (IsDigit(text[0])) return ParseBareNumber(scanner, parsed);
    return ParseTaggedReference(scanner, text, parsed);
}

xUnitSymbols UnitSymbolsOf(xSymbolNode* node)
{
    switch (node->kind) {
    case xProcessEC:
    case xProcessTypeEC: {
        auto* process = NodeAs<xProcessNode>(node);
        return {process->referenceFunction, process->highestSymbol, process->symbolCounters};
    }
    case xServiceEC:
    case xServiceTypeEC: {
        auto* service = NodeAs<xServiceNode>(node);
        return {service->referenceFunction, service->highestSymbol, service->symbolCounters};
    }
    case xProcedureEC:
    case xOperatorEC: {
        auto* procedure = NodeAs<xProcedureNode>(node);
        return {procedure->referenceFunction, procedure->highestSymbol, procedure->symbolCounters};
    }
    default:
        return {nullptr, -1, nullptr};
    }
}

const char* UnitSymbolReference(xSymbolNode* unit, std::int32_t symbolNumber, int* type)
{
    int kind = xNoSymbol;
    const xReferenceFunction function = UnitSymbolsOf(unit).referenceFunction;
    const char* text = function != nullptr ? function(static_cast<std::uint32_t>(symbolNumber), &kind) : nullptr;
    if (type != nullptr) *type = kind;
    return text != nullptr ? text : "";
}

int FindSymbolByReference(xSymbolNode* node, const char* path, std::int32_t symbol, std::int32_t line,
                          xSymbolNode** unit, std::int32_t* symbolNumber)
{
    if (IsSearchCandidate(node) && SearchUnit(node, path, symbol, line, symbolNumber)) {
        *unit = node;
        return 1;
    }
    for (xSymbolNode* child = node->firstChild; child != nullptr; child = child->nextSibling)
        if (FindSymbolByReference(child, path, symbol, line, unit, symbolNumber)) return 1;
    return 0;
}

int ReadSymbolReference(char* text, xSymbolNode** unit, std::int32_t* symbolNumber)
{
    *unit = nullptr;
    *symbolNumber = 0;
    const xToken token = ReadPromptedToken(kReferencePrompt, kReferencePrompt, text);
    if (token == xTokenLeftBracket || token == xTokenEndOfInput || token == xTokenEndOfLine) {
        text[0] = '\0';
        return 0;
    }
    UnreadToken(token, text);
    if (!CopyReferenceText(text)) {
        PrintText("Mismatch of parentheses in ZYT reference\n");
        return 0;
    }
    ParsedReference parsed{};
    if (!ParseSymbolReference(text, &parsed)) return 0;
    const std::string path = DiagramReferenceLinks.convertReferencePath(1, parsed.path);
    if (FindSymbolByReference(&SymbolTableRoot.head, path.c_str(), parsed.symbol, parsed.line, unit, symbolNumber))
        return 1;
    if (parsed.line > 0 &&
        FindSymbolByReference(&SymbolTableRoot.head, path.c_str(), parsed.symbol, 0, unit, symbolNumber)) {
        PrintText(
            "\nNo symbol with given ZYT reference was found (line mismatch),\n"
            "a symbol was found when linenumber was removed.\n");
        return 1;
    }
    PrintText("No symbol with given ZYT reference was found\n");
    return 0;
}

void ResetDiagramReferenceLinks() { DiagramReferenceLinks = {KeepPath}; }
