// The value reader's rules for quoted values: Charstrings, bits and octets, their strings, Object_identifier, HEX.
#include "runtime/notation/control_char_names.h"
#include "runtime/notation/value_reader_parts.h"
#include "runtime/values/list_values.h"
#include "runtime/values/string_generator.h"
#include "runtime/values/value_ops.h"

namespace value_reader {

namespace {

// Control-character names inside a Charstring are at most this long ("E_NUL").
constexpr std::size_t kControlNameLimit = 5;

// Both quote tokens count: a Charstring may be written between single or double quotes.
bool IsQuoted(const Token& token) { return token.Is(xTokenCharString) || token.Is(xTokenString); }

// The characters between the outer quotes of text into out (room for the text's length): a doubled quote
// is one quote, a quote followed by a name is the control character of that name. A message at a name
// outside the table, or at NUL, which would end the text there; out then holds the characters converted
// so far. Null when the whole text was converted.
const char* ConvertQuotedText(const char* text, char* out)
{
    // The opening character is the quote for the whole text, so a double-quoted text treats only
    // '"' as special and a single-quoted one only '\''.
    const char quote = text[0];
    // This assumes a token of at least two characters. The scan runs up to but not including the
    // closing quote.
    const char* end = text + std::strlen(text) - 1;  // the closing quote
    char* o = out;
    // Each pass takes at least one input character and writes at most one, so out never holds more
    // than the text's length minus the two quotes, plus the NUL.
    for (const char* p = text + 1; p < end;) {
        if (*p != quote) {
            *o++ = *p++;
            continue;
        }
        // A doubled quote inside the text stands for one quote, e.g. 'it''s' gives it's.
        if (p + 1 < end && p[1] == quote) {
            *o++ = quote;
            p += 2;
            continue;
        }
        // A quote followed by anything else opens a control-character name that runs to the next
        // quote, as in 'ab'LF'cd'. The zero fill keeps the name terminated.
        char name[kControlNameLimit + 1] = {};
        std::size_t n = 0;
        for (++p; p < end && *p != quote; ++p)
            if (n < kControlNameLimit) name[n++] = *p;
        const int code = ControlCharCode(name);
        // A negative code is a name the table does not know. Zero is NUL, which would cut the C
        // text short; both stop the conversion with the text ended where it stands.
        if (code <= 0) {
            *o = '\0';
            return code < 0 ? "Illegal unprintable character in charstring\n" : "NUL is not allowed in a charstring\n";
        }
        *o++ = static_cast<char>(code);
        // When the name ran to the closing quote there is no reopening quote to skip, and the loop
        // ends.
        if (p < end) ++p;  // the quote that reopens the text
    }
    *o = '\0';
    return nullptr;
}

// One letter the test-tool notation appends to a restricted string.
char TestToolLetter(xSortKind kind)
{
    // Charstring and IA5String have no letter, so nothing is looked for after them.
    switch (kind) {
    case xPredefNumericString:
        return 'N';
    case xPredefPrintableString:
        return 'P';
    case xPredefVisibleString:
        return 'V';
    default:
        return '\0';
    }
}

// The letter must be exactly the one for this kind (case-sensitive) and a one-character name; any
// other token is put back for the caller.
int ReadCharstringKind(void* value, xSortKind kind)
{
    if (ReadCharstringValue(value) == 0) return 0;
    const char letter = TestToolLetter(kind);
    if (letter == '\0') return 1;
    Token token;
    token.Read();
    if (!(token.IsName() && token.text()[0] == letter && token.text()[1] == '\0')) token.Unread();
    return 1;
}

// A C string of the characters only; an empty text fails without a message.
int ReadCharPointer(void* value)
{
    // Byte 0 of a Charstring block is the held marker and the characters start at byte 1, so
    // temporary[1] being NUL means an empty text.
    xCharstringValue temporary = nullptr;
    if (ReadCharstringValue(&temporary) == 0 || temporary == nullptr || temporary[1] == '\0') {
        FreeValue(&temporary, &xCharstringDescriptor);
        return 0;
    }
    const std::size_t length = std::strlen(temporary + 1);
    auto* text = static_cast<char*>(AllocZeroed(length + 1));
    std::memcpy(text, temporary + 1, length);
    // The old text is a block the reader made: it goes when the value is replaced.
    auto* old = Load<char*>(value);
    // Freed before the new pointer is stored, so a replaced value does not leak its earlier block.
    FreeAndClear(old);
    Store(value, text);
    FreeValue(&temporary, &xCharstringDescriptor);
    return 1;
}

// text()[1] being NUL means the name is a single character.
bool IsOneLetter(const Token& token, const char* letters)
{
    return token.IsName() && token.text()[1] == '\0' && std::strchr(letters, token.text()[0]) != nullptr;
}

// Two forms are accepted: the quoted '1'B form, tried on the first token, or a plain 0 or 1 at the
// prompt.
int ReadBit(void* value)
{
    Token token;
    if (token.Read() == xTokenCharString) {
        const char* text = token.text();
        // Length 3 is quote, digit, quote.
        if (std::strlen(text) != 3) return Fail("Bit length should be 1\n");
        if (text[1] != '0' && text[1] != '1') return Fail("Bit value should should be '0' or '1'\n");
        const unsigned char bit = text[1] == '1' ? 1 : 0;
        token.Read();
        if (!IsOneLetter(token, "Bb")) return Fail("Bit value should end with 'B'\n");
        Store(value, bit);
        return 1;
    }
    // The token is put back so the prompted read takes it as the plain form.
    token.Unread();
    token.Prompted(" (bit) : ");
    long long bit = 0;
    if (!token.IsName() || !ScanSigned(token.text(), 10, 0, 1, &bit)) return Fail("Bit value should be 0 or 1\n");
    Store(value, static_cast<unsigned char>(bit));
    return 1;
}

bool AreHexDigits(const char* text, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        if (HexDigitValue(text[i]) > 15) return false;
    return true;
}

int ReadOctet(void* value)
{
    Token token;
    if (token.Read() == xTokenCharString) {
        const char* text = token.text();
        if (std::strlen(text) != 4) return Fail("Octet length should be 2\n");
        if (!AreHexDigits(text + 1, 2)) return Fail("Octet value should consist of HEX values: 0-9, A-F\n");
        // Two hex digits give one byte, e.g. '1F'H gives 1*16+15 = 31.
        const auto octet = static_cast<unsigned char>(HexDigitValue(text[1]) * 16 + HexDigitValue(text[2]));
        token.Read();
        // The quoted octet may end in O as well as H, in either case.
        if (!IsOneLetter(token, "HhOo")) return Fail("Octet value should end with 'H'\n");
        Store(value, octet);
        return 1;
    }
    token.Unread();
    token.Prompted(" (octet) : ");
    // The plain form allows one or two digits: "A" gives 10, "1F" gives 31.
    const std::size_t length = token.IsName() ? std::strlen(token.text()) : 0;
    if (length < 1 || length > 2 || !AreHexDigits(token.text(), length))
        return Fail("Illegal Octet value. It should be two HEX values.\n");
    int octet = 0;
    for (std::size_t i = 0; i < length; ++i)
        octet = octet * 16 + HexDigitValue(token.text()[i]);
    Store(value, static_cast<unsigned char>(octet));
    return 1;
}

// A new held Bit_String or Octet_String of the given units; no block for length 0.
void StoreBitString(void* value, const unsigned char* units, std::size_t length)
{
    // Each unit is one byte; for a bit string each byte holds 0 or 1, not packed bits.
    xBitStringValue bits{static_cast<std::int32_t>(length), 1, nullptr};
    if (length > 0) {
        bits.data = static_cast<unsigned char*>(AllocZeroed(length));
        std::memcpy(bits.data, units, length);
    }
    Store(value, bits);
}

// The text between the quotes of a '...' token followed by one of the letters; empty message when fine.
const char* ReadQuotedWithLetter(Token& token, const char* prompt, const char* letters, const char* notQuoted,
                                 const char* noLetter, std::string* digits, char* letter)
{
    // On success the quoted text is in digits without its quotes and the letter is returned
    // through *letter. A failure returns the matching message; success returns the empty text so
    // callers test *message.
    if (token.Prompted(prompt) != xTokenCharString) return notQuoted;
    const std::string text = token.text();
    token.Read();
    if (!IsOneLetter(token, letters)) return noLetter;
    *digits = text.substr(1, text.size() - 2);
    *letter = token.text()[0];
    return "";
}

}  // namespace

}  // namespace value_reader

