// Prompts for names, file and directory names, instance and entry numbers, and the files they open.
#include "monitor/lookup/name_prompts.h"

#include "monitor/lookup/prompts.h"
#include "runtime/host/command_input.h"
#include "runtime/host/file_waits.h"
#include "runtime/host/output_sink.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace {

// Three outcomes of a default check: None means the token is an ordinary answer for the caller to
// go on with, while Taken and Refused both end the caller's read with a null answer.
enum class xDefaultAnswer { None, Taken, Refused };

// "}" and, where a default is allowed, an empty answer are pushed back for the caller; "-" is consumed.
xDefaultAnswer CheckDefaultAnswer(xToken token, const char* text, int defaultAllowed, int* defaulted)
{
    // These tokens are pushed back rather than consumed, so the caller still sees the closing
    // brace or the end of the line after the default is taken.
    if (token == xTokenRightBrace || (defaultAllowed && token == xTokenEndOfLine)) {
        *defaulted = 1;
        UnreadToken(token, text);
        return xDefaultAnswer::Taken;
    }
    // A "-" is consumed here whether or not a default is allowed; it is never pushed back.
    if (token != xTokenMinus) return xDefaultAnswer::None;
    if (defaultAllowed) {
        *defaulted = 1;
        return xDefaultAnswer::Taken;
    }
    PrintText("Default name not allowed\n");
    return xDefaultAnswer::Refused;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The word at the read position; the position moves past it only when consume is set.
void CopyWordAtReadPosition(char* name, bool consume)
{
    // Reads the raw command line from its cursor instead of the lexer, so the word ends only at
    // white space or the end of the text.
    const char* cursor = CommandLine.cursor;
    while (*cursor != '\0' && IsBlank(*cursor))
        ++cursor;
    std::size_t length = 0;
    // The length stops one short of kTokenTextSize to leave room for the terminator; a longer word
    // is cut, and with consume the cursor moves only past the copied part.
    while (cursor[length] != '\0' && !IsBlank(cursor[length]) && length + 1 < kTokenTextSize)
        ++length;
    std::memcpy(name, cursor, length);
    name[length] = '\0';
    if (consume) CommandLine.cursor = cursor + length;
}

// A quoted name read as a token keeps its quotes in the text, whichever quote it was written with.
void StripQuotes(char* name)
{
    // Drops the first and last characters whatever they are: "'a'" of length 3 moves one character
    // and ends at index 1, giving "a"; a text shorter than 2 is left as it is.
    const std::size_t length = std::strlen(name);
    if (length < 2) return;
    std::memmove(name, name + 1, length - 2);
    name[length - 2] = '\0';
}

// The common part of the file and directory prompts: 1 with the name, 0 abandoned or nothing given.
int ReadNameWord(const char* prompt, const char* hint, char* name, bool consume, int* useDefault)
{
    const xToken token = ReadPromptedToken(prompt, hint, name);
    if (token == xTokenLeftBracket || token == xTokenEndOfInput) return 0;
    if (useDefault != nullptr && token == xTokenMinus) {
        *useDefault = 1;
        return 1;
    }
    if (token == xTokenString || token == xTokenCharString) {
        StripQuotes(name);
        return 1;
    }
    // The token is pushed back so the word can be copied from the read position, including
    // characters the token would have split off.
    UnreadToken(token, name);
    CopyWordAtReadPosition(name, consume);
    return name[0] != '\0' ? 1 : 0;
}

// The line holds no further token (its end, or the end of a text, comes next).
bool IsRestOfLineEmpty()
{
    // A used-up line counts as empty without reading a token; otherwise one token is read and
    // pushed back, leaving the line as it was.
    if (IsCommandLineUsedUp()) return true;
    char text[kTokenTextSize];
    const xToken token = ReadToken(text);
    UnreadToken(token, text);
    return token == xTokenEndOfLine || token == xTokenEndOfInput;
}

}  // namespace

xSymbolNode* ReadSymbolName(const char* prompt, xLookupMask mask, xSymbolNode* scope, int* defaulted,
                            int defaultAllowed, xSymbolNode* context)
{
    *defaulted = 0;
    char text[kTokenTextSize];
    xToken token = ReadToken(text);
    if (token == xTokenEndOfLine) {
        // In text input mode an empty line answers null without a prompt.
        if (CommandLine.textInput.on) return nullptr;
        PromptUnlessReadingFile(prompt);
        token = ReadToken(text);
    }
    if (CheckDefaultAnswer(token, text, defaultAllowed, defaulted) != xDefaultAnswer::None) return nullptr;
    // After "?" the rest of the line is skipped; an end of line has already ended the line, so
    // nothing is skipped. A default taken on a later answer still returns null.
    while (token == xTokenQuestion || (token == xTokenEndOfLine && !defaultAllowed)) {
        ListNameCandidates(mask, scope, context, 0);
        PrintText(": ");
        if (token != xTokenEndOfLine) SkipRestOfLine();
        token = ReadToken(text);
        if (CheckDefaultAnswer(token, text, defaultAllowed, defaulted) != xDefaultAnswer::None) return nullptr;
    }
    // Any token left, name or path keyword, goes to the resolver together with text, which it
    // reuses for the tokens it reads after it.
    return ResolveQualifiedName(token, text, mask, scope, context);
}

