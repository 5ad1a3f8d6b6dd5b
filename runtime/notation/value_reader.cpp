// The value reader's entry points: outermost reads, the dispatch by sort kind, component prompts, shared helpers.
#include "runtime/notation/value_reader.h"

#include "runtime/host/hex_digits.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/host/command_input.h"
#include "runtime/host/monitor_settings.h"
#include "runtime/host/text_buffer.h"
#include "runtime/notation/value_reader_parts.h"
#include "runtime/notation/value_writer.h"

// Shared by every read in progress; its depth and nesting counters are raised and lowered around
// each read.
xValueReaderState ValueReader = {};

// Both lists are freed before the struct is overwritten; otherwise their memory would be lost.
void ResetValueReader()
{
    FreePointerList(&ValueReader.ReadRefs);
    FreePointerList(&ValueReader.RefBlocks);
    ValueReader = xValueReaderState{};
}

// Frees only ReadRefs; RefBlocks stays.
void FreeReadRefs() { FreePointerList(&ValueReader.ReadRefs); }

namespace value_reader {

int Fail(const char* message)
{
    PrintText(message);
    return 0;
}

// Only the first message after a nested failure is printed; ReadValue clears the flag when an
// outermost read starts.
int FailAfterNested(const char* message)
{
    if (!ValueReader.failureSummed) PrintText(message);
    ValueReader.failureSummed = true;
    return 0;
}

bool IsReadingCommandFile() { return TopIncludeFile() != nullptr; }
bool IsTextInput() { return CommandLine.textInput.on != 0; }

// Peeks one token and pushes it back. In text-input mode a line end also counts as the end, since
// no further line follows.
bool AtEndOfInput()
{
    Token token;
    const bool end = token.Read() == xTokenEndOfInput || (IsTextInput() && token.Is(xTokenEndOfLine));
    token.Unread();
    return end;
}

std::string FormatText(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    // Measures with a null buffer. The copy is needed because this pass uses up a va_list.
    const int length = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string text(length > 0 ? static_cast<std::size_t>(length) : 0, '\0');
    // size()+1 gives room for the terminator that vsnprintf writes at data()[size()]. A negative
    // length (a format error) leaves the text empty.
    if (length > 0) std::vsnprintf(text.data(), text.size() + 1, format, args);
    va_end(args);
    return text;
}

bool ScanSigned(const char* text, int base, long long low, long long high, long long* result)
{
    char* end = nullptr;
    // errno is cleared so that an ERANGE left by an earlier call is not mistaken for this one.
    // Characters after the number are not checked; "300" with bounds -128..127 fails.
    errno = 0;
    const long long number = std::strtoll(text, &end, base);
    if (end == text || errno == ERANGE || number < low || number > high) return false;
    *result = number;
    return true;
}

bool ScanUnsigned(const char* text, int base, unsigned long long high, unsigned long long* result)
{
    const char* p = text;
    // Blanks and tabs are skipped here so that a "-" after them is still caught.
    while (*p == ' ' || *p == '\t')
        ++p;
    // strtoull would turn "-1" into the largest number.
    if (*p == '-') return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long number = std::strtoull(p, &end, base);
    if (end == p || errno == ERANGE || number > high) return false;
    *result = number;
    return true;
}

void RecoverKeywordText(xToken token, char* text)
{
    // Only keyword tokens (System..Sender) are handled: the lexer leaves their text empty. The
    // word is rebuilt by walking back from the cursor to the nearest delimiter, so this works only
    // right after the keyword was read. Input "x process" with the cursor after the last s gives
    // "process".
    if (token < xTokenSystem || token > xTokenSender) return;
    const char* end = CommandLine.cursor;
    const char* start = end;
    while (start > CommandLine.text && std::strchr(" \t\n+!/>*()\",;<={}[]:?", start[-1]) == nullptr)
        --start;
    const std::size_t length = static_cast<std::size_t>(end - start);
    // An empty or oversized word leaves text unchanged.
    if (length == 0 || length >= static_cast<std::size_t>(kTokenTextSize)) return;
    std::memcpy(text, start, length);
    text[length] = '\0';
}

// -2 means ambiguous; any other value means not found.
int FailNameMatch(int match) { return Fail(match == -2 ? "Name was ambiguous\n" : "Name was not found\n"); }

namespace {

// The rules of the descriptor's kind; HEX for a kind no rule covers.
int ReadByKind(void* value, const xSortDescriptor* sort)
{
    int result = 0;
    // Each kind reader answers true when it claims the descriptor and puts its answer in result;
    // the first to claim it decides.
    if (ReadScalarValue(value, sort, &result) || ReadTextValue(value, sort, &result) ||
        ReadStructuredValue(value, sort, &result) || ReadCollectionValue(value, sort, &result) ||
        ReadArrayValue(value, sort, &result) || ReadReferenceValue(value, sort, &result))
        return result;
    Token token;
    // The fallback gets a fresh Token's text buffer.
    return ReadHexValue(value, sort, token.text());
}

// " (name) = current value : " as one text, for "??".
void ShowCurrentValue(const xSortDescriptor* sort, void* value)
{
    xOwnedTextBuffer written(64);
    WriteValue(written, value, sort);
    const std::string text =
        FormatText(" (%s) = %s : ", sort->name != nullptr ? sort->name : "", TextBufferText(written));
    PrintText(text.c_str());
}

// Any closing bracket ends a component list; the caller consumes it after it is pushed back.
bool ClosesList(xToken token)
{
    return token == xTokenStructClose || token == xTokenRightBracket || token == xTokenArrayClose ||
           token == xTokenRightBrace;
}

}  // namespace

}  // namespace value_reader

