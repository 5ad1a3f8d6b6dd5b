// How gtest shows a case of a parameterised test in its listings and failure lines: by the words it is known by,
// its title or its name, never as a dump of its bytes.
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string_view>

namespace case_print {

template <typename Case>
concept HasTitle = requires(const Case& c)
{
    std::string_view(c.title);
};
template <typename Case>
concept HasName = requires(const Case& c)
{
    std::string_view(c.name);
};

// The words of a case; a table may leave them out.
inline void PrintWords(const char* words, std::ostream* out) { *out << (words != nullptr ? words : "(none)"); }
inline void PrintWords(std::string_view words, std::ostream* out) { *out << words; }

// gtest finds it by the case's own namespace, which takes it in with `using case_print::PrintTo;`.
template <typename Case>
requires HasTitle<Case> || HasName<Case>
void PrintTo(const Case& c, std::ostream* out)
{
    if constexpr (HasTitle<Case>)
        PrintWords(c.title, out);
    else
        PrintWords(c.name, out);
}

// A case known by a text it types or reads: the text in quotes, its line ends and other bytes outside plain
// text escaped as gtest writes them, so that a listing keeps one line per case (NULL when there is none).
inline void PrintQuoted(const char* text, std::ostream* out) { *out << ::testing::PrintToString(text); }

}  // namespace case_print
