// Tests of the output sink: routing, capture, formatted printing and the buffered console.
#include "terminal_fixture.h"

#include <string>
#include <vector>

#include "support/case_print.h"

namespace {

using case_print::PrintTo;

// Texts the user-interface hook received, in order; global across tests, so each test that reads
// it clears it first.
std::vector<std::string> uiTexts;
bool AlwaysAttached() { return true; }
void RecordForUI(const char* text) { uiTexts.emplace_back(text); }

// One routing setup and the expected destinations: the three flags say whether the text must
// appear on the console, in the interaction log and at the user interface.
struct RoutingCase {
    const char* name;
    const char* logName;  // null: interaction log off
    // saving, restoring and userInterface are copied into MonitorSettings and the hooks before the
    // text is printed.
    int saving;
    int restoring;
    int userInterface;
    const char* text;
    bool onConsole;
    bool inLog;
    bool toUI;
};

// Only the exact log name "xNoEcho.log" keeps text off the console, except a prompt text;
// restoring silences every destination, and a state save writes only its file even with a user
// interface attached.
const RoutingCase kRoutingCases[] = {
    {"console only", nullptr, 0, 0, 0, "trace\n", true, false, false},
    {"console and log", "run.log", 0, 0, 0, "trace\n", true, true, false},
    {"no echo log keeps text off the console", "xNoEcho.log", 0, 0, 0, "trace\n", false, true, false},
    {"no echo log still shows the prompt", "xNoEcho.log", 0, 0, 0, "\nCommand : ", true, true, false},
    {"no echo is a name, not a suffix", "my_xNoEcho.log", 0, 0, 0, "trace\n", true, true, false},
    {"state save writes only the log", "state.sta", 1, 0, 0, "xSet Now 0\n", false, true, false},
    {"restore is silent everywhere", "run.log", 0, 1, 0, "created\n", false, false, false},
    {"user interface replaces the console", "run.log", 0, 0, 1, "trace\n", false, true, true},
    {"state save keeps text from the user interface", "state.sta", 1, 0, 1, "x\n", false, true, false},
};

class RoutingTest : public TerminalTest, public ::testing::WithParamInterface<RoutingCase> {};

TEST_P(RoutingTest, RoutesTextByMode)
{
    const RoutingCase& c = GetParam();
    uiTexts.clear();
    if (c.logName != nullptr) OpenInteractionLog(c.logName);
    MonitorSettings.stateSaveActive = c.saving;
    MonitorSettings.stateRestoreActive = c.restoring;
    if (c.userInterface) {
        xHooks.IsUserInterfaceAttached = AlwaysAttached;
        xHooks.SendOutputToUI = RecordForUI;
    }

    PrintText(c.text);

    // Each destination must hold exactly the text or nothing, so a partial or doubled copy fails
    // too.
    EXPECT_EQ(Console(), c.onConsole ? c.text : "");
    EXPECT_EQ(interactionLog_.Text(), c.inLog ? c.text : "");
    EXPECT_EQ(uiTexts, c.toUI ? std::vector<std::string>{c.text} : std::vector<std::string>{});
}

// Test names may hold only letters, digits and underscores, so every other character becomes '_',
// as "console and log" becomes console_and_log.
INSTANTIATE_TEST_SUITE_P(Modes, RoutingTest, ::testing::ValuesIn(kRoutingCases), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
});

using OutputSinkTest = TerminalTest;

TEST_F(OutputSinkTest, ConsoleIsNotFlushedPerPiece)
{
    // 100 pieces of 16 bytes make 1600 bytes, none of which may reach the stream before
    // FlushConsole.
    for (int i = 0; i < 100; ++i)
        PrintText("*   OUTPUT of x\n");
    EXPECT_EQ(console_.DeliveredSize(), 0u) << "small pieces stay in the console's buffer";
    FlushConsole();
    EXPECT_EQ(console_.Text().size(), 100 * std::strlen("*   OUTPUT of x\n"));
}

TEST_F(OutputSinkTest, CaptureCollectsTheAnswerAndNothingElse)
{
    OpenInteractionLog("run.log");
    StartCapture();
    PrintText("1.(Integer)\n");
    PrintFormatted("%d.(%s)\n", 2, "Boolean");
    EndCapture();
    // The captured text starts with the status "0 " before the answer, and nothing reaches the
    // console or the log while capturing; after EndCapture printing goes to the console again.
    EXPECT_STREQ(CapturedText(), "0 1.(Integer)\n2.(Boolean)\n");
    EXPECT_EQ(Console(), "");
    EXPECT_EQ(interactionLog_.Text(), "");

    PrintText("after\n");
    EXPECT_EQ(Console(), "after\n");
}

