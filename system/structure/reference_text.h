// Diagram reference texts of the system, assembled from their parts while compiling.
#pragma once

#include <cstddef>

// Room for the longest reference of the system with its terminating NUL.
constexpr std::size_t xReferenceTextSize = 96;

struct xReferenceText {
    char text[xReferenceTextSize];
};

// Every diagram of the system lies in this directory.
constexpr const char* xDiagramDirectory = "#ZYTREF(SDL,C:\\temp\\TRIALBOXKELMOR7\\";

namespace reference_text {

// Writing past the end of the text fails the compilation, since these run only while compiling.
consteval void Append(xReferenceText& out, std::size_t& at, const char* part)
{
    for (; *part != '\0'; ++part)
        out.text[at++] = *part;
    out.text[at] = '\0';
}

consteval void AppendNumber(xReferenceText& out, std::size_t& at, int value)
{
    char digits[12] = {};
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (count > 0) {
        const char digit[2] = {digits[--count], '\0'};
        Append(out, at, digit);
    }
}

}  // namespace reference_text

// A symbol of page 1 of a diagram: "#ZYTREF(SDL,<dir><file>(1),<symbol>,<line>,<column>)", where symbol is
// the graphical identifier with its position, "id(x,y)".
consteval xReferenceText MakeSymbolReference(const char* file, const char* symbol, int line, int column)
{
    xReferenceText out{};
    std::size_t at = 0;
    reference_text::Append(out, at, xDiagramDirectory);
    reference_text::Append(out, at, file);
    reference_text::Append(out, at, "(1),");
    reference_text::Append(out, at, symbol);
    reference_text::Append(out, at, ",");
    reference_text::AppendNumber(out, at, line);
    reference_text::Append(out, at, ",");
    reference_text::AppendNumber(out, at, column);
    reference_text::Append(out, at, ")");
    return out;
}

// A whole process diagram: no page and no symbol.
consteval xReferenceText MakeDiagramReference(const char* file)
{
    xReferenceText out{};
    std::size_t at = 0;
    reference_text::Append(out, at, xDiagramDirectory);
    reference_text::Append(out, at, file);
    reference_text::Append(out, at, ",4,1,9)");
    return out;
}