using namespace value_reader;

int ReadCharstringValue(void* value)
{
    Token token;
    token.Prompted(" (charstring) : ");
    if (!IsQuoted(token)) return Fail("Charstring value should start with ' or \"\n");
    // The old text is freed first; the value then always holds a new block, even if conversion
    // fails below.
    FreeValue(value, &xCharstringDescriptor);
    const std::size_t length = std::strlen(token.text());
    auto* block = static_cast<char*>(AllocZeroed(length + 1));
    // The block is stored before conversion, so on a failure the partly converted text stays held
    // in the value and is freed when the value is next replaced.
    block[0] = xHeldMarker;
    Store(value, block);
    if (const char* message = ConvertQuotedText(token.text(), block + 1)) return Fail(message);
    return 1;
}

int ReadBitStringValue(void* value, char*)
{
    Token token;
    std::string digits;
    char letter = 0;
    const char* message =
        ReadQuotedWithLetter(token, " (bit_string) : ", "BbHh", "Bit_String value should be enclosed in '\n",
                             "Bit_String value should end with B or H\n", &digits, &letter);
    if (*message != '\0') return Fail(message);
    // With H each hex digit becomes four bit units, high bit first: 'A'H gives 1,0,1,0.
    const bool hex = letter == 'H' || letter == 'h';
    std::string bits;
    for (char c : digits) {
        if (!hex) {
            if (c != '0' && c != '1') return Fail("Only 0 and 1 allowed in Bit_String value with ''B format\n");
            bits.push_back(static_cast<char>(c - '0'));
            continue;
        }
        const int nibble = HexDigitValue(c);
        if (nibble > 15) return Fail("Only 0-9, A-F allowed in Bit_String value with ''H format\n");
        for (int shift = 3; shift >= 0; --shift)
            bits.push_back(static_cast<char>((nibble >> shift) & 1));
    }
    StoreBitString(value, reinterpret_cast<const unsigned char*>(bits.data()), bits.size());
    return 1;
}

