// The value reader's rules by sort kind and the token handling they share, between the reader's source files.
#pragma once

#include <cstring>
#include <string>

#include "runtime/host/host.h"
#include "runtime/host/output_sink.h"
#include "runtime/kernel/kernel_hooks.h"
#include "runtime/notation/lexer.h"
#include "runtime/notation/prompted_token.h"
#include "runtime/notation/value_reader.h"

namespace value_reader {

// The lexer knows keywords ("type", "env", "process" ...) by their code alone; a literal or component
// may have such a name, so the word as typed is put back into the token's text.
void RecoverKeywordText(xToken token, char* text);

// One token with its text in a heap block: rules nest as deeply as values do, and a token text is as long
// as a line, so it is not kept in each rule's own variables. A longer text (a value in a state file or a
// tool-bus text) is taken whole: the block grows to hold it.
class Token {
public:
    Token() : text_(static_cast<char*>(AllocZeroed(kTokenTextSize))) {}
    ~Token() { FreeAndClear(text_); }
    Token(const Token&) = delete;
    Token& operator=(const Token&) = delete;

    xToken Read()
    {
        code_ = ReadToken(text_);
        TakeWholeText();
        return code_;
    }
    // With the hint shown at "?"; a null hint shows the prompt again.
    xToken Prompted(const char* prompt, const char* hint)
    {
        code_ = ReadPromptedToken(prompt, hint, text_);
        TakeWholeText();
        return code_;
    }
    // The prompt is also the hint, as for every predefined sort.
    xToken Prompted(const char* prompt) { return Prompted(prompt, prompt); }
    void Unread() const { UnreadToken(code_, text_); }

    xToken code() const { return code_; }
    char* text() { return text_; }
    const char* text() const { return text_; }
    bool Is(xToken token) const { return code_ == token; }
    bool IsName() const { return code_ == xTokenName; }
    // A name or a keyword: what can name a literal, component or alternative.
    bool IsWord() const { return code_ == xTokenName || (code_ >= xTokenSystem && code_ <= xTokenSender); }
    bool IsName(const char* name) const { return code_ == xTokenName && std::strcmp(text_, name) == 0; }
    bool IsLineEndOrQuestion() const { return code_ == xTokenEndOfLine || code_ == xTokenQuestion; }

private:
    void TakeWholeText()
    {
        RecoverKeywordText(code_, text_);
        const char* whole = LongTokenText();
        if (whole == nullptr) return;
        const std::size_t length = std::strlen(whole);
        if (length >= capacity_) {
            FreeAndClear(text_);
            capacity_ = length + 1;
            text_ = static_cast<char*>(AllocZeroed(capacity_));
        }
        std::memcpy(text_, whole, length + 1);
    }

    char* text_;
    std::size_t capacity_ = kTokenTextSize;
    xToken code_ = xTokenEndOfInput;
};

template <typename T>
inline T Load(const void* value)
{
    T result;
    std::memcpy(&result, value, sizeof result);
    return result;
}

template <typename T>
inline void Store(void* value, T v)
{
    std::memcpy(value, &v, sizeof v);
}

// Scratch room for one index or member value, as GetTagValue reads it.
struct TagScratch {
    alignas(8) unsigned char bytes[16] = {};
};

// A zero-filled area of a sort's size that frees its block (not its dynamic parts) at the end.
class ScratchArea {
public:
    explicit ScratchArea(std::int32_t size)
        : size_(size > 0 ? size : 1), area_(AllocZeroed(static_cast<std::size_t>(size_)))
    {}
    ~ScratchArea() { FreeAndClear(area_); }
    ScratchArea(const ScratchArea&) = delete;
    ScratchArea& operator=(const ScratchArea&) = delete;
    void* get() const { return area_; }
    void Zero() { std::memset(area_, 0, static_cast<std::size_t>(size_)); }

private:
    std::int32_t size_;
    void* area_;
};

// 0 after printing the message.
int Fail(const char* message);
// 0 after the message that sums up a failed nested read ("Illegal value" after the data of a "new"):
// printed once per outermost read, so a deeply nested bad value is not reported at every level.
int FailAfterNested(const char* message);
bool IsReadingCommandFile();
bool IsTextInput();
// The next token ends the input (in text-input mode also a line end); it is left in the input.
bool AtEndOfInput();
std::string FormatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Integer scans of a name's text as "%d" (base 10) or "%i" (base 0) do it, bounded by the given range:
// false when no number starts the text or it lies outside the range. Characters after it are ignored.
bool ScanSigned(const char* text, int base, long long low, long long high, long long* result);
bool ScanUnsigned(const char* text, int base, unsigned long long high, unsigned long long* result);

// Each answers false for a kind it does not cover, else true with the rule's result in *result.
bool ReadScalarValue(void* value, const xSortDescriptor* sort, int* result);
bool ReadTextValue(void* value, const xSortDescriptor* sort, int* result);
bool ReadStructuredValue(void* value, const xSortDescriptor* sort, int* result);
bool ReadCollectionValue(void* value, const xSortDescriptor* sort, int* result);
bool ReadArrayValue(void* value, const xSortDescriptor* sort, int* result);
bool ReadReferenceValue(void* value, const xSortDescriptor* sort, int* result);

// The best of several names matching a typed text (see FindNameByPrefix): the index, -1 or -2.
// nameAt gives entry i's name; ignoreCase selects CompareNamePrefix over a case-sensitive comparison.
template <typename NameAt>
int FindBestName(const char* text, int count, NameAt nameAt, bool ignoreCase)
{
    const std::size_t n = std::strlen(text);
    int best = -1;
    bool bestExact = false;
    for (int i = 0; i < count; ++i) {
        const char* name = nameAt(i);
        if (name == nullptr) continue;
        const bool matches = ignoreCase ? CompareNamePrefix(text, name, n) == 0 : std::strncmp(text, name, n) == 0;
        if (!matches) continue;
        const bool exact = std::strlen(name) == n;
        if (best < 0 || exact) {
            best = i;
            bestExact = bestExact || exact;
        } else if (!bestExact) {
            return -2;
        }
    }
    return best;
}

// "Name was not found\n" or "Name was ambiguous\n" for a failed match, and 0.
int FailNameMatch(int match);
// Each name and a blank, then ": ", as one text.
template <typename NameAt>
void ListNames(int count, NameAt nameAt)
{
    std::string text;
    for (int i = 0; i < count; ++i) {
        if (const char* name = nameAt(i)) text.append(name).append(" ");
    }
    text.append(": ");
    PrintText(text.c_str());
}

}  // namespace value_reader
