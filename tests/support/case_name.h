// Readable, stable names for the cases of parameterised tests, made from a case's own words.
#pragma once

#include <cctype>
#include <cstddef>
#include <string>
#include <string_view>

// The longest name made: a case of a long input text is named by its beginning.
constexpr std::size_t kCaseNameLength = 64;

// "plain signal (shared pool)" gives "PlainSignalSharedPool": each word capitalised, everything that is no
// letter or digit dropped, so that the name stays the same from build to build and ctest can select it.
inline std::string CaseName(std::string_view words)
{
    std::string name;
    bool wordStart = true;
    for (const char ch : words) {
        if (name.size() == kCaseNameLength) break;
        const auto c = static_cast<unsigned char>(ch);
        if (!std::isalnum(c)) {
            wordStart = true;
            continue;
        }
        name += wordStart ? static_cast<char>(std::toupper(c)) : ch;
        wordStart = false;
    }
    return name.empty() ? std::string("Empty") : name;
}
inline std::string CaseName(const char* words) { return words == nullptr ? "Null" : CaseName(std::string_view(words)); }

// The generator for INSTANTIATE_TEST_SUITE_P when the case holds its words in `title`.
struct ByTitle {
    template <typename Info>
    std::string operator()(const Info& info) const
    {
        return CaseName(info.param.title);
    }
};

// The same for a case that holds its words in `name`.
struct ByName {
    template <typename Info>
    std::string operator()(const Info& info) const
    {
        return CaseName(info.param.name);
    }
};

// Words that may repeat among the cases (typed texts, numbers) are made unique by the case's place in its table.
inline std::string NumberedCaseName(std::size_t index, std::string_view words)
{
    return CaseName(words) + "_" + std::to_string(index);
}
inline std::string NumberedCaseName(std::size_t index, const char* words)
{
    return CaseName(words) + "_" + std::to_string(index);
}
