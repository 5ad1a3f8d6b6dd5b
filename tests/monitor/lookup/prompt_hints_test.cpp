// The hints of the file-name prompts, and the prompted read of a given text.
#include "monitor/lookup/name_prompts.h"
#include "monitor/lookup/prompts.h"
#include "monitor_fixture.h"

#include <cstdio>
#include <string>

namespace {

using PromptHintTest = MonitorTest;

// "?" and an empty answer show the hint of the prompt and ask again; "[" gives the question up.
TEST_F(PromptHintTest, AFileNamePromptShowsTheHintOfItsDirection)
{
    const struct {
        int forReading;
        const char* hint;
    } cases[] = {
        {0, " Legal filename (*.com) : "},
        {1, " Name of existing file (*.com) : "},
    };
    TypeInput("\n? rest\n\n[\n\n? rest\n\n[\n");
    for (const auto& c : cases) {
        const std::size_t before = Console().size();
        char name[kTokenTextSize] = "";
        std::FILE* file = nullptr;
        EXPECT_EQ(OpenPromptedFile(&file, c.forReading, name, "com"), 0);
        EXPECT_EQ(file, nullptr);
        EXPECT_EQ(Console().substr(before), std::string("File name : ") + c.hint + c.hint) << c.forReading;
        SkipRestOfLine();
    }
}

// A given text (a request over the tool bus) ends where its line ends: the read answers end of input and
// prompts for nothing.
TEST_F(PromptHintTest, APromptedReadOfAGivenTextEndsAtTheLineEnd)
{
    BeginTextInput("\nnext-line");
    char text[kTokenTextSize] = "";
    EXPECT_EQ(ReadPromptedToken("File name : ", " hint : ", text), xTokenEndOfInput);
    EndTextInput();
    EXPECT_EQ(Console(), "");
}

}  // namespace
