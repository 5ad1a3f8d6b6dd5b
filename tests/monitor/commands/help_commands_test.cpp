// "Help" and "News": finding the help file, the command list, sections, and files that are missing or bad.
#include "monitor/commands/help_commands.h"

#include "monitor/loop/command_table.h"
#include "monitor_fixture.h"
#include "runtime/host/host.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "support/case_name.h"
#include "support/case_print.h"

namespace {

using case_print::PrintTo;

// The lines before the first "#" line form the command list. Each "#number title" line starts the
// section of the command with that code, and the section runs up to the next such line.
constexpr const char* kHelpText =
    "Commands of the simulator\n"
    "Help News Next-Transition\n"
    "Start-SimUI Go Exit\n"
    "Nonsense\n"
    "\n"
    "Type the command name after Help.\n"
    "Now\n"
    "#1 Help\n"
    "Help lists the commands.\n"
    "\n"
    "#21 Next-Transition\n"
    "Runs one transition.\n"
    "  An indented line.\n"
    "#998 News\n"
    "Nothing new.\n";

// Pads a name with blanks to 27 columns; for example "Help" gets 23 blanks.
std::string Padded(const std::string& word) { return word + std::string(27 - word.size(), ' '); }

class HelpTest : public MonitorTest {
protected:
    // With ZYTDIR unset, only ZYTVKRHELP, which names the test directory, locates the file.
    void SetUp() override
    {
        MonitorTest::SetUp();
        unsetenv("ZYTDIR");
        setenv("ZYTVKRHELP", directory_.c_str(), 1);
    }
    void TearDown() override
    {
        unsetenv("ZYTVKRHELP");
        unsetenv("ZYTDIR");
        ResetHelpLinks();
        MonitorTest::TearDown();
    }

    // The temporary stream is closed at the end of the statement, so the text is on disk before a
    // command reads it.
    void WriteHelp(const std::string& text, const std::string& file = "help_vkr.hlp")
    {
        std::ofstream(directory_ + "/" + file) << text;
    }

    // The words after the command word, as typed, then the command.
    std::string Run(xCommandHandler handler, const std::string& arguments)
    {
        TypeInput(arguments + "\n");
        EXPECT_EQ(handler(nullptr, ""), xCommandOutcome::Stay);
        return Console();
    }

