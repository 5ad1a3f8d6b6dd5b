// The command lexer: tokens of command lines, prompt answers and value texts, with push-back and line skipping.
#pragma once

#include "runtime/host/command_input.h"

#include <cstdint>

// Token codes. The numbers are fixed: callers test ranges of them and push tokens back by code.
enum xToken : std::int32_t {
    xTokenName = 0,        // also numbers
    xTokenCharString = 1,  // in single quotes
    xTokenString = 2,      // in double quotes
    xTokenSlash = 3,
    xTokenColon = 4,
    xTokenMinus = 5,
    xTokenPlus = 6,
    xTokenStar = 7,
    xTokenComma = 8,
    xTokenSemicolon = 9,
    xTokenCaret = 10,
    xTokenLeftParen = 11,
    xTokenRightParen = 12,
    xTokenStructOpen = 13,   // "(."
    xTokenStructClose = 14,  // ".)"
    xTokenArrayOpen = 15,    // "(:"
    xTokenArrayClose = 16,   // ":)"
    xTokenDot = 17,
    xTokenLeftBracket = 18,
    xTokenRightBracket = 19,
    xTokenLeftBrace = 20,
    xTokenRightBrace = 21,
    xTokenAt = 22,
    xTokenPathOpen = 23,   // "<<"
    xTokenPathClose = 24,  // ">>"
    xTokenLess = 25,
    xTokenLessEqual = 26,
    xTokenGreater = 27,
    xTokenGreaterEqual = 28,
    xTokenEqual = 29,
    xTokenNotEqual = 30,  // "/="
    xTokenQuestion = 31,
    xTokenDoubleQuestion = 32,
    xTokenExclamation = 33,
    xTokenArrow = 34,      // "->"
    xTokenStarArrow = 35,  // "*>"
    xTokenSystem = 36,
    xTokenPackage = 37,
    xTokenBlock = 38,
    xTokenProcess = 39,
    xTokenService = 40,
    xTokenProcedure = 41,
    xTokenOperator = 42,
    xTokenSubstructure = 43,
    xTokenChannel = 44,
    xTokenSignalroute = 45,
    xTokenType = 46,
    xTokenNull = 47,
    xTokenEnv = 48,
    xTokenSelf = 49,
    xTokenParent = 50,
    xTokenOffspring = 51,
    xTokenSender = 52,
    xTokenEndOfLine = 53,
    xTokenEndOfInput = 54,
    xTokenError = 55,  // a string without its end
};

// Every token text buffer holds this many characters; a longer token (a line may be far longer) is whole in
// LongTokenText.
constexpr int kTokenTextSize = 10000;

// The next input character (0..255), or -1 at the end of input. A used-up command line is
// followed by the next one (ReadCommandLine); in text-input mode the end of the text is
// the end of input, and stays so on every further call.
int ReadInputChar();

// Reads one token; its text (names, strings with their quotes, "@", a partial string)
// goes into text, which holds kTokenTextSize characters; a longer text is cut there, and
// LongTokenText has it whole. Other tokens leave the text empty.
xToken ReadToken(char* text);

// The whole text of the token just read when it did not fit the token buffer; else null.
// Valid until the next ReadToken.
const char* LongTokenText();
// The whole text of the token just read, given the text its buffer kept: the buffer itself unless it was cut.
const char* WholeTokenText(const char* text);

// Moves the read position back over the token just read (its whole text), so that it is read
// again. Blanks and comments before it are not restored.
void UnreadToken(xToken token, const char* text);

// Drops the input through the next line end. Only for a line whose end has not been read:
// after an end-of-line token it would drop the whole next line.
void SkipRestOfLine();

// The command line is used up: the next read fetches a new line.
bool IsCommandLineUsedUp();