int ReadOctetStringValue(void* value, char*)
{
    Token token;
    std::string digits;
    char letter = 0;
    const char* message =
        ReadQuotedWithLetter(token, " (octet_string) : ", "HhOo", "Octet_String value should be enclosed in '\n",
                             "Octet_String value should end with H\n", &digits, &letter);
    if (*message != '\0') return Fail(message);
    // An odd number of digits is padded with a trailing 0: 'ABC'H reads as AB C0, two octets 171
    // and 192.
    if (digits.size() % 2 != 0) digits.push_back('0');
    std::string octets;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        if (!AreHexDigits(digits.c_str() + i, 2))
            return Fail("Octet_String value should consist of HEX values: 0-9, A-F\n");
        octets.push_back(static_cast<char>(HexDigitValue(digits[i]) * 16 + HexDigitValue(digits[i + 1])));
    }
    StoreBitString(value, reinterpret_cast<const unsigned char*>(octets.data()), octets.size());
    return 1;
}

// The digits are written straight into the value's bytes, two per byte, up to the sort's size.
// Bytes past the text keep what they held, and bytes written before a failure stay written.
int ReadHexValue(void* value, const xSortDescriptor* sort, char*)
{
    Token token;
    // Either token may be absent: HEX(0A0B), (0A0B) and 0A0B are read alike.
    token.Prompted(FormatText(" (%s in HEX) : ", sort->name != nullptr ? sort->name : "").c_str());
    if (token.IsName("HEX")) token.Read();
    if (token.Is(xTokenLeftParen)) token.Read();
    if (!token.IsName()) return Fail("Illegal start of HEX string\n");
    const char* text = token.text();
    auto* bytes = static_cast<unsigned char*>(value);
    std::int32_t filled = 0;
    // Example with size 4 and text "0A0B": bytes 0 and 1 become 10 and 11, filled ends at 2 and
    // the text is used up.
    for (; *text != '\0' && filled < sort->size; text += 2, ++filled) {
        const int high = HexDigitValue(text[0]);
        // 255 marks a missing second digit, so an odd-length text fails at its last digit.
        const int low = text[1] != '\0' ? HexDigitValue(text[1]) : 255;
        if (high > 15 || low > 15) {
            // A missing second digit shows the lone digit before it.
            const char shown = high > 15 || text[1] == '\0' ? text[0] : text[1];
            PrintText(FormatText("Illegal character (%c) in HEX string\n", shown).c_str());
            return 0;
        }
        bytes[filled] = static_cast<unsigned char>(high * 16 + low);
    }
    // Text left after size bytes means more digits than the value can hold.
    if (*text != '\0') return Fail("HEX string too long\n");
    const xSortKind kind = SkipSyntypeLayers(sort)->kind;
    // Syntype layers are skipped to find the underlying kind. A Ref, Own or Oref address must fill
    // all its bytes; other sorts may take a shorter text.
    if (filled < sort->size && (kind == xOwn || kind == xOref || kind == xRef)) return Fail("HEX string too short\n");
    if (token.Read() != xTokenRightParen) token.Unread();
    return 1;
}

