// Parameter lists of MSC lines under "ZYTMSCMAXPARAMLENGTH": the limit's reading, the cut, the closed brackets.
#include "monitor/trace/msc_truncation.h"
#include "monitor/lookup/monitor_globals.h"
#include "monitor/trace/msc_log.h"
#include "runtime/host/monitor_settings.h"
#include "runtime/host/output_sink.h"
#include "runtime/terminal_fixture.h"
#include "runtime/values/sort_descriptors.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdlib>
#include <string>

namespace {

// A signal with a Charstring and an Integer parameter.
struct xTextSignal {
    // The header comes first, so &signal_.header is the record's start and each parameter's
    // offsetof locates its value from there.
    xSignalRecord header;
    char* text;
    std::int32_t number;
};

class MscTruncationTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The console goes to memory before the settings are set up, so every warning printed is
        // captured by console_.
        SetConsoleStream(console_.stream());
        InitMonitorSettings();
        ResetMscLogState();
        // carry's first child is text, whose sibling is number, and both name carry as their
        // parent; that chain fixes the order text then number in the parameter list.
        signalNode_.head = {xSignalEC, &textParameter_.head, nullptr, nullptr, "carry"};
        textParameter_.head = {xSignalParameterEC, nullptr, &numberParameter_.head, &signalNode_.head, "text"};
        textParameter_.sortDescriptor = &xCharstringDescriptor;
        textParameter_.offset = offsetof(xTextSignal, text);
        numberParameter_.head = {xSignalParameterEC, nullptr, nullptr, &signalNode_.head, "number"};
        numberParameter_.sortDescriptor = &xIntegerDescriptor;
        numberParameter_.offset = offsetof(xTextSignal, number);
        // bare has no children, so it stands for a signal without parameters.
        bareNode_.head = {xSignalEC, nullptr, nullptr, nullptr, "bare"};
        signal_.header.signalNode = &signalNode_;
    }

    void TearDown() override
    {
        unsetenv("ZYTMSCMAXPARAMLENGTH");
        ResetMscLogState();
        ResetOutputSink();
    }

    // The parameter list written for the signal with the variable set to value (null: unset).
    std::string ParamsWith(const char* value, const char* text, std::int32_t number)
    {
        if (value != nullptr)
            setenv("ZYTMSCMAXPARAMLENGTH", value, 1);
        else
            unsetenv("ZYTMSCMAXPARAMLENGTH");
        // This forgets the limit read before, so the variable is read again; without it, the first
        // value would hold for every call, as LimitIsReadOnceForTheWholeRun relies on.
        xMonitor.mscLog.maxParamState = kMaxParamNotRead;
        // The writer expects the Charstring's marker character V before the characters, and stored
        // lives until the call below has written the text.
        std::string stored = std::string("V") + text;
        signal_.text = stored.data();
        signal_.number = number;
        BeginMscLine();
        MCATSignalParams(&signal_.header);
        TerminateTextBuffer(xMonitor.mscLog.line);
        return TextBufferText(xMonitor.mscLog.line);
    }

    std::string Console()
    {
        // The console is flushed first, or warnings still buffered would be missing from the text.
        FlushConsole();
        return console_.Text();
    }

    xSignalDefNode signalNode_ = {};
    xSignalDefNode bareNode_ = {};
    xSignalParameterNode textParameter_ = {};
    xSignalParameterNode numberParameter_ = {};
    xTextSignal signal_ = {};
    MemoryStream console_;
};

constexpr const char* kWarning =
    "Warning: Environment variable ZYTMSCMAXPARAMLENGTH has illegal value '%s'\n"
    "         Value '0' is used instead as max MSC trace parameter length\n";

std::string WarningFor(const std::string& value)
{
    std::string text = kWarning;
    // Fills the value in where the template has %s, since the warning is compared as printed.
    return text.replace(text.find("%s"), 2, value);
}

TEST_F(MscTruncationTest, VariableDecidesTheLimitAndWarnsOnceForIllegalValues)
{
    struct Case {
        const char* value;
        const char* text;
        std::int32_t number;
        const char* params;
        bool warns;
    };
    // The dots count toward the limit, and a closing quote or bracket is added beyond it: at 10,
    // 'Hello with its space takes 7 characters and ... takes 3, giving 'Hello ...'; at 9, 'abcde
    // plus ... is 9. Up to a limit of 3, only dots fit. Unset means no cut, an illegal value means
    // 0 with a warning, and 00 is a legal 0.
    const Case cases[] = {
        {nullptr, "Hello world", 42, "('Hello world', 42)", false},
        {"0", "Hello world", 42, "()", false},
        {"abc", "Hello world", 42, "()", true},
        {"-5", "Hello world", 42, "()", true},
        {"00", "Hello world", 42, "()", false},
        {"1", "Hello world", 42, "(.)", false},
        {"2", "Hello world", 42, "(..)", false},
        {"3", "Hello world", 42, "(...)", false},
        {"10", "Hello world", 42, "('Hello ...')", false},
        {"11", "abcdef", 1, "('abcdef', 1)", false},  // exactly the limit: no dots
        {"10", "abcdef", 1, "('abcdef...')", false},  // the value and ", " fill 10, the 1 makes 11
        {"9", "abcdef", 1, "('abcde...')", false},
        {"99999999999999999999", "x", 1, "('x', 1)", false},  // clamped, not overflowed
    };
    for (const Case& c : cases) {
        // Takes the console text before the case, so only this case's warning is compared.
        const std::string before = Console();
        EXPECT_EQ(ParamsWith(c.value, c.text, c.number), c.params) << (c.value != nullptr ? c.value : "unset");
        const std::string printed = Console().substr(before.size());
        EXPECT_EQ(printed, c.warns ? WarningFor(c.value) : "") << (c.value != nullptr ? c.value : "unset");
    }
}

