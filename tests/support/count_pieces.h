// How often a piece of text stands in a longer one (overlaps counted): lines, prompts and messages in output.
#pragma once

#include <string>

inline int Count(const std::string& text, const std::string& piece)
{
    int count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}
