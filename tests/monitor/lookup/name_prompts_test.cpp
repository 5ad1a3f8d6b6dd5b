// The monitor's prompts: names with "?" and "-", instance and entry numbers, file names and prompted files.
#include "monitor/lookup/name_prompts.h"
#include "monitor/lookup/qualified_names.h"
#include "monitor_fixture.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

class NamePromptTest : public MonitorTest {
protected:
    // Name uniqueness is forgotten before each prompt test, and the qualified names are reset
    // after it.
    void SetUp() override
    {
        MonitorTest::SetUp();
        ForgetNameUniqueness();
    }
    void TearDown() override
    {
        ResetQualifiedNames();
        MonitorTest::TearDown();
    }
};

constexpr xLookupMask kSystems = MaskOf(xSystemEC);

TEST_F(NamePromptTest, MinusIsRefusedWhereNoDefaultIsAllowed)
{
    TypeInput("-\n");
    int defaulted = 0;
    // The argument that follows &defaulted says whether "-" may take a default. When it is 0, "-"
    // is refused with a message, and defaulted stays 0.
    EXPECT_EQ(ReadSymbolName("Name : ", kSystems, &SymbolTableRoot.head, &defaulted, 0, nullptr), nullptr);
    EXPECT_EQ(defaulted, 0);
    EXPECT_EQ(Console(), "Default name not allowed\n");
}

TEST_F(NamePromptTest, MinusTakesTheDefaultWhereAllowed)
{
    TypeInput("-\n");
    int defaulted = 0;
    // When it is 1, "-" returns no node and sets defaulted instead, and prints nothing.
    EXPECT_EQ(ReadSymbolName("Name : ", kSystems, &SymbolTableRoot.head, &defaulted, 1, nullptr), nullptr);
    EXPECT_EQ(defaulted, 1);
    EXPECT_EQ(Console(), "");
}

TEST_F(NamePromptTest, QuestionMarkListsTheCandidatesAndAsksAgain)
{
    // "?" lists the system names, ignoring the rest of its line, and asks again. "TestS" then
    // abbreviates TestSystem uniquely. The console holds only the list and the new " : ".
    TypeInput("? ignored\nTestS\n");
    int defaulted = 0;
    EXPECT_EQ(ReadSymbolName("Name : ", kSystems, &SymbolTableRoot.head, &defaulted, 0, nullptr), &gTestSystem.head);
    EXPECT_EQ(Console(), "TestSystem : ");
}

struct NumberCase {
    const char* typed;
    int result;
    std::int32_t number;
    const char* message;
};

TEST_F(NamePromptTest, EntryNumbersAreCheckedAgainstTheRange)
{
    // The largest entry here is 3, so 0 is below the range, and both 4 and the overflowing
    // 99999999999 count as too large. Anything that is not a number, "[" included, is illegal
    // input.
    const NumberCase cases[] = {
        {"2\n", 1, 2, ""},
        {"0\n", 0, 0, "Entry number may not be less than 1\n"},
        {"4\n", 0, 0, "Entry number too large\n"},
        {"99999999999\n", 0, 0, "Entry number too large\n"},
        {"abc\n", 0, 0, "Illegal input for entry number\n"},
        {"[\n", 0, 0, "Illegal input for entry number\n"},
    };
    // Each answer follows the end of the line before it, so each is asked for.
    std::string typed = "\n";
    for (const NumberCase& c : cases)
        typed += c.typed;
    TypeInput(typed);
    for (const NumberCase& c : cases) {
        const std::size_t before = Console().size();
        std::int32_t number = 0;
        EXPECT_EQ(ReadEntryNumber("Entry : ", &number, 3), c.result) << c.typed;
        if (c.result) {
            EXPECT_EQ(number, c.number) << c.typed;
        }
        // Each case prints its prompt, followed by its message if it has one.
        EXPECT_EQ(Console().substr(before), std::string("Entry : ") + c.message) << c.typed;
    }
}

TEST_F(NamePromptTest, TheOnlyEntryIsTakenWithoutAsking)
{
    std::int32_t number = 0;
    // With only one entry, entry 1 is taken without a prompt or any reading.
    EXPECT_EQ(ReadEntryNumber("Entry : ", &number, 1), 1);
    EXPECT_EQ(number, 1);
    EXPECT_EQ(Console(), "");
}

TEST_F(NamePromptTest, InstanceNumbersMustBePositiveNumbers)
{
    // Unlike an entry number, an instance number that overflows is illegal input, not too large. A
    // 0 still brings the entry-number message.
    const NumberCase cases[] = {
        {"3\n", 1, 3, ""},
        {"0\n", 0, 0, "Entry number may not be less than 1\n"},
        {"x\n", 0, 0, "Illegal input for instance number\n"},
        {"99999999999\n", 0, 0, "Illegal input for instance number\n"},
    };
    // Each answer follows the end of the line before it, so each is asked for.
    std::string typed = "\n";
    for (const NumberCase& c : cases)
        typed += c.typed;
    TypeInput(typed);
    for (const NumberCase& c : cases) {
        const std::size_t before = Console().size();
        std::int32_t number = 0;
        int useDefault = 0;
        EXPECT_EQ(ReadInstanceNumber("Instance : ", &number, &useDefault), c.result) << c.typed;
        EXPECT_EQ(useDefault, 0) << c.typed;
        if (c.result) {
            EXPECT_EQ(number, c.number) << c.typed;
        }
        EXPECT_EQ(Console().substr(before), std::string("Instance : ") + c.message) << c.typed;
    }
}

