// Printing a text whose length is known goes everywhere PrintText goes, with the same bytes.
#include "terminal_fixture.h"

#include <string>
#include <vector>

namespace {

std::vector<std::string> shown;
bool Attached() { return true; }
void Show(const char* text) { shown.emplace_back(text); }

using KnownLength = TerminalTest;

TEST_F(KnownLength, ReachesConsoleAndLogAsPrintTextDoes)
{
    OpenInteractionLog("run.log");
    const std::string line = "*   OUTPUT of requestWrite to Io:1 from Producer:3\n";
    PrintTextOfLength(line.c_str(), line.size());
    PrintText(line.c_str());
    EXPECT_EQ(Console(), line + line);
    EXPECT_EQ(interactionLog_.Text(), line + line);
}

TEST_F(KnownLength, GoesToTheUserInterfaceInPlaceOfTheConsole)
{
    shown.clear();
    xHooks.IsUserInterfaceAttached = Attached;
    xHooks.SendOutputToUI = Show;
    PrintTextOfLength("trace\n", 6);
    EXPECT_EQ(Console(), "");
    EXPECT_EQ(shown, std::vector<std::string>{"trace\n"});
}

TEST_F(KnownLength, FillsTheCaptureToItsLimit)
{
    StartCapture();
    const std::string a(4990, 'a');
    const std::string b(20, 'b');
    PrintTextOfLength(a.c_str(), a.size());
    PrintTextOfLength(b.c_str(), b.size());
    const std::string captured = CapturedText();
    ASSERT_EQ(captured.size(), 4999u);
    EXPECT_EQ(captured.substr(4992, 4), "bbbb");
    EXPECT_EQ(captured.substr(4996), "...");
    EndCapture();
}

// A formatted NUL ends the printed text, as it ends the text that PrintText is given.
TEST_F(KnownLength, FormattedTextEndsAtAFormattedNul)
{
    PrintFormatted("ab%ccd\n", '\0');
    PrintFormatted("%s:%d\n", "Io", 1);
    EXPECT_EQ(Console(), std::string("abIo:1\n"));
}

}  // namespace
