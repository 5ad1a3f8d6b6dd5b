// Comparing a typed name with a name of the symbol table.
#include "runtime/notation/name_match.h"

namespace {

char FoldCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool IsWordSeparator(char c) { return c == '-' || c == '_'; }

}  // namespace

xNameMatch MatchName(const char* text, const char* name)
{
    if (name == nullptr) return xNameMatch::None;
    if (text == nullptr) text = "";
    const char* t = text;
    const char* n = name;
    // A jump over part of a word leaves the two positions apart: the text is then only an abbreviation.
    bool jumped = false;
    for (; *t != '\0' && *t != ' '; ++t, ++n) {
        if (IsWordSeparator(*t)) {
            const char* separator = n;
            while (*separator != '\0' && !IsWordSeparator(*separator))
                ++separator;
            if (*separator == '\0') return xNameMatch::None;
            if (separator != n) jumped = true;
            n = separator;
            continue;
        }
        if (*n == '\0' || FoldCase(*t) != FoldCase(*n)) return xNameMatch::None;
    }
    if (!jumped && (*n == '\0' || *n == ' ')) return xNameMatch::Full;
    return xNameMatch::Abbreviation;
}
