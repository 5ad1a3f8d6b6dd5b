// The command lexer over the current command line or a given text.
#include "runtime/notation/lexer.h"

#include "runtime/host/output_sink.h"
#include "runtime/notation/name_match.h"

#include <cstddef>
#include <cstring>
#include <string>

namespace {

constexpr int kEndOfInput = -1;

struct xKeyword {
    const char* text;
    xToken token;
};

constexpr xKeyword kKeywords[] = {
    {"system", xTokenSystem},     {"package", xTokenPackage},
    {"block", xTokenBlock},       {"process", xTokenProcess},
    {"service", xTokenService},   {"procedure", xTokenProcedure},
    {"operator", xTokenOperator}, {"substructure", xTokenSubstructure},
    {"channel", xTokenChannel},   {"signalroute", xTokenSignalroute},
    {"type", xTokenType},         {"null", xTokenNull},
    {"env", xTokenEnv},           {"self", xTokenSelf},
    {"parent", xTokenParent},     {"offspring", xTokenOffspring},
    {"sender", xTokenSender},
};

// The lexer's state between tokens lives in the command sources' record, which ResetCommandInput empties.
xLongToken& longToken = CommandSources.longToken;

// Appends to a caller's token buffer without ever passing its end; what does not fit goes on in the
// long token text.
class xTokenText {
public:
    explicit xTokenText(char* text) : text_(text)
    {
        text_[0] = '\0';
        longToken.text.clear();
        longToken.cut = false;
    }
    void Append(int c)
    {
        if (length_ + 1 >= static_cast<std::size_t>(kTokenTextSize)) {
            if (!longToken.cut) longToken.text.assign(text_, length_);
            longToken.cut = true;
            longToken.text.push_back(static_cast<char>(c));
            return;
        }
        text_[length_++] = static_cast<char>(c);
        text_[length_] = '\0';
    }
    const char* Text() const { return text_; }
    void Clear()
    {
        length_ = 0;
        text_[0] = '\0';
        longToken.cut = false;
    }

private:
    char* text_;
    std::size_t length_ = 0;
};

// In text-input mode the cursor steps once past the terminating NUL to mark the end of input.
bool IsPastEndOfText()
{
    return CommandLine.textInput.on && CommandLine.cursor > CommandLine.text && CommandLine.cursor[-1] == '\0';
}

// Steps back over the character just read; -1 at the end of a text steps back onto its NUL.
void UnreadInputChar()
{
    if (CommandLine.cursor > CommandLine.text) --CommandLine.cursor;
}

// The character after the one just read, without reading it; NUL where the line ends.
char NextInLine()
{
    if (IsPastEndOfText()) return '\0';
    return *CommandLine.cursor;
}

bool ReadIf(char expected)
{
    if (NextInLine() != expected) return false;
    ReadInputChar();
    return true;
}

bool EndsLine(int c) { return c == '\n' || c == kEndOfInput; }

// Skips a comment opened by "--" or "/*", whose closing pair is closeFirst followed by
// closeSecond. A line end or the end of input also ends it and is left to be read.
void SkipComment(char closeFirst, char closeSecond)
{
    int c = ReadInputChar();
    for (;;) {
        if (EndsLine(c)) {
            UnreadInputChar();
            return;
        }
        if (c == closeFirst) {
            c = ReadInputChar();
            if (c == closeSecond) return;
            continue;  // the character after a lone closeFirst may itself close or end the comment
        }
        c = ReadInputChar();
    }
}

// The first character of a token; comments are skipped where a token may start.
int ReadTokenStart()
{
    for (;;) {
        int c = ReadInputChar();
        while (c == ' ' || c == '\t')
            c = ReadInputChar();
        if (c == '-' && ReadIf('-')) {
            SkipComment('-', '-');
        } else if (c == '/' && ReadIf('*')) {
            SkipComment('*', '/');
        } else {
            return c;
        }
    }
}

// Punctuation; xTokenError when c starts no punctuation token.
xToken ReadPunctuation(int c)
{
    switch (c) {
    case '/':
        return ReadIf('=') ? xTokenNotEqual : xTokenSlash;
    case ':':
        return ReadIf(')') ? xTokenArrayClose : xTokenColon;
    case '.':
        return ReadIf(')') ? xTokenStructClose : xTokenDot;
    case '-':
        return ReadIf('>') ? xTokenArrow : xTokenMinus;
    case '*':
        return ReadIf('>') ? xTokenStarArrow : xTokenStar;
    case '<':
        return ReadIf('<') ? xTokenPathOpen : ReadIf('=') ? xTokenLessEqual : xTokenLess;
    case '>':
        return ReadIf('>') ? xTokenPathClose : ReadIf('=') ? xTokenGreaterEqual : xTokenGreater;
    case '(':
        return ReadIf('.') ? xTokenStructOpen : ReadIf(':') ? xTokenArrayOpen : xTokenLeftParen;
    case '?':
        return ReadIf('?') ? xTokenDoubleQuestion : xTokenQuestion;
    case '+':
        return xTokenPlus;
    case ',':
        return xTokenComma;
    case ';':
        return xTokenSemicolon;
    case '=':
        return xTokenEqual;
    case '^':
        return xTokenCaret;
    case '[':
        return xTokenLeftBracket;
    case ']':
        return xTokenRightBracket;
    case '{':
        return xTokenLeftBrace;
    case '}':
        return xTokenRightBrace;
    case ')':
        return xTokenRightParen;
    case '!':
        return xTokenExclamation;
    case '@':
        return xTokenAt;
    default:
        return xTokenError;
    }
}

bool IsUpperLetter(char c) { return c >= 'A' && c <= 'Z'; }

// After a closing quote: a control-character name such as LF written between two strings.
bool ControlNameFollows()
{
    const char first = NextInLine();
    if (!IsUpperLetter(first)) return false;
    const char second = CommandLine.cursor[1];
    return IsUpperLetter(second) || second == '_';
}

xToken ReadString(int quote, xTokenText& text)
{
    text.Append(quote);
    // An opening quote ending its line is a name of its own; the line end goes with it.
    if (NextInLine() == '\n') {
        ReadInputChar();
        return xTokenName;
    }
    bool testQuote = true;
    for (;;) {
        const int c = ReadInputChar();
        if (EndsLine(c)) {
            UnreadInputChar();
            PrintText("Missing end of string\n");
            return xTokenError;
        }
        text.Append(c);
        if (c != quote) continue;
        if (!testQuote) {
            testQuote = true;  // the quote opening the string after a control-character name
        } else if (NextInLine() == quote) {
            text.Append(ReadInputChar());
        } else if (ControlNameFollows()) {
            testQuote = false;
        } else {
            return quote == '\'' ? xTokenCharString : xTokenString;
        }
    }
}

bool EndsName(int c)
{
    if (c == kEndOfInput) return true;
    if (c == '-') return NextInLine() == '>';
    if (c == '.') return NextInLine() == ')';
    return std::strchr(" \t\n+!/>*()\",;<={}[]:?", c) != nullptr;
}

xToken ReadName(int first, xTokenText& text)
{
    text.Append(first);
    for (;;) {
        const int c = ReadInputChar();
        if (EndsName(c)) {
            UnreadInputChar();
            break;
        }
        text.Append(c);
    }
    for (const xKeyword& keyword : kKeywords) {
        if (MatchName(text.Text(), keyword.text) != xNameMatch::Full) continue;
        text.Clear();  // a keyword is known by its code alone
        return keyword.token;
    }
    return xTokenName;
}

bool IsTwoCharacterToken(xToken token)
{
    switch (token) {
    case xTokenStructOpen:
    case xTokenStructClose:
    case xTokenArrayOpen:
    case xTokenArrayClose:
    case xTokenPathOpen:
    case xTokenPathClose:
    case xTokenLessEqual:
    case xTokenGreaterEqual:
    case xTokenNotEqual:
    case xTokenDoubleQuestion:
    case xTokenArrow:
    case xTokenStarArrow:
        return true;
    default:
        return false;
    }
}

std::size_t TokenLength(xToken token, const char* text)
{
    // A lone opening quote at a line end is a name that took the line end with it (ReadString).
    if (token == xTokenName && text != nullptr && (text[0] == '\'' || text[0] == '"') && text[1] == '\0') return 2;
    if (token == xTokenName || token == xTokenCharString || token == xTokenString || token == xTokenError)
        return text != nullptr ? std::strlen(text) : 0;
    if (token >= xTokenSystem && token <= xTokenSender) return std::strlen(kKeywords[token - xTokenSystem].text);
    if (token == xTokenEndOfLine) return 1;
    if (token == xTokenEndOfInput) return CommandLine.textInput.on ? 1 : 0;
    if (token >= xTokenSlash && token <= xTokenStarArrow) return IsTwoCharacterToken(token) ? 2 : 1;
    return 0;
}

}  // namespace