using namespace value_reader;

int ReadValue(void* value, const xSortDescriptor* sort)
{
    // An outermost read starts with no failure summed up.
    if (ValueReader.readDepth == 0) ValueReader.failureSummed = false;
    ++ValueReader.readDepth;
    const int result = ReadValueOfSort(value, sort);
    --ValueReader.readDepth;
    // References collected during the read are freed after the outermost read, except during a
    // state restore.
    if (ValueReader.readDepth == 0 && MonitorSettings.stateRestoreActive == 0 &&
        !IsPointerListEmpty(&ValueReader.ReadRefs))
        FreeReadRefs();
    return result;
}

int ReadValueOfSort(void* value, const xSortDescriptor* sort)
{
    if (sort == nullptr || value == nullptr) return 0;
    // Limits recursion through nested descriptors to kMaxReadNesting levels.
    if (ValueReader.nesting >= kMaxReadNesting) return Fail("Value nested too deeply\n");
    ++ValueReader.nesting;
    const xSortDescriptor* d = sort;
    // Syntypes and inherited sorts without a read operation of their own are unwrapped to their
    // component, so a syntype of a syntype of Integer is read as Integer. A chain that ends in
    // null gives 0.
    while (d != nullptr && (d->ops == nullptr || d->ops->read == nullptr) &&
           (d->kind == xSyntype || d->kind == xInherits))
        d = DescriptorAs<xSyntypeDescriptor>(d)->component;
    int result = 0;
    if (d != nullptr)
        result = d->ops != nullptr && d->ops->read != nullptr ? d->ops->read(value) : ReadByKind(value, d);
    --ValueReader.nesting;
    return result;
}

int ReadComponentValue(const xSortDescriptor* sort, const char* prompt, void* value)
{
    Token token;
    // An optional separating comma before the component is consumed.
    if (token.Read() != xTokenComma) token.Unread();
    token.Prompted(prompt, nullptr);
    if (token.Is(xTokenDoubleQuestion)) {
        // The current value is shown as the prompt of the new one.
        ShowCurrentValue(sort, value);
        token.Prompted("", nullptr);
    }
    // The answer is pushed back so that ReadValue, or the caller for a closing bracket, reads it
    // again.
    token.Unread();
    if (ClosesList(token.code())) return xComponentListEnd;
    // A comma or the end of input skips the component without writing to value.
    if (token.Is(xTokenComma) || token.Is(xTokenEndOfInput)) return xComponentSkipped;
    return ReadValue(value, sort) != 0 ? xComponentRead : xComponentFailed;
}

int HexDigitValue(char c)
{
    const int digit = HexDigitOf(c);
    // 255 lies above every digit, so a non-hex character fails any test against the base.
    return digit < 0 ? 255 : digit;
}

int CompareNamePrefix(const char* text, const char* name, std::size_t n)
{
    auto capital = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    for (std::size_t i = 0; i < n; ++i) {
        const char a = capital(text[i]);
        const char b = capital(name[i]);
        // Letters a..z are folded for equality, but the order is taken from the raw bytes.
        // Matching stops early at a shared terminator, so "ab" against "AB" with n 5 gives 0.
        if (a != b) return static_cast<unsigned char>(text[i]) < static_cast<unsigned char>(name[i]) ? -1 : 1;
        if (a == '\0') return 0;
    }
    return 0;
}

int FindNameByPrefix(const char* text, const xEnumLiteral* table, int count)
{
    // Candidate names come from the table by index.
    return FindBestName(
        text, count, [table](int i) { return table[i].name; }, false);
}