TEST_F(OutputSinkTest, CaptureThatWouldOverflowEndsInDots)
{
    StartCapture();
    // The capture holds at most 4999 bytes: 4992 are used, so of the 20 b's only 4 fit before
    // "..." fills the last three bytes.
    PrintText(std::string(4990, 'a').c_str());  // 4992 with the status
    PrintText(std::string(20, 'b').c_str());
    std::string captured = CapturedText();
    ASSERT_EQ(captured.size(), 4999u);
    EXPECT_EQ(captured.substr(4992, 4), "bbbb");
    EXPECT_EQ(captured.substr(4996), "...");

    // Once the dots are written, further text is dropped instead of appended.
    PrintText("more");
    EXPECT_EQ(std::string(CapturedText()), captured) << "a full capture stays full";
    EndCapture();
}

TEST_F(OutputSinkTest, CaptureJustBelowItsLimitKeepsEverything)
{
    StartCapture();
    // 4997 letters plus the two status bytes reach the 4999-byte limit exactly, so no dots replace
    // the last letter.
    PrintText(std::string(4997, 'a').c_str());  // 4999 with the status
    EXPECT_EQ(std::strlen(CapturedText()), 4999u);
    EXPECT_EQ(CapturedText()[4998], 'a');
    EndCapture();
}

// Formatted texts longer than any fixed estimate of their conversion come out whole.
TEST_F(OutputSinkTest, PrintFormattedPrintsLongConversionsWhole)
{
    const std::string longText(3000, 's');
    char expected[8192];
    std::string want;

    std::snprintf(expected, sizeof expected, "%f", 1e300);
    want += expected;
    PrintFormatted("%f", 1e300);
    // The same address is formatted both ways, so the padded pointer text matches.
    std::snprintf(expected, sizeof expected, "[%40p]", static_cast<void*>(expected));
    want += expected;
    PrintFormatted("[%40p]", static_cast<void*>(expected));
    std::snprintf(expected, sizeof expected, "%.100e|%-30d|%s", -2.5e-200, 7, longText.c_str());
    want += expected;
    PrintFormatted("%.100e|%-30d|%s", -2.5e-200, 7, longText.c_str());
    // A width of 2000 for the number 1 gives 1999 spaces and the digit.
    PrintFormatted("%*d", 2000, 1);
    want += std::string(1999, ' ') + "1";

    // The expected text must really exceed 5000 bytes, or the test would not reach past a
    // fixed-size estimate.
    EXPECT_GT(want.size(), 5000u);
    EXPECT_EQ(Console(), want);
}

TEST_F(OutputSinkTest, AppendFormattedTextGrowsTheCallersBuffer)
{
    // The 16-byte start cannot hold the 108 characters of 1e100 in %f, so the second append must
    // grow the buffer.
    xTextBuffer buffer = NewTextBuffer(16);
    ASSERT_EQ(AppendFormattedText(buffer, "%s", "head "), 0);
    ASSERT_EQ(AppendFormattedText(buffer, "%f", 1e100), 0);

    char expected[512];
    std::snprintf(expected, sizeof expected, "head %f", 1e100);
    EXPECT_EQ(TextBufferLength(buffer), std::strlen(expected));
    EXPECT_STREQ(TextBufferText(buffer), expected) << "terminated after the text";
    FreeTextBuffer(&buffer);
}

// The user interface handles bus messages while it waits for its reply; what they print
// must not overwrite the text being shown.
TEST_F(OutputSinkTest, NestedPrintWhileTheUserInterfaceWaitsKeepsBothTexts)
{
    uiTexts.clear();
    xHooks.IsUserInterfaceAttached = AlwaysAttached;
    // On its first call the hook records "(waiting)" and prints the 6000-letter inner text; that
    // nested call finds uiTexts not empty and records the inner text before the outer call records
    // its own, giving three entries.
    xHooks.SendOutputToUI = [](const char* text) {
        if (uiTexts.empty()) {
            uiTexts.emplace_back("(waiting)");
            PrintFormatted("inner %s\n", std::string(6000, 'i').c_str());
        }
        uiTexts.emplace_back(text);
    };

    PrintFormatted("outer %d\n", 1);

    ASSERT_EQ(uiTexts.size(), 3u);
    EXPECT_EQ(uiTexts[1], "inner " + std::string(6000, 'i') + "\n");
    EXPECT_EQ(uiTexts[2], "outer 1\n");

    // After the nested print, a fresh print must still reach the hook whole.
    PrintFormatted("again %d\n", 2);
    EXPECT_EQ(uiTexts.back(), "again 2\n");
}

}  // namespace