xNumberScan ScanDecimalPrefix(const char* text, std::int32_t* value)
{
    // A number longer than the token buffer is scanned whole: leading zeros never cut off its digits.
    text = WholeTokenText(text);
    if (!std::isdigit(static_cast<unsigned char>(text[0]))) return xNumberScan::NotANumber;
    constexpr std::int64_t kLargest = std::numeric_limits<std::int32_t>::max();
    std::int64_t number = 0;
    bool tooLarge = false;
    for (; std::isdigit(static_cast<unsigned char>(*text)); ++text) {
        // Once the value passes the 32-bit limit it is held at that limit, so the 64-bit product
        // never overflows: "2147483648" gives 2147483647 and TooLarge, and "12ab" gives 12 and
        // Number.
        number = number * 10 + (*text - '0');
        if (number > kLargest) {
            tooLarge = true;
            number = kLargest;
        }
    }
    *value = static_cast<std::int32_t>(number);
    return tooLarge ? xNumberScan::TooLarge : xNumberScan::Number;
}

int ReadFileName(const char* hint, char* name) { return ReadNameWord("File name : ", hint, name, false, nullptr); }

int ReadDirectoryName(const char* hint, char* name, int* useDefault)
{
    *useDefault = 0;
    return ReadNameWord("Directory name : ", hint, name, true, useDefault);
}

int ReadPromptedFileName(int forReading, char* name, const char* extension)
{
    const std::string hint =
        std::string(forReading ? " Name of existing file (*." : " Legal filename (*.") + extension + ") : ";
    return ReadFileName(hint.c_str(), name);
}

int OpenPromptedFile(std::FILE** file, int forReading, char* name, const char* extension)
{
    *file = nullptr;
    if (!ReadPromptedFileName(forReading, name, extension)) return 0;
    // Only a write target named "stdout" is the console; when reading, that name opens an ordinary
    // file.
    if (!forReading && std::strcmp(name, "stdout") == 0) {
        *file = stdout;
        return 1;
    }
    *file = OpenFileTakingTermination(name, forReading ? "r" : "w");
    if (forReading && *file != nullptr) {
        // A file that an open log is writing is closed again at once; closing clears *file, so the
        // caller sees null.
        if (const char* log = OpenLogWriting(*file)) {
            PrintFormatted("File %s is written by the open %s: it is not read\n", name, log);
            ClosePromptedFile(file);
            return 0;
        }
    }
    if (*file != nullptr) return 1;
    PrintFormatted(forReading ? "File %s not found\n" : "File %s could not be created\n", name);
    return 0;
}

int ClosePromptedFile(std::FILE** file)
{
    if (*file == nullptr) return 0;
    // *file is cleared before closing, so a second call on the same variable answers 0.
    std::FILE* open = *file;
    *file = nullptr;
    if (open == stdout) return std::fflush(open);
    return std::fclose(open);
}

int ReadInstanceNumber(const char* prompt, std::int32_t* number, int* useDefault)
{
    *useDefault = 0;
    char text[kTokenTextSize];
    xToken token = ReadToken(text);
    if (token == xTokenEndOfLine) {
        PromptUnlessReadingFile(prompt);
        token = ReadToken(text);
    }
    while (token == xTokenQuestion) {
        PrintText("integer > 0 : ");
        SkipRestOfLine();
        token = ReadToken(text);
    }
    // After the prompt, a second empty answer is pushed back and taken as the default.
    if (token == xTokenEndOfLine) UnreadToken(token, text);
    if (token == xTokenEndOfLine || token == xTokenMinus) {
        *useDefault = 1;
        return 1;
    }
    // Only a name token is scanned; a value that is too large is rejected here as illegal input,
    // unlike in ReadEntryNumber.
    const xNumberScan scan = token == xTokenName ? ScanDecimalPrefix(text, number) : xNumberScan::NotANumber;
    if (scan != xNumberScan::Number) {
        PrintText("Illegal input for instance number\n");
        return 0;
    }
    if (*number >= 1) return 1;
    PrintText("Entry number may not be less than 1\n");
    return 0;
}

int ReadEntryNumber(const char* prompt, std::int32_t* number, std::int32_t highest)
{
    // With a single entry and nothing more on the line, no prompt is shown.
    if (highest == 1 && IsRestOfLineEmpty()) {
        *number = 1;
        return 1;
    }
    char hint[64];
    std::snprintf(hint, sizeof hint, "integer in range 1 to %d : ", static_cast<int>(highest));
    char text[kTokenTextSize];
    const xToken token = ReadPromptedToken(prompt, hint, text);
    const xNumberScan scan = token == xTokenName ? ScanDecimalPrefix(text, number) : xNumberScan::NotANumber;
    if (scan == xNumberScan::NotANumber) {
        PrintText("Illegal input for entry number\n");
        return 0;
    }
    // A too-large scan skips the check for values below 1 and is reported as too large: with
    // highest 5, "7" and "99999999999" are too large, and "0" is below 1.
    if (scan == xNumberScan::Number && *number < 1) {
        PrintText("Entry number may not be less than 1\n");
        return 0;
    }
    if (scan == xNumberScan::TooLarge || *number > highest) {
        PrintText("Entry number too large\n");
        return 0;
    }
    return 1;
}
