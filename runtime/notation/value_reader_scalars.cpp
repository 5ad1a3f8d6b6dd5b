// The value reader's rules for numbers, Boolean, Character, Time, PId, Null, the empty type and machine pointers.
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "runtime/host/host.h"
#include "runtime/host/monitor_settings.h"
#include "runtime/host/pointer_text.h"
#include "runtime/notation/control_char_names.h"
#include "runtime/notation/time_reader.h"
#include "runtime/notation/value_reader_parts.h"

namespace value_reader {

namespace {

// One integer kind: its prompt, the range of its values and its message.
struct IntegerRule {
    xSortKind kind;
    const char* prompt;
    bool isSigned;
    long long low;
    unsigned long long high;
    const char* message;
};

constexpr IntegerRule kIntegerRules[] = {
    {xPredefInteger, " (integer) : ", true, INT32_MIN, INT32_MAX, "Illegal Integer value\n"},
    {xPredefNatural, " (natural) : ", true, 0, INT32_MAX, "Illegal Natural value\n"},
    {xPredefShortInt, " (ShortInt) : ", true, SHRT_MIN, SHRT_MAX, "Illegal ShortInt value\n"},
    {xPredefLongInt, " (LongInt) : ", true, INT32_MIN, INT32_MAX, "Illegal LongInt value\n"},
    {xPredefUnsignedShortInt, " (UnsignedShortInt) : ", false, 0, USHRT_MAX, "Illegal UnsignedShortInt value\n"},
    {xPredefUnsignedInt, " (UnsignedInt) : ", false, 0, UINT_MAX, "Illegal UnsignedInt value\n"},
    {xPredefUnsignedLongInt, " (UnsignedLongInt) : ", false, 0, UINT32_MAX, "Illegal UnsignedLongInt value\n"},
};

const IntegerRule* FindIntegerRule(xSortKind kind)
{
    for (const IntegerRule& rule : kIntegerRules)
        if (rule.kind == kind) return &rule;
    return nullptr;
}

// Integer and Natural follow the monitor's input format: "%i" reads 0x1F and 017 by their prefixes.
int InputBase(xSortKind kind)
{
    if (kind != xPredefInteger && kind != xPredefNatural) return 10;
    return std::strchr(MonitorSettings.notation.integerInputFormat, 'i') != nullptr ? 0 : 10;
}

// A signed number may come as "-" and the number's token; "+" is skipped. The text goes into number.
bool ReadSignedText(Token& token, bool allowMinus, std::string* number)
{
    if (token.Is(xTokenPlus)) {
        token.Read();
    } else if (allowMinus && token.Is(xTokenMinus)) {
        token.Read();
        if (!token.IsName()) return false;
        *number = std::string("-") + token.text();
        return true;
    }
    if (!token.IsName()) return false;
    *number = token.text();
    return true;
}

void StoreInteger(void* value, xSortKind kind, long long s, unsigned long long u)
{
    switch (kind) {
    case xPredefShortInt:
        Store(value, static_cast<short>(s));
        break;
    case xPredefUnsignedShortInt:
        Store(value, static_cast<unsigned short>(u));
        break;
    case xPredefUnsignedInt:
    case xPredefUnsignedLongInt:
        Store(value, static_cast<std::uint32_t>(u));
        break;
    default:
        Store(value, static_cast<std::int32_t>(s));
        break;
    }
}

// Whether a number's text is in the hexadecimal or octal form that "%i" reads by its prefix.
bool HasBasePrefix(const std::string& number)
{
    if (number.size() < 2 || number[0] != '0') return false;
    return number[1] == 'x' || number[1] == 'X' || (number[1] >= '0' && number[1] <= '7');
}

// In hex and oct mode the writer shows a negative Integer as its 32-bit image (-17 as 0xffffffef): such a
// text reads back as the same negative value.
bool ScanThirtyTwoBitImage(const std::string& number, long long* result)
{
    unsigned long long image = 0;
    if (!HasBasePrefix(number) || !ScanUnsigned(number.c_str(), 0, UINT32_MAX, &image)) return false;
    *result = static_cast<std::int32_t>(static_cast<std::uint32_t>(image));
    return true;
}

int ReadIntegerKind(void* value, const IntegerRule& rule)
{
    Token token;
    token.Prompted(rule.prompt);
    std::string number;
    if (!ReadSignedText(token, rule.isSigned, &number)) return Fail(rule.message);
    const int base = InputBase(rule.kind);
    long long s = 0;
    unsigned long long u = 0;
    bool scanned = rule.isSigned ? ScanSigned(number.c_str(), base, rule.low, static_cast<long long>(rule.high), &s)
                                 : ScanUnsigned(number.c_str(), base, rule.high, &u);
    if (!scanned && rule.kind == xPredefInteger && base == 0) scanned = ScanThirtyTwoBitImage(number, &s);
    if (!scanned) return Fail(rule.message);
    StoreInteger(value, rule.kind, s, u);
    return 1;
}

// A "%d" number of the mantissa form, after an optional word and "-".
bool ReadMantissaPart(Token& token, const char* word, bool allowMinus, long long* number)
{
    token.Read();
    if (token.Is(xTokenComma)) token.Read();
    if (word != nullptr && token.IsName(word)) token.Read();
    std::string text;
    return ReadSignedText(token, allowMinus, &text) && ScanSigned(text.c_str(), 10, INT32_MIN, INT32_MAX, number);
}

// M times B to the power E by repeated steps; a factor that has reached zero or infinity stays there, so a
// huge exponent ends early.
double ScaleMantissa(long long m, long long b, long long e)
{
    double factor = 1.0;
    for (long long i = 0; i < (e < 0 ? -e : e) && factor != 0.0 && !std::isinf(factor); ++i)
        factor = e < 0 ? factor / static_cast<double>(b) : factor * static_cast<double>(b);
    return static_cast<double>(m) * factor;
}

// {mantissa M, base B, exponent E}, the words and commas optional; the "{" has been read.
int ReadMantissaForm(double* result)
{
    Token token;
    long long m = 0;
    long long b = 0;
    long long e = 0;
    token.Read();
    if (token.IsName("mantissa")) token.Read();
    std::string text;
    if (!ReadSignedText(token, true, &text) || !ScanSigned(text.c_str(), 10, INT32_MIN, INT32_MAX, &m))
        return Fail("Illegal syntax, word mantissa or integer value expected.\n");
    if (!ReadMantissaPart(token, "base", false, &b) || (b != 2 && b != 10))
        return Fail("Illegal syntax, word base or 2 or 10 expected.\n");
    if (!ReadMantissaPart(token, "exponent", true, &e))
        return Fail("Illegal syntax, word exponent or integer value expected.\n");
    if (token.Read() != xTokenRightBrace) token.Unread();
    *result = ScaleMantissa(m, b, e);
    return 1;
}

// A Real as "%lf" reads it; a number too large for a double is refused rather than read as infinity.
int ReadRealNumber(double* result)
{
    Token token;
    token.Prompted(" (real) : ");
    if (token.Is(xTokenLeftBrace)) return ReadMantissaForm(result);
    std::string text;
    if (!ReadSignedText(token, true, &text)) return Fail("Illegal Real value\n");
    char* end = nullptr;
    errno = 0;
    const double number = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || (errno == ERANGE && std::isinf(number))) return Fail("Illegal Real value\n");
    *result = number;
    return 1;
}

int ReadFloat(void* value)
{
    double number = 0.0;
    if (ReadRealNumber(&number) == 0) return 0;
    // A finite double beyond the float range has no float value.
    if (std::isfinite(number) && std::fabs(number) > FLT_MAX) return Fail("Illegal Real value\n");
    Store(value, static_cast<float>(number));
    return 1;
}

int ReadBoolean(void* value)
{
    Token token;
    token.Prompted(" (boolean) : ");
    std::string text = token.text();
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (text == "TRUE" || text == "T") {
        Store<std::int32_t>(value, 1);
        return 1;
    }
    if (text == "FALSE" || text == "F") {
        Store<std::int32_t>(value, 0);
        return 1;
    }
    return Fail("Illegal Boolean value\n");
}

// The punctuation tokens that stand for their own character.
struct PunctuationCharacter {
    xToken token;
    char character;
};
constexpr PunctuationCharacter kPunctuationCharacters[] = {
    {xTokenSlash, '/'},     {xTokenColon, ':'},      {xTokenMinus, '-'},       {xTokenPlus, '+'},
    {xTokenStar, '*'},      {xTokenComma, ','},      {xTokenSemicolon, ';'},   {xTokenCaret, '^'},
    {xTokenLeftParen, '('}, {xTokenRightParen, ')'}, {xTokenDot, '.'},         {xTokenRightBracket, ']'},
    {xTokenLeftBrace, '{'}, {xTokenRightBrace, '}'}, {xTokenExclamation, '!'}, {xTokenAt, '@'},
};

// The character code a token stands for, or -1.
int CharacterOfToken(const Token& token)
{
    const char* text = token.text();
    const std::size_t length = std::strlen(text);
    if (token.IsName()) return length == 1 ? static_cast<unsigned char>(text[0]) : ControlCharCode(text);
    if (token.Is(xTokenCharString) || token.Is(xTokenString)) {
        if (length == 3) return static_cast<unsigned char>(text[1]);
        if (length == 4 && text[1] == text[0] && text[2] == text[0]) return static_cast<unsigned char>(text[0]);
        return -1;
    }
    for (const PunctuationCharacter& p : kPunctuationCharacters)
        if (token.Is(p.token)) return static_cast<unsigned char>(p.character);
    return -1;
}

int ReadCharacter(void* value)
{
    Token token;
    token.Prompted(" (character) : ");
    const int code = CharacterOfToken(token);
    if (code < 0) return Fail("Illegal character value\n");
    Store(value, static_cast<unsigned char>(code));
    return 1;
}

int ReadTime(void* value, const char* prompt)
{
    Token token;
    token.Prompted(prompt);
    token.Unread();
    xTime time{};
    if (ReadTimeValue(&time) == 0) return 0;
    Store(value, time);
    return 1;
}

// A PId is compared byte by byte: the bytes between its two fields must be zero in every value stored.
void StorePId(void* value, const xPId& pid)
{
    xPId clean;
    std::memset(&clean, 0, sizeof clean);
    clean.globalNode = pid.globalNode;
    clean.local = pid.local;
    Store(value, clean);
}

// The bus form "node serial": the serial names the identity in this simulator; 0 is the null PId.
int ReadBusPId(void* value)
{
    Token token;
    long long node = 0;
    unsigned long long serial = 0;
    if (token.Read() != xTokenName || !ScanSigned(token.text(), 10, INT32_MIN, INT32_MAX, &node)) return 0;
    if (token.Read() != xTokenName || !ScanUnsigned(token.text(), 10, UINT_MAX, &serial)) return 0;
    xPId pid{static_cast<std::int32_t>(node), nullptr};
    if (serial != 0 && pid.globalNode != GetGlobalNodeNumber()) {
        // Another simulator's serial names nothing in our table: it must never be taken for one of ours.
        pid.local = xHooks.ForeignIdentity(pid.globalNode, static_cast<std::uint32_t>(serial));
        if (pid.local == nullptr) return 0;
    } else if (serial != 0) {
        pid.local = LocalPIdFromSerial(static_cast<std::int32_t>(static_cast<std::uint32_t>(serial)));
        // An identity this simulator does not know (or whose instance stopped) names no instance.
        if (pid.local == nullptr) return 0;
    }
    StorePId(value, pid);
    return 1;
}

int ReadPId(void* value)
{
    if (MonitorSettings.notation.pidBusForm == 1) return ReadBusPId(value);
    xPId pid = xNullPId;
    if (xHooks.ReadProcessInstance(" (PId) : ", &pid) == 0) return 0;
    StorePId(value, pid);
    return 1;
}

int ReadNull(void* value)
{
    Token token;
    if (token.Prompted(" (null) : ") != xTokenNull) return Fail("Illegal Null value. Null is the only legal value.\n");
    Store<std::int32_t>(value, 0);
    return 1;
}

int ReadEmptyType()
{
    Token token;
    token.Read();
    const xToken expected = token.Is(xTokenStructOpen)  ? xTokenStructClose
                            : token.Is(xTokenLeftBrace) ? xTokenRightBrace
                                                        : xTokenError;
    if (expected == xTokenError) return Fail("Illegal EmptyType value\n");
    while (token.Read() == xTokenEndOfLine) {}
    return token.Is(expected) ? 1 : Fail("Illegal EmptyType value\n");
}

int ReadMachinePointer(void* value)
{
    Token token;
    void* pointer = nullptr;
    if (token.Read() != xTokenName || ScanPointerText(token.text(), &pointer) == 0) return 0;
    Store(value, pointer);
    return 1;
}

}  // namespace

bool ReadScalarValue(void* value, const xSortDescriptor* sort, int* result)
{
    if (const IntegerRule* rule = FindIntegerRule(sort->kind)) {
        *result = ReadIntegerKind(value, *rule);
        return true;
    }
    switch (sort->kind) {
    case xPredefReal: {
        double number = 0.0;
        *result = ReadRealNumber(&number);
        if (*result != 0) Store(value, number);
        return true;
    }
    case xPredefFloat:
        *result = ReadFloat(value);
        return true;
    case xPredefBoolean:
        *result = ReadBoolean(value);
        return true;
    case xPredefCharacter:
        *result = ReadCharacter(value);
        return true;
    case xPredefTime:
        *result = ReadTime(value, " (time) : ");
        return true;
    case xPredefDuration:
        *result = ReadTime(value, " (duration) : ");
        return true;
    case xPredefPId:
        *result = ReadPId(value);
        return true;
    case xPredefNull:
        *result = ReadNull(value);
        return true;
    case xEmptyType:
        *result = ReadEmptyType();
        return true;
    case xPredefPointer:
    case xPredefPointer2:
        *result = ReadMachinePointer(value);
        return true;
    default:
        return false;
    }
}

}  // namespace value_reader
