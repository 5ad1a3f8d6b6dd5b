// Plain %s, %d, %c and %% formatting: the same bytes as the C library's formatter, and which formats qualify.
#include "runtime/host/plain_format.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <string>

#include "runtime/host/output_sink.h"

namespace {

// The text is copied by its length, so NUL bytes written into the buffer are kept.
std::string Text(xTextBuffer b) { return std::string(TextBufferText(b), TextBufferLength(b)); }

// What vsnprintf writes, NUL bytes included.
std::string LibraryText(const char* format, va_list args)
{
    va_list measure;
    va_copy(measure, args);
    // A va_list is used up by formatting, so the length is measured on a copy; vsnprintf with a
    // null target only counts, and the extra byte holds its NUL before resize drops it.
    const int count = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    std::string text(static_cast<std::size_t>(count) + 1, '\0');
    std::vsnprintf(text.data(), text.size(), format, args);
    text.resize(static_cast<std::size_t>(count));
    return text;
}

// Formats onto a buffer that already holds "prefix:", both ways; answers {plain, library}.
std::pair<std::string, std::string> BothWays(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list copy;
    // The copy is taken before AppendPlainFormatted uses args, so the library formatter sees the
    // same arguments.
    va_copy(copy, args);
    xTextBuffer b = NewTextBuffer(16);
    // The prefix shows that the plain formatter appends after existing text instead of writing
    // from the start.
    AppendText(b, "prefix:", 7);
    EXPECT_EQ(AppendPlainFormatted(b, format, args), xPlainFormatResult::Done);
    const std::string plain = Text(b);
    FreeTextBuffer(&b);
    const std::string library = "prefix:" + LibraryText(format, copy);
    va_end(copy);
    va_end(args);
    return {plain, library};
}

// A null text that the compiler cannot see through.
const char* volatile nullText = nullptr;

TEST(PlainFormat, WritesTheSameBytesAsTheLibraryFormatter)
{
    const std::string longText(3000, 'x');
    const std::pair<std::string, std::string> cases[] = {
        BothWays("no conversion"),
        BothWays(""),
        BothWays("%s_%d_%d", "Io", 1, 42),
        BothWays("*   OUTPUT of %s to %s\n", "requestWrite", "Io:1"),
        BothWays("%d %d %d %d %d", 0, -1, 9, INT_MAX, INT_MIN),
        BothWays("%sState  : %s%c\n", "*      ", "Phase1", '*'),
        BothWays("100%% done%%", 0),
        BothWays("[%s]", nullText),
        BothWays("a%cb", 0),
        BothWays("%s|%s", longText.c_str(), ""),
    };
    // Covers the extreme ints, a null %s, a %c of 0 written as a NUL byte, "%%" with an unused
    // argument, and a 3000-byte text that must grow the 16-byte buffer.
    for (const auto& [plain, library] : cases)
        EXPECT_EQ(plain, library);
}

// Formats with other conversions are left to the library formatter, the buffer as it was.
xPlainFormatResult PlainResult(xTextBuffer b, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const xPlainFormatResult result = AppendPlainFormatted(b, format, args);
    va_end(args);
    return result;
}

TEST(PlainFormat, OnlyPlainConversionsQualify)
{
    // Every format gets the same arguments "s", 1 and 'c'; any flag, width, precision, length
    // modifier, other conversion or lone trailing % makes it not plain.
    const struct {
        const char* format;
        bool plain;
    } cases[] = {
        {"text", true}, {"%s %d %c %%", true}, {"%%d", true}, {"%5d", false}, {"%-s", false},   {"%.3s", false},
        {"%ld", false}, {"%u", false},         {"%x", false}, {"%f", false},  {"end %", false}, {"%s then %5d", false},
    };
    xTextBuffer b = NewTextBuffer(16);
    AppendText(b, "kept", 4);
    for (const auto& c : cases) {
        const xPlainFormatResult result = PlainResult(b, c.format, "s", 1, 'c');
        EXPECT_EQ(result, c.plain ? xPlainFormatResult::Done : xPlainFormatResult::NotPlain) << c.format;
        // A format that is not plain leaves the buffer as it was, so the library formatter can
        // start from the same text.
        if (!c.plain) {
            EXPECT_EQ(Text(b), "kept") << c.format;
        }
        (*b)->length = 4;
    }
    FreeTextBuffer(&b);
}

TEST(PlainFormat, FormattedTextTakesThePlainWayAndTheLibraryWayAlike)
{
    xTextBuffer b = NewTextBuffer(8);
    // The first format is plain, while the second has a width and a flag and takes the library
    // way; both append to the same 8-byte buffer, which grows.
    EXPECT_EQ(AppendFormattedText(b, "%s:%d", "Producer", -7), 0);
    EXPECT_EQ(AppendFormattedText(b, " %3d|%-4s|", 5, "ab"), 0);
    // After each append the text is NUL-terminated, so reading it as a C string gives both appends
    // in order.
    EXPECT_EQ(std::string(TextBufferText(b)), "Producer:-7   5|ab  |") << "terminated after each append";
    FreeTextBuffer(&b);
}

}  // namespace