    std::string HelpPath() const { return directory_ + "/help_vkr.hlp"; }
};

TEST_F(HelpTest, CommandListShowsOnlyRegisteredCommandsInColumns)
{
    WriteHelp(kHelpText);
    // Start-SimUI and Nonsense are left out, and the lines after the list's empty line are printed
    // with their command words padded the same way.
    EXPECT_EQ(Run(CmdHelp, ""), "\nCommands of the simulator\n" + Padded("Help") + Padded("News") +
                                    "Next-Transition\n" + Padded("Go") + "Exit\n" +
                                    "\nType the command name after Help.\n" + Padded("Now") + "\n")
        << "Start-SimUI is registered only with the tool bus; Nonsense is no command";
}

struct SectionCase {
    const char* title;
    xCommandHandler handler;
    const char* arguments;
    const char* expected;
};

// The section title is printed after its number, so output begins with a blank. N-T abbreviates
// Next-Transition, Exit has no section, and Next-S abbreviates two registered commands.
const SectionCase kSectionCases[] = {
    {"an abbreviation", CmdHelp, " N-T", " Next-Transition\nRuns one transition.\n  An indented line.\n"},
    {"the section keeps its empty lines", CmdHelp, " Help", " Help\nHelp lists the commands.\n\n"},
    {"news, whatever follows", CmdNews, " anything", " News\nNothing new.\n"},
    {"no section", CmdHelp, " Exit", "Sorry, no help is available about this\n"},
    {"no command", CmdHelp, " Bogus", "Command was not found: Bogus\nType help to get available commands\n"},
    {"an ambiguous command", CmdHelp, " Next-S",
     "Command was ambiguous, it might be an abbreviation of :\nNext-Symbol Next-Statement \n"
     "Type help to get available commands\n"},
};

class HelpSectionTest : public HelpTest, public ::testing::WithParamInterface<SectionCase> {};

TEST_P(HelpSectionTest, PrintsTheSectionOfTheCommand)
{
    const SectionCase& c = GetParam();
    WriteHelp(kHelpText);
    EXPECT_EQ(Run(c.handler, c.arguments), c.expected) << c.title;
}

// ByTitle names each instance after its case title.
INSTANTIATE_TEST_SUITE_P(Sections, HelpSectionTest, ::testing::ValuesIn(kSectionCases), ByTitle());

TEST_F(HelpTest, SectionAfterAnEmptyLineIsFound)
{
    WriteHelp("list\n#1\nfirst\n\n\n#21 Next\nsecond\n");
    EXPECT_EQ(Run(CmdHelp, " Next-Transition"), " Next\nsecond\n");
}

TEST_F(HelpTest, SectionHeadWithoutNumberIsAnError)
{
    // The number-less "#note" head stops the search with an error before #21 is reached.
    WriteHelp("list\n#1 Help\n#note\n#21\nnever reached\n");
    EXPECT_EQ(Run(CmdHelp, " Next-Transition"), "Sorry, an error is found in the help file\n");
}

TEST_F(HelpTest, HugeSectionNumberMatchesNoCommand)
{
    // A number too large for any code matches nothing, and the search goes on to #21.
    WriteHelp("list\n#99999999999999999999999 huge\n#21 Next\n");
    EXPECT_EQ(Run(CmdHelp, " Next-Transition"), " Next\n");
}

TEST_F(HelpTest, LastLineWithoutLineEndIsPrinted)
{
    WriteHelp("list\n#998\nno line end");
    EXPECT_EQ(Run(CmdNews, ""), "\nno line end");
}

// --- finding the file ------------------------------------------------------

TEST_F(HelpTest, WithoutAnyVariableTheUserIsToldWhatToSet)
{
    unsetenv("ZYTVKRHELP");
    EXPECT_EQ(Run(CmdHelp, ""),
              "Sorry, the help file is not available.\n"
              "Environment variable \"ZYTVKRHELP\" is not set.\n"
              "\nPlease set the environment variable \"ZYTVKRHELP\" to:\n"
              "<VOR installation>\\zyt\\zytdir\\wini386\n");
}

TEST_F(HelpTest, MissingFileIsNamed) { EXPECT_EQ(Run(CmdNews, ""), "File " + HelpPath() + " not found\n"); }

TEST_F(HelpTest, ZytdirIsTriedAsAPrefixThenAsADirectory)
{
    unsetenv("ZYTVKRHELP");
    WriteHelp("list\n#998\nnews\n");
    // The console keeps earlier output, so each expectation repeats what the runs before it
    // printed. With and without a trailing slash both find the file, and a missing directory names
    // the last path tried.
    setenv("ZYTDIR", (directory_ + "/").c_str(), 1);
    EXPECT_EQ(Run(CmdNews, ""), "\nnews\n");
    setenv("ZYTDIR", directory_.c_str(), 1);
    EXPECT_EQ(Run(CmdNews, ""), "\nnews\n\nnews\n");
    setenv("ZYTDIR", (directory_ + "/none").c_str(), 1);
    EXPECT_EQ(Run(CmdNews, ""), "\nnews\n\nnews\nFile " + directory_ + "/none/help_vkr.hlp not found\n")
        << "the last name tried";
}

TEST_F(HelpTest, InstallationDirectoryComesFirst)
{
    std::filesystem::create_directories(directory_ + "/zyt/zytdir/wini386");
    WriteHelp("list\n#998\ninstalled\n", "zyt/zytdir/wini386/help_vkr.hlp");
    WriteHelp("list\n#998\nfrom the variable\n");
    // The lambda captures nothing, so it reaches the directory through a static. AllocZeroed gives
    // size + 1 zeroed bytes and the copy fills only size of them, so the last byte ends the
    // string.
    static std::string installation;
    installation = directory_;
    HelpLinks.getInstallationDirectory = []() -> char* {
        auto* copy = static_cast<char*>(AllocZeroed(installation.size() + 1));
        installation.copy(copy, installation.size());
        return copy;
    };
    EXPECT_EQ(Run(CmdNews, ""), "\ninstalled\n");
    std::filesystem::remove(directory_ + "/zyt/zytdir/wini386/help_vkr.hlp");
    EXPECT_EQ(Run(CmdNews, ""), "\ninstalled\n\nfrom the variable\n") << "a missing installed file falls back";
}

// --- files that are no help text -------------------------------------------

TEST_F(HelpTest, EmptyFileIsReported)
{
    WriteHelp("");
    EXPECT_EQ(Run(CmdHelp, ""), "Sorry, the help file " + HelpPath() + " is empty\n");
}

TEST_F(HelpTest, HugeFileIsRefusedUnread)
{
    WriteHelp("");
    // The file is one byte over the limit.
    std::filesystem::resize_file(HelpPath(), kMaxHelpFileSize + 1);
    EXPECT_EQ(Run(CmdNews, ""), "Sorry, the help file " + HelpPath() + " is too large\n");
}

TEST_F(HelpTest, BinaryFileIsRefused)
{
    // The explicit length 12 keeps the two zero bytes, which a plain C-string constructor would
    // stop at.
    WriteHelp(
        std::string("\x7f"
                    "ELF\0\0\n#998\n",
                    12));
    EXPECT_EQ(Run(CmdNews, ""), "Sorry, the help file " + HelpPath() + " is not a text file\n");
}

TEST_F(HelpTest, DirectoryInPlaceOfTheFileCannotBeRead)
{
    // A directory at the help file's path exists but cannot be read as text.
    std::filesystem::create_directory(HelpPath());
    EXPECT_EQ(Run(CmdNews, ""), "Sorry, the help file " + HelpPath() + " could not be read\n");
}

TEST_F(HelpTest, FileWithoutSectionsHasNoHelp)
{
    WriteHelp("just a list\nHelp\n");
    EXPECT_EQ(Run(CmdNews, ""), "Sorry, no help is available about this\n");
}

}  // namespace

