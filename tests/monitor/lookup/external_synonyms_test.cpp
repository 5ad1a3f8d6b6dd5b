// External synonyms: the file chosen by variable or dialogue, values from the file or the user, giving up.
#include "monitor/lookup/external_synonyms.h"
#include "monitor/lookup/monitor_globals.h"

#include "monitor_fixture.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "support/case_name.h"
#include "support/case_print.h"

namespace {

using case_print::PrintTo;

class ExternalSynonymTest : public MonitorTest {
protected:
    void SetUp() override
    {
        MonitorTest::SetUp();
        // The variable is removed on both sides of each test, so a file name set by one test never
        // reaches the next.
        unsetenv("ZYTEXTSYNFILE");
        // The reset runs before each test and again after it, so a remembered file name or an
        // earlier giving-up does not carry over between tests.
        ResetExternalSynonyms();
    }
    void TearDown() override
    {
        unsetenv("ZYTEXTSYNFILE");
        ResetExternalSynonyms();
        MonitorTest::TearDown();
    }

    // The synonym's value; it starts as -1 so that a zero fill shows.
    static std::int32_t Read(const char* name)
    {
        std::int32_t value = -1;
        ReadExternalSynonym(&value, &xIntegerDescriptor, name);
        return value;
    }

    // The temporary stream is flushed and closed at the end of the statement, so the whole text is
    // on disk before the code under test opens the file.
    static void WriteFile(const char* name, const std::string& text) { std::ofstream(name) << text; }
};

// Three lines: "Other" with value 5; "max" after leading blanks, whose value 42 is followed by
// words the reader must stop before; and "Broken", whose value cannot be read as an Integer.
constexpr const char* kSynonyms = "Other 5\n  max\t 42 and more\nBroken (.\n";

// Only Min is missing from the file, so the typed 7 is read once, for Min. The file is announced
// once, at the first synonym, even though it is read again for every later synonym.
TEST_F(ExternalSynonymTest, VariableNamesTheFileAndMissingValuesAreAsked)
{
    WriteFile("values.syn", kSynonyms);
    setenv("ZYTEXTSYNFILE", "values.syn", 1);
    TypeInput("7\n");
    EXPECT_EQ(Read("Max"), 42) << "the name matches without regard to case; the value ends at its end";
    EXPECT_EQ(Read("Other"), 5) << "the file is read again for every synonym";
    EXPECT_EQ(Read("Min"), 7);
    EXPECT_EQ(Console(),
              "Using external synonym file \"values.syn\" according to environment variable "
              "\"ZYTEXTSYNFILE\".\n"
              "Value not found for Min (Integer)\nSynonym Min (Integer) : ");
}

// Here "[[" is the variable's whole value, so no file is opened and no question is asked, and each
// synonym read afterwards is filled with 0.
TEST_F(ExternalSynonymTest, DoubleBracketInTheVariableZeroesEverySynonymWithoutAQuestion)
{
    setenv("ZYTEXTSYNFILE", "[[", 1);
    EXPECT_EQ(Read("A"), 0);
    EXPECT_EQ(Read("B"), 0);
    EXPECT_EQ(Console(), "Aborted input of external synonyms according to environment variable \"ZYTEXTSYNFILE\".\n");
}

// The four answers work like this: the first "?" brings the hint prompt, the second "?" brings the
// file question back, missing.syn is reported and asked again, and values.syn is accepted with its
// trailing words ignored.
TEST_F(ExternalSynonymTest, DialogueAsksAgainForAFileThatIsMissing)
{
    WriteFile("values.syn", kSynonyms);
    TypeInput("?\n?\nmissing.syn\nvalues.syn extra words\n");
    EXPECT_EQ(Read("Other"), 5);
    EXPECT_EQ(Console(),
              "External synonym file :  Name of existing file (*.syn) : "
              "External synonym file : File missing.syn not found\n"
              "External synonym file : ");
    // The chosen name is kept and firstCall is cleared, so later synonyms use this file without
    // asking for it again.
    EXPECT_EQ(xMonitor.externalSynonyms.fileName, "values.syn");
    EXPECT_EQ(xMonitor.externalSynonyms.firstCall, 0);
}

struct NoFileCase {
    const char* title;
    const char* typed;  // the answer to the file question, then the synonym's value
    std::int32_t value;
    const char* output;
};

// "-", an empty answer and a single "[" all mean no file, so the value is asked for. "[ [" still
// gives up when its brackets are split by a space, and so does "[ [" typed after a "?".
const NoFileCase kNoFileCases[] = {
    {"minus", "- ignored\n3\n", 3, "External synonym file : Synonym X (Integer) : "},
    {"empty answer", "\n4\n", 4, "External synonym file : Synonym X (Integer) : "},
    {"one bracket", "[\n5\n", 5, "External synonym file : Synonym X (Integer) : "},
    {"two brackets", "[ [\n", 0, "External synonym file : Aborted input of external synonyms\n"},
    {"bracket after a question", "?\n[ [\n", 0,
     "External synonym file :  Name of existing file (*.syn) : Aborted input of external synonyms\n"},
};

class NoFileTest : public ExternalSynonymTest, public ::testing::WithParamInterface<NoFileCase> {};

TEST_P(NoFileTest, ValuesComeFromTheUserOrAreZero)
{
    const NoFileCase& c = GetParam();
    TypeInput(c.typed);
    EXPECT_EQ(Read("X"), c.value) << c.title;
    EXPECT_EQ(Console(), c.output) << c.title;
    // In none of these answers is a file name remembered.
    EXPECT_TRUE(xMonitor.externalSynonyms.fileName.empty());
}

INSTANTIATE_TEST_SUITE_P(Answers, NoFileTest, ::testing::ValuesIn(kNoFileCases), ByTitle());

TEST_F(ExternalSynonymTest, WrongValueIsAskedAgain)
{
    // "-" declines the file. "nonsense" is refused with "Error in value" and asked again. "12
    // rest" gives 12, and the rest of that line is ignored.
    TypeInput("-\nnonsense\n12 rest\n");
    EXPECT_EQ(Read("X"), 12);
    const std::string output = Console();
    EXPECT_NE(output.find("Error in value\nSynonym X (Integer) : "), std::string::npos) << output;
}

TEST_F(ExternalSynonymTest, DoubleBracketAtAValueGivesUpOnTheRest)
{
    // Giving up at a value prompt lasts for every later synonym too: Y is 0 and gets no question.
    TypeInput("-\n[[\n");
    EXPECT_EQ(Read("X"), 0);
    EXPECT_EQ(Read("Y"), 0) << "no question any more";
    const std::string output = Console();
    EXPECT_NE(output.find("Aborted input of external synonyms\n"), std::string::npos) << output;
    EXPECT_EQ(output.find("Synonym Y"), std::string::npos) << output;
}

TEST_F(ExternalSynonymTest, UnreadableValueInTheFileEndsTheSimulator)
{
    WriteFile("values.syn", kSynonyms);
    setenv("ZYTEXTSYNFILE", "values.syn", 1);
    // The block runs in a child process, and its console is sent to stderr so the death test can
    // match the message. The escaped parentheses are there because the pattern is a regular
    // expression.
    EXPECT_EXIT(
        {
            SetConsoleStream(stderr);
            Read("Broken");
        },
        ::testing::ExitedWithCode(0), "Error in value for Broken \\(Integer\\)");
}

TEST_F(ExternalSynonymTest, FileThatCannotBeReopenedEndsTheSimulator)
{
    // gone.syn is never created, so this very first read already fails with the "Cannot reopen"
    // message, and the process exits with code 0.
    setenv("ZYTEXTSYNFILE", "gone.syn", 1);
    EXPECT_EXIT(
        {
            SetConsoleStream(stderr);
            Read("X");
        },
        ::testing::ExitedWithCode(0), "Cannot reopen external synonym file \\(gone.syn\\) for reading more synonyms");
}

}  // namespace