TEST_F(MscTruncationTest, LimitIsReadOnceForTheWholeRun)
{
    EXPECT_EQ(ParamsWith("abc", "x", 1), "()");
    // The variable is changed after the first read, with maxParamState left as it is, so 1000 is
    // ignored and the warning appears only once.
    setenv("ZYTMSCMAXPARAMLENGTH", "1000", 1);
    BeginMscLine();
    MCATSignalParams(&signal_.header);
    TerminateTextBuffer(xMonitor.mscLog.line);
    EXPECT_STREQ(TextBufferText(xMonitor.mscLog.line), "()");
    EXPECT_EQ(Console(), WarningFor("abc"));
}

TEST_F(MscTruncationTest, SignalWithoutParametersGetsNoBrackets)
{
    signal_.header.signalNode = &bareNode_;
    // Neither a zero limit nor an absent one adds brackets to a signal without parameters.
    EXPECT_EQ(ParamsWith("0", "", 0), "");
    EXPECT_EQ(ParamsWith(nullptr, "", 0), "");
}

TEST(MscParamLength, TextsReadAsTheLimit)
{
    struct Case {
        const char* text;
        std::uint32_t length;
        bool legal;
    };
    // Leading blanks with a plus sign and trailing letters are accepted, but any minus sign is
    // refused, even on zero, and an empty text or " 0" is illegal; a number past the 32-bit range
    // is clamped to kMaxParamLengthLimit and stays legal.
    const Case cases[] = {{"10", 10, true},
                          {"  +12x", 12, true},
                          {"0", 0, true},
                          {"00", 0, true},
                          {"abc", 0, false},
                          {"-5", 0, false},
                          {"-0", 0, false},
                          {"", 0, false},
                          {" 0", 0, false},
                          {"4294967297", kMaxParamLengthLimit, true},
                          {"-99999999999999", 0, false}};
    for (const Case& c : cases) {
        const xParamLengthSetting setting = ParseMaxParamLength(c.text);
        EXPECT_EQ(setting.length, c.length) << '"' << c.text << '"';
        EXPECT_EQ(setting.legal, c.legal) << '"' << c.text << '"';
    }
}

// The kept text, as CloseOpenedBrackets sees it, and the closers it appends.
TEST(MscBracketClosing, ClosersOfOpenedBracketsAndTextsInnermostFirst)
{
    struct Case {
        const char* kept;
        const char* closers;
        bool warns;
    };
    const Case
        cases[] =
            {
                {"(a, (b", "))", false}, {"(. 'ab", "')", false},
                {"\"a''b", "\"", false},  // a single quote inside a double-quoted text is ordinary
                {"'it''s", "'", false},   // a doubled quote does not end the text
                {"'ab'", "", false},     {"'ab' (c", ")", false},
                {"a)", "", true},        {"(a) (b, \"x)\"", ")", false},
                {"'a'", "", false},    // half of a doubled quote cut off after the kept text ends the text
                {"'a''", "'", false},  // a whole doubled quote inside the kept text does not
            };
    for (const Case& c : cases) {
        MemoryStream console;
        SetConsoleStream(console.stream());
        // The line begins with an opening bracket that CloseOpenedBrackets is not given: kept
        // counts only what follows it, and the scan runs from index 1 over those characters, so
        // only brackets and quotes inside the kept text are closed, innermost first, and a stray )
        // only warns.
        xTextBuffer line = NewTextBuffer(8);
        AppendText(line, "(", 0);
        AppendText(line, c.kept, 0);
        const std::uint32_t kept = TextBufferLength(line) - 1;
        CloseOpenedBrackets(line, 1, kept);
        TerminateTextBuffer(line);
        // Skips the ( and the kept text, leaving only the appended closers.
        EXPECT_EQ(std::string(TextBufferText(line) + 1 + kept), c.closers) << c.kept;
        FlushConsole();
        EXPECT_EQ(console.Text(), c.warns ? "Warning: MCATSignalParams - too many ending ')' \n" : "") << c.kept;
        FreeTextBuffer(&line);
        // Each case has its own console, released here before the next case.
        ResetOutputSink();
    }
}

}  // namespace