// --- the help file the project ships ----------------------------------------

class ShippedHelpFileTest : public HelpTest {
protected:
    void SetUp() override
    {
        HelpTest::SetUp();
        // The file is located from the test-data variable, and on a failed load the console text
        // is shown.
        const char* data = std::getenv("QUORVEX_TEST_DATA");
        ASSERT_NE(data, nullptr) << "QUORVEX_TEST_DATA is not set";
        setenv("ZYTVKRHELP", (std::string(data) + "/../app").c_str(), 1);
        ASSERT_TRUE(LoadHelpFile(text_)) << Console();
    }

    // What a section prints, apart from what the console held before.
    std::string Section(int code)
    {
        // The console keeps earlier output, so only what follows its old length is returned.
        const std::size_t before = Console().size();
        PrintHelpSection(text_, code);
        return Console().substr(before);
    }

    std::string text_;
};

TEST_F(ShippedHelpFileTest, EveryCommandAndNewsHaveASection)
{
    for (int row = 0; row < kCommandCount; ++row) {
        const xCommandRow& command = CommandRows()[row];
        const std::string section = Section(command.code);
        EXPECT_NE(section.find(command.name), std::string::npos)
            << "the section of " << command.name << " (" << command.code << ") names it:\n"
            << section;
    }
    // The News section must name the project.
    EXPECT_NE(Section(kNewsSection).find("Quorvex"), std::string::npos);
}

TEST_F(ShippedHelpFileTest, CommandListHoldsEveryStandAloneCommandAndNoBusCommand)
{
    // The listing is split at blanks into single words, and each command must appear exactly once
    // unless it is bus only, in which case it must be absent.
    std::istringstream words(Run(CmdHelp, ""));
    std::set<std::string> listed;
    for (std::string word; words >> word;)
        listed.insert(word);
    for (int row = 0; row < kCommandCount; ++row) {
        const xCommandRow& command = CommandRows()[row];
        EXPECT_EQ(listed.count(command.name), command.busOnly ? 0u : 1u) << command.name;
    }
}