int ReadInputChar()
{
    for (;;) {
        if (IsPastEndOfText()) return kEndOfInput;
        // Bytes are read unsigned: a byte 0xFF in a line is a character, not the end of input.
        const auto c = static_cast<unsigned char>(*CommandLine.cursor);
        if (c != '\0') {
            ++CommandLine.cursor;
            return c;
        }
        if (CommandLine.textInput.on) {
            ++CommandLine.cursor;
            return kEndOfInput;
        }
        ReadCommandLine();
    }
}

xToken ReadToken(char* buffer)
{
    xTokenText text(buffer);
    const int c = ReadTokenStart();
    if (c == kEndOfInput) return xTokenEndOfInput;
    if (c == '\n') return xTokenEndOfLine;
    if (c == '\'' || c == '"') return ReadString(c, text);
    const xToken punctuation = ReadPunctuation(c);
    if (punctuation == xTokenAt) text.Append('@');
    if (punctuation != xTokenError) return punctuation;
    return ReadName(c, text);
}

void UnreadToken(xToken token, const char* text)
{
    // A token longer than the caller's buffer goes back whole, not as the part the buffer kept.
    if (longToken.cut && text != nullptr) text = longToken.text.c_str();
    const std::size_t length = TokenLength(token, text);
    const auto available = static_cast<std::size_t>(CommandLine.cursor - CommandLine.text);
    CommandLine.cursor -= length < available ? length : available;
}

const char* LongTokenText() { return longToken.cut ? longToken.text.c_str() : nullptr; }

const char* WholeTokenText(const char* text)
{
    if (!longToken.cut || text == nullptr) return text;
    return longToken.text.compare(0, std::strlen(text), text) == 0 ? longToken.text.c_str() : text;
}

void SkipRestOfLine()
{
    int c = ReadInputChar();
    while (!EndsLine(c))
        c = ReadInputChar();
}

bool IsCommandLineUsedUp() { return IsPastEndOfText() || *CommandLine.cursor == '\0'; }
