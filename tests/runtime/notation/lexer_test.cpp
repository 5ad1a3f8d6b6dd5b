// Tests of the command lexer: token codes and texts, comments, strings, push-back, line skipping.
#include "runtime/notation/lexer.h"

#include "terminal_fixture.h"

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/case_name.h"
#include "support/case_print.h"

namespace {

using case_print::PrintTo;

using Token = std::pair<int, std::string>;
using Tokens = std::vector<Token>;

class LexerTest : public TerminalTest {
protected:
    // Text input is ended before the base TearDown, even if a test left it open midway.
    void TearDown() override
    {
        EndTextInput();
        TerminalTest::TearDown();
    }

    // Every token of the text up to the end of input (which is not listed).
    Tokens TokensOf(const std::string& text)
    {
        // The member keeps the text alive, because BeginTextInput is only given a pointer into it.
        source_ = text;
        BeginTextInput(source_.c_str());
        Tokens tokens;
        char buffer[kTokenTextSize];
        // End-of-line tokens are listed with their text; the loop ends at the first end-of-input
        // token.
        for (xToken token = ReadToken(buffer); token != xTokenEndOfInput; token = ReadToken(buffer))
            tokens.emplace_back(token, buffer);
        EndTextInput();
        return tokens;
    }

    std::string source_;
};

// End of line with empty text; a case whose text has no trailing newline therefore ends without
// it.
const Token kEnd{xTokenEndOfLine, ""};
Token Name(const char* text) { return {xTokenName, text}; }
// Punctuation and keyword tokens are expected to leave the buffer empty.
Token Punct(xToken token) { return {token, ""}; }

struct LexCase {
    const char* title;
    const char* text;
    Tokens expected;
};

// Each case lists the tokens up to end of input. In "quote alone ends its line", "'\nb\n" gives
// Name("'") then Name("b"), with no end-of-line between them, because the quote takes its line end
// along.
const LexCase kLexCases[] = {
    {"comment to its closing dashes", "Next-Transition -- step once --\n", {Name("Next-Transition"), kEnd}},
    {"comment between tokens", "a -- x -- b\n", {Name("a"), Name("b"), kEnd}},
    {"dashes inside a name", "Go--x\n", {Name("Go--x"), kEnd}},
    {"comment ends at the line end", "a -- open\nb\n", {Name("a"), kEnd, Name("b"), kEnd}},
    {"comment ending in a lone dash", "a -- open -\nb\n", {Name("a"), kEnd, Name("b"), kEnd}},
    {"comment ends at the end of input", "a -- open", {Name("a")}},
    {"slash-star comment", "a /* x * / y */ b\n", {Name("a"), Name("b"), kEnd}},
    {"two stars close it", "a /* x **/ b\n", {Name("a"), Name("b"), kEnd}},
    {"keywords ignore case",
     "SYSTEM System system systems\n",
     {Punct(xTokenSystem), Punct(xTokenSystem), Punct(xTokenSystem), Name("systems"), kEnd}},
    {"every keyword",
     "package block process service procedure operator substructure channel",
     {Punct(xTokenPackage), Punct(xTokenBlock), Punct(xTokenProcess), Punct(xTokenService), Punct(xTokenProcedure),
      Punct(xTokenOperator), Punct(xTokenSubstructure), Punct(xTokenChannel)}},
    {"more keywords",
     "signalroute type null env self parent offspring sender",
     {Punct(xTokenSignalroute), Punct(xTokenType), Punct(xTokenNull), Punct(xTokenEnv), Punct(xTokenSelf),
      Punct(xTokenParent), Punct(xTokenOffspring), Punct(xTokenSender)}},
    {"doubled quotes", "'it''s'\n", {{xTokenCharString, "'it''s'"}, kEnd}},
    {"doubled double quotes", "\"say \"\"hi\"\"\"\n", {{xTokenString, "\"say \"\"hi\"\"\""}, kEnd}},
    {"other quote inside", "'a\"b' \"c'd\"", {{xTokenCharString, "'a\"b'"}, {xTokenString, "\"c'd\""}}},
    {"control-character name", "'ab'LF'cd'\n", {{xTokenCharString, "'ab'LF'cd'"}, kEnd}},
    {"control name with underscore", "'a'N_'b'", {{xTokenCharString, "'a'N_'b'"}}},
    {"lower-case letters end the string", "'ab'lf", {{xTokenCharString, "'ab'"}, Name("lf")}},
    {"quote alone ends its line", "'\nb\n", {Name("'"), Name("b"), kEnd}},
    {"numbers are names", "1.5 3abc\n", {Name("1.5"), Name("3abc"), kEnd}},
    {"a sign is a token", "-5", {Punct(xTokenMinus), Name("5")}},
    {"two-character tokens",
     "/= :) .) -> *> << <= >> >= (. (: ??",
     {Punct(xTokenNotEqual), Punct(xTokenArrayClose), Punct(xTokenStructClose), Punct(xTokenArrow),
      Punct(xTokenStarArrow), Punct(xTokenPathOpen), Punct(xTokenLessEqual), Punct(xTokenPathClose),
      Punct(xTokenGreaterEqual), Punct(xTokenStructOpen), Punct(xTokenArrayOpen), Punct(xTokenDoubleQuestion)}},
    {"their first characters alone",
     "/ : . - * < > ( ?",
     {Punct(xTokenSlash), Punct(xTokenColon), Punct(xTokenDot), Punct(xTokenMinus), Punct(xTokenStar),
      Punct(xTokenLess), Punct(xTokenGreater), Punct(xTokenLeftParen), Punct(xTokenQuestion)}},
    {"single-character tokens",
     "+,;=^[]{})!",
     {Punct(xTokenPlus), Punct(xTokenComma), Punct(xTokenSemicolon), Punct(xTokenEqual), Punct(xTokenCaret),
      Punct(xTokenLeftBracket), Punct(xTokenRightBracket), Punct(xTokenLeftBrace), Punct(xTokenRightBrace),
      Punct(xTokenRightParen), Punct(xTokenExclamation)}},
    {"at sign keeps its text", "@ x@y", {{xTokenAt, "@"}, Name("x@y")}},
    {"what ends a name",
     "a+b!c/d>e*f(g)h\"i\",j;k<l=m{n}o[p]q:r?s",
     {Name("a"),
      Punct(xTokenPlus),
      Name("b"),
      Punct(xTokenExclamation),
      Name("c"),
      Punct(xTokenSlash),
      Name("d"),
      Punct(xTokenGreater),
      Name("e"),
      Punct(xTokenStar),
      Name("f"),
      Punct(xTokenLeftParen),
      Name("g"),
      Punct(xTokenRightParen),
      Name("h"),
      {xTokenString, "\"i\""},
      Punct(xTokenComma),
      Name("j"),
      Punct(xTokenSemicolon),
      Name("k"),
      Punct(xTokenLess),
      Name("l"),
      Punct(xTokenEqual),
      Name("m"),
      Punct(xTokenLeftBrace),
      Name("n"),
      Punct(xTokenRightBrace),
      Name("o"),
      Punct(xTokenLeftBracket),
      Name("p"),
      Punct(xTokenRightBracket),
      Name("q"),
      Punct(xTokenColon),
      Name("r"),
      Punct(xTokenQuestion),
      Name("s")}},
    {"what a name holds", "a_b-c.d'e#f$g^h", {Name("a_b-c.d'e#f$g^h")}},
    {"arrow and struct end after a name",
     "a->b x.)",
     {Name("a"), Punct(xTokenArrow), Name("b"), Name("x"), Punct(xTokenStructClose)}},
    {"byte 0xFF is a character",
     "\xFF"
     "a\xFF\n",
     {Name("\xFF"
           "a\xFF"),
      kEnd}},
    {"tabs and blanks", " \t a \t\n", {Name("a"), kEnd}},
};

class LexCaseTest : public LexerTest, public ::testing::WithParamInterface<LexCase> {};

TEST_P(LexCaseTest, ReadsTheExpectedTokens)
{
    const LexCase& c = GetParam();
    // Each case must also print nothing to the console.
    EXPECT_EQ(TokensOf(c.text), c.expected) << c.title;
    EXPECT_EQ(Console(), "") << c.title;
}

INSTANTIATE_TEST_SUITE_P(Table, LexCaseTest, ::testing::ValuesIn(kLexCases), ByTitle());

TEST_F(LexerTest, UnterminatedStringIsReportedAndLeavesTheLineEnd)
{
    // An unterminated string is an error token holding its text up to the line end; the line end
    // still follows as its own token, and at end of input none does.
    EXPECT_EQ(TokensOf("'abc\n\"x"), (Tokens{{xTokenError, "'abc"}, kEnd, {xTokenError, "\"x"}}));
    EXPECT_EQ(Console(), "Missing end of string\nMissing end of string\n");
}

TEST_F(LexerTest, EndOfInputStaysTheEnd)
{
    BeginTextInput("a");
    char text[kTokenTextSize];
    EXPECT_EQ(ReadToken(text), xTokenName);
    EXPECT_EQ(ReadToken(text), xTokenEndOfInput);
    // Once the end is reached, further reads keep returning it, and ReadInputChar yields -1.
    EXPECT_EQ(ReadToken(text), xTokenEndOfInput);
    EXPECT_EQ(ReadInputChar(), -1);
    EXPECT_TRUE(IsCommandLineUsedUp());
}

TEST_F(LexerTest, TokenTextIsCutAtTheBufferSize)
{
    // The name is three buffers long; its text is cut to kTokenTextSize - 1 characters plus the
    // terminator, yet the whole name is consumed, since the next token is x.
    const std::string longName(3 * kTokenTextSize, 'n');
    const Tokens tokens = TokensOf(longName + " x");
    ASSERT_EQ(tokens.size(), 2u);
    EXPECT_EQ(tokens[0].second, std::string(kTokenTextSize - 1, 'n'));
    EXPECT_EQ(tokens[1], Name("x"));
}

// --- push-back --------------------------------------------------------------

struct UnreadCase {
    const char* text;  // the first token is read, pushed back and read again
    xToken token;
    const char* tokenText;
};

// Failure messages and case names show the quoted input text.
void PrintTo(const UnreadCase& c, std::ostream* out) { case_print::PrintQuoted(c.text, out); }

const UnreadCase kUnreadCases[] = {
    {"a<b", xTokenName, "a"},
    {"<b", xTokenLess, ""},
    {"<=b", xTokenLessEqual, ""},
    {"'it''s' x", xTokenCharString, "'it''s'"},
    {"PROCESS x", xTokenProcess, ""},
    {"@x", xTokenAt, "@"},
    {"\nx", xTokenEndOfLine, ""},
    {"\"\nx", xTokenName, "\""},  // a lone quote ending its line takes the line end with it
    {"'\nx", xTokenName, "'"},
    {"'ab\nx", xTokenError, "'ab"},
    {"", xTokenEndOfInput, ""},
};

class UnreadTest : public LexerTest, public ::testing::WithParamInterface<UnreadCase> {};

TEST_P(UnreadTest, TokenIsReadAgain)
{
    const UnreadCase& c = GetParam();
    BeginTextInput(c.text);
    char text[kTokenTextSize];
    ASSERT_EQ(ReadToken(text), c.token);
    ASSERT_STREQ(text, c.tokenText);
    // The cursor after the first read must be the same after the pushed-back token is read again.
    const char* after = CommandLine.cursor;
    UnreadToken(c.token, text);
    EXPECT_EQ(ReadToken(text), c.token);
    EXPECT_STREQ(text, c.tokenText);
    EXPECT_EQ(CommandLine.cursor, after);
}

// Case names combine the index with the text, since several texts share a first token.
INSTANTIATE_TEST_SUITE_P(Tokens, UnreadTest, ::testing::ValuesIn(kUnreadCases),
                         [](const auto& info) { return NumberedCaseName(info.index, info.param.text); });

// A token longer than the caller's buffer goes back whole, from a text and from a long typed line, so that what
// reads it again (a value after a "??" test) sees all of it.
TEST_F(LexerTest, LongTokenPushedBackIsReadAgainWhole)
{
    // The number is one character longer than the buffer can hold, so its last digit "7" falls
    // outside the returned text.
    const std::string number = std::string(kTokenTextSize - 1, '0') + "7";
    // The same steps are run once on a text and once on a typed line.
    for (const bool typed : {false, true}) {
        SCOPED_TRACE(typed ? "typed" : "from a text");
        source_ = number + " x\n";
        if (typed)
            TypeInput(source_);
        else
            BeginTextInput(source_.c_str());
        char text[kTokenTextSize];
        ASSERT_EQ(ReadToken(text), xTokenName);
        UnreadToken(xTokenName, text);
        ASSERT_EQ(ReadToken(text), xTokenName);
        // After the re-read, LongTokenText and WholeTokenText give back the full number, final
        // digit included.
        ASSERT_NE(LongTokenText(), nullptr);
        EXPECT_EQ(LongTokenText(), number);
        EXPECT_EQ(WholeTokenText(text), number);
        EXPECT_EQ(ReadToken(text), xTokenName);
        EXPECT_STREQ(text, "x");
        EndTextInput();
    }
}

TEST_F(LexerTest, PushedBackLessIsNotJoinedWithTheCharacterBeforeIt)
{
    BeginTextInput("<<");
    char text[kTokenTextSize];
    // Read "<<" as one token, push back only its second half as a "<".
    ASSERT_EQ(ReadToken(text), xTokenPathOpen);
    // A different, shorter token is pushed back than the one read, and it must come back on its
    // own, not merged with the "<" before it.
    UnreadToken(xTokenLess, "");
    EXPECT_EQ(ReadToken(text), xTokenLess);
    // The first "<" is not read again.
    EXPECT_EQ(ReadToken(text), xTokenEndOfInput);
}

TEST_F(LexerTest, PushBackNeverMovesBeforeTheText)
{
    BeginTextInput("ab");
    // The pushed-back name is longer than the text consumed so far, and the cursor stops at the
    // start of the text.
    UnreadToken(xTokenName, "a-long-name");
    EXPECT_EQ(CommandLine.cursor, CommandLine.text);
}

// A token pushed back further than its line reaches (it began in an earlier piece of a long line) waits beside
// the line; emptying the input drops it with the line, so that the next reader starts from nothing.
TEST_F(LexerTest, EmptiedInputDropsATokenPushedBackBeyondItsLine)
{
    TypeInput("ab\n");
    char text[kTokenTextSize];
    ASSERT_EQ(ReadToken(text), xTokenName);
    // The pushed-back name is longer than "ab", so it cannot fit back into the line and is held
    // beside it.
    UnreadToken(xTokenName, "a-long-name");
    EXPECT_FALSE(IsCommandLineUsedUp());
    ResetCommandInput();
    EXPECT_TRUE(IsCommandLineUsedUp());
}

// --- lines from the command reader -------------------------------------------

TEST_F(LexerTest, UsedUpLineIsFollowedByTheNextLine)
{
    TypeInput("Go\n Exit -- bye\n");
    char text[kTokenTextSize];
    // The line counts as used up before the first read and again right after each end-of-line
    // token.
    EXPECT_TRUE(IsCommandLineUsedUp());
    EXPECT_EQ(ReadToken(text), xTokenName);
    EXPECT_STREQ(text, "Go");
    EXPECT_EQ(ReadToken(text), xTokenEndOfLine);
    EXPECT_TRUE(IsCommandLineUsedUp());
    EXPECT_EQ(ReadToken(text), xTokenName);
    EXPECT_STREQ(text, "Exit");
    EXPECT_EQ(ReadToken(text), xTokenEndOfLine);
}

TEST_F(LexerTest, SkipRestOfLineDropsThroughTheLineEnd)
{
    TypeInput("Set-Trace 6 7\nNow\n");
    char text[kTokenTextSize];
    ASSERT_EQ(ReadToken(text), xTokenName);
    // Drops "6 7" and the line end, leaving the next typed line to be read.
    SkipRestOfLine();
    EXPECT_TRUE(IsCommandLineUsedUp());
    EXPECT_EQ(ReadToken(text), xTokenName);
    EXPECT_STREQ(text, "Now");
}

TEST_F(LexerTest, SkipRestOfLineStopsAtTheEndOfAText)
{
    BeginTextInput("a b");
    SkipRestOfLine();
    char text[kTokenTextSize];
    // With no line end in the text, skipping leaves only end of input.
    EXPECT_EQ(ReadToken(text), xTokenEndOfInput);
}

}  // namespace