TEST_F(NamePromptTest, MinusAsksForTheDefaultInstance)
{
    TypeInput("-\n");
    std::int32_t number = 0;
    int useDefault = 0;
    // "-" succeeds without a number and only sets useDefault.
    EXPECT_EQ(ReadInstanceNumber("Instance : ", &number, &useDefault), 1);
    EXPECT_EQ(useDefault, 1);
}

TEST_F(NamePromptTest, FileNamesAreWholeWords)
{
    // A file name is one whole word: backslashes and a colon stay inside it, quotes allow a space
    // and are dropped, and "[" is refused. SkipRestOfLine leaves each case at the start of its own
    // line.
    const struct {
        const char* typed;
        int result;
        const char* name;
    } cases[] = {
        {"C:\\temp\\run.log\n", 1, "C:\\temp\\run.log"},
        {"\"my run.log\"\n", 1, "my run.log"},
        {"[\n", 0, ""},
    };
    std::string typed;
    for (const auto& c : cases)
        typed += c.typed;
    TypeInput(typed);
    for (const auto& c : cases) {
        char name[kTokenTextSize] = "";
        EXPECT_EQ(ReadFileName(" hint : ", name), c.result) << c.typed;
        if (c.result) {
            EXPECT_STREQ(name, c.name);
        }
        SkipRestOfLine();
    }
}

TEST_F(NamePromptTest, ADirectoryNameIsConsumedAndMinusAsksForTheDefault)
{
    TypeInput("C:\\temp rest\n-\n");
    char name[kTokenTextSize] = "";
    int useDefault = 0;
    // The directory name ends at the space, so "rest" is left for the next ReadToken. After the
    // line is skipped, "-" sets useDefault.
    EXPECT_EQ(ReadDirectoryName(" hint : ", name, &useDefault), 1);
    EXPECT_STREQ(name, "C:\\temp");
    EXPECT_EQ(useDefault, 0);
    char next[kTokenTextSize];
    EXPECT_EQ(ReadToken(next), xTokenName);
    EXPECT_STREQ(next, "rest");
    SkipRestOfLine();
    EXPECT_EQ(ReadDirectoryName(" hint : ", name, &useDefault), 1);
    EXPECT_EQ(useDefault, 1);
}

TEST_F(NamePromptTest, StdoutForWritingIsTheConsoleAndStaysOpen)
{
    TypeInput("stdout\n");
    char name[kTokenTextSize];
    std::FILE* file = nullptr;
    // When writing (0), "stdout" gives the console stream itself. Closing it sets the pointer to
    // null but leaves descriptor 1 open and usable, as fcntl and fflush confirm.
    ASSERT_EQ(OpenPromptedFile(&file, 0, name, "log"), 1);
    EXPECT_EQ(file, stdout);
    EXPECT_EQ(ClosePromptedFile(&file), 0);
    EXPECT_EQ(file, nullptr);
    EXPECT_NE(fcntl(STDOUT_FILENO, F_GETFD), -1);
    EXPECT_NE(std::fflush(stdout), EOF);
}

TEST_F(NamePromptTest, StdoutForReadingIsAnOrdinaryFile)
{
    TypeInput("stdout\n");
    char name[kTokenTextSize];
    std::FILE* file = nullptr;
    // When reading (1), "stdout" is an ordinary file name, and here no such file exists.
    EXPECT_EQ(OpenPromptedFile(&file, 1, name, "com"), 0);
    EXPECT_EQ(file, nullptr);
    EXPECT_EQ(Console(), "File stdout not found\n");
}

TEST_F(NamePromptTest, AWrittenFileIsCreatedAndClosedByItsOwner)
{
    TypeInput("out.log\n");
    char name[kTokenTextSize];
    std::FILE* opened = nullptr;
    ASSERT_EQ(OpenPromptedFile(&opened, 0, name, "log"), 1);
    {
        // xPromptedFile closes the file at the end of this block, so the fopen after it finds the
        // line already written.
        xPromptedFile file(opened);
        std::fputs("line\n", file.get());
    }
    std::FILE* again = std::fopen("out.log", "r");
    ASSERT_NE(again, nullptr);
    char line[16] = "";
    EXPECT_NE(std::fgets(line, sizeof line, again), nullptr);
    EXPECT_STREQ(line, "line\n");
    std::fclose(again);
}

}  // namespace