namespace value_reader {

namespace {

bool IsListClose(xToken token)
{
    return token == xTokenArrayClose || token == xTokenStructClose || token == xTokenRightBrace;
}

int ReadObjectIdentifier(void* value, const xSortDescriptor* sort)
{
    // Starting from an empty list lets AppendStringComponent build on nothing, and a failure part
    // way leaves the elements read so far in the value.
    Store(value, xListValue{});
    Token token;
    token.Read();
    // The opening bracket is optional; a token that is not an opener goes back for the first
    // element.
    if (!(token.Is(xTokenArrayOpen) || token.Is(xTokenStructOpen) || token.Is(xTokenLeftBrace))) token.Unread();
    while (!IsListClose(token.code())) {
        std::int32_t element = 0;
        const int read = ReadComponentValue(&xNaturalDescriptor, " (natural) : ", &element);
        if (read == xComponentFailed) return 0;
        // The component reader saw a list end, so a closing token must follow or the whole value
        // fails.
        if (read == xComponentListEnd) {
            token.Read();
            if (!IsListClose(token.code())) return 0;
            break;
        }
        // A skipped element at the end of input fails instead of appending; otherwise the element,
        // which starts at 0, is appended.
        if (read == xComponentSkipped && AtEndOfInput()) return 0;
        AppendStringComponent(value, &element, sort);
        token.Read();
        // After each element a closing token ends the list; anything else is put back for the next
        // element.
        if (!IsListClose(token.code())) token.Unread();
    }
    auto list = Load<xListValue>(value);
    // Only the finished list is marked held.
    list.isHeld = 1;
    Store(value, list);
    return 1;
}

}  // namespace

bool ReadTextValue(void* value, const xSortDescriptor* sort, int* result)
{
    switch (sort->kind) {
    case xPredefCharstring:
    case xPredefIA5String:
    case xPredefNumericString:
    case xPredefPrintableString:
    case xPredefVisibleString:
        *result = ReadCharstringKind(value, sort->kind);
        return true;
    case xPredefCharPointer:
        *result = ReadCharPointer(value);
        return true;
    case xPredefBit:
        *result = ReadBit(value);
        return true;
    case xPredefOctet:
        *result = ReadOctet(value);
        return true;
    case xPredefBitString: {
        // This Token only supplies a text buffer for the char* parameter, which ReadBitStringValue
        // and ReadOctetStringValue do not use.
        Token token;
        *result = ReadBitStringValue(value, token.text());
        return true;
    }
    case xPredefOctetString: {
        Token token;
        *result = ReadOctetStringValue(value, token.text());
        return true;
    }
    case xPredefObjectIdentifier:
        *result = ReadObjectIdentifier(value, sort);
        return true;
    default:
        return false;
    }
}

}  // namespace value_reader
